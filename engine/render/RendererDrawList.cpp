// A frame's draw list: recorded from the world's sprites and the layers, and
// compared with the one on the screen.

#include <SDL.h>

#include "engine/core/Assets.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/RendererImpl.h"

namespace engine {

// Builds the list of commands that stands for a frame. record starts it over, drawWorld adds the
// background and the sorted sprites, and the layers then add theirs on top, as commands are
// painted in the order they were added. Each goes through add, which reuses the slots of cmds and
// grows it only when all are taken, so a returned reference is good only until the next add.
auto Renderer::Impl::add(Cmd::Kind k) -> Cmd& {
    if (used == cmds.size()) cmds.emplace_back();
    Cmd& c = cmds[used++];
    std::string text = std::move(c.text); // its buffer is kept
    text.clear();
    // Every field is reset, since operator== compares them all and a leftover value would make
    // equal lists differ.
    c = Cmd{k};
    c.text = std::move(text);
    return c;
}

// Lengths are compared first, so std::equal cannot run past onScreen; spare commands after used
// take no part.
bool Renderer::Impl::sameAsShown() const {
    return !stale && used == onScreen.size() &&
           std::equal(cmds.begin(), cmds.begin() + static_cast<std::ptrdiff_t>(used), onScreen.begin());
}

bool Renderer::Impl::covered() {
    spans.clear();
    for (const Draw& d : draws) {
        if (!d.tex->opaque || d.color.a < 1 || d.angle != 0) continue;
        int x = static_cast<int>(d.dst.x), y = static_cast<int>(d.dst.y);
        if (x > 0 || x + static_cast<int>(d.dst.w) < viewW) continue;
        spans.emplace_back(y, y + static_cast<int>(d.dst.h));
    }
    std::sort(spans.begin(), spans.end());
    // With h 720, rows (0, 300) and (300, 720) reach 720 and cover it; (0, 300) and (310, 720)
    // leave a gap and fail.
    int reached = 0;
    for (auto [from, to] : spans) {
        if (from > reached) return false;
        reached = std::max(reached, to);
    }
    return reached >= h;
}

void Renderer::Impl::drawWorld(World& world) {
    Camera* cam = Camera::main(world);
    draws.clear();
    if (cam) {
        drawList.clear();
        for (SpriteRenderer* s : world.FindComponents<SpriteRenderer>())
            if (s->isActiveAndEnabled() && s->color.a > 0) drawList.push_back(s);
        // Stable, so sprites of equal sortingOrder keep the order FindComponents gave them.
        std::stable_sort(drawList.begin(), drawList.end(),
                         [](auto* a, auto* b) { return a->sortingOrder < b->sortingOrder; });
        const float ppu = cam->pixelsPerUnit();
        for (SpriteRenderer* s : drawList) {
            const Transform& t = s->transform();
            Vec3 scale = t.lossyScale();
            float pw = s->size.x * std::abs(scale.x) * ppu, ph = s->size.y * std::abs(scale.y) * ppu;
            if (pw <= 0 || ph <= 0) continue;
            Vec3 at = cam->WorldToScreenPoint(t.position());
            // Half the diagonal bounds the sprite at any angle: 30 by 40 pixels give 25.
            float reach = 0.5f * std::hypot(pw, ph);
            if (at.x + reach < 0 || at.x - reach > static_cast<float>(viewW) || at.y + reach < 0 ||
                at.y - reach > static_cast<float>(h))
                continue;
            const Tex* tex = sprite(s->sprite, world.assets().dataDir());
            if (!tex) continue;
            int flip = SDL_FLIP_NONE;
            // A negative scale mirrors as well, so it and flipX together cancel out.
            if (s->flipX != (scale.x < 0)) flip |= SDL_FLIP_HORIZONTAL;
            if (s->flipY != (scale.y < 0)) flip |= SDL_FLIP_VERTICAL;
            // From a centre with y up to a top left corner with y down: h 720, at.y 100 and ph 40
            // give 600.
            SDL_FRect dst{at.x - pw / 2, static_cast<float>(h) - at.y - ph / 2, pw, ph};
            // World angles turn anticlockwise with y up; SDL turns clockwise with y down.
            draws.push_back({tex, dst, s->color, -static_cast<double>(t.eulerAngles().z),
                             static_cast<SDL_RendererFlip>(flip)});
        }
    }
    // Comes before the sprites, or it would wipe them. Without a camera there are no sprites and
    // the screen is cleared to black.
    if (!software || !covered()) add(Cmd::Kind::Clear).color = cam ? cam->backgroundColor : Color{0, 0, 0, 1};
    for (const Draw& d : draws) {
        Cmd& c = add(Cmd::Kind::Sprite);
        c.tex = d.tex;
        c.dst = d.dst;
        c.color = d.color;
        c.fill = 1;
        c.angle = d.angle;
        c.flip = d.flip;
    }
}

void Renderer::record(World& w) {
    Impl& m = *impl_;
    m.used = 0;
    m.drawWorld(w);
    for (size_t i = 0; i < layers_.size(); ++i)
        layers_[i]->drawLayer(w, *this);
}

void Renderer::fillRect(Rect r, Color c) {
    if (c.a <= 0 || r.width <= 0 || r.height <= 0) return;
    Impl::Cmd& cmd = impl_->add(Impl::Cmd::Kind::Fill);
    cmd.dst = {r.x, impl_->sdlY(r.y, r.height), r.width, r.height};
    cmd.color = c;
}

void Renderer::strokeRect(Rect r, float width, Color c) {
    fillRect({r.x, r.y, r.width, width}, c);
    fillRect({r.x, r.yMax() - width, r.width, width}, c);
    // The sides leave out the rows of the top and bottom edges, so a see-through colour is not
    // blended twice in the corners: height 50 and width 2 give 46.
    fillRect({r.x, r.y + width, width, r.height - 2 * width}, c);
    fillRect({r.xMax() - width, r.y + width, width, r.height - 2 * width}, c);
}

void Renderer::drawSprite(const std::string& name, Rect r, Color c, float fill) {
    fill = Clamp01(fill);
    if (c.a <= 0 || r.width <= 0 || r.height <= 0 || fill <= 0) return;
    const Impl::Tex* t = impl_->sprite(name);
    if (!t) return;
    Impl::Cmd& cmd = impl_->add(Impl::Cmd::Kind::Sprite);
    cmd.tex = t;
    // The rectangle stays whole here; copySprite cuts it by fill when painting.
    cmd.dst = {r.x, impl_->sdlY(r.y, r.height), r.width, r.height};
    cmd.color = c;
    cmd.fill = fill;
    cmd.angle = 0;
    cmd.flip = SDL_FLIP_NONE;
}

void Renderer::drawText(const std::string& text, Rect r, const TextStyle& st) {
    if (text.empty() || st.color.a <= 0) return;
    Impl::Cmd& cmd = impl_->add(Impl::Cmd::Kind::Text);
    cmd.text = text;
    cmd.dst = {r.x, r.y, r.width, r.height}; // y up, as given
    cmd.style = st;
}

} // namespace engine
