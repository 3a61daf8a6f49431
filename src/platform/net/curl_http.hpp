/*
 * An Http client whose requests advance only inside step(). create() gives a ready client or an
 * error, and a started request is shared with its caller, who watches it for done.
 */
#pragma once

#include <memory>
#include <vector>

#include "platform/net/http.hpp"
#include "platform/util/result.hpp"

namespace caseroll {

// libcurl's multi interface, stepped once per frame on the main thread: no threads, no locks.
class CurlHttp final : public Http {
public:
    static Result<std::unique_ptr<CurlHttp>> create();
    ~CurlHttp() override;
    std::shared_ptr<HttpRequest> post(const std::string& url, const FormFields& fields,
                                      const Headers& headers, const RequestLimits& limits) override;
    std::shared_ptr<HttpRequest> get(const std::string& url, const Headers& headers,
                                     const RequestLimits& limits) override;
    std::shared_ptr<HttpRequest> postBody(const std::string& url, const std::string& body,
                                          const Headers& headers,
                                          const RequestLimits& limits) override;
    void step() override;

    // Public so that the curl callbacks, which are free functions, can name it.
    struct Transfer;

private:
    CurlHttp() = default;
    std::shared_ptr<HttpRequest> start(const std::string& url, const std::string* body,
                                       const Headers& headers, const RequestLimits& limits);
    // A CURLM*, kept as void* so that users of this header need no curl header.
    void* multi_ = nullptr;
    // Held by pointer: curl keeps the transfers' addresses, which must not change when the vector
    // grows.
    std::vector<std::unique_ptr<Transfer>> transfers_;
};

}  // namespace caseroll
