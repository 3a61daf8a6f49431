/*
 * Turns an Authorization header into an account. bearerToken cuts out the token, and authenticate
 * hashes it and asks the store for a matching session. A header without a usable token never
 * reaches the store.
 */
#include "api/auth.hpp"

#include "util/clock_text.hpp"
#include "util/crypto.hpp"

namespace caseroll::server {
namespace {

// Folds ASCII letters only, independent of the locale.
bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
        };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

std::optional<std::string_view> bearerToken(std::string_view header) {
    const std::size_t space = header.find(' ');
    if (space == std::string_view::npos || !equalsIgnoreCase(header.substr(0, space), "Bearer"))
        return std::nullopt;
    // The result is a view into the header, so it is valid only while the header's text is.
    // "bearer  abc " yields "abc".
    std::string_view token = header.substr(space + 1);
    while (!token.empty() && token.front() == ' ') token.remove_prefix(1);
    while (!token.empty() && token.back() == ' ') token.remove_suffix(1);
    if (token.empty() || token.size() > 512) return std::nullopt;
    return token;
}

Result<std::optional<std::string>> authenticate(const ApiContext& ctx, std::string_view header) {
    const auto token = bearerToken(header);
    if (!token) return std::optional<std::string>();
    // Only the hash is stored, so a leaked database holds no usable token.
    const std::int64_t notBefore = unixSeconds(ctx.now() - ctx.settings.sessionTtl);
    // With the clock at 10000 s and a lifetime of 3600 s, notBefore is 6400.
    return ctx.store.sessionAccount(sha256Hex(*token), notBefore);
}

ApiReply unauthorized() {
    ApiReply r = textReply(401, "a valid session token for this account is required");
    // HTTP requires a 401 to name the accepted scheme.
    r.headers.emplace_back("WWW-Authenticate", "Bearer");
    return r;
}

}  // namespace caseroll::server
