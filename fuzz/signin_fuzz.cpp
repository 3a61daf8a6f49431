// The sign-in body, through the real router and storage: any body is answered, never with a
// failure of the server's own, and an accepted one hands out a session.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

#include "support/server_stack.hpp"

using namespace caseroll;
using namespace caseroll::server;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::ServerStack stack;
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const ApiReply r = stack.router().handle({"POST", "/services/signin", "", "", body});
    if (r.status >= 500)
        fuzz::fault("sign-in answered " + std::to_string(r.status) + ": " + r.body);
    if (r.status != 200) return 0;
    const auto j = nlohmann::json::parse(r.body, nullptr, false);
    if (!j.is_object() || !j.contains("token") || !j["token"].is_string() || r.account.empty())
        fuzz::fault("an accepted sign-in handed out no session: " + r.body);
    return 0;
}
