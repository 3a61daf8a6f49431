// The game's player-record reader: any text is either refused or read into a record whose
// written text reads back to the same record.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "state/save_data.hpp"

using namespace caseroll;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto record = fromJson(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!record) return 0;
    const std::string text = toJson(record.value());
    auto again = fromJson(text);
    if (!again) {
        std::fprintf(stderr, "record fuzz: the written record is unreadable: %s\n%s\n",
                     again.error().c_str(), text.c_str());
        std::abort();
    }
    if (toJson(again.value()) != text) {
        std::fprintf(stderr, "record fuzz: the written record reads back different\n%s\n",
                     text.c_str());
        std::abort();
    }
    return 0;
}
