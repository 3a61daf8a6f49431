#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/http.hpp"

namespace caseroll::test {

// The game's real HTTP client with a record of every request and a hook on every answer, so
// a test can see what went out and damage what comes back.
class WatchedHttp final : public Http {
public:
    struct Sent {
        std::string method, url;
        FormFields fields;
    };
    // Called once per request when it ends, before the game sees the answer.
    using Answer = std::function<void(const Sent&, HttpRequest&)>;

    explicit WatchedHttp(std::unique_ptr<Http> inner) : inner_(std::move(inner)) {}

    std::shared_ptr<HttpRequest> post(const std::string& url, const FormFields& fields,
                                      const Headers& headers, const RequestLimits& limits) override;
    std::shared_ptr<HttpRequest> get(const std::string& url, const Headers& headers,
                                     const RequestLimits& limits) override;
    std::shared_ptr<HttpRequest> postBody(const std::string& url, const std::string& body,
                                          const Headers& headers,
                                          const RequestLimits& limits) override;
    void step() override;

    std::size_t inFlight() const { return pending_.size(); }
    // Requests sent so far whose address ends with `path`.
    std::size_t sentTo(const std::string& path) const;

    Answer answer;
    std::vector<Sent> sent;

private:
    std::shared_ptr<HttpRequest> track(Sent s, std::shared_ptr<HttpRequest> r);

    std::unique_ptr<Http> inner_;
    std::vector<std::pair<Sent, std::shared_ptr<HttpRequest>>> pending_;
};

}  // namespace caseroll::test
