#pragma once
// The renderer's own state, shared by the files that carry out its parts.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/render/FallbackText.h"
#include "engine/render/Renderer.h"
#include "engine/render/SoftImage.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {

// Sprites scaled to their drawn size (software drawing only) are dropped when
// unused for this many drawn frames, or oldest first past kScaledScreens
// whole screens of pixels (kMaxScaledBytes at most).
constexpr uint64_t kScaledMaxAge = 120;
constexpr size_t kMaxScaledBytes = 64u << 20;
constexpr size_t kScaledScreens = 3;

inline Uint8 To8(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

inline SDL_Surface* MakeSurface(int w, int h) {
    return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
}

struct Renderer::Impl {
    // --- the window or offscreen target (Renderer.cpp)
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
    // Software drawing on a window: the border beside the column is drawn and
    // shown again only when the layout changes or the window was disturbed;
    // otherwise only the column is shown.
    std::array<int, 4> bordersFor{}; // w, h, viewX, viewW the border was drawn for
    bool columnOnly = false;         // this frame shows only the column
    // Software drawing on a window: the stretches of rows this frame draws
    // and shows, each in turn. Rows under something opaque across the screen
    // that, with all drawn after it, is as in the last frame (a banner)
    // already show what they would.
    std::vector<std::pair<int, int>> bands, unchanged;
    bool rowsOnly = false;
    std::vector<SDL_Rect> shownRects;
    int drawFrom = 0, drawTo = 0;  // the stretch being drawn
    std::array<int, 4> drawnFor{}; // w, h, viewX, viewW of the last frame drawn

    // --- sprite textures (RendererSprites.cpp) and their scaled copies (RendererSoftware.cpp)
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

    // --- text (RendererText.cpp)
    bool fontsChosen = false;
    std::string regularFont, boldFont;
    // (bold, size, outline) -> the font, the key its lines are kept under,
    // and the frame it was last asked for
    struct Font {
        TTF_Font* font = nullptr;
        std::string key;
        uint64_t used = 0;
    };
    std::map<std::tuple<bool, int, int>, Font> fonts;
    std::string lineKey; // scratch: no allocation per text line
    // Lines with a character the game's font lacks; made at the first.
    std::unique_ptr<FallbackText> fallback;
    size_t fallbackLines = 0; // such lines drawn (each kept picture counted once)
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

    // --- software drawing (RendererSoftware.cpp)
    // Software drawing: rows that something opaque drawn later covers across
    // the whole screen (the road under the banner) are not drawn at all.
    struct Cover {
        size_t cmd;
        int from, to;
    };
    std::vector<Cover> covers;
    std::vector<std::pair<int, int>> hidden;
    size_t current = 0; // the command being carried out

    // --- the draw list (RendererDrawList.cpp), carried out by RendererPaint.cpp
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
    std::vector<SpriteRenderer*> drawList; // kept between frames: no allocation per frame
    std::vector<Draw> draws;
    std::vector<std::pair<int, int>> spans;

    // the window or target
    ~Impl();
    void syncSize();
    float sdlY(float yUp, float height) const { return static_cast<float>(h) - yUp - height; }
    static int WatchWindow(void* self, SDL_Event* e);
    bool readPixels(Bitmap& out);

    // sprite textures
    const Tex* sprite(const std::string& name, const std::filesystem::path& dataDir);
    SDL_Surface* decode(const std::string& name, const std::filesystem::path& dataDir, bool* builtin);
    // A scaling sprite's pixels, decoded again if they were let go.
    SDL_Surface* pixelsOf(const Tex& t);
    // Lets go of the pixels of sprites drawn only from scaled copies (or not
    // at all) that have not needed a new size for a while.
    void dropSettledPixels();
    static size_t BytesOf(const SDL_Surface& s);
    SDL_Texture* textureOf(const Tex& t);
    const Tex* sprite(const std::string& name);
    // Drops a sprite's texture and everything made from it.
    void forget(Tex& t);

    // text
    static size_t BytesOf(const TextTex& t);
    void chooseFonts();
    const Font& font(bool bold, int px, int outline);
    // Lines are rendered in their colour: copies need no colour change then,
    // which keeps the software blend on its fast path.
    // `plain` is f without its outline, whose metrics a fallback line keeps.
    const TextTex* textLine(TTF_Font* f, const std::string& fontKey, const std::string& line, Color c,
                            TTF_Font* plain, int px, int outline);
    // Whether the font has a glyph for every character of the text.
    static bool Provides(TTF_Font* f, const std::string& text);
    FallbackText& fallbackText();
    // The text's width in pixels as a line of it would be drawn.
    int lineWidth(TTF_Font* f, int px, const std::string& text);
    // The lines a text breaks into in a box this wide, kept while in use.
    const std::vector<std::string>& wrappedLines(const std::string& text, float width, bool wrap,
                                                 TTF_Font* font, int px, const std::string& fontKey);
    // A text line with its top left at (x, y), faded by alpha.
    void copyText(const TextTex& t, float x, float y, float alpha);
    void evictTexts();

    // software drawing
    static ScaledKey KeyOf(const Tex* of, int sw, int sh, Uint8 r, Uint8 g, Uint8 b, Uint8 a);
    SoftImage* scaledFor(const Tex& t, int sw, int sh, Uint8 r, Uint8 g, Uint8 b, Uint8 a = 255);
    // Software drawing: the surface the frame is drawn on, with everything
    // SDL's renderer was given before now on it.
    SDL_Surface* canvas();
    SDL_Rect clip() const { return {viewX, 0, viewW, h}; }
    void findCovers();
    // The stretches of rows to draw: those not unchanged.
    void findChangedRows();
    // Calls draw(clip) for each stretch of rows [from, to) nothing drawn later hides.
    template <class Draw> void unhidden(int from, int to, Draw&& draw) {
        SDL_Rect c = clip();
        from = std::max(from, drawFrom);
        to = std::min(to, drawTo);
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
    static void Tint(SDL_Surface* s, Uint8 r, Uint8 g, Uint8 b, Uint8 a);
    static SDL_Surface* MakeSurfaceLike(const SDL_Surface* like, int sw, int sh);
    void evictScaled();

    // the draw list
    Cmd& add(Cmd::Kind k);
    bool sameAsShown() const;
    // Whether opaque, unturned sprites cover every pixel (the road does): then
    // clearing first is a whole screen written for nothing.
    bool covered();
    void drawWorld(World& world);

    // painting
    void execute(Renderer& r);
    void fill(SDL_FRect f, Color c);
    // A sprite into dst; fill < 1 shows only its left part (a gauge).
    void copySprite(const Tex& t, SDL_FRect dst, float fill, Color c, double angle = 0,
                    SDL_RendererFlip flip = SDL_FLIP_NONE);
    void copy(SDL_Texture* tex, const SDL_Rect* src, SDL_FRect dst, Color c, double angle = 0,
              SDL_RendererFlip flip = SDL_FLIP_NONE, bool opaque = false);
};

} // namespace engine
