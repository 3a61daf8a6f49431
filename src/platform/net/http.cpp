/*
 * Encodes form fields for posting, and supplies the fallback for clients that do not override
 * postBody.
 */
#include "platform/net/http.hpp"

namespace caseroll {

// Answers with a request that is already done, so a waiting routine ends without any step().
std::shared_ptr<HttpRequest> Http::postBody(const std::string&, const std::string&, const Headers&,
                                            const RequestLimits&) {
    auto r = std::make_shared<HttpRequest>();
    r->done = true;
    r->error = "this HTTP client sends forms only";
    return r;
}

std::string encodeForm(const FormFields& fields) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const auto& [k, v] : fields) {
        // Each pair adds at least its '=', so the separator is right even after an empty key and
        // value.
        if (!out.empty()) out.push_back('&');
        for (const std::string* part : {&k, &v}) {
            // Unsigned, so bytes above 127 index hex correctly: "é" is the bytes C3 A9 and becomes
            // "%C3%A9".
            for (unsigned char c : *part) {
                const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                   (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' ||
                                   c == '~';
                if (plain) {
                    out.push_back(static_cast<char>(c));
                } else {
                    out.push_back('%');
                    out.push_back(hex[c >> 4]);
                    out.push_back(hex[c & 15]);
                }
            }
            if (part == &k) out.push_back('=');
        }
    }
    return out;
}

}  // namespace caseroll
