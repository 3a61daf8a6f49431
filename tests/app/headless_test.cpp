#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "state/game_data.hpp"
#include "support/test_game.hpp"

namespace caseroll {
namespace {

struct Outcome {
    int status;
    std::string out;
};

Outcome run(const std::string& args) {
    const std::string cmd = std::string(CASEROLL_BIN) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    Outcome r{-1, {}};
    if (!p) return r;
    std::array<char, 512> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) r.out += buf.data();
    r.status = pclose(p);
    return r;
}

TEST(HeadlessRun, PrintsTheDropAsOneJsonLine) {
    const auto data = test::realData();
    for (int k = 0; k < 4; ++k) {
        const Outcome r = run("--headless --open-case " + std::to_string(k) + " --seed 9");
        ASSERT_EQ(r.status, 0) << r.out;
        ASSERT_EQ(r.out.back(), '\n');
        ASSERT_EQ(r.out.find('\n'), r.out.size() - 1) << "exactly one line";
        const auto j = nlohmann::json::parse(r.out);
        EXPECT_EQ(j["case"], k);
        const Knifes* entry = catalogueBySprite(data->catalogue, j["sprite"].get<std::string>());
        ASSERT_TRUE(entry) << r.out;
        EXPECT_EQ(j["name"], entry->weapName);
        EXPECT_EQ(j["rarity"], entry->type);
        const bool stat = j["stattrack"];
        EXPECT_EQ(j["sellcost"], stat ? entry->knifePrice : entry->knifePrice / 2);
        const int exp = j["exp"];
        EXPECT_TRUE(exp == 70 || exp == 100 || exp == 250) << exp;
        EXPECT_EQ(run("--headless --open-case " + std::to_string(k) + " --seed 9").out, r.out)
            << "a seed repeats the roll";
    }
}

TEST(HeadlessRun, BadArgumentsGetAMessageAndAFailureStatus) {
    struct Case {
        const char* args;
        const char* says;
    };
    for (const Case& c :
         {Case{"--headless --open-case 4", "case number from 0 to 3"},
          Case{"--headless --open-case one", "case number from 0 to 3"},
          Case{"--headless --open-case 1 --seed -3", "--seed takes"},
          Case{"--headless --open-case", "needs a value"}, Case{"--headless", "needs --open-case"},
          Case{"--headless --open-case 1 --fast", "unknown argument '--fast'"}}) {
        const Outcome r = run(c.args);
        EXPECT_NE(r.status, 0) << c.args;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << " said: " << r.out;
    }
}

}  // namespace
}  // namespace caseroll
