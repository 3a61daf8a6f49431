#pragma once

#include <deque>
#include <functional>
#include <map>

#include "platform/net/http.hpp"

namespace caseroll {

// Answers requests from a handler the test sets; requests end on the next step().
class FakeHttp final : public Http {
public:
    struct Sent {
        std::string method, url;
        FormFields fields;
        Headers headers;
        std::string body;  // of a postBody
        RequestLimits limits;
    };
    // Returns the answer body, or sets error; called when the request is stepped.
    using Handler = std::function<void(const Sent&, HttpRequest&)>;
    Handler handler;
    std::vector<Sent> sent;
    // When true, requests stay in flight until released.
    bool hold = false;

    std::shared_ptr<HttpRequest> post(const std::string& url, const FormFields& fields,
                                      const Headers& headers,
                                      const RequestLimits& limits) override {
        return add({"POST", url, fields, headers, {}, limits});
    }
    std::shared_ptr<HttpRequest> get(const std::string& url, const Headers& headers,
                                     const RequestLimits& limits) override {
        return add({"GET", url, {}, headers, {}, limits});
    }
    std::shared_ptr<HttpRequest> postBody(const std::string& url, const std::string& body,
                                          const Headers& headers,
                                          const RequestLimits& limits) override {
        return add({"POST", url, {}, headers, body, limits});
    }
    void step() override {
        if (hold) return;
        auto ready = std::move(pending_);
        pending_.clear();
        for (auto& [s, r] : ready) {
            if (handler) handler(s, *r);
            r->done = true;
        }
    }
    std::size_t inFlight() const { return pending_.size(); }

private:
    std::shared_ptr<HttpRequest> add(Sent s) {
        auto r = std::make_shared<HttpRequest>();
        sent.push_back(s);
        pending_.emplace_back(std::move(s), r);
        return r;
    }
    std::vector<std::pair<Sent, std::shared_ptr<HttpRequest>>> pending_;
};

}  // namespace caseroll
