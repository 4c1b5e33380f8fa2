#pragma once

#include <optional>
#include <string_view>

namespace engine {

struct ImageSize {
    int width = 0;
    int height = 0;
};

// The pixel size a PNG (IHDR) or JPEG (SOF) file declares, read from its
// header without decoding it, so an image too large to decode safely can be
// refused first. Nothing for anything else, or a header cut short.
std::optional<ImageSize> ReadImageSize(std::string_view bytes);

} // namespace engine
