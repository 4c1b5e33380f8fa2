#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct SDL_Surface;
struct SDL_Rect;

namespace engine {

// A picture that software drawing copies at its own size, straight into the
// frame's surface. A see-through one knows, row by row, where it is clear,
// solid or partly see-through: a copy skips the clear, moves the solid as
// whole rows and blends the rest several pixels at a time. The bytes are those
// SDL's own blend gives, so a frame looks the same either way.
class SoftImage {
  public:
    explicit SoftImage(SDL_Surface* pixels); // takes it
    ~SoftImage();
    SoftImage(const SoftImage&) = delete;
    SoftImage& operator=(const SoftImage&) = delete;

    int width() const;
    int height() const;
    size_t bytes() const;

    // The part `src` of it (null: all) with its top left at (x, y) of `dst`,
    // within `clip`. Blended or copied as it is; alpha < 255 fades it further.
    void draw(SDL_Surface* dst, const SDL_Rect& clip, int x, int y, const SDL_Rect* src, bool blend,
              uint8_t alpha = 255);

  private:
    struct Span {
        int x, n;
        bool solid; // every pixel opaque: copied, not blended
    };
    void findSpans();
    SDL_Surface* pixels_;
    std::vector<Span> spans_;
    std::vector<uint32_t> rowStart_; // row y's spans are [rowStart_[y], rowStart_[y + 1])
};

// One colour of alpha a blended over r, within clip (as a copy of a surface of
// that colour would be).
void BlendFill(SDL_Surface* dst, const SDL_Rect& clip, const SDL_Rect& r, uint8_t red, uint8_t green,
               uint8_t blue, uint8_t alpha);

// The blend SoftImage uses, one source pixel (0xAARRGGBB) over one of the frame.
uint32_t BlendPixel(uint32_t src, uint32_t dst);

} // namespace engine
