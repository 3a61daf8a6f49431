#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "platform/sdl/pixels.hpp"
#include "rules/rarity.hpp"

namespace caseroll {
namespace {

namespace fs = std::filesystem;
using sdl::Pixels;

struct Outcome {
    int status = -1;
    std::string out, err;
};

fs::path scratch(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("caseroll_sdl_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir / name;
}

// Runs the real binary on a script, offscreen, with stdout and stderr kept apart.
Outcome runScript(const std::string& name, const std::string& script,
                  const std::string& extra = "--seed 3") {
    const fs::path file = scratch(name + ".txt"), err = scratch(name + ".err");
    std::ofstream(file) << script;
    const std::string cmd = std::string(CASEROLL_BIN) + " --offscreen --script " + file.string() +
                            " " + extra + " 2>" + err.string();
    Outcome r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) r.out += buf.data();
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::stringstream e;
    e << std::ifstream(err).rdbuf();
    r.err = e.str();
    return r;
}

// The lines of stdout that are JSON objects, in order.
std::vector<nlohmann::json> jsonLines(const std::string& out) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);)
        if (!l.empty() && l.front() == '{') lines.push_back(nlohmann::json::parse(l));
    return lines;
}

Pixels load(const std::string& path) {
    auto p = sdl::readPng(path);
    EXPECT_TRUE(p.ok()) << (p.ok() ? "" : p.error());
    return p.ok() ? std::move(*p) : Pixels{};
}

// Mean absolute channel difference between a cell picture drawn 1:1 with its top-left at
// (left, top) and the screenshot, over the pixels the cell's backdrop alone decides: opaque
// backdrop, no item picture above it, away from the marker and the StatTrack mark.
double cellMismatch(const Pixels& shot, const Pixels& backdrop, const Pixels& item, int left,
                    int top, int markerL, int markerR) {
    double sum = 0;
    long n = 0;
    for (int y = backdrop.h / 4; y < backdrop.h; y += 2)
        for (int x = 0; x < backdrop.w; x += 2) {
            const int sx = left + x, sy = top + y;
            if (sx >= markerL && sx < markerR) continue;
            if (sx < 0 || sy < 0 || sx >= shot.w || sy >= shot.h)
                return std::numeric_limits<double>::max();
            if (backdrop.at(x, y).a < 250) continue;
            // The item picture is scaled into the cell; any cover nearby rules the pixel out.
            bool covered = false;
            for (int dy = -2; dy <= 2 && !covered; ++dy)
                for (int dx = -2; dx <= 2 && !covered; ++dx) {
                    const int ix = (x + dx) * item.w / backdrop.w,
                              iy = (y + dy) * item.h / backdrop.h;
                    if (ix >= 0 && iy >= 0 && ix < item.w && iy < item.h && item.at(ix, iy).a > 0)
                        covered = true;
                }
            if (covered) continue;
            const auto a = shot.at(sx, sy), b = backdrop.at(x, y);
            sum += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
            ++n;
        }
    return n > 200 ? sum / (3.0 * static_cast<double>(n)) : std::numeric_limits<double>::max();
}

TEST(ScriptRun, TheStripStopsWithTheDropUnderTheMarker) {
    const fs::path shotPath = scratch("strip.png");
    // The opening panel alone: the drop window that opens over it would hide the marker.
    // Seed 11 draws a pink item, rarer than the purple most cells show, so a wrong cell shows.
    const Outcome r = runScript("roll",
                                "# open case 1 on its tab and let the strip come to rest\n"
                                "press casetab\n"
                                "call CaseScript.caseBttnRew 1\n"
                                "wait 12\n"
                                "print-drop\n"
                                "print-rect strip\n"
                                "print-rect marker\n"
                                "screenshot " +
                                    shotPath.string() +
                                    " opencasepan\n"
                                    "quit\n",
                                "--seed 11");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = jsonLines(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    const nlohmann::json& drop = lines[0];
    const nlohmann::json& strip = lines[1];
    const nlohmann::json& marker = lines[2];
    EXPECT_EQ(drop["case"], 1);
    const std::string rarity = drop["rarity"];
    ASSERT_TRUE(rarityOf(rarity)) << drop.dump();

    const Pixels shot = load(shotPath.string());
    ASSERT_EQ(shot.w, 1920);
    ASSERT_EQ(shot.h, 1080);

    // Not blank: many colours, none covering most of the frame.
    std::unordered_map<std::uint32_t, long> counts;
    for (int y = 0; y < shot.h; y += 3)
        for (int x = 0; x < shot.w; x += 3) {
            const auto p = shot.at(x, y);
            ++counts[(std::uint32_t{p.r} << 16) | (std::uint32_t{p.g} << 8) | p.b];
        }
    long most = 0, total = 0;
    for (const auto& [c, n] : counts) {
        most = std::max(most, n);
        total += n;
    }
    EXPECT_GT(counts.size(), 200u);
    EXPECT_LT(most, total / 2);

    // Find where each rarity's cell face fits the frame best around the marker; the drop's
    // own face, with its own item picture, must fit almost exactly, cover the centre column and
    // fit better than any other rarity's face there.
    const int markerL = static_cast<int>(marker["x"].get<double>());
    const int markerR = markerL + static_cast<int>(marker["w"].get<double>());
    const Pixels item = load(std::string(CASEROLL_ASSET_DIR) + "/Sprites/" +
                             drop["sprite"].get<std::string>() + ".png");
    std::unordered_map<std::string, Pixels> faces;
    for (const auto& rc : kRarities)
        faces[std::string(rc.type)] =
            load(std::string(CASEROLL_ASSET_DIR) + "/UI/cell_" + std::string(rc.type) + ".png");
    const Pixels& face = faces[rarity];
    ASSERT_GT(face.w, 0);
    const int top =
        static_cast<int>(strip["y"].get<double>() + (strip["h"].get<double>() - face.h) / 2);
    double best = std::numeric_limits<double>::max();
    int bestLeft = 0, bestTop = 0;
    for (int left = 960 - face.w; left <= 960; ++left)
        for (int t = top - 1; t <= top + 1; ++t)
            if (const double m = cellMismatch(shot, face, item, left, t, markerL, markerR);
                m < best) {
                best = m;
                bestLeft = left;
                bestTop = t;
            }
    EXPECT_LT(best, 6.0) << "no " << rarity << " cell with " << drop["sprite"]
                         << " near the marker";
    EXPECT_LE(bestLeft, 960);
    EXPECT_GT(bestLeft + face.w, 960);
    for (const auto& [type, other] : faces) {
        if (type == rarity) continue;
        EXPECT_GT(cellMismatch(shot, other, item, bestLeft, bestTop, markerL, markerR), best + 4.0)
            << "a " << type << " face fits the cell under the marker as well as " << rarity;
    }
}

struct BadScript {
    const char* what;
    const char* script;
    const char* line;
    const char* message;
};

TEST(ScriptRun, AFailingLineStopsTheScriptAndIsNamed) {
    const BadScript cases[] = {
        {"unknown command", "frames 1\n\n# a comment\njump 3\n", "line 4",
         "unknown command 'jump'"},
        {"unknown control", "frames 2\npress nosuchcontrol\nquit\n", "line 2",
         "no control named 'nosuchcontrol'"},
        {"hidden control", "press open1\n", "line 1", "'open1' is not shown"},
        {"bad number", "wait soon\n", "line 1", "wait takes a number"},
        {"unknown operation", "call CaseScript.fly 1\n", "line 1", "unknown operation"},
    };
    for (const BadScript& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome r = runScript("bad", c.script);
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.err.find(c.line), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace caseroll
