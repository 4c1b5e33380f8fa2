/*
 * Reads an image's declared size from its leading bytes without decoding any pixels. The signature
 * picks the format: PNG has its size at a fixed place, while JPEG segments are walked until a
 * frame header turns up. Both paths end in one range check.
 */
#include "engine/render/ImageHeader.h"

#include <cstdint>

namespace engine {
namespace {

std::uint32_t Be(std::string_view b, std::size_t at, int n) {
    // Big-endian, so bytes 01 then 2C give 300. The caller must have checked that n bytes exist at
    // this offset.
    std::uint32_t v = 0;
    for (int k = 0; k < n; ++k)
        v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(k)]);
    return v;
}

std::optional<ImageSize> Sized(std::uint32_t w, std::uint32_t h) {
    // The upper limit keeps the casts to int from overflowing.
    if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return std::nullopt;
    return ImageSize{static_cast<int>(w), static_cast<int>(h)};
}

std::optional<ImageSize> Png(std::string_view b) {
    // Signature, then the first chunk, which must be IHDR: length, type, width, height.
    if (b.size() < 24 || b.substr(12, 4) != "IHDR") return std::nullopt;
    // Width starts at 16, after 8 signature bytes, 4 of length and 4 of type.
    return Sized(Be(b, 16, 4), Be(b, 20, 4));
}

std::optional<ImageSize> Jpeg(std::string_view b) {
    std::size_t at = 2; // after SOI
    while (at + 4 <= b.size()) {
        if (static_cast<unsigned char>(b[at]) != 0xFF) return std::nullopt;
        const auto marker = static_cast<unsigned char>(b[at + 1]);
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) { // no length
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt; // image data before any frame
        const std::uint32_t length = Be(b, at + 2, 2);
        if (length < 2) return std::nullopt;
        // C4, C8 and CC lie in the frame range but mark other segments.
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Precision, then height and width.
            if (length < 7 || at + 9 > b.size()) return std::nullopt;
            return Sized(Be(b, at + 7, 2), Be(b, at + 5, 2));
        }
        // The length counts its own two bytes but not the marker's: a length of 16 advances 18.
        at += 2 + length;
    }
    return std::nullopt;
}

} // namespace

std::optional<ImageSize> ReadImageSize(std::string_view bytes) {
    static constexpr std::string_view kPng = "\x89PNG\r\n\x1a\n";
    if (bytes.substr(0, kPng.size()) == kPng) return Png(bytes);
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF)
        return Jpeg(bytes);
    return std::nullopt;
}

} // namespace engine
