#pragma once

#include <optional>
#include <string>

namespace caseroll::server::test {

// The PostgreSQL URL the tests may use (CASEROLL_TEST_PG), if any.
std::optional<std::string> testPostgresUrl();

// A schema of its own for one test, so test processes running at once never share tables;
// dropped with its tables at the end.
class PgSchema {
public:
    explicit PgSchema(std::string baseUrl);
    ~PgSchema();
    PgSchema(const PgSchema&) = delete;
    PgSchema& operator=(const PgSchema&) = delete;

    bool ok() const { return !url_.empty(); }
    // The base URL with this schema first on the search path.
    const std::string& url() const { return url_; }

private:
    std::string baseUrl_;
    std::string schema_;
    std::string url_;
};

}  // namespace caseroll::server::test
