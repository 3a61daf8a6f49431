// Checks the generators' outputs against the names, sizes and levels the game relies on.
#include <unistd.h>

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "generate.hpp"
#include "sounds.hpp"
#include "wav.hpp"

namespace fs = std::filesystem;

namespace {

// Counts failures instead of stopping, so one run reports every broken check. The tests share one
// instance by reference and main turns its count into the exit status.
class Checker {
public:
    void operator()(bool ok, const std::string& what) {
        if (!ok) {
            ++failures_;
            std::fprintf(stderr, "FAIL: %s\n", what.c_str());
        }
    }
    [[nodiscard]] int failures() const { return failures_; }

private:
    int failures_ = 0;
};

std::string slurp(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    // The empty braces are the end-of-stream iterator. A file that cannot be opened yields an
    // empty string.
    return {std::istreambuf_iterator<char>(in), {}};
}

void write_text(const fs::path& f, const std::string& text) {
    fs::create_directories(f.parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // generator reads it.
    std::ofstream(f, std::ios::binary) << text;
}

// One item per shape, cycling patterns and rarities, plus a second blade to compare.
std::string sample_catalogue() {
    const char* shapes[] = {"blade",  "pistol", "rifle", "smg", "shotgun",
                            "sniper", "gloves", "axe",   "bow", "hammer"};
    const char* patterns[] = {"solid", "stripes", "camo",   "flame",   "dots",
                              "waves", "hex",     "marble", "circuit", "stars"};
    const char* rarities[] = {"simple", "aqua", "blue", "purple", "pink", "red"};
    std::string items;
    // Item 10 wraps round to blade and solid, as item 0, with the same colours; it differs in id,
    // sprite name and rarity (10 % 6 = 4, pink). test_pictures relies on this pair.
    for (int i = 0; i < 11; ++i) {
        if (i) items += ",";
        items += "{\"knifeID\":" + std::to_string(i) + ",\"SpriteName\":\"item_" +
                 std::to_string(i) + "\",\"type\":\"" + rarities[i % 6] +
                 "\",\"art\":{\"shape\":\"" + shapes[i % 10] +
                 "\",\"primary\":\"#2e86c1\",\"secondary\":\"#f4d03f\",\"pattern\":\"" +
                 patterns[i % 10] + "\"}}";
    }
    return "{\"items\":[" + items + "]}";
}

// `file` is relative to the output folder, except in the UI table below, where it is a bare name
// until the folder and extension are added.
struct Expected {
    std::string file;
    int width, height;
};

// Lists what the generator must write for sample_catalogue: 22 item pictures, 12 smokes, 18 ranks
// and 52 UI pieces, 104 in all. Changing the number of items there means changing the loop here.
std::vector<Expected> expected_pictures() {
    std::vector<Expected> out;
    for (int i = 0; i < 11; ++i) {
        out.push_back({"Sprites/item_" + std::to_string(i) + ".png", 256, 192});
        out.push_back({"Large/item_" + std::to_string(i) + ".png", 768, 576});
    }
    // File names use capitalised rarities, while the catalogue spells them in lower case.
    for (const char* r : {"Simple", "Aqua", "Blue", "Purple", "Pink", "Red"}) {
        out.push_back({std::string("Smokes/up") + r + ".png", 768, 288});
        out.push_back({std::string("Smokes/down") + r + ".png", 768, 288});
    }
    for (int r = 1; r <= 18; ++r)
        out.push_back({"RanksIco/" + std::to_string(r) + ".png", 256, 256});
    // case0 to case3 are all expected, although the cases.json of the test names only the first
    // two.
    const std::vector<Expected> ui{
        {"panel", 256, 256},         {"card", 256, 320},           {"button", 320, 96},
        {"button_pressed", 320, 96}, {"button_green", 320, 96},    {"button_red", 320, 96},
        {"cell_simple", 200, 150},   {"cell_aqua", 200, 150},      {"cell_blue", 200, 150},
        {"cell_purple", 200, 150},   {"cell_pink", 200, 150},      {"cell_red", 200, 150},
        {"marker", 24, 200},         {"case0", 512, 384},          {"case1", 512, 384},
        {"case2", 512, 384},         {"case3", 512, 384},          {"coin", 64, 64},
        {"profilesp", 128, 128},     {"profilesppres", 128, 128},  {"casesp", 128, 128},
        {"inventsp", 128, 128},      {"settimgsp", 128, 128},      {"chatsp", 128, 128},
        {"tradesp", 128, 128},       {"Noactive", 128, 128},       {"background", 1920, 1080},
        {"progress_bg", 512, 32},    {"progress_fill", 512, 32},   {"blocker", 16, 16},
        {"arrow_left", 96, 96},      {"arrow_right", 96, 96},      {"close", 96, 96},
        {"glow_line", 1920, 8},      {"casesppres", 128, 128},     {"tradepres", 128, 128},
        {"chatpres", 128, 128},      {"inventsppres", 128, 128},   {"settimgsppres", 128, 128},
        {"Active", 128, 128},        {"medal_bronze", 160, 160},   {"medal_silver", 160, 160},
        {"medal_gold", 160, 160},    {"medal_platinum", 160, 160}, {"medal_diamond", 160, 160},
        {"window", 720, 480},        {"avatar", 256, 256},         {"dropdown", 320, 72},
        {"search", 64, 64},          {"ad_banner", 488, 96},       {"ad_poster", 1920, 1080},
        {"plate", 128, 64},
    };
    for (const Expected& e : ui) out.push_back({"UI/" + e.file + ".png", e.width, e.height});
    return out;
}

// Share of pixels that are at least half opaque.
double coverage(cairo_surface_t* s) {
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    // Rows can be padded, so they are stepped by the stride and not by width times 4.
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* d = cairo_image_surface_get_data(s);
    long solid = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) solid += d[y * stride + x * 4 + 3] >= 128;
    // Needs a picture that did load: a size of zero would divide by zero.
    return static_cast<double>(solid) / (w * h);
}

// Mean red minus blue over the solid pixels: positive for the gold pressed glyphs.
double warmth(cairo_surface_t* s) {
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* d = cairo_image_surface_get_data(s);
    double sum = 0;
    long n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* px = d + y * stride + x * 4;  // B G R A
            // Skips the background and faint edges, whose stored colours are scaled down by their
            // alpha and would pull the mean towards 0.
            if (px[3] < 128) continue;
            sum += (px[2] - px[0]) / 255.0;
            ++n;
        }
    // Without solid pixels the result is 0, which fails both bounds in test_ui_looks, so an empty
    // picture cannot pass there.
    return n ? sum / n : 0;
}

// Every row is one colour between x0 and x1, so the piece can be stretched sideways
// in a 9-slice without smearing anything.
bool rows_uniform(cairo_surface_t* s, int x0, int x1) {
    // Column x0 is the reference for each row and x1 is exclusive. All four bytes must match, so a
    // change in alpha alone counts too. The caller keeps x1 within the width.
    const int h = cairo_image_surface_get_height(s), stride = cairo_image_surface_get_stride(s);
    const unsigned char* d = cairo_image_surface_get_data(s);
    for (int y = 0; y < h; ++y)
        for (int x = x0 + 1; x < x1; ++x)
            for (int k = 0; k < 4; ++k)
                if (d[y * stride + x * 4 + k] != d[y * stride + x0 * 4 + k]) return false;
    return true;
}

void test_ui_looks(Checker& check, const fs::path& ui) {
    // The caller owns the returned surface and must destroy it, even when loading failed.
    auto load = [&](const char* name) {
        return cairo_image_surface_create_from_png((ui / (std::string(name) + ".png")).c_str());
    };
    // Spelled out because the pressed names follow no single rule: casesp becomes casesppres, but
    // tradesp becomes tradepres.
    const std::pair<const char*, const char*> tabs[] = {
        {"profilesp", "profilesppres"}, {"casesp", "casesppres"},
        {"tradesp", "tradepres"},       {"chatsp", "chatpres"},
        {"inventsp", "inventsppres"},   {"settimgsp", "settimgsppres"},
    };
    for (const auto& [normal, pressed] : tabs) {
        cairo_surface_t* a = load(normal);
        cairo_surface_t* b = load(pressed);
        // Normal glyphs must lean to blue. Pressed ones need red above blue by more than 0.3 on
        // average, about 77 of 255 levels.
        check(warmth(a) < 0 && warmth(b) > 0.3,
              std::string(pressed) + " is the gold version of " + normal);
        cairo_surface_destroy(a);
        cairo_surface_destroy(b);
    }
    // The columns are the stretchable middle: 40 px are kept at each side of the panel (256 wide)
    // and the window (720), while the dropdown (320) keeps 24 px on the left and 80 on the right.
    const std::tuple<const char*, int, int> stretchy[] = {
        {"panel", 40, 216}, {"window", 40, 680}, {"dropdown", 24, 240}};
    for (const auto& [name, x0, x1] : stretchy) {
        cairo_surface_t* s = load(name);
        // The status is tested first, so rows_uniform never reads pixels of a picture that failed
        // to load.
        check(cairo_surface_status(s) == CAIRO_STATUS_SUCCESS && rows_uniform(s, x0, x1),
              std::string(name) + " stretches sideways");
        cairo_surface_destroy(s);
    }
}

void test_pictures(Checker& check, const fs::path& root) {
    const fs::path data = root / "data";
    write_text(data / "catalogue.json", sample_catalogue());
    write_text(
        data / "cases.json",
        "{\"cases\":[{\"number\":0,\"picture\":\"case0\"},{\"number\":1,\"picture\":\"case1\"}]}");
    // Same input twice, into separate folders and with a different last argument (4 and 1); the
    // outputs are compared byte for byte further down.
    const auto first = caseroll::artgen::generate_all(data, root / "a", 4);
    const auto second = caseroll::artgen::generate_all(data, root / "b", 1);
    check(first.ok() && second.ok(), "generation succeeds");
    // Reading the count from a failed Result would throw. A failure of the second run alone does
    // not stop here and shows up again in the comparisons.
    if (!first.ok()) return;

    const auto expected = expected_pictures();
    // The loop below only looks for listed names, so a surplus picture is noticed by this count
    // alone.
    check(*first == expected.size(), "writes exactly the expected pictures");
    for (const Expected& e : expected) {
        cairo_surface_t* s = cairo_image_surface_create_from_png((root / "a" / e.file).c_str());
        const bool readable = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS;
        check(readable, e.file + " is a readable PNG");
        if (readable) {
            check(cairo_image_surface_get_width(s) == e.width &&
                      cairo_image_surface_get_height(s) == e.height,
                  e.file + " has size " + std::to_string(e.width) + "x" + std::to_string(e.height));
            // Only the small item sprites are measured. Of their 49152 pixels, between about 3930
            // and 41780 must be solid, which rules out both an empty picture and a filled
            // rectangle.
            if (e.file.starts_with("Sprites/")) {
                const double c = coverage(s);
                check(c > 0.08 && c < 0.85, e.file + " shows a silhouette on a transparent ground");
            }
        }
        // Cairo returns a surface object even for a failed load, so this runs in both cases.
        cairo_surface_destroy(s);
        check(slurp(root / "a" / e.file) == slurp(root / "b" / e.file),
              e.file + " is deterministic");
    }
    // Same shape, different names: the drawing must vary.
    check(slurp(root / "a/Sprites/item_0.png") != slurp(root / "a/Sprites/item_10.png"),
          "items of one shape differ");
    test_ui_looks(check, root / "a/UI");

    // "spoon" is not among the shapes of sample_catalogue, and the test expects the run to fail
    // over it.
    write_text(root / "bad/catalogue.json",
               "{\"items\":[{\"SpriteName\":\"x\",\"type\":\"red\",\"art\":{\"shape\":\"spoon\","
               "\"primary\":\"#000000\",\"secondary\":\"#ffffff\",\"pattern\":\"solid\"}}]}");
    write_text(root / "bad/cases.json", "{\"cases\":[]}");
    const auto bad = caseroll::artgen::generate_all(root / "bad", root / "c", 1);
    // The message may only be read after ok() is false, since error() throws on a success; the
    // order of the two conditions matters.
    check(!bad.ok() && bad.error().find("art.shape") != std::string::npos,
          "unknown shape is reported");
}

// Both bounds are inclusive and apply to the whole buffer, including any silence at its end.
struct SoundLimits {
    const char* name;
    double min_seconds, max_seconds;
};

void test_sounds(Checker& check, const fs::path& root) {
    const SoundLimits limits[] = {
        {"Click", 0.02, 0.2},  {"clicktabs", 0.02, 0.2}, {"Contract", 0.4, 1.5},
        {"coinUp", 0.15, 0.8}, {"BuySom", 0.2, 1.0},     {"ErrorSound", 0.15, 0.8},
        {"tick", 0.005, 0.04}, {"drop", 0.7, 0.9},
    };
    const auto sounds = caseroll::soundgen::all_sounds();
    // Together with the lookups by name below, this also catches an extra sound or a duplicate.
    check(sounds.size() == std::size(limits), "sound count");
    for (const SoundLimits& want : limits) {
        const caseroll::soundgen::Sound* found = nullptr;
        for (const auto& s : sounds)
            if (s.name == want.name) found = &s;
        check(found != nullptr, std::string(want.name) + " exists");
        // The remaining checks dereference the pointer, so a missing sound is reported once and
        // skipped.
        if (!found) continue;
        const double seconds =
            static_cast<double>(found->samples.size()) / caseroll::soundgen::kRate;
        check(seconds >= want.min_seconds && seconds <= want.max_seconds,
              std::string(want.name) + " length");
        // A NaN would not show in the peak, because std::max keeps the old value when the
        // comparison is false; hence the separate flag.
        float peak = 0;
        bool finite = true;
        for (float v : found->samples) {
            peak = std::max(peak, std::abs(v));
            finite = finite && std::isfinite(v);
        }
        check(finite, std::string(want.name) + " has only finite samples");
        // The tolerance of 0.1 dB lets the peak lie between about 0.700 and 0.716. A silent sound
        // gives minus infinity and fails.
        check(std::abs(20 * std::log10(peak) + 3.0) < 0.1,
              std::string(want.name) + " peaks at -3 dBFS");
        // After the fade in finish the last sample is at most about 0.708 / 441 = 0.0016, well
        // under the limit.
        check(std::abs(found->samples.back()) < 0.01f, std::string(want.name) + " ends silent");
    }
    // The file header the game's loader reads.
    const fs::path wav = root / "sounds/t.wav";
    // The negation is right for a Status, which is empty on success. The "sounds" folder does not
    // exist yet, so write_wav has to create it.
    check(!caseroll::soundgen::write_wav(wav, sounds.front().samples), "wav written");
    const std::string bytes = slurp(wav);
    // Assembles four bytes with the lowest first. Going through unsigned char stops bytes from
    // 0x80 up from being sign-extended into the higher bits.
    auto u32 = [&](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(bytes[at])) |
               static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
               static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
               static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 3])) << 24;
    };
    check(bytes.size() == 44 + sounds.front().samples.size() * 2, "wav size");
    check(bytes.compare(0, 4, "RIFF") == 0 && bytes.compare(8, 4, "WAVE") == 0, "wav magic");
    // Two reads cover a pair of 16-bit fields each, the first field in the low half: format 1 and
    // one channel at offset 20, then 2 bytes per frame and 16 bits per sample at 32.
    check(u32(20) == 0x00010001u && u32(24) == 44100 && u32(32) == 0x00100002u,
          "PCM mono 44.1 kHz 16-bit");
}

}  // namespace

int main() {
    // The process id keeps runs at the same time out of each other's folders.
    const fs::path root =
        fs::temp_directory_path() / ("caseroll-tools-test-" + std::to_string(getpid()));
    // Clears what an earlier process with the same id may have left, so old pictures cannot
    // satisfy the checks.
    fs::remove_all(root);
    Checker check;
    test_pictures(check, root);
    test_sounds(check, root);
    // Runs before the result is reported, so the folder is removed after failed checks as well.
    fs::remove_all(root);
    if (check.failures()) std::fprintf(stderr, "%d check(s) failed\n", check.failures());
    // Returns 1 and not the count, because an exit status keeps only 8 bits and 256 failures would
    // read as success.
    return check.failures() ? 1 : 0;
}
