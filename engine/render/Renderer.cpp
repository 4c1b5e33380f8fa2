#include "engine/render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageDecode.h"
#include "engine/render/SoftImage.h"
#include "engine/render/SpriteAnimation.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {

namespace {

constexpr const char* kFallbackFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// Text lines unused for this many drawn frames are dropped, and sooner when
// the cache grows past kMaxTexts lines or kMaxTextBytes (a score that changes
// every frame: each of its lines is a picture of its own).
constexpr uint64_t kTextMaxAge = 300;
constexpr size_t kMaxTexts = 256;
constexpr size_t kMaxTextBytes = 1u << 20;
// Sprites scaled to their drawn size (software drawing only) are dropped when
// unused for this many drawn frames, or oldest first past kScaledScreens
// whole screens of pixels (kMaxScaledBytes at most).
constexpr uint64_t kScaledMaxAge = 120;
constexpr size_t kMaxScaledBytes = 64u << 20;
constexpr size_t kScaledScreens = 3;
// A see-through copy up to this size keeps its transparency in its pixels (a
// copy with an alpha change leaves the fast blend); bigger ones, which may be
// fading a whole screen, would make a copy a frame.
constexpr int kBakedAlphaMaxPixels = 512 * 512;
// The pixels scaled copies are made from are kept at most this long after the
// last new size (doubled each time they had to be decoded again, up to
// kSettleDoublings times), and past kMaxSettlingBytes the longest unsized go
// first: kept any longer, every picture a long race shows stays decoded.
constexpr int kSettleDoublings = 3;
constexpr size_t kMaxSettlingBytes = 3u << 20;

Uint8 To8(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

SDL_Surface* MakeSurface(int w, int h) {
    return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
}

// White shapes that colour tints: the sprites every game has without files.
SDL_Surface* BuiltinSurface(const std::string& name) {
    if (name == "square") {
        SDL_Surface* s = MakeSurface(16, 16);
        if (s) SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 255));
        return s;
    }
    if (name == "circle") {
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
                        float px = static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / fsub - r;
                        float py = static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / fsub - r;
                        if (px * px + py * py <= r * r) ++inside;
                    }
                Uint8* p = row + x * 4;
                p[0] = p[1] = p[2] = 255;
                p[3] = static_cast<Uint8>(inside * 255 / (sub * sub));
            }
        }
        SDL_UnlockSurface(s);
        return s;
    }
    return nullptr;
}

bool Opaque(SDL_Surface* s) {
    if (!s->format->Amask) return true;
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

bool ContainsBold(const std::string& path) {
    return path.find("Bold") != std::string::npos;
}

// Software asked for, or on Linux no graphics device at all: then GL could
// only run on the CPU, and loading it costs start-up time and tens of
// megabytes for nothing.
bool NoGpu(Renderer::Backend want) {
    if (want == Renderer::Backend::Software) return true;
    if (want == Renderer::Backend::Gpu) return false;
#ifdef __linux__
    std::error_code ec;
    bool device = std::filesystem::exists("/dev/nvidia0", ec);
    for (auto& e : std::filesystem::directory_iterator("/dev/dri", ec))
        if (e.path().filename().string().rfind("renderD", 0) == 0) device = true;
    return !device;
#else
    return false;
#endif
}

// Whether the renderer's GL is a rasterizer running on the CPU (no GPU, as on a
// virtual display): our own software drawing, which scales each sprite once and
// skips covered work, costs several times less than GL emulated pass by pass.
// Gpu asked for keeps GL anyway.
bool GlOnTheCpu(SDL_Renderer* r, Renderer::Backend want) {
    if (want == Renderer::Backend::Gpu) return false;
    bool forceSoftware = want == Renderer::Backend::Software;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r, &info) != 0 || !SDL_strstr(info.name, "opengl")) return forceSoftware;
    using GetString = const unsigned char* (*)(unsigned);
    auto glGetString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned kGlRenderer = 0x1F01;
    const char* name = glGetString ? reinterpret_cast<const char*>(glGetString(kGlRenderer)) : nullptr;
    if (!name) return forceSoftware;
    std::string n = name;
    return forceSoftware || n.find("llvmpipe") != std::string::npos ||
           n.find("softpipe") != std::string::npos || n.find("Software Rasterizer") != std::string::npos ||
           n.find("SWR") != std::string::npos;
}

} // namespace

struct Renderer::Impl {
    SDL_Window* window = nullptr;
    SDL_Surface* target = nullptr; // offscreen only
    bool software = false;         // SDL's software renderer draws (offscreen, or a window without a GPU)
    // Software drawing: opaque sprites are kept in the target's own format, so
    // copying them is a row copy rather than a conversion of every pixel.
    Uint32 solidFormat = SDL_PIXELFORMAT_ARGB8888;
    SDL_Renderer* sdl = nullptr;
    bool headless = false;
    int w = 0, h = 0;         // the whole surface
    int viewX = 0, viewW = 0; // the game's screen within it (a wider window's centred column)
    World* lastWorld = nullptr;
    bool haveFrame = false; // the target still holds the last drawn frame
    std::filesystem::path pendingShot;
    uint64_t frame = 0;

    struct Tex {
        mutable SDL_Texture* tex = nullptr; // software drawing: made when first drawn at its own size
        int w = 0, h = 0;
        bool builtin = false;
        bool opaque = false; // no see-through pixel: copied without blending, much faster
        bool scales = false; // software drawing: drawn from scaled copies of its pixels
        // What scaled copies are made from. Once a sprite's copies are made and
        // it keeps its drawn sizes, they go, and are decoded again if a new size
        // is needed (each time after a longer while).
        mutable SDL_Surface* pixels = nullptr;
        mutable uint64_t sizedAt = 0; // the frame of its newest scaled copy
        mutable int decoded = 0;      // times decoded again
        std::string name;
    };
    // A sprite scaled once to a drawn size: software copies at their own size
    // are plain row copies, while scaling in every copy costs most of a frame.
    // Tinted sprites keep their tint in the copy too: a colour change in
    // every copy takes the software blend off its fast path.
    struct ScaledKey {
        const Tex* of;
        int w, h;
        Uint32 tint; // 0xRRGGBBAA
        friend bool operator==(const ScaledKey&, const ScaledKey&) = default;
    };
    struct ScaledHash {
        size_t operator()(const ScaledKey& k) const {
            return std::hash<const void*>()(k.of) ^ (static_cast<size_t>(k.w) * 73856093u) ^
                   (static_cast<size_t>(k.h) * 19349663u) ^ (static_cast<size_t>(k.tint) * 83492791u);
        }
    };
    struct Scaled {
        std::unique_ptr<SoftImage> image;
        size_t bytes = 0;
        uint64_t used = 0;
    };
    std::unordered_map<ScaledKey, Scaled, ScaledHash> scaled;
    size_t scaledBytes = 0;
    std::unordered_map<std::string, Tex> sprites;
    // name -> the image decoded once, for making its texture again after unloadUnused
    std::unordered_map<std::string, std::shared_ptr<SDL_Surface>> registered;
    std::unordered_set<std::string> missing; // logged once

    bool fontsChosen = false;
    std::string regularFont, boldFont;
    std::map<std::tuple<std::string, int, int, int>, TTF_Font*> fonts;
    struct TextTex {
        SDL_Texture* tex = nullptr;      // drawn by SDL's renderer
        std::unique_ptr<SoftImage> soft; // or, software drawing, by our own copy
        int w = 0, h = 0;
        uint64_t used = 0;
    };
    std::unordered_map<std::string, TextTex> texts;
    size_t textBytes = 0;
    struct Layout {
        std::vector<std::string> lines;
        uint64_t used = 0;
    };
    std::unordered_map<std::string, Layout> layouts;
    static size_t BytesOf(const TextTex& t) {
        return static_cast<size_t>(t.w) * static_cast<size_t>(t.h) * 4;
    }

    ~Impl() {
        if (window) SDL_DelEventWatch(WatchWindow, this);
        for (auto& [n, t] : sprites) {
            if (t.tex) SDL_DestroyTexture(t.tex);
            if (t.pixels) SDL_FreeSurface(t.pixels);
        }
        for (auto& [k, t] : texts)
            if (t.tex) SDL_DestroyTexture(t.tex);
        for (auto& [k, f] : fonts)
            if (f) TTF_CloseFont(f);
        if (sdl) SDL_DestroyRenderer(sdl);
        if (target) SDL_FreeSurface(target);
        TTF_Quit();
    }

    void syncSize() {
        if (window) SDL_GetRendererOutputSize(sdl, &w, &h);
    }

    float sdlY(float yUp, float height) const { return static_cast<float>(h) - yUp - height; }

    const Tex* sprite(const std::string& name, const std::filesystem::path& dataDir) {
        auto it = sprites.find(name);
        if (it != sprites.end()) return &it->second;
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
        Uint32 format = software && t.opaque ? solidFormat : Uint32{SDL_PIXELFORMAT_ARGB8888};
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

    SDL_Surface* decode(const std::string& name, const std::filesystem::path& dataDir, bool* builtin) {
        SDL_Surface* s = BuiltinSurface(name);
        *builtin = s != nullptr;
        if (!s)
            if (auto r = registered.find(name); r != registered.end())
                s = SDL_DuplicateSurface(r->second.get());
        if (!s && !name.empty() && name.find("..") == std::string::npos) {
            auto path = dataDir / "sprites" / (name + ".png");
            s = IMG_Load(path.string().c_str());
        }
        return s;
    }

    // A scaling sprite's pixels, decoded again if they were let go.
    SDL_Surface* pixelsOf(const Tex& t) {
        if (t.pixels || !t.scales) return t.pixels;
        bool builtin = false;
        SDL_Surface* s =
            decode(t.name, lastWorld ? lastWorld->assets().dataDir() : std::filesystem::path{}, &builtin);
        if (!s) return nullptr;
        Uint32 format = t.opaque ? solidFormat : Uint32{SDL_PIXELFORMAT_ARGB8888};
        SDL_Surface* c = SDL_ConvertSurfaceFormat(s, format, 0);
        SDL_FreeSurface(s);
        if (!c || c->w != t.w || c->h != t.h) {
            if (c) SDL_FreeSurface(c);
            return nullptr;
        }
        ++t.decoded;
        return t.pixels = c;
    }

    // Lets go of the pixels of sprites drawn only from scaled copies (or not
    // at all) that have not needed a new size for a while.
    void dropSettledPixels() {
        size_t kept = 0;
        for (auto& [n, t] : sprites) {
            if (!t.pixels || !t.scales || t.tex) continue;
            uint64_t settle = kScaledMaxAge << std::min(t.decoded, kSettleDoublings);
            if (frame - t.sizedAt <= settle) {
                kept += BytesOf(*t.pixels);
                continue;
            }
            SDL_FreeSurface(t.pixels);
            t.pixels = nullptr;
        }
        while (kept > kMaxSettlingBytes) {
            Tex* oldest = nullptr;
            for (auto& [n, t] : sprites)
                if (t.pixels && t.scales && !t.tex && t.sizedAt != frame &&
                    (!oldest || t.sizedAt < oldest->sizedAt))
                    oldest = &t;
            if (!oldest) break; // all sized this very frame
            kept -= BytesOf(*oldest->pixels);
            SDL_FreeSurface(oldest->pixels);
            oldest->pixels = nullptr;
        }
    }
    static size_t BytesOf(const SDL_Surface& s) {
        return static_cast<size_t>(s.pitch) * static_cast<size_t>(s.h);
    }

    SDL_Texture* textureOf(const Tex& t) {
        if (!t.tex && pixelsOf(t)) {
            t.tex = SDL_CreateTextureFromSurface(sdl, t.pixels);
            if (t.tex) {
                SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
                SDL_SetTextureScaleMode(t.tex, SDL_ScaleModeLinear);
            }
        }
        return t.tex;
    }

    const Tex* sprite(const std::string& name) {
        return sprite(name, lastWorld ? lastWorld->assets().dataDir() : std::filesystem::path{});
    }

    void chooseFonts() {
        fontsChosen = true;
        std::vector<std::string> found;
        std::error_code ec;
        if (lastWorld) {
            auto dir = lastWorld->assets().dataDir() / "fonts";
            for (auto& e : std::filesystem::directory_iterator(dir, ec))
                if (e.path().extension() == ".ttf") found.push_back(e.path().string());
        }
        std::sort(found.begin(), found.end());
        for (auto& f : found) {
            if (regularFont.empty() && !ContainsBold(f)) regularFont = f;
            if (boldFont.empty() && ContainsBold(f)) boldFont = f;
        }
        if (regularFont.empty()) regularFont = boldFont;
        if (boldFont.empty()) boldFont = regularFont;
        if (regularFont.empty()) regularFont = boldFont = kFallbackFont;
    }

    TTF_Font* font(bool bold, int px, int outline, std::string* keyOut) {
        if (!fontsChosen) chooseFonts();
        const std::string& path = bold ? boldFont : regularFont;
        int style = (bold && !ContainsBold(path)) ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL;
        auto key = std::make_tuple(path, px, style, outline);
        *keyOut = path + '|' + std::to_string(px) + '|' + std::to_string(style) + '|' +
                  std::to_string(outline) + '|';
        auto it = fonts.find(key);
        if (it != fonts.end()) return it->second;
        TTF_Font* f = TTF_OpenFont(path.c_str(), px);
        if (!f)
            Log("font '" + path + "' does not open: " + TTF_GetError());
        else {
            TTF_SetFontStyle(f, style);
            TTF_SetFontOutline(f, outline);
        }
        return fonts[key] = f;
    }

    // Lines are rendered in their colour: copies need no colour change then,
    // which keeps the software blend on its fast path.
    const TextTex* textLine(TTF_Font* f, const std::string& fontKey, const std::string& line, Color c) {
        SDL_Color fg{To8(c.r), To8(c.g), To8(c.b), 255};
        std::string key = fontKey;
        key += static_cast<char>(fg.r);
        key += static_cast<char>(fg.g);
        key += static_cast<char>(fg.b);
        key += line;
        auto it = texts.find(key);
        if (it != texts.end()) {
            it->second.used = frame;
            return &it->second;
        }
        SDL_Surface* s = TTF_RenderUTF8_Blended(f, line.c_str(), fg);
        if (!s) return nullptr;
        TextTex t;
        t.w = s->w;
        t.h = s->h;
        t.used = frame;
        if (software) {
            t.soft = std::make_unique<SoftImage>(s);
        } else {
            t.tex = SDL_CreateTextureFromSurface(sdl, s);
            SDL_FreeSurface(s);
            if (!t.tex) return nullptr;
            SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
        }
        textBytes += BytesOf(t);
        return &(texts[key] = std::move(t));
    }

    // The lines a text breaks into in a box this wide, kept while in use.
    const std::vector<std::string>& wrappedLines(const std::string& text, float width, bool wrap,
                                                 TTF_Font* font, const std::string& fontKey) {
        std::string layoutKey = fontKey;
        layoutKey += wrap ? 'w' : 'n';
        layoutKey +=
            std::to_string(static_cast<long>(std::floor(width))) + '|' + text; // widths are compared whole
        auto found = layouts.find(layoutKey);
        if (found == layouts.end()) {
            std::vector<std::string> lines;
            size_t start = 0;
            for (;;) {
                size_t nl = text.find('\n', start);
                std::string para =
                    text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
                int tw = 0, th = 0;
                if (!wrap || para.empty() ||
                    (TTF_SizeUTF8(font, para.c_str(), &tw, &th) == 0 && static_cast<float>(tw) <= width)) {
                    lines.push_back(para);
                } else {
                    std::string cur;
                    size_t p = 0;
                    while (p <= para.size()) {
                        size_t sp = para.find(' ', p);
                        std::string word =
                            para.substr(p, sp == std::string::npos ? std::string::npos : sp - p);
                        std::string trial = cur.empty() ? word : cur + ' ' + word;
                        if (!cur.empty() && TTF_SizeUTF8(font, trial.c_str(), &tw, &th) == 0 &&
                            static_cast<float>(tw) > width) {
                            lines.push_back(cur);
                            cur = word;
                        } else {
                            cur = trial;
                        }
                        if (sp == std::string::npos) break;
                        p = sp + 1;
                    }
                    lines.push_back(cur);
                }
                if (nl == std::string::npos) break;
                start = nl + 1;
            }
            found = layouts.emplace(std::move(layoutKey), Impl::Layout{std::move(lines), 0}).first;
        }
        found->second.used = frame;
        return found->second.lines;
    }

    // A text line with its top left at (x, y), faded by alpha.
    void copyText(const TextTex& t, float x, float y, float alpha) {
        if (t.soft) {
            // Placed as SDL's software renderer places a copy: whole pixels, toward zero.
            const int tx = viewX + static_cast<int>(x), ty = static_cast<int>(y);
            SDL_Surface* on = canvas();
            unhidden(ty, ty + t.h,
                     [&](SDL_Rect c) { t.soft->draw(on, c, tx, ty, nullptr, true, To8(alpha)); });
        } else
            copy(t.tex, nullptr, {x, y, static_cast<float>(t.w), static_cast<float>(t.h)},
                 Color{1, 1, 1, alpha});
    }

    // Drops a sprite's texture and everything made from it.
    void forget(Tex& t) {
        onScreen.clear();
        stale = true;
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

    static ScaledKey KeyOf(const Tex* of, int sw, int sh, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
        return {of, sw, sh, (Uint32{r} << 24) | (Uint32{g} << 16) | (Uint32{b} << 8) | a};
    }

    SoftImage* scaledFor(const Tex& t, int sw, int sh, Uint8 r, Uint8 g, Uint8 b, Uint8 a = 255) {
        const ScaledKey key = KeyOf(&t, sw, sh, r, g, b, a);
        if (auto it = scaled.find(key); it != scaled.end()) {
            it->second.used = frame;
            return it->second.image.get();
        }
        if (!pixelsOf(t)) return nullptr;
        t.sizedAt = frame;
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

    // Software drawing: the surface the frame is drawn on, with everything
    // SDL's renderer was given before now on it.
    SDL_Surface* canvas() {
        SDL_RenderFlush(sdl);
        return window ? SDL_GetWindowSurface(window) : target;
    }
    SDL_Rect clip() const { return {viewX, 0, viewW, h}; }

    // Software drawing: rows that something opaque drawn later covers across
    // the whole screen (the road under the banner) are not drawn at all.
    struct Cover {
        size_t cmd;
        int from, to;
    };
    std::vector<Cover> covers;
    std::vector<std::pair<int, int>> hidden;
    size_t current = 0; // the command being carried out

    void findCovers() {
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
            if (fillCmd) cw = std::max(cw, 1), ch = std::max(ch, 1);
            if (x <= 0 && x + cw >= viewW && ch > 0) covers.push_back({i, y, y + ch});
        }
    }

    // Calls draw(clip) for each stretch of rows [from, to) nothing drawn later hides.
    template <class Draw> void unhidden(int from, int to, Draw&& draw) {
        SDL_Rect c = clip();
        from = std::max(from, 0);
        to = std::min(to, h);
        if (from >= to) return;
        hidden.clear();
        for (const Cover& k : covers)
            if (k.cmd > current && k.to > from && k.from < to) hidden.emplace_back(k.from, k.to);
        std::sort(hidden.begin(), hidden.end());
        int at = from;
        for (auto [a, b] : hidden) {
            if (a > at) {
                c.y = at;
                c.h = a - at;
                draw(c);
            }
            at = std::max(at, b);
            if (at >= to) return;
        }
        c.y = at;
        c.h = to - at;
        draw(c);
    }

    // The colour and alpha change a copy would make, as SDL makes it (x * mod / 255).
    static void Tint(SDL_Surface* s, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
        SDL_LockSurface(s);
        const SDL_PixelFormat* f = s->format;
        for (int y = 0; y < s->h; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < s->w; ++x) {
                Uint8 pr, pg, pb, pa;
                SDL_GetRGBA(row[x], f, &pr, &pg, &pb, &pa);
                row[x] = SDL_MapRGBA(f, static_cast<Uint8>(pr * r / 255), static_cast<Uint8>(pg * g / 255),
                                     static_cast<Uint8>(pb * b / 255), static_cast<Uint8>(pa * a / 255));
            }
        }
        SDL_UnlockSurface(s);
    }

    static SDL_Surface* MakeSurfaceLike(const SDL_Surface* like, int sw, int sh) {
        return SDL_CreateRGBSurfaceWithFormat(0, sw, sh, 32, like->format->format);
    }

    void evictScaled() {
        for (auto it = scaled.begin(); it != scaled.end();) {
            if (frame - it->second.used > kScaledMaxAge) {
                scaledBytes -= it->second.bytes;
                it = scaled.erase(it);
            } else {
                ++it;
            }
        }
        // A few screens' worth: what is on screen now, and what just left it.
        const size_t screen = static_cast<size_t>(std::max(w, 1)) * static_cast<size_t>(std::max(h, 1)) * 4;
        const size_t budget = std::min(kMaxScaledBytes, kScaledScreens * screen);
        while (scaledBytes > budget) {
            auto oldest = scaled.begin();
            for (auto it = scaled.begin(); it != scaled.end(); ++it)
                if (it->second.used < oldest->second.used) oldest = it;
            if (oldest == scaled.end() || oldest->second.used == frame) break; // all needed now
            scaledBytes -= oldest->second.bytes;
            scaled.erase(oldest);
        }
    }

    // A sprite into dst; fill < 1 shows only its left part (a gauge).
    void copySprite(const Tex& t, SDL_FRect dst, float fill, Color c, double angle = 0,
                    SDL_RendererFlip flip = SDL_FLIP_NONE) {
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
                    s->draw(on, clipped, x, y, fill < 1 ? &src : nullptr, !t.opaque || bake || fade < 255,
                            fade);
                });
                return;
            }
        }
        SDL_Rect src{0, 0, std::max(1, static_cast<int>(std::lround(static_cast<float>(t.w) * fill))), t.h};
        if (fill < 1) dst.w *= fill;
        if (SDL_Texture* tex = textureOf(t))
            copy(tex, fill < 1 ? &src : nullptr, dst, c, angle, flip, t.opaque);
    }

    void evictTexts() {
        bool crowded = layouts.size() > kMaxTexts;
        for (auto it = layouts.begin(); it != layouts.end();) {
            if (frame - it->second.used > kTextMaxAge || (crowded && it->second.used != frame))
                it = layouts.erase(it);
            else
                ++it;
        }
        bool full = texts.size() > kMaxTexts || textBytes > kMaxTextBytes;
        for (auto it = texts.begin(); it != texts.end();) {
            if (frame - it->second.used > kTextMaxAge || (full && it->second.used != frame)) {
                textBytes -= BytesOf(it->second);
                if (it->second.tex) SDL_DestroyTexture(it->second.tex);
                it = texts.erase(it);
            } else {
                ++it;
            }
        }
    }

    void copy(SDL_Texture* tex, const SDL_Rect* src, SDL_FRect dst, Color c, double angle = 0,
              SDL_RendererFlip flip = SDL_FLIP_NONE, bool opaque = false) {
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

    struct Draw {
        const Tex* tex;
        SDL_FRect dst;
        Color color;
        double angle;
        SDL_RendererFlip flip;
    };
    // A frame is first a list of what to draw; a list equal to the one on
    // the screen is not drawn or shown again (an idle menu or panel).
    struct Cmd {
        enum class Kind : uint8_t { Clear, Sprite, Fill, Text } kind;
        const Tex* tex = nullptr;
        SDL_FRect dst{};
        Color color;
        float fill = 1;
        double angle = 0;
        int flip = SDL_FLIP_NONE;
        std::string text;
        TextStyle style;
        friend bool operator==(const Cmd& a, const Cmd& b) {
            return a.kind == b.kind && a.tex == b.tex && a.dst.x == b.dst.x && a.dst.y == b.dst.y &&
                   a.dst.w == b.dst.w && a.dst.h == b.dst.h && a.color == b.color && a.fill == b.fill &&
                   a.angle == b.angle && a.flip == b.flip && a.text == b.text && a.style == b.style;
        }
    };
    std::vector<Cmd> cmds, onScreen;
    size_t used = 0; // commands of this frame in cmds (the rest are spare, kept for their strings)
    // The screen no longer shows `onScreen`: nothing yet, the window was exposed
    // or resized, or a sprite was replaced or freed.
    std::atomic<bool> stale{true};

    Cmd& add(Cmd::Kind k) {
        if (used == cmds.size()) cmds.emplace_back();
        Cmd& c = cmds[used++];
        std::string text = std::move(c.text); // its buffer is kept
        text.clear();
        c = Cmd{k};
        c.text = std::move(text);
        return c;
    }
    bool sameAsShown() const {
        return !stale && used == onScreen.size() &&
               std::equal(cmds.begin(), cmds.begin() + static_cast<std::ptrdiff_t>(used), onScreen.begin());
    }

    void execute(Renderer& r) {
        // A wider window holds the game's screen in a column with a plain
        // border beside it; a clear then fills the column alone.
        const bool column = viewX > 0 || viewW < w;
        SDL_RenderSetViewport(sdl, nullptr);
        if (column) {
            SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(sdl, 16, 20, 34, 255);
            const SDL_Rect sides[2] = {{0, 0, viewX, h}, {viewX + viewW, 0, w - viewX - viewW, h}};
            SDL_RenderFillRects(sdl, sides, 2);
            const SDL_Rect inside{viewX, 0, viewW, h};
            SDL_RenderSetViewport(sdl, &inside);
        }
        findCovers();
        for (size_t i = 0; i < used; ++i) {
            const Cmd& c = cmds[i];
            current = i;
            switch (c.kind) {
            case Cmd::Kind::Clear:
                SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(sdl, To8(c.color.r), To8(c.color.g), To8(c.color.b), 255);
                if (column) {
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
        // SDL maps the fingers queued from now on into the viewport: they
        // are to come in the window's own coordinates (the engine maps them).
        SDL_RenderSetViewport(sdl, nullptr);
    }

    void fill(SDL_FRect f, Color c) {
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

    static int WatchWindow(void* self, SDL_Event* e) {
        auto* m = static_cast<Impl*>(self);
        if (e->type == SDL_WINDOWEVENT && m->window && e->window.windowID == SDL_GetWindowID(m->window))
            m->stale = true;
        return 0;
    }

    std::vector<SpriteRenderer*> drawList; // kept between frames: no allocation per frame
    std::vector<Draw> draws;
    std::vector<std::pair<int, int>> spans;

    // Whether opaque, unturned sprites cover every pixel (the road does): then
    // clearing first is a whole screen written for nothing.
    bool covered() {
        spans.clear();
        for (const Draw& d : draws) {
            if (!d.tex->opaque || d.color.a < 1 || d.angle != 0) continue;
            int x = static_cast<int>(d.dst.x), y = static_cast<int>(d.dst.y);
            if (x > 0 || x + static_cast<int>(d.dst.w) < viewW) continue;
            spans.emplace_back(y, y + static_cast<int>(d.dst.h));
        }
        std::sort(spans.begin(), spans.end());
        int reached = 0;
        for (auto [from, to] : spans) {
            if (from > reached) return false;
            reached = std::max(reached, to);
        }
        return reached >= h;
    }

    void drawWorld(World& world) {
        Camera* cam = Camera::main(world);
        draws.clear();
        if (cam) {
            drawList.clear();
            for (SpriteRenderer* s : world.FindComponents<SpriteRenderer>())
                if (s->isActiveAndEnabled() && s->color.a > 0) drawList.push_back(s);
            std::stable_sort(drawList.begin(), drawList.end(),
                             [](auto* a, auto* b) { return a->sortingOrder < b->sortingOrder; });
            const float ppu = cam->pixelsPerUnit();
            for (SpriteRenderer* s : drawList) {
                const Transform& t = s->transform();
                Vec3 scale = t.lossyScale();
                float pw = s->size.x * std::abs(scale.x) * ppu, ph = s->size.y * std::abs(scale.y) * ppu;
                if (pw <= 0 || ph <= 0) continue;
                Vec3 at = cam->WorldToScreenPoint(t.position());
                float reach = 0.5f * std::hypot(pw, ph);
                if (at.x + reach < 0 || at.x - reach > static_cast<float>(viewW) || at.y + reach < 0 ||
                    at.y - reach > static_cast<float>(h))
                    continue;
                const Tex* tex = sprite(s->sprite, world.assets().dataDir());
                if (!tex) continue;
                int flip = SDL_FLIP_NONE;
                if (s->flipX != (scale.x < 0)) flip |= SDL_FLIP_HORIZONTAL;
                if (s->flipY != (scale.y < 0)) flip |= SDL_FLIP_VERTICAL;
                SDL_FRect dst{at.x - pw / 2, static_cast<float>(h) - at.y - ph / 2, pw, ph};
                // World angles turn anticlockwise with y up; SDL turns clockwise with y down.
                draws.push_back({tex, dst, s->color, -static_cast<double>(t.eulerAngles().z),
                                 static_cast<SDL_RendererFlip>(flip)});
            }
        }
        if (!software || !covered())
            add(Cmd::Kind::Clear).color = cam ? cam->backgroundColor : Color{0, 0, 0, 1};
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

    bool readPixels(Bitmap& out) {
        out.width = w;
        out.height = h;
        out.rgba.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
        // The whole surface, the border beside the column too (the viewport
        // is the whole window between frames).
        SDL_RenderSetViewport(sdl, nullptr);
        return SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(), w * 4) == 0;
    }
};

std::unique_ptr<Renderer> Renderer::ForWindow(void* sdlWindow, bool vsync, Backend backend) {
    auto impl = std::make_unique<Impl>();
    if (TTF_Init() != 0) throw std::runtime_error(std::string("text does not start: ") + TTF_GetError());
    impl->window = static_cast<SDL_Window*>(sdlWindow);
    Uint32 flags = SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    if (!NoGpu(backend)) impl->sdl = SDL_CreateRenderer(impl->window, -1, flags);
    if (impl->sdl && GlOnTheCpu(impl->sdl, backend)) {
        SDL_DestroyRenderer(impl->sdl);
        impl->sdl = nullptr;
    }
    if (!impl->sdl) {
        // Straight to the window through shared memory, not through a GL texture.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        impl->sdl = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!impl->sdl) throw std::runtime_error(std::string("no renderer for the window: ") + SDL_GetError());
    SDL_RenderSetVSync(impl->sdl, vsync ? 1 : 0);
    SDL_RendererInfo info;
    impl->software = SDL_GetRendererInfo(impl->sdl, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    Uint32 windowFormat = SDL_GetWindowPixelFormat(impl->window);
    if (impl->software && SDL_BYTESPERPIXEL(windowFormat) == 4 && !SDL_ISPIXELFORMAT_INDEXED(windowFormat))
        impl->solidFormat = windowFormat;
    impl->syncSize();
    SDL_AddEventWatch(Impl::WatchWindow, impl.get());
    impl->viewW = impl->w;
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

std::unique_ptr<Renderer> Renderer::Offscreen(int width, int height) {
    auto impl = std::make_unique<Impl>();
    if (TTF_Init() != 0) throw std::runtime_error(std::string("text does not start: ") + TTF_GetError());
    impl->target = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!impl->target) throw std::runtime_error(std::string("no offscreen surface: ") + SDL_GetError());
    impl->sdl = SDL_CreateSoftwareRenderer(impl->target);
    impl->software = true;
    if (!impl->sdl) throw std::runtime_error(std::string("no software renderer: ") + SDL_GetError());
    impl->w = width;
    impl->h = height;
    impl->viewW = width;
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Renderer::~Renderer() {
    for (DrawLayer* l : layers_)
        l->renderer_ = nullptr;
}

DrawLayer::~DrawLayer() {
    if (renderer_) renderer_->removeLayer(this);
}

void Renderer::setVSync(bool on) {
    SDL_RenderSetVSync(impl_->sdl, on ? 1 : 0);
}
bool Renderer::vsync() const {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(impl_->sdl, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
}

void Renderer::setHeadless(bool on) {
    impl_->headless = on;
}
bool Renderer::headless() const {
    return impl_->headless;
}
int Renderer::width() const {
    return impl_->viewW > 0 ? impl_->viewW : impl_->w;
}
int Renderer::height() const {
    return impl_->h;
}

void Renderer::beginFrame(World& w) {
    impl_->syncSize();
    w.screen().fit(impl_->w, impl_->h);
    impl_->viewX = w.screen().left;
    impl_->viewW = w.screen().width;
}

void Renderer::draw(World& w) {
    impl_->lastWorld = &w;
    if (impl_->headless && impl_->pendingShot.empty()) {
        impl_->haveFrame = false;
        return;
    }
    render(w);
}

void Renderer::record(World& w) {
    Impl& m = *impl_;
    m.used = 0;
    m.drawWorld(w);
    for (size_t i = 0; i < layers_.size(); ++i)
        layers_[i]->drawLayer(w, *this);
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

void Renderer::render(World& w) {
    Impl& m = *impl_;
    m.lastWorld = &w;
    beginFrame(w);
    record(w);
    // The window (or the target) already shows this very frame.
    if (m.sameAsShown() && m.pendingShot.empty() && (m.window || m.haveFrame)) return;
    paint();
    if (m.frame % 60 == 0) m.dropSettledPixels();
    m.evictTexts();
    m.evictScaled();
    m.haveFrame = true;
    if (!m.pendingShot.empty()) {
        auto path = std::move(m.pendingShot);
        m.pendingShot.clear();
        saveScreenshot(path);
    }
    if (m.window) {
        SDL_RenderPresent(m.sdl);
        m.haveFrame = false; // the back buffer is undefined after a present
    }
}

Bitmap Renderer::capture() {
    Impl& m = *impl_;
    if (!m.haveFrame && m.lastWorld) {
        record(*m.lastWorld);
        paint();
        // On a window this frame is drawn but not shown.
        if (m.window) m.stale = true;
        m.haveFrame = m.window == nullptr;
    }
    Bitmap b;
    if (!m.readPixels(b)) Log(std::string("reading the frame failed: ") + SDL_GetError());
    return b;
}

bool Renderer::saveScreenshot(const std::filesystem::path& path) {
    Bitmap b = capture();
    if (b.savePng(path)) return true;
    Log("screenshot '" + path.string() + "' not written: " + IMG_GetError());
    return false;
}

void Renderer::requestScreenshot(const std::filesystem::path& path) {
    impl_->pendingShot = path;
}

size_t Renderer::unloadUnused(World& w) {
    std::unordered_set<std::string> used;
    for (auto* s : w.FindComponents<SpriteRenderer>())
        used.insert(s->sprite);
    for (auto* a : w.FindComponents<SpriteAnimation>())
        used.insert(a->frames.begin(), a->frames.end());
    std::vector<std::string> names;
    for (DrawLayer* l : layers_)
        l->usedSprites(w, names);
    used.insert(names.begin(), names.end());
    size_t freed = 0;
    for (auto it = impl_->sprites.begin(); it != impl_->sprites.end();) {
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
void Renderer::invalidate() {
    impl_->stale = true;
}

size_t Renderer::decodedBytes() const {
    size_t n = 0;
    for (auto& [name, t] : impl_->sprites)
        if (t.pixels) n += static_cast<size_t>(t.pixels->pitch) * static_cast<size_t>(t.pixels->h);
    return n;
}
uint64_t Renderer::framesDrawn() const {
    return impl_->frame;
}
size_t Renderer::textCacheSize() const {
    return impl_->texts.size();
}

void Renderer::addLayer(DrawLayer* layer) {
    if (layer->renderer_ == this) return;
    if (layer->renderer_) layer->renderer_->removeLayer(layer);
    layer->renderer_ = this;
    layers_.push_back(layer);
}

void Renderer::removeLayer(DrawLayer* layer) {
    layers_.erase(std::remove(layers_.begin(), layers_.end(), layer), layers_.end());
    if (layer->renderer_ == this) layer->renderer_ = nullptr;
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
    cmd.dst = {r.x, impl_->sdlY(r.y, r.height), r.width, r.height};
    cmd.color = c;
    cmd.fill = fill;
    cmd.angle = 0;
    cmd.flip = SDL_FLIP_NONE;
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
    for (int y = 0; y < pixels.height; ++y)
        std::copy_n(pixels.rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(pixels.width) * 4,
                    pixels.width * 4, static_cast<Uint8*>(s->pixels) + y * s->pitch);
    SDL_UnlockSurface(s);
    Impl& m = *impl_;
    if (auto it = m.sprites.find(name); it != m.sprites.end()) {
        m.forget(it->second);
        m.sprites.erase(it);
    }
    m.missing.erase(name);
    m.registered[name] = std::shared_ptr<SDL_Surface>(s, SDL_FreeSurface);
    return true;
}

Vec2 Renderer::spriteSize(const std::string& name) {
    const Impl::Tex* t = impl_->sprite(name);
    return t ? Vec2{static_cast<float>(t->w), static_cast<float>(t->h)} : Vec2{};
}

void Renderer::drawText(const std::string& text, Rect r, const TextStyle& st) {
    if (text.empty() || st.color.a <= 0) return;
    Impl::Cmd& cmd = impl_->add(Impl::Cmd::Kind::Text);
    cmd.text = text;
    cmd.dst = {r.x, r.y, r.width, r.height}; // y up, as given
    cmd.style = st;
}

void Renderer::layOutText(const std::string& text, Rect r, const TextStyle& st) {
    Impl& m = *impl_;
    const int px = std::max(1, static_cast<int>(std::lround(st.pixelSize)));
    std::string fontKey;
    TTF_Font* font = m.font(st.bold, px, 0, &fontKey);
    if (!font) return;

    // Lines: the text's own breaks, then greedy word wrap to the width; the
    // same text in the same box breaks the same way, so that is kept. A label
    // that neither wraps nor breaks is its own one line.
    std::span<const std::string> lines;
    if (!st.wrap && text.find('\n') == std::string::npos)
        lines = {&text, 1};
    else
        lines = m.wrappedLines(text, r.width, st.wrap, font, fontKey);

    const int row = static_cast<int>(st.alignment) / 3, col = static_cast<int>(st.alignment) % 3;
    const float skip = static_cast<float>(TTF_FontLineSkip(font));
    const float block = skip * static_cast<float>(lines.size());
    const float top = m.sdlY(r.y, r.height);
    float y = row == 0 ? top : row == 1 ? top + (r.height - block) / 2 : top + r.height - block;
    const int outline = static_cast<int>(std::lround(st.outlineWidth));
    std::string outlineKey;
    TTF_Font* outlineFont = outline > 0 ? m.font(st.bold, px, outline, &outlineKey) : nullptr;
    for (const std::string& line : lines) {
        if (!line.empty()) {
            const Impl::TextTex* t = m.textLine(font, fontKey, line, st.color);
            if (t) {
                float x = col == 0   ? r.x
                          : col == 1 ? r.x + (r.width - static_cast<float>(t->w)) / 2
                                     : r.xMax() - static_cast<float>(t->w);
                // Whole pixels keep glyphs sharp.
                x = std::round(x);
                float yy = std::round(y);
                if (st.shadowOffset.x != 0 || st.shadowOffset.y != 0)
                    if (const Impl::TextTex* sh = m.textLine(font, fontKey, line, st.shadowColor))
                        m.copyText(*sh, x + st.shadowOffset.x, yy - st.shadowOffset.y, st.shadowColor.a);
                if (outlineFont)
                    if (const Impl::TextTex* o = m.textLine(outlineFont, outlineKey, line, st.outlineColor)) {
                        auto ol = static_cast<float>(outline);
                        m.copyText(*o, x - ol, yy - ol, st.outlineColor.a);
                    }
                m.copyText(*t, x, yy, st.color.a);
            }
        }
        y += skip;
    }
}

// --- PNG files

Rgba Bitmap::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {};
    size_t at =
        (static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
}

std::optional<Bitmap> Bitmap::LoadPng(const std::filesystem::path& path) {
    SDL_Surface* s = IMG_Load(path.string().c_str());
    if (!s) return std::nullopt;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!c) return std::nullopt;
    Bitmap b;
    b.width = c->w;
    b.height = c->h;
    b.rgba.resize(static_cast<size_t>(c->w) * static_cast<size_t>(c->h) * 4);
    SDL_LockSurface(c);
    for (int y = 0; y < c->h; ++y)
        std::copy_n(static_cast<const Uint8*>(c->pixels) + y * c->pitch, c->w * 4,
                    b.rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(c->w) * 4);
    SDL_UnlockSurface(c);
    SDL_FreeSurface(c);
    return b;
}

bool Bitmap::savePng(const std::filesystem::path& path) const {
    if (width <= 0 || height <= 0) return false;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), width, height, 32,
                                                        width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    bool ok = IMG_SavePNG(s, path.string().c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

// --- loader registration

void RegisterRenderComponents() {
    RegisterComponent<Camera>("Camera");
    RegisterComponent<SpriteRenderer>("SpriteRenderer");
    RegisterComponent<SpriteAnimation>("SpriteAnimation");
}

} // namespace engine
