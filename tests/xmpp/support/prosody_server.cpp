/*
 * Runs a Prosody server as a child process: a free loopback port is chosen, the child is forked,
 * and the port is polled until it accepts a connection. A positive pid_ means a child that has not
 * been reaped yet, and both launching and stopping set it to -1 once it has. The folder and port
 * outlive a stop, which lets a restart find the same data.
 */
#include "support/prosody_server.hpp"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace caseroll::test {

namespace {

// Binds to port 0, which lets the kernel pick a free port, and reads the choice back with
// getsockname. Returns 0 on failure. The port is released again here, so it is only a candidate
// until the server binds it.
int freePort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

bool answers(int port) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(s);
    return ok;
}

}  // namespace

std::unique_ptr<ProsodyServer> ProsodyServer::start() {
    std::unique_ptr<ProsodyServer> p(new ProsodyServer());
    std::random_device rd;
    // Process id and random number together keep the folders of parallel runs apart.
    p->dir_ = std::filesystem::temp_directory_path() /
              ("caseroll-chat-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(p->dir_);
    // A port taken between the probe and the start is retried with another.
    for (int attempt = 0; attempt < 3; ++attempt) {
        p->port_ = freePort();
        if (p->launch()) return p;
        // A launch that timed out leaves its child running, which must end before the next attempt
        // overwrites pid_.
        p->stop();
    }
    std::fprintf(stderr, "prosody did not start; its log:\n%s\n", p->logTail().c_str());
    return nullptr;
}

bool ProsodyServer::launch() {
    const std::string config = CASEROLL_PROSODY_CONFIG;
    const std::string out = (dir_ / "stdout.log").string();
    pid_ = fork();
    if (pid_ == 0) {
        // Set after the fork, so the test's own environment stays unchanged.
        setenv("CASEROLL_CHAT_DATA", dir_.c_str(), 1);
        setenv("CASEROLL_CHAT_PORT", std::to_string(port_).c_str(), 1);
        setenv("CASEROLL_CHAT_AS_ROOT", getuid() == 0 ? "1" : "0", 1);
        // Append mode keeps the output from before a restart.
        const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        // -F keeps Prosody in the foreground, so pid_ remains the process that stop signals.
        execlp("prosody", "prosody", "-F", "--config", config.c_str(), static_cast<char*>(nullptr));
        // Reached only when exec fails; _exit skips the exit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
    if (pid_ < 0) return false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        if (answers(port_)) return true;
        int status = 0;
        // The child has already ended and is reaped here, so its id must not be signalled later.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

void ProsodyServer::stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int status = 0;
    // Zero means the child still runs. After five seconds SIGKILL ends it, and the blocking wait
    // reaps it.
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
}

bool ProsodyServer::restart() {
    stop();
    return launch();
}

std::string ProsodyServer::logTail() const {
    std::string all;
    for (const char* name : {"stdout.log", "prosody.log"}) {
        std::ifstream in(dir_ / name);
        std::stringstream s;
        s << in.rdbuf();
        all += s.str();
    }
    // prosody.log comes last, so its end survives the cut to 4000 bytes.
    return all.size() > 4000 ? all.substr(all.size() - 4000) : all;
}

ProsodyServer::~ProsodyServer() {
    stop();
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

}  // namespace caseroll::test
