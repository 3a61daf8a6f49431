/*
 * Runs the built program as a separate process and judges it by its exit status and what it
 * prints. A helper builds the command line and gathers the output; the tests then look at the drop
 * printed as JSON, at refused arguments and at settings of the wrong kind. The drop is compared
 * with the catalogue loaded in this process. The settings test edits a temporary copy of the data
 * directory, so the shipped one stays as it is.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "state/game_data.hpp"
#include "support/test_game.hpp"

namespace caseroll {
namespace {

// The status is what pclose returns, a wait status and not the bare exit code, so the tests only
// compare it with 0. It is -1 when the command could not be started.
struct Outcome {
    int status;
    std::string out;
};

Outcome run(const std::string& args) {
    // Error output is merged into the text, so messages can be searched for wherever they are
    // printed, and a stray warning breaks the one-line check. The shell splits args at spaces.
    const std::string cmd = std::string(CASEROLL_BIN) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    Outcome r{-1, {}};
    if (!p) return r;
    // A line longer than 511 characters arrives in pieces, which the loop joins again.
    std::array<char, 512> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) r.out += buf.data();
    // Waits for the program to end. Its output is read to the end first, or a full pipe could keep
    // it from ending.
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
        // Without stattrack the price is halved in whole numbers: 301 would sell for 150, and for
        // 301 with it.
        EXPECT_EQ(j["sellcost"], stat ? entry->knifePrice : entry->knifePrice / 2);
        const int exp = j["exp"];
        EXPECT_TRUE(exp == 70 || exp == 100 || exp == 250) << exp;
        // The second run is a new process, so the same text can come only from the seed and not
        // from state left in memory.
        EXPECT_EQ(run("--headless --open-case " + std::to_string(k) + " --seed 9").out, r.out)
            << "a seed repeats the roll";
    }
}

TEST(HeadlessRun, BadArgumentsGetAMessageAndAFailureStatus) {
    struct Case {
        const char* args;
        const char* says;
    };
    // Case 4 is the first past the range and "one" is no number at all; both must get the same
    // message.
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

// A setting of the wrong kind stops the start with its name and the kind it should be, never
// with an uncaught exception.
TEST(HeadlessRun, AWronglyTypedSettingIsNamedWithWhatItShouldBe) {
    namespace fs = std::filesystem;
    // A writable array, because mkdtemp puts the directory's real name over the X's.
    char made[] = "/tmp/caseroll_settings_XXXXXX";
    ASSERT_TRUE(::mkdtemp(made));
    const fs::path dir = fs::path(made) / "data";
    fs::copy(CASEROLL_DATA_DIR, dir, fs::copy_options::recursive);
    std::ifstream in(dir / "settings.json");
    // The ordered type keeps the keys in the file's order when they are written back.
    const nlohmann::ordered_json shipped = nlohmann::ordered_json::parse(in);
    const struct {
        const char* pointer;
        nlohmann::ordered_json value;
        const char* says;
    } cases[] = {
        {"/chatPort", "8482", "settings.json: \"chatPort\" should be a whole number, not \"8482\""},
        {"/quitWaitSeconds", "5",
         "settings.json: \"quitWaitSeconds\" should be a number, not \"5\""},
        {"/houseAds/videoFails", "no",
         "settings.json: \"houseAds.videoFails\" should be true or false, not \"no\""},
        {"/bundle/coins", 1.5, "settings.json: \"bundle.coins\" should be a whole number, not 1.5"},
        {"/backend", 8480, "settings.json: \"backend\" should be a text, not 8480"},
        {"/houseAds", nlohmann::ordered_json::array(),
         "settings.json: \"houseAds\" should be an object of settings, not []"},
    };
    for (const auto& c : cases) {
        // Starts from the shipped settings each time, so that only one setting is wrong in a run.
        nlohmann::ordered_json edited = shipped;
        edited[nlohmann::ordered_json::json_pointer(c.pointer)] = c.value;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the program reads it.
        std::ofstream(dir / "settings.json", std::ios::trunc) << edited.dump(2);
        const Outcome r = run("--data " + dir.string() + " --headless --open-case 1 --seed 9");
        EXPECT_NE(r.status, 0) << c.pointer;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.pointer << " said: " << r.out;
        EXPECT_EQ(r.out.find("terminate"), std::string::npos) << r.out;
    }
    // The counter-check: with the shipped values back in the same directory the run succeeds, so
    // the failures above came from the edited settings.
    std::ofstream(dir / "settings.json", std::ios::trunc) << shipped.dump(2);
    EXPECT_EQ(run("--data " + dir.string() + " --headless --open-case 1 --seed 9").status, 0)
        << "the shipped settings read";
    fs::remove_all(made);
}

}  // namespace
}  // namespace caseroll
