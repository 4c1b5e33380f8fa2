// Software drawing: sprites scaled once to their drawn size, and the rows
// that something drawn later hides.

#include <SDL.h>

#include "engine/render/RendererImpl.h"

namespace engine {

// Keeps sprite copies by sprite, size and tint, the tint packed so that 255, 128, 0, 255 becomes
// 0xFF8000FF. scaledFor finds or makes a copy and evictScaled drops old ones, both keeping
// scaledBytes equal to the sum over the map. Apart from that, findCovers lists the commands that
// hide whole rows, which unhidden uses while painting, and findChangedRows, which must run after
// it, works out the rows that need painting at all.
auto Renderer::Impl::KeyOf(const Tex* of, int sw, int sh, Uint8 r, Uint8 g, Uint8 b, Uint8 a) -> ScaledKey {
    return {of, sw, sh, (Uint32{r} << 24) | (Uint32{g} << 16) | (Uint32{b} << 8) | a};
}

// The cache owns the image, so the pointer is good only until its eviction. On nullptr copySprite
// falls back to the sprite's texture.
SoftImage* Renderer::Impl::scaledFor(const Tex& t, int sw, int sh, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
    const ScaledKey key = KeyOf(&t, sw, sh, r, g, b, a);
    if (auto it = scaled.find(key); it != scaled.end()) {
        it->second.used = frame;
        return it->second.image.get();
    }
    if (!pixelsOf(t)) return nullptr;
    t.sizedAt = frame;
    // The stretch needs both surfaces in the same format.
    SDL_Surface* s = MakeSurfaceLike(t.pixels, sw, sh);
    if (!s) return nullptr;
    if (SDL_SoftStretchLinear(t.pixels, nullptr, s, nullptr) != 0) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    if (key.tint != 0xFFFFFFFF) Tint(s, r, g, b, a);
    auto image = std::make_unique<SoftImage>(s);
    const size_t bytes = image->bytes();
    SoftImage* kept = image.get();
    scaled[key] = Scaled{std::move(image), bytes, frame};
    scaledBytes += bytes;
    return kept;
}

// SDL batches its drawing, so without the flush earlier commands could land on top of pixels
// written directly afterwards. The window's surface is asked for each time because a resize
// invalidates it.
SDL_Surface* Renderer::Impl::canvas() {
    SDL_RenderFlush(sdl);
    return window ? SDL_GetWindowSurface(window) : target;
}

void Renderer::Impl::findCovers() {
    covers.clear();
    if (!software) return;
    for (size_t i = 0; i < used; ++i) {
        const Cmd& c = cmds[i];
        const bool fillCmd = c.kind == Cmd::Kind::Fill;
        const bool solid =
            c.color.a >= 1 && (fillCmd || (c.kind == Cmd::Kind::Sprite && c.tex->opaque && c.angle == 0 &&
                                           c.flip == SDL_FLIP_NONE && c.fill >= 1));
        if (!solid) continue;
        // Whole pixels, as they are drawn.
        const int x = static_cast<int>(c.dst.x), y = static_cast<int>(c.dst.y);
        int cw = static_cast<int>(c.dst.w), ch = static_cast<int>(c.dst.h);
        // A fill is drawn at least one pixel wide and high, so a height of 0.4 still covers a row.
        if (fillCmd) cw = std::max(cw, 1), ch = std::max(ch, 1);
        if (x <= 0 && x + cw >= viewW && ch > 0) covers.push_back({i, y, y + ch});
    }
}

void Renderer::Impl::findChangedRows() {
    unchanged.clear();
    for (const Cover& k : covers) {
        // Everything before the cover is hidden in its rows: they show what
        // the cover and the commands after it draw.
        const size_t n = used - k.cmd;
        // The lists are lined up at their ends, so changes before the cover do not matter: with 10
        // commands and the cover at index 7, the last 3 are compared with the last 3 on screen.
        if (n > onScreen.size() || !std::equal(cmds.begin() + static_cast<std::ptrdiff_t>(k.cmd),
                                               cmds.begin() + static_cast<std::ptrdiff_t>(used),
                                               onScreen.end() - static_cast<std::ptrdiff_t>(n)))
            continue;
        unchanged.emplace_back(std::max(k.from, 0), std::min(k.to, h));
    }
    std::sort(unchanged.begin(), unchanged.end());
    // The bands are the gaps between unchanged rows: with h 720 and (0, 80) unchanged, only (80,
    // 720) is left. If nothing is left, no band is drawn.
    bands.clear();
    int at = 0;
    for (auto [from, to] : unchanged) {
        if (from > at) bands.emplace_back(at, from);
        at = std::max(at, to);
    }
    if (at < h) bands.emplace_back(at, h);
}

void Renderer::Impl::Tint(SDL_Surface* s, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
    SDL_LockSurface(s);
    const SDL_PixelFormat* f = s->format;
    for (int y = 0; y < s->h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            Uint8 pr, pg, pb, pa;
            SDL_GetRGBA(row[x], f, &pr, &pg, &pb, &pa);
            // Whole-number division rounds down: 200 tinted by 128 gives 100.
            row[x] = SDL_MapRGBA(f, static_cast<Uint8>(pr * r / 255), static_cast<Uint8>(pg * g / 255),
                                 static_cast<Uint8>(pb * b / 255), static_cast<Uint8>(pa * a / 255));
        }
    }
    SDL_UnlockSurface(s);
}

SDL_Surface* Renderer::Impl::MakeSurfaceLike(const SDL_Surface* like, int sw, int sh) {
    return SDL_CreateRGBSurfaceWithFormat(0, sw, sh, 32, like->format->format);
}

void Renderer::Impl::evictScaled() {
    // Four bytes a pixel: 1280 by 720 is 3686400 bytes, so copies from 921600 bytes up go after 30
    // unused frames instead of 120.
    const size_t screen = static_cast<size_t>(std::max(w, 1)) * static_cast<size_t>(std::max(h, 1)) * 4;
    for (auto it = scaled.begin(); it != scaled.end();) {
        // A copy of a quarter screen or more (a piece of road) is megabytes,
        // and one that scrolled away seldom comes back within the second.
        const uint64_t maxAge = it->second.bytes >= screen / 4 ? kScaledMaxAge / 4 : kScaledMaxAge;
        if (frame - it->second.used > maxAge) {
            scaledBytes -= it->second.bytes;
            it = scaled.erase(it);
        } else {
            ++it;
        }
    }
    // A few screens' worth: what is on screen now, and what just left it.
    const size_t budget = std::min(kMaxScaledBytes, kScaledScreens * screen);
    while (scaledBytes > budget) {
        auto oldest = scaled.begin();
        for (auto it = scaled.begin(); it != scaled.end(); ++it)
            if (it->second.used < oldest->second.used) oldest = it;
        // Copies used in this frame are never dropped, even if they alone exceed the budget.
        if (oldest == scaled.end() || oldest->second.used == frame) break; // all needed now
        scaledBytes -= oldest->second.bytes;
        scaled.erase(oldest);
    }
}

} // namespace engine
