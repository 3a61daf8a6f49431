/*
 * Encodes an RGB picture as a PNG in memory. The rows are gathered into one buffer, compressed
 * with zlib, and wrapped with the header in length-prefixed, checksummed chunks behind the file
 * signature.
 */
#include "util/png.hpp"

#include <zlib.h>

namespace caseroll::server {
namespace {

void putU32(std::string& out, std::uint32_t v) {
    // PNG numbers are big-endian: 120 is written as 00 00 00 78.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((v >> shift) & 0xff));
}

void putChunk(std::string& out, const char type[4], const std::string& data) {
    putU32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = out.size();
    out.append(type, 4);
    out += data;
    // The checksum covers type and data but not the length. The pointer is taken only after the
    // appends, since they may move the string's buffer.
    const auto* bytes = reinterpret_cast<const Bytef*>(out.data() + typeAt);
    putU32(out, static_cast<std::uint32_t>(crc32(0, bytes, static_cast<uInt>(4 + data.size()))));
}

}  // namespace

Result<std::string> encodePng(const RgbImage& image) {
    // The row copies below trust this size check: a shorter pixel vector would be read past its
    // end.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 3)
        return Error{"picture size does not match its pixels"};

    // Each row starts with filter type 0 (none).
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 3;
    std::string raw;
    raw.reserve((rowBytes + 1) * image.height);
    for (int y = 0; y < image.height; ++y) {
        raw.push_back('\0');
        raw.append(reinterpret_cast<const char*>(image.pixels.data()) + y * rowBytes, rowBytes);
    }
    // compressBound gives the worst-case size; compress2 then replaces packedSize with the real
    // length, to which the buffer is cut.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        return Error{"zlib could not compress the picture"};
    packed.resize(packedSize);

    std::string header;
    putU32(header, static_cast<std::uint32_t>(image.width));
    putU32(header, static_cast<std::uint32_t>(image.height));
    // The character list keeps the zero bytes; a string built from a plain literal would end at
    // the first one.
    header += std::string{'\x08', '\x02', '\0', '\0', '\0'};  // 8-bit RGB, deflate, no interlace

    std::string png = "\x89PNG\r\n\x1a\n";
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", packed);
    putChunk(png, "IEND", {});
    return png;
}

}  // namespace caseroll::server
