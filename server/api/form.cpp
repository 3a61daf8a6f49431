/*
 * Turns URL-encoded text into an ordered list of name and value pairs. parseQuery cuts out the
 * text after the first '?' and hands it to parseForm, which splits on '&' and '=', decodes both
 * halves through percentDecode and stops at the first fault with an Error, so a caller gets the
 * whole form or none of it.
 */
#include "api/form.hpp"

namespace caseroll::server {
namespace {

// The game's forms have at most six fields; the cap keeps the duplicate check cheap.
constexpr std::size_t kMaxFields = 32;

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<std::string> percentDecode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            // Two characters must follow the '%': for "%4" at i = 0 the test is 2 >= 2, so it is
            // refused before text[i + 2] is read.
            if (i + 2 >= text.size()) return std::nullopt;
            const int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

Result<FormFields> parseForm(std::string_view text) {
    FormFields fields;
    while (!text.empty()) {
        const std::size_t amp = text.find('&');
        const std::string_view pair = text.substr(0, amp);
        text = amp == std::string_view::npos ? std::string_view{} : text.substr(amp + 1);
        if (pair.empty()) continue;
        const std::size_t eq = pair.find('=');
        // Decoding comes after the split, so an escaped separator stays data: "a=1%262" gives a
        // the value "1&2".
        auto name = percentDecode(pair.substr(0, eq), true);
        auto value = percentDecode(
            eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1), true);
        if (!name || !value) return Error{"broken percent escape in the form"};
        if (name->empty()) return Error{"a form field has no name"};
        if (fields.size() == kMaxFields) return Error{"the form has too many fields"};
        if (findField(fields, *name)) return Error{"form field " + *name + " is given twice"};
        fields.emplace_back(std::move(*name), std::move(*value));
    }
    return fields;
}

Result<FormFields> parseQuery(std::string_view target) {
    const std::size_t q = target.find('?');
    return parseForm(q == std::string_view::npos ? std::string_view{} : target.substr(q + 1));
}

// The pointer leads into fields and dangles once that vector grows or goes away.
const std::string* findField(const FormFields& fields, std::string_view name) {
    for (const auto& [k, v] : fields)
        if (k == name) return &v;
    return nullptr;
}

}  // namespace caseroll::server
