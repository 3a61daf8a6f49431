/*
 * Runs the built server as a separate process and checks what can be seen from outside: its first
 * line, an answer over HTTP, its log and its exit code. The same check serves both databases, and
 * a last test starts it with incomplete flags.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "client/loopback_client.hpp"
#include "support/pg_schema.hpp"
#include "support/server_process.hpp"
#include "support/temp_dir.hpp"

namespace caseroll::server::test {
namespace {

// A file that cannot be opened reads as empty, so waiting loops can call this before the log
// exists.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void expectServes(const std::string& db) {
    TempDir dir;
    const std::string err = (dir.path() / "stderr.log").string();
    // Port 0 lets the system choose a free port, which is then taken from the first line of
    // output.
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
    // Waits up to 5 seconds, 500 times 10 ms, and leaves the verdict to the check after the server
    // has stopped.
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
    // The schema object has to outlive the server that uses its URL.
    PgSchema schema(*url);
    ASSERT_TRUE(schema.ok());
    expectServes(schema.url());
}

TEST(BinaryTest, BadFlagsExitWithUsage) {
    TempDir dir;
    const std::string err = (dir.path() / "stderr.log").string();
    // Without a database flag the server must print nothing to standard output and exit with 2.
    ServerProcess proc({"--port", "0"}, err);
    EXPECT_EQ(proc.firstLine(), "");
    EXPECT_EQ(proc.terminate(), 2);
    EXPECT_NE(readFile(err).find("usage: caseroll-server"), std::string::npos);
}

}  // namespace
}  // namespace caseroll::server::test
