#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Module.h"
#include "engine/render/Bitmap.h"
#include "engine/render/DrawLayer.h"
#include "engine/render/DrawTypes.h"

namespace engine {

// Draws the world through its main camera, then the layers over it (the
// interface), into a window or an offscreen surface. Screen positions in its
// API are pixels with the origin at the bottom left.
class Renderer : public Module {
  public:
    // Auto draws with the GPU when there is one, else in software.
    enum class Backend { Auto, Software, Gpu };
    // On a window the platform layer made (an SDL_Window*). Throws
    // std::runtime_error when no renderer can be made for it.
    static std::unique_ptr<Renderer> ForWindow(void* sdlWindow, bool vsync = true,
                                               Backend backend = Backend::Auto);
    // Software rendering into a width x height surface: the same frame gives
    // the same bytes on every machine.
    static std::unique_ptr<Renderer> Offscreen(int width, int height);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Presents wait for the display's refresh (SDL simulates it where the
    // driver cannot); vsync() reads the renderer's own flags.
    void setVSync(bool on);
    bool vsync() const;
    // Headless: frames are not drawn unless a screenshot asks for one.
    void setHeadless(bool on);
    bool headless() const;
    int width() const; // the game's screen in pixels (a wider window's centred column)
    int height() const;

    void beginFrame(World& w) override; // keeps w.screen() at the drawable size
    void draw(World& w) override;       // the frame's turn: draws unless headless
    // Draws (and shows) a frame now, headless or not; a frame equal to the one
    // shown is left as it is.
    void render(World& w);
    // The screen may no longer show the last frame: the next one is drawn
    // whatever it holds.
    void invalidate();

    // A PNG of the last drawn frame; headless, the world is drawn first.
    bool saveScreenshot(const std::filesystem::path& path);
    // Draws and saves at the next frame's turn, even headless.
    void requestScreenshot(const std::filesystem::path& path);
    // The last drawn frame's pixels.
    Bitmap capture();

    // Frees sprite textures no live SpriteRenderer, SpriteAnimation or layer
    // (DrawLayer::usedSprites) uses. Returns how many went.
    size_t unloadUnused(World& w);
    size_t textureCount() const;  // sprite textures held
    size_t textCacheSize() const; // rendered text lines held
    // Text lines drawn with the system's or the browser's fonts, for a
    // character the game's font lacks (each kept line counted once).
    size_t fallbackTextLines() const;
    // Whether the game's own font has every character of the text.
    bool fontHas(const std::string& text, bool bold = true);
    uint64_t framesDrawn() const; // frames carried out (an unchanged one is not)
    size_t decodedBytes() const;  // sprite pixels held at their own size
    // What each of the drawing caches holds now, for the memory log.
    struct CacheSizes {
        size_t decodedBytes = 0, textureBytes = 0, scaledBytes = 0, textBytes = 0, registeredBytes = 0;
        size_t texts = 0, layouts = 0, fonts = 0, sprites = 0;
    };
    CacheSizes cacheSizes() const;

    void addLayer(DrawLayer* layer);
    void removeLayer(DrawLayer* layer);

    // --- drawing, for layers (rectangles in screen pixels, y up)
    void fillRect(Rect r, Color c);
    void strokeRect(Rect r, float width, Color c);
    // fill < 1 shows only the left part of the sprite, as a horizontal gauge.
    void drawSprite(const std::string& name, Rect r, Color c, float fill = 1);
    void drawText(const std::string& text, Rect r, const TextStyle& style);
    // The sprite's size in pixels, or {0,0} when it does not load.
    Vec2 spriteSize(const std::string& name);
    // A sprite made at run time from decoded pixels (a downloaded icon), used
    // by name like a file's; it replaces one of the same name.
    bool registerSprite(const std::string& name, const Bitmap& pixels);
    // The same from an encoded PNG or JPEG, decoded here within DecodeImage's
    // limits; false, and nothing registered, when they refuse it.
    bool registerSprite(const std::string& name, const std::string& encodedBytes, int maxSide = 4096);

    struct Impl;

  private:
    explicit Renderer(std::unique_ptr<Impl> impl);
    void record(World& w); // the frame's draw list, from the world and the layers
    void paint();          // carries the list out
    void layOutText(const std::string& text, Rect r, const TextStyle& style);
    std::unique_ptr<Impl> impl_;
    std::vector<DrawLayer*> layers_;
};

// Camera, SpriteRenderer, SpriteAnimation for scene and template files.
void RegisterRenderComponents();

} // namespace engine
