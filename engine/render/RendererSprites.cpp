// Sprite textures: loaded or registered by name, the pixels kept for scaling
// them, and freeing what no one draws.

#include <SDL.h>
#include <SDL_image.h>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/ImageDecode.h"
#include "engine/render/RendererImpl.h"
#include "engine/render/SpriteAnimation.h"

namespace engine {

namespace {

// The pixels scaled copies are made from are kept at most this long after the
// last new size (doubled each time they had to be decoded again, up to
// kSettleDoublings times), and past kMaxSettlingBytes the longest unsized go
// first: kept any longer, every picture a long race shows stays decoded.
constexpr int kSettleDoublings = 3;
// A 512 by 512 picture at four bytes a pixel takes 1,048,576 bytes, exactly this limit, and stays
// if it is alone: only a larger sum makes dropSettledPixels evict.
constexpr size_t kMaxSettlingBytes = 1u << 20;

// White shapes that colour tints: the sprites every game has without files.
SDL_Surface* BuiltinSurface(const std::string& name) {
    if (name == "square") {
        SDL_Surface* s = MakeSurface(16, 16);
        if (s) SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 255));
        return s;
    }
    if (name == "circle") {
        // Each pixel is tested on a 4 by 4 grid, so its alpha is the share of 16 points that fall
        // inside the circle, which smooths the edge.
        const int n = 128, sub = 4;
        SDL_Surface* s = MakeSurface(n, n);
        if (!s) return nullptr;
        SDL_LockSurface(s);
        const float r = n / 2.0f;
        for (int y = 0; y < n; ++y) {
            auto* row = reinterpret_cast<Uint8*>(s->pixels) + y * s->pitch;
            for (int x = 0; x < n; ++x) {
                int inside = 0;
                for (int sy = 0; sy < sub; ++sy)
                    for (int sx = 0; sx < sub; ++sx) {
                        const float fsub = static_cast<float>(sub);
                        // Samples sit at the centres of the sub-cells: x = 0 with sx = 0 gives
                        // 0.125 - 64 = -63.875, measured from the middle of the picture.
                        float px = static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / fsub - r;
                        float py = static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / fsub - r;
                        if (px * px + py * py <= r * r) ++inside;
                    }
                Uint8* p = row + x * 4;
                p[0] = p[1] = p[2] = 255;
                // 16 hits give 255 and 8 give 127. The colour stays white even at alpha 0, so
                // filtering at the rim mixes in nothing dark.
                p[3] = static_cast<Uint8>(inside * 255 / (sub * sub));
            }
        }
        SDL_UnlockSurface(s);
        return s;
    }
    return nullptr;
}

// A failed conversion answers false: treating an opaque picture as see-through costs some
// blending, while the reverse would lose its transparency.
bool Opaque(SDL_Surface* s) {
    if (!s->format->Amask) return true;
    // RGBA32 is a byte order, R G B A on any machine, so alpha is at byte 3 whatever format came
    // in.
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    if (!c) return false;
    bool opaque = true;
    SDL_LockSurface(c);
    for (int y = 0; y < c->h && opaque; ++y) {
        const auto* row = static_cast<const Uint8*>(c->pixels) + y * c->pitch;
        for (int x = 0; x < c->w; ++x)
            if (row[x * 4 + 3] != 255) {
                opaque = false;
                break;
            }
    }
    SDL_UnlockSurface(c);
    SDL_FreeSurface(c);
    return opaque;
}

} // namespace

// Finds the entry or makes it. Under software drawing the entry keeps its pixels and textureOf
// makes a texture later if asked; otherwise the texture is made here and the pixels are freed.
// Null means the name does not load.
auto Renderer::Impl::sprite(const std::string& name, const std::filesystem::path& dataDir) -> const Tex* {
    auto it = sprites.find(name);
    if (it != sprites.end()) return &it->second;
    // A failed name is tried and logged once, then answered from this set until unloadUnused
    // empties it or registerSprite takes the name out.
    if (missing.count(name)) return nullptr;
    Tex t;
    t.name = name;
    SDL_Surface* s = decode(name, dataDir, &t.builtin);
    if (!s) {
        missing.insert(name);
        Log("sprite '" + name + "' does not load: " + SDL_GetError());
        return nullptr;
    }
    t.opaque = Opaque(s);
    // pixelsOf picks the format by the same rule when it decodes again, so the two have to change
    // together.
    Uint32 format = software && t.opaque ? solidFormat : Uint32{SDL_PIXELFORMAT_ARGB8888};
    // If the conversion fails, the picture stays as decoded, and the format test below sends it on
    // to a texture unless it already had the wanted format.
    if (SDL_Surface* c = SDL_ConvertSurfaceFormat(s, format, 0)) {
        SDL_FreeSurface(s);
        s = c;
    }
    t.w = s->w;
    t.h = s->h;
    // Software drawing mostly draws scaled copies: the texture at the
    // sprite's own size waits until something draws it so.
    if (software && s->format->format == format) {
        t.pixels = s;
        t.scales = true;
        // Loading counts as sizing, so dropSettledPixels gives fresh pixels their full time.
        t.sizedAt = frame;
        return &(sprites[name] = t);
    }
    t.tex = SDL_CreateTextureFromSurface(sdl, s);
    SDL_FreeSurface(s);
    if (!t.tex) {
        missing.insert(name);
        Log("sprite '" + name + "' gives no texture: " + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t.tex, SDL_ScaleModeLinear);
    return &(sprites[name] = t);
}

// Built-in shapes come first, then registered pictures, then files: a registered picture hides a
// file of the same name, and "square" stays the built-in shape whatever was registered. The caller
// owns the returned surface.
SDL_Surface* Renderer::Impl::decode(const std::string& name, const std::filesystem::path& dataDir,
                                    bool* builtin) {
    SDL_Surface* s = BuiltinSurface(name);
    *builtin = s != nullptr;
    // A duplicate, because callers free or keep what they get while the registered original has to
    // serve later decodes.
    if (!s)
        if (auto r = registered.find(name); r != registered.end()) s = SDL_DuplicateSurface(r->second.get());
    // "cars/red" becomes sprites/cars/red.png under the data folder. An empty name, or one with
    // two dots in a row such as "a..b", is not looked for on disk.
    if (!s && !name.empty() && name.find("..") == std::string::npos) {
        auto path = dataDir / "sprites" / (name + ".png");
        s = IMG_Load(path.string().c_str());
    }
    return s;
}

// The surface still belongs to t: callers must not free it, and dropSettledPixels may take it away
// later. Null when decoding again fails.
SDL_Surface* Renderer::Impl::pixelsOf(const Tex& t) {
    if (t.pixels || !t.scales) return t.pixels;
    bool builtin = false;
    SDL_Surface* s =
        decode(t.name, lastWorld ? lastWorld->assets().dataDir() : std::filesystem::path{}, &builtin);
    if (!s) return nullptr;
    Uint32 format = t.opaque ? solidFormat : Uint32{SDL_PIXELFORMAT_ARGB8888};
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, format, 0);
    SDL_FreeSurface(s);
    // The file may have changed since the first load. t.w and t.h have been handed out by then, so
    // a picture of another size is refused.
    if (!c || c->w != t.w || c->h != t.h) {
        if (c) SDL_FreeSurface(c);
        return nullptr;
    }
    ++t.decoded;
    return t.pixels = c;
}

void Renderer::Impl::dropSettledPixels() {
    size_t kept = 0;
    for (auto& [n, t] : sprites) {
        // An entry that has a texture is passed over: its pixels are neither freed nor counted
        // here.
        if (!t.pixels || !t.scales || t.tex) continue;
        // The time allowed is kScaledMaxAge times 1, 2, 4 or 8 for 0, 1, 2 or 3 repeated decodes,
        // and stays at 8 from then on.
        uint64_t settle = kScaledMaxAge << std::min(t.decoded, kSettleDoublings);
        if (frame - t.sizedAt <= settle) {
            kept += BytesOf(*t.pixels);
            continue;
        }
        SDL_FreeSurface(t.pixels);
        t.pixels = nullptr;
    }
    // Drops the longest unsized picture until the rest fit. Those sized in this frame are spared,
    // so the sum can stay above the limit.
    while (kept > kMaxSettlingBytes) {
        Tex* oldest = nullptr;
        for (auto& [n, t] : sprites)
            if (t.pixels && t.scales && !t.tex && t.sizedAt != frame &&
                (!oldest || t.sizedAt < oldest->sizedAt))
                oldest = &t;
        if (!oldest) break; // all sized this very frame
        // The size is read from the surface, so it has to be subtracted before the surface is
        // freed.
        kept -= BytesOf(*oldest->pixels);
        SDL_FreeSurface(oldest->pixels);
        oldest->pixels = nullptr;
    }
}

size_t Renderer::Impl::BytesOf(const SDL_Surface& s) {
    return static_cast<size_t>(s.pitch) * static_cast<size_t>(s.h);
}

// Makes the texture on first demand; pixelsOf has filled t.pixels by the time it is used. A
// failure leaves t.tex null, so the next call tries again.
SDL_Texture* Renderer::Impl::textureOf(const Tex& t) {
    if (!t.tex && pixelsOf(t)) {
        t.tex = SDL_CreateTextureFromSurface(sdl, t.pixels);
        if (t.tex) {
            SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(t.tex, SDL_ScaleModeLinear);
        }
    }
    return t.tex;
}

auto Renderer::Impl::sprite(const std::string& name) -> const Tex* {
    return sprite(name, lastWorld ? lastWorld->assets().dataDir() : std::filesystem::path{});
}

// Releases what hangs on an entry but leaves the entry itself in the map; both callers erase it
// straight after.
void Renderer::Impl::forget(Tex& t) {
    onScreen.clear();
    stale = true;
    // Scaled copies are keyed by the address of their source. Left behind, they could be taken for
    // copies of a later sprite stored at that address.
    for (auto it = scaled.begin(); it != scaled.end();) {
        if (it->first.of == &t) {
            scaledBytes -= it->second.bytes;
            it = scaled.erase(it);
        } else {
            ++it;
        }
    }
    if (t.tex) SDL_DestroyTexture(t.tex);
    if (t.pixels) SDL_FreeSurface(t.pixels);
    t.tex = nullptr;
    t.pixels = nullptr;
}

size_t Renderer::unloadUnused(World& w) {
    std::unordered_set<std::string> used;
    for (auto* s : w.FindComponents<SpriteRenderer>())
        used.insert(s->sprite);
    // All frames of an animation count as used, not just the one showing, or the next frame would
    // have to be loaded again.
    for (auto* a : w.FindComponents<SpriteAnimation>())
        used.insert(a->frames.begin(), a->frames.end());
    std::vector<std::string> names;
    for (DrawLayer* l : layers_)
        l->usedSprites(w, names);
    used.insert(names.begin(), names.end());
    size_t freed = 0;
    for (auto it = impl_->sprites.begin(); it != impl_->sprites.end();) {
        // A registered sprite can go too: its original stays in registered, and the next use
        // decodes from that.
        if (!it->second.builtin && !used.count(it->first)) {
            impl_->forget(it->second);
            it = impl_->sprites.erase(it);
            ++freed;
        } else {
            ++it;
        }
    }
    impl_->missing.clear(); // a file added since may load now
    return freed;
}

size_t Renderer::textureCount() const {
    return impl_->sprites.size();
}

size_t Renderer::decodedBytes() const {
    size_t n = 0;
    for (auto& [name, t] : impl_->sprites)
        if (t.pixels) n += static_cast<size_t>(t.pixels->pitch) * static_cast<size_t>(t.pixels->h);
    return n;
}

Renderer::CacheSizes Renderer::cacheSizes() const {
    const Impl& m = *impl_;
    CacheSizes c;
    c.decodedBytes = decodedBytes();
    // Counted at four bytes a pixel from the sprite's size: the 128 by 128 circle adds 65,536.
    for (auto& [name, t] : m.sprites)
        if (t.tex) c.textureBytes += static_cast<size_t>(t.w) * static_cast<size_t>(t.h) * 4;
    c.scaledBytes = m.scaledBytes;
    c.textBytes = m.textBytes;
    for (auto& [name, s] : m.registered)
        c.registeredBytes += Impl::BytesOf(*s);
    c.texts = m.texts.size();
    c.layouts = m.layouts.size();
    c.fonts = m.fonts.size();
    c.sprites = m.sprites.size();
    return c;
}

bool Renderer::registerSprite(const std::string& name, const std::string& encodedBytes, int maxSide) {
    DecodedImage d = DecodeImage(encodedBytes, ImageLimits{.maxSide = maxSide});
    return d.image && registerSprite(name, *d.image);
}

bool Renderer::registerSprite(const std::string& name, const Bitmap& pixels) {
    if (pixels.width <= 0 || pixels.height <= 0) return false;
    SDL_Surface* s = MakeSurface(pixels.width, pixels.height);
    if (!s) return false;
    SDL_LockSurface(s);
    // Source rows are packed at width * 4 bytes, while surface rows are pitch bytes apart, hence
    // row by row. pixels.rgba must hold width * height * 4 bytes.
    for (int y = 0; y < pixels.height; ++y)
        std::copy_n(pixels.rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(pixels.width) * 4,
                    pixels.width * 4, static_cast<Uint8*>(s->pixels) + y * s->pitch);
    SDL_UnlockSurface(s);
    Impl& m = *impl_;
    // The old entry goes only once the new surface is ready, so a failure above leaves the earlier
    // sprite in place. The next sprite() call then builds from the new pixels.
    if (auto it = m.sprites.find(name); it != m.sprites.end()) {
        m.forget(it->second);
        m.sprites.erase(it);
    }
    m.missing.erase(name);
    m.registered[name] = std::shared_ptr<SDL_Surface>(s, SDL_FreeSurface);
    return true;
}

// Loads the sprite if need be, so asking for a size can decode a file. A name that does not load
// gives a default Vec2.
Vec2 Renderer::spriteSize(const std::string& name) {
    const Impl::Tex* t = impl_->sprite(name);
    return t ? Vec2{static_cast<float>(t->w), static_cast<float>(t->h)} : Vec2{};
}

} // namespace engine
