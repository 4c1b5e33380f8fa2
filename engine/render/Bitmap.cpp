// PNG files to and from pixels.

#include "engine/render/Bitmap.h"

#include <SDL.h>
#include <SDL_image.h>

namespace engine {

// Rows are stored from the top, so y is flipped: in a 3 by 4 bitmap, (1, 0) is in row 3 and starts
// at byte (3 * 3 + 1) * 4 = 40. Outside the bitmap the result is all zeros.
Rgba Bitmap::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {};
    size_t at =
        (static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
}

std::optional<Bitmap> Bitmap::LoadPng(const std::filesystem::path& path) {
    SDL_Surface* s = IMG_Load(path.string().c_str());
    if (!s) return std::nullopt;
    // Whatever format the PNG had, RGBA32 puts the bytes in R, G, B, A order on either endianness.
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!c) return std::nullopt;
    Bitmap b;
    b.width = c->w;
    b.height = c->h;
    b.rgba.resize(static_cast<size_t>(c->w) * static_cast<size_t>(c->h) * 4);
    SDL_LockSurface(c);
    // Copied row by row because pitch may exceed w * 4, while rgba is packed without padding.
    for (int y = 0; y < c->h; ++y)
        std::copy_n(static_cast<const Uint8*>(c->pixels) + y * c->pitch, c->w * 4,
                    b.rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(c->w) * 4);
    SDL_UnlockSurface(c);
    SDL_FreeSurface(c);
    return b;
}

bool Bitmap::savePng(const std::filesystem::path& path) const {
    if (width <= 0 || height <= 0) return false;
    // The surface borrows rgba's memory, so freeing it leaves the pixels alone.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), width, height, 32,
                                                        width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    bool ok = IMG_SavePNG(s, path.string().c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

} // namespace engine
