// The game's player-record reader: any text is either refused or read into a record whose
// written text reads back to the same record. The reader is never looser than a general JSON
// parser, and a record from outside that passes the whole check reads the same as loosely.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <simdjson.h>

#include "state/save_data.hpp"

using namespace caseroll;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    auto record = fromJson(input);
    auto whole = readWholeRecord(input);
    if (whole && (!record || toJson(whole.value()) != toJson(record.value()))) {
        std::fprintf(stderr, "record fuzz: a whole record reads otherwise loosely\n");
        std::abort();
    }
    if (!record) return 0;
    simdjson::dom::parser parser;
    simdjson::dom::element doc;
    if (parser.parse(input.data(), input.size()).get(doc) != simdjson::SUCCESS ||
        !doc.is_object()) {
        std::fprintf(stderr, "record fuzz: a text that is no JSON object was read\n");
        std::abort();
    }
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
