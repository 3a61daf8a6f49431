#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace caseroll {

using FormFields = std::vector<std::pair<std::string, std::string>>;
using Headers = std::vector<std::pair<std::string, std::string>>;

// What one answer may cost. A request past any of these ends with an error that names it, so a
// silent, dripping or flooding server costs the game a bounded wait and bounded memory.
struct RequestLimits {
    long timeoutMs = 30'000;        // the whole request, connecting included
    long lowSpeedBytes = 64;        // an answer slower than this many bytes a second ...
    long lowSpeedSeconds = 15;      // ... for this long has stalled
    std::size_t maxBody = 1 << 20;  // the answer's body, in bytes

    // Small answers: a roll seed, the server's time, a version, a promotional code.
    static RequestLimits small() { return {}; }
    // A player's record, which the server takes up to 32 MB of.
    static RequestLimits record() { return {120'000, 1024, 15, std::size_t{40} << 20}; }
    // A page of the history, the statistics, the leaderboard, the store's lists.
    static RequestLimits page() { return {60'000, 256, 15, std::size_t{8} << 20}; }
    // A picture: an avatar.
    static RequestLimits picture() { return {60'000, 256, 15, std::size_t{4} << 20}; }
};

// One request in flight. It ends with an error text or with a body text; routines wait on
// done() once per frame.
struct HttpRequest {
    bool done = false;
    std::string error;  // empty when the request succeeded
    std::string body;
    long status = 0;
    std::vector<std::pair<std::string, std::string>> headers;  // the answer's
    bool ok() const { return done && error.empty(); }
};

class Http {
public:
    virtual ~Http() = default;
    // A form post: fields url-encoded in the order given.
    virtual std::shared_ptr<HttpRequest> post(const std::string& url, const FormFields& fields,
                                              const Headers& headers = {},
                                              const RequestLimits& limits = {}) = 0;
    virtual std::shared_ptr<HttpRequest> get(const std::string& url, const Headers& headers = {},
                                             const RequestLimits& limits = {}) = 0;
    // A post of a ready body (JSON for the game services); its type goes in the headers. A
    // client that only sends forms ends it with an error.
    virtual std::shared_ptr<HttpRequest> postBody(const std::string& url, const std::string& body,
                                                  const Headers& headers,
                                                  const RequestLimits& limits = {});
    // Moves every request on; called once per frame on the main thread.
    virtual void step() = 0;
};

// "a=1&b=x%20y": application/x-www-form-urlencoded, UTF-8 bytes percent-encoded.
std::string encodeForm(const FormFields& fields);

}  // namespace caseroll
