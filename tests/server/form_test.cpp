/*
 * Checks the form parser on its own, without a server: what it decodes, what it refuses, and that
 * it undoes encodeForm.
 */
#include <gtest/gtest.h>

#include "api/form.hpp"
#include "client/form_encode.hpp"

namespace caseroll::server::test {
namespace {

TEST(FormTest, DecodesTheGamesForms) {
    // The length is given for the zero byte, which would otherwise end the string. Empty pieces
    // between ampersands are skipped, and only the first equals sign splits.
    const std::pair<const char*, FormFields> cases[] = {
        {"", {}},
        {"Id=g1&SaveFile=", {{"Id", "g1"}, {"SaveFile", ""}}},
        {"a=x+y%20z&b=%7B%22k%22%3A1%7D", {{"a", "x y z"}, {"b", R"({"k":1})"}}},
        {"a=%00%ff", {{"a", std::string("\0\xff", 2)}}},
        {"flag&&b=1", {{"flag", ""}, {"b", "1"}}},
        {"a=1=2", {{"a", "1=2"}}},
    };
    for (const auto& [text, fields] : cases) {
        auto parsed = parseForm(text);
        ASSERT_TRUE(parsed) << text << ": " << parsed.error();
        EXPECT_EQ(parsed.value(), fields) << text;
    }
}

TEST(FormTest, RefusesBrokenForms) {
    for (const char* text : {"a=%", "a=%4", "a=%G1", "=1", "a=1&a=2"})
        EXPECT_FALSE(parseForm(text)) << text;
    std::string many;
    // The names all differ, so the number of fields is the cause of the refusal.
    for (int i = 0; i < 40; ++i) many += "f" + std::to_string(i) + "=1&";
    EXPECT_FALSE(parseForm(many));
}

TEST(FormTest, EncodeThenDecodeKeepsEveryByte) {
    std::string all;
    // All 256 byte values, so zero, separators and percent signs must survive too.
    for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
    const std::vector<std::pair<std::string, std::string>> fields = {{"SaveFile", all},
                                                                     {"Id", "x'; --&="}};
    auto parsed = parseForm(encodeForm(fields));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed.value(), (FormFields{fields.begin(), fields.end()}));
}

}  // namespace
}  // namespace caseroll::server::test
