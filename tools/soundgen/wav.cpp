/*
 * Encodes a sample buffer as a WAV file. The 44-byte header and the samples are assembled in
 * memory, with the put helpers fixing little-endian order on any host, and are then written in one
 * call once the target folder exists. An empty Status means success.
 */
#include "wav.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace caseroll::soundgen {

namespace {

void put16(std::vector<char>& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}

void put32(std::vector<char>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

void put_tag(std::vector<char>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

}  // namespace

tools::Status write_wav(const std::filesystem::path& file, const Buffer& samples) {
    const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<char> out;
    out.reserve(44 + data_bytes);
    put_tag(out, "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the data.
    put32(out, 36 + data_bytes);
    put_tag(out, "WAVE");
    put_tag(out, "fmt ");
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, kRate);
    put32(out, kRate * 2);
    put16(out, 2);
    put16(out, 16);
    put_tag(out, "data");
    put32(out, data_bytes);
    for (float s : samples) {
        // Without the clamp, 1.2 would scale to 39320 and not fit 16 bits.
        const double clipped = std::clamp(static_cast<double>(s), -1.0, 1.0);
        put16(out,
              static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(clipped * 32767))));
    }
    std::error_code ec;
    // A bare file name has no parent to create; a folder that already exists is no error.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (ec)
        return tools::Error{"cannot create " + file.parent_path().string() + ": " + ec.message()};
    std::ofstream f(file, std::ios::binary);
    if (!f) return tools::Error{"cannot open " + file.string()};
    f.write(out.data(), static_cast<std::streamsize>(out.size()));
    if (!f) return tools::Error{"cannot write " + file.string()};
    return std::nullopt;
}

}  // namespace caseroll::soundgen
