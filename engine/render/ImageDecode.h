#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/render/Bitmap.h"

namespace engine {

// What decoding one image may cost. Memory follows from the side: the file's
// structure is checked first so that no decoder works on more than the
// declared pixels need (chunks and segments inside the file, ancillary PNG
// chunks left out, pixel data that inflates no further than the pixels,
// a bounded number of JPEG scans).
struct ImageLimits {
    int maxSide = 4096;
    double maxSeconds = 1.0;
};

struct DecodedImage {
    std::optional<Bitmap> image; // RGBA
    std::string error;           // why not, when there is no image
};

// A PNG or JPEG within the limits, decoded on the calling thread.
DecodedImage DecodeImage(std::string_view bytes, const ImageLimits& limits);

// One decode in flight; done() once it has an answer, or once its time is up
// (then the answer is a refusal and whatever still runs is thrown away).
class ImageDecode {
  public:
    virtual ~ImageDecode() = default;
    virtual bool done() const = 0;
    virtual DecodedImage take() = 0; // once done
};

// Where threads exist, each decode runs on one of its own so a frame never
// waits for it; otherwise (the browser) it runs at once within the same limits.
std::shared_ptr<ImageDecode> StartImageDecode(std::string bytes, const ImageLimits& limits, bool threaded);

} // namespace engine
