#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace caseroll {

using FormFields = std::vector<std::pair<std::string, std::string>>;
using Headers = std::vector<std::pair<std::string, std::string>>;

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
                                              const Headers& headers = {}) = 0;
    virtual std::shared_ptr<HttpRequest> get(const std::string& url,
                                             const Headers& headers = {}) = 0;
    // A post of a ready body (JSON for the game services); its type goes in the headers. A
    // client that only sends forms ends it with an error.
    virtual std::shared_ptr<HttpRequest> postBody(const std::string& url, const std::string& body,
                                                  const Headers& headers);
    // Moves every request on; called once per frame on the main thread.
    virtual void step() = 0;
};

// "a=1&b=x%20y": application/x-www-form-urlencoded, UTF-8 bytes percent-encoded.
std::string encodeForm(const FormFields& fields);

}  // namespace caseroll
