// Carrying out a frame's draw list: each command onto the screen, in
// software or through SDL's renderer.

#include <SDL.h>

#include "engine/render/RendererImpl.h"

namespace engine {

namespace {

// A see-through copy up to this size keeps its transparency in its pixels (a
// copy with an alpha change leaves the fast blend); bigger ones, which may be
// fading a whole screen, would make a copy a frame.
constexpr int kBakedAlphaMaxPixels = 512 * 512;

} // namespace

void Renderer::Impl::copySprite(const Tex& t, SDL_FRect dst, float fill, Color c, double angle,
                                SDL_RendererFlip flip) {
    // Whole pixels, as the software renderer takes them.
    int dw = static_cast<int>(dst.w), dh = static_cast<int>(dst.h);
    bool plain = angle == 0 && flip == SDL_FLIP_NONE;
    if (t.scales && plain && dw > 0 && dh > 0 && (dw != t.w || dh != t.h) &&
        static_cast<size_t>(dw) * static_cast<size_t>(dh) * 4 <= kMaxScaledBytes / 4) {
        // Alpha goes into the copy only where the pixels can hold it.
        bool holdsAlpha = !t.opaque || SDL_ISPIXELFORMAT_ALPHA(solidFormat);
        bool bake = c.a < 1 && holdsAlpha && dw * dh <= kBakedAlphaMaxPixels;
        Uint8 alpha = bake ? To8(c.a) : 255;
        if (SoftImage* s = scaledFor(t, dw, dh, To8(c.r), To8(c.g), To8(c.b), alpha)) {
            int shown = fill < 1 ? std::max(1, static_cast<int>(dst.w * fill)) : dw;
            SDL_Rect src{0, 0, shown, dh};
            const Uint8 fade = bake ? 255 : To8(c.a);
            const int x = viewX + static_cast<int>(dst.x), y = static_cast<int>(dst.y);
            SDL_Surface* on = canvas();
            unhidden(y, y + dh, [&](SDL_Rect clipped) {
                s->draw(on, clipped, x, y, fill < 1 ? &src : nullptr, !t.opaque || bake || fade < 255, fade);
            });
            return;
        }
    }
    SDL_Rect src{0, 0, std::max(1, static_cast<int>(std::lround(static_cast<float>(t.w) * fill))), t.h};
    if (fill < 1) dst.w *= fill;
    if (SDL_Texture* tex = textureOf(t)) copy(tex, fill < 1 ? &src : nullptr, dst, c, angle, flip, t.opaque);
}

void Renderer::Impl::copy(SDL_Texture* tex, const SDL_Rect* src, SDL_FRect dst, Color c, double angle,
                          SDL_RendererFlip flip, bool opaque) {
    SDL_SetTextureColorMod(tex, To8(c.r), To8(c.g), To8(c.b));
    SDL_SetTextureAlphaMod(tex, To8(c.a));
    // Turned copies leave see-through corners, so they always blend.
    bool solid = opaque && c.a >= 1 && angle == 0;
    SDL_SetTextureBlendMode(tex, solid ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    if (angle == 0 && flip == SDL_FLIP_NONE) {
        SDL_RenderCopyF(sdl, tex, src, &dst);
    } else if (angle != 0 && software) {
        // Smooth turning in software costs more than the rest of a frame.
        SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);
        SDL_RenderCopyExF(sdl, tex, src, &dst, angle, nullptr, flip);
        SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    } else {
        SDL_RenderCopyExF(sdl, tex, src, &dst, angle, nullptr, flip);
    }
}

void Renderer::Impl::execute(Renderer& r) {
    // A wider window holds the game's screen in a column with a plain
    // border beside it; a clear then fills the column alone.
    const bool column = viewX > 0 || viewW < w;
    const std::array<int, 4> layout{w, h, viewX, viewW};
    columnOnly = column && software && window && !stale && layout == bordersFor;
    bordersFor = column ? layout : std::array<int, 4>{};
    SDL_RenderSetViewport(sdl, nullptr);
    if (column && !columnOnly) {
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(sdl, 16, 20, 34, 255);
        const SDL_Rect sides[2] = {{0, 0, viewX, h}, {viewX + viewW, 0, w - viewX - viewW, h}};
        SDL_RenderFillRects(sdl, sides, 2);
    }
    if (column) {
        const SDL_Rect inside{viewX, 0, viewW, h};
        SDL_RenderSetViewport(sdl, &inside);
    }
    findCovers();
    bands.assign(1, {0, h});
    if (software && window && !stale && layout == drawnFor && (!column || columnOnly)) findChangedRows();
    drawnFor = layout;
    rowsOnly = bands.size() != 1 || bands[0] != std::pair<int, int>{0, h};
    for (auto [from, to] : bands) {
        drawFrom = from;
        drawTo = to;
        if (rowsOnly) {
            const SDL_Rect rows{0, from, viewW, to - from};
            SDL_RenderSetClipRect(sdl, &rows);
        }
        for (size_t i = 0; i < used; ++i) {
            const Cmd& c = cmds[i];
            current = i;
            switch (c.kind) {
            case Cmd::Kind::Clear:
                SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(sdl, To8(c.color.r), To8(c.color.g), To8(c.color.b), 255);
                if (column || rowsOnly) {
                    const SDL_FRect all{0, 0, static_cast<float>(viewW), static_cast<float>(h)};
                    SDL_RenderFillRectF(sdl, &all);
                } else {
                    SDL_RenderClear(sdl);
                }
                break;
            case Cmd::Kind::Sprite:
                copySprite(*c.tex, c.dst, c.fill, c.color, c.angle, static_cast<SDL_RendererFlip>(c.flip));
                break;
            case Cmd::Kind::Fill:
                fill(c.dst, c.color);
                break;
            case Cmd::Kind::Text:
                r.layOutText(c.text, {c.dst.x, c.dst.y, c.dst.w, c.dst.h}, c.style);
                break;
            }
        }
    }
    if (rowsOnly) SDL_RenderSetClipRect(sdl, nullptr);
    // SDL maps the fingers queued from now on into the viewport: they
    // are to come in the window's own coordinates (the engine maps them).
    SDL_RenderSetViewport(sdl, nullptr);
}

void Renderer::Impl::fill(SDL_FRect f, Color c) {
    // SDL's blended fill costs several times what our blend does.
    if (software) {
        // Whole pixels, as SDL's software renderer takes them.
        const SDL_Rect r{static_cast<int>(f.x), static_cast<int>(f.y), std::max(1, static_cast<int>(f.w)),
                         std::max(1, static_cast<int>(f.h))};
        if (c.a < 1) {
            SDL_Surface* on = canvas();
            const SDL_Rect at{viewX + r.x, r.y, r.w, r.h};
            unhidden(r.y, r.y + r.h, [&](SDL_Rect clipped) {
                BlendFill(on, clipped, at, To8(c.r), To8(c.g), To8(c.b), To8(c.a));
            });
        } else {
            SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(sdl, To8(c.r), To8(c.g), To8(c.b), 255);
            unhidden(r.y, r.y + r.h, [&](SDL_Rect clipped) {
                const SDL_Rect part{r.x, clipped.y, r.w, clipped.h};
                SDL_RenderFillRect(sdl, &part);
            });
        }
        return;
    }
    SDL_SetRenderDrawBlendMode(sdl, c.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(sdl, To8(c.r), To8(c.g), To8(c.b), To8(c.a));
    SDL_RenderFillRectF(sdl, &f);
}

void Renderer::paint() {
    Impl& m = *impl_;
    ++m.frame;
    m.execute(*this);
    // What is on the screen now, for the next frame to compare with.
    m.onScreen.resize(m.used);
    std::copy(m.cmds.begin(), m.cmds.begin() + static_cast<std::ptrdiff_t>(m.used), m.onScreen.begin());
    m.stale = false;
}

} // namespace engine
