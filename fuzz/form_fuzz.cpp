// The form decoder: any text is either refused or decoded into fields that the client's encoder
// writes back to the same fields.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "api/form.hpp"
#include "client/form_encode.hpp"

using namespace caseroll::server;

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "form fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    percentDecode(text, false);
    percentDecode(text, true);

    auto form = parseForm(text);
    if (!form) return 0;
    for (const auto& [name, value] : form.value()) {
        if (name.empty()) fail("a field without a name was accepted");
        if (findField(form.value(), name) != &value) fail("a name was accepted twice");
    }
    auto again = parseForm(encodeForm(form.value()));
    if (!again) fail("the encoded form could not be read back");
    if (again.value() != form.value()) fail("the encoded form reads back different fields");
    return 0;
}
