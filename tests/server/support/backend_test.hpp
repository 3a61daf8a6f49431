#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "support/test_server.hpp"

namespace caseroll::server::test {

// A suite that runs once per storage back end: SQLite always, PostgreSQL when
// CASEROLL_TEST_PG names a database.
class BackendTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        if (GetParam() == Backend::Postgres && !testPostgresUrl())
            GTEST_SKIP() << "CASEROLL_TEST_PG is not set";
        server_ = TestServer::start(GetParam(), [this](Settings& s) { configure(s); });
        ASSERT_TRUE(server_);
    }
    virtual void configure(Settings&) {}

    TestServer& server() { return *server_; }

    std::unique_ptr<TestServer> server_;
};

inline auto allBackends() {
    return ::testing::Values(Backend::Sqlite, Backend::Postgres);
}

inline std::string backendParamName(const ::testing::TestParamInfo<Backend>& info) {
    return backendName(info.param);
}

}  // namespace caseroll::server::test
