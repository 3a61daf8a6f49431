/*
 * Runs the server binary as a child process: the constructor spawns it, listeningPort() waits for
 * its first line of output, and terminate() or kill() ends and reaps it. Both set pid_ to -1
 * afterwards, so the destructor's own kill() does not signal an id the system may have given to
 * another process since.
 */
#include "support/server_process.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <regex>

extern char** environ;

namespace caseroll::server::test {

ServerProcess::ServerProcess(const std::vector<std::string>& args, const std::string& errFile) {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // posix_spawn wants writable strings and a closing null pointer, so bin and copy have to stay
    // alive and unchanged until the call returns.
    std::vector<char*> argv;
    std::string bin = CASEROLL_SERVER_BIN;
    argv.push_back(bin.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, bin.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // If the parent kept this write end open, firstLine() would never see end of file after the
    // child exits.
    close(out[1]);
    out_ = out[0];
}

ServerProcess::~ServerProcess() {
    kill();
    if (out_ >= 0) close(out_);
}

std::string ServerProcess::firstLine() {
    std::string line;
    char c;
    while (read(out_, &c, 1) == 1 && c != '\n') line.push_back(c);
    return line;
}

// Uses up the line it reads, so a second call would look at the next one.
int ServerProcess::listeningPort() {
    std::smatch m;
    const std::string line = firstLine();
    if (!std::regex_match(line, m,
                          std::regex(R"(caseroll-server listening on http://127\.0\.0\.1:(\d+))")))
        return 0;
    return std::stoi(m[1]);
}

int ServerProcess::terminate() {
    ::kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    // A child ended by a signal has no exit status and gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ServerProcess::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

}  // namespace caseroll::server::test
