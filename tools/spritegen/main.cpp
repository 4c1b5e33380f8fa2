// kestrun_spritegen [OUT_DIR] [NAME...]: writes NAME.png for every sprite (or
// the ones named) into OUT_DIR, by default the source tree's data/sprites,
// and the web site's icons, by default into tools/web/icons.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Paint.h"

namespace {

// Copies the float canvas into a temporary 32-bit surface and writes that as a PNG. Returns false
// if the surface can't be created or the write fails.
bool Save(const spritegen::Canvas& canvas, const std::filesystem::path& path) {
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormat(0, canvas.width(), canvas.height(), 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    // Clamping comes before the cast so that out-of-range paint can't wrap around in a byte; 0.5
    // gives 127.5, which rounds to 128.
    auto to8 = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    for (int y = 0; y < canvas.height(); ++y) {
        // Rows are stepped by pitch, in bytes, because SDL may pad a row beyond width * 4.
        auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < canvas.width(); ++x) {
            const spritegen::Rgba& p = canvas.at(x, y);
            Uint8* d = row + x * 4;
            d[0] = to8(p.r), d[1] = to8(p.g), d[2] = to8(p.b), d[3] = to8(p.a);
        }
    }
    bool ok = IMG_SavePNG(s, path.string().c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    const bool given = argc > 1;
    // Names start at argv[2]; the min keeps the range valid and empty when argc is 1.
    std::vector<std::string> only(argv + std::min(argc, 2), argv + argc);
    // A given OUT_DIR receives both sets; the separate defaults apply only without arguments.
    const std::pair<std::vector<spritegen::SpriteDef>, std::filesystem::path> sets[] = {
        {spritegen::Sprites(), given ? argv[1] : KESTRUN_SPRITE_DIR},
        {spritegen::WebIcons(), given ? argv[1] : KESTRUN_WEB_ICON_DIR},
    };
    for (const auto& [defs, out] : sets) {
        // With an error code this doesn't throw on failure; a missing directory surfaces when Save
        // fails.
        std::error_code ec;
        std::filesystem::create_directories(out, ec);
        int written = 0;
        for (const auto& def : defs) {
            // No names means no filter; otherwise the match is exact, without ".png".
            if (!only.empty() && std::find(only.begin(), only.end(), def.name) == only.end()) continue;
            spritegen::Canvas c(def.width, def.height);
            def.draw(c);
            auto path = out / (std::string(def.name) + ".png");
            if (!Save(c, path)) {
                std::fprintf(stderr, "cannot write %s: %s\n", path.string().c_str(), IMG_GetError());
                // The first failure ends the run, leaving earlier files in place.
                return 1;
            }
            ++written;
        }
        if (written > 0) std::printf("%d sprites written to %s\n", written, out.string().c_str());
    }
    return 0;
}
