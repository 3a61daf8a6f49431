#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "client/loopback_client.hpp"
#include "support/pg_schema.hpp"
#include "support/temp_dir.hpp"

extern char** environ;

namespace caseroll::server::test {
namespace {

// The server binary as a child process, its stdout on a pipe and its stderr in a file.
class ServerProcess {
public:
    ServerProcess(const std::vector<std::string>& args, const std::string& errFile) {
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<char*> argv;
        std::string bin = CASEROLL_SERVER_BIN;
        argv.push_back(bin.data());
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, bin.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        out_ = out[0];
    }
    ~ServerProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) close(out_);
    }

    // The first line the server prints, or empty when it exits first.
    std::string firstLine() {
        std::string line;
        char c;
        while (read(out_, &c, 1) == 1 && c != '\n') line.push_back(c);
        return line;
    }

    // Asks the server to stop and answers its exit status.
    int terminate() {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void expectServes(const std::string& db) {
    TempDir dir;
    const std::string err = (dir.path() / "stderr.log").string();
    ServerProcess proc({"--port", "0", "--db", db, "--newest-version", "31"}, err);
    const std::string line = proc.firstLine();
    std::smatch m;
    ASSERT_TRUE(std::regex_match(
        line, m, std::regex(R"(caseroll-server listening on http://127\.0\.0\.1:(\d+))")))
        << line << "\n"
        << readFile(err);
    const int port = std::stoi(m[1]);
    ASSERT_GT(port, 0);

    LoopbackClient client(static_cast<std::uint16_t>(port));
    auto r = client.postForm("/vault/db/version4.php", {});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->body, "31");
    // The request is logged once its answer is written, which may be just after the client
    // has read it.
    const std::string line200 = "method=POST path=/vault/db/version4.php status=200";
    for (int i = 0; i < 500 && readFile(err).find(line200) == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(proc.terminate(), 0);
    const std::string log = readFile(err);
    EXPECT_NE(log.find(line200), std::string::npos) << log;
    EXPECT_EQ(log.find("password"), std::string::npos);
}

TEST(BinaryTest, ServesOnAFreePortWithSqlite) {
    TempDir dir;
    expectServes((dir.path() / "records.db").string());
}

TEST(BinaryTest, ServesOnAFreePortWithPostgres) {
    const auto url = testPostgresUrl();
    if (!url) GTEST_SKIP() << "CASEROLL_TEST_PG is not set";
    PgSchema schema(*url);
    ASSERT_TRUE(schema.ok());
    expectServes(schema.url());
}

TEST(BinaryTest, BadFlagsExitWithUsage) {
    TempDir dir;
    const std::string err = (dir.path() / "stderr.log").string();
    ServerProcess proc({"--port", "0"}, err);
    EXPECT_EQ(proc.firstLine(), "");
    EXPECT_EQ(proc.terminate(), 2);
    EXPECT_NE(readFile(err).find("usage: caseroll-server"), std::string::npos);
}

}  // namespace
}  // namespace caseroll::server::test
