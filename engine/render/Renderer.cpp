// The renderer's window or offscreen target, its frame's turn and screenshots.

#include "engine/render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/RendererImpl.h"
#include "engine/render/SpriteAnimation.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {

namespace {

// Software asked for, or on Linux no graphics device at all: then GL could
// only run on the CPU, and loading it costs start-up time and tens of
// megabytes for nothing.
bool NoGpu(Renderer::Backend want) {
    if (want == Renderer::Backend::Software) return true;
    if (want == Renderer::Backend::Gpu) return false;
#ifdef __linux__
    std::error_code ec;
    bool device = std::filesystem::exists("/dev/nvidia0", ec);
    // When /dev/dri cannot be opened, the error code makes this an empty range instead of an
    // exception. A render node has a name such as renderD128.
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
    // Comes first so that an explicit wish for the GPU is never overruled by the driver's name.
    if (want == Renderer::Backend::Gpu) return false;
    bool forceSoftware = want == Renderer::Backend::Software;
    SDL_RendererInfo info;
    // The substring also matches SDL's OpenGL ES renderers. For other kinds there is no GL name to
    // ask for, so only the caller's wish counts.
    if (SDL_GetRendererInfo(r, &info) != 0 || !SDL_strstr(info.name, "opengl")) return forceSoftware;
    using GetString = const unsigned char* (*)(unsigned);
    // Looked up through SDL, so the engine need not link to GL itself.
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

// The order matters: the watch goes first because its callback is given this object, textures go
// before the renderer that owns them, fonts before TTF_Quit, and the renderer before the surface
// it draws on. The window belongs to the platform layer and is left alone.
Renderer::Impl::~Impl() {
    if (window) SDL_DelEventWatch(WatchWindow, this);
    for (auto& [n, t] : sprites) {
        if (t.tex) SDL_DestroyTexture(t.tex);
        if (t.pixels) SDL_FreeSurface(t.pixels);
    }
    for (auto& [k, t] : texts)
        if (t.tex) SDL_DestroyTexture(t.tex);
    for (auto& [k, f] : fonts)
        if (f.font) TTF_CloseFont(f.font);
    if (sdl) SDL_DestroyRenderer(sdl);
    if (target) SDL_FreeSurface(target);
    TTF_Quit();
}

// Asks for the output size in pixels, which can differ from the window's size on high-density
// displays. An offscreen target keeps the size it was made with.
void Renderer::Impl::syncSize() {
    if (window) SDL_GetRendererOutputSize(sdl, &w, &h);
}

// Any event of our own window may mean its content was lost or resized, so the next frame is drawn
// even if it equals the last. SDL ignores the return value of an event watch.
int Renderer::Impl::WatchWindow(void* self, SDL_Event* e) {
    auto* m = static_cast<Impl*>(self);
    if (e->type == SDL_WINDOWEVENT && m->window && e->window.windowID == SDL_GetWindowID(m->window))
        m->stale = true;
    return 0;
}

bool Renderer::Impl::readPixels(Bitmap& out) {
    out.width = w;
    out.height = h;
    // Zeroed at full size first, so a failed read still leaves a buffer that matches width and
    // height.
    out.rgba.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    // The whole surface, the border beside the column too (the viewport
    // is the whole window between frames).
    SDL_RenderSetViewport(sdl, nullptr);
    return SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(), w * 4) == 0;
}

std::unique_ptr<Renderer> Renderer::ForWindow(void* sdlWindow, bool vsync, Backend backend) {
    auto impl = std::make_unique<Impl>();
    if (TTF_Init() != 0) throw std::runtime_error(std::string("text does not start: ") + TTF_GetError());
    impl->window = static_cast<SDL_Window*>(sdlWindow);
    Uint32 flags = SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    if (!NoGpu(backend)) impl->sdl = SDL_CreateRenderer(impl->window, -1, flags);
    // GL can name its driver only once a renderer exists, so one is made, questioned and, if it
    // runs on the CPU, replaced by SDL's software renderer below.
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
    // Set again here because the software renderer above was created without the vsync flag.
    SDL_RenderSetVSync(impl->sdl, vsync ? 1 : 0);
    SDL_RendererInfo info;
    impl->software = SDL_GetRendererInfo(impl->sdl, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    Uint32 windowFormat = SDL_GetWindowPixelFormat(impl->window);
    if (impl->software && SDL_BYTESPERPIXEL(windowFormat) == 4 && !SDL_ISPIXELFORMAT_INDEXED(windowFormat))
        impl->solidFormat = windowFormat;
    impl->syncSize();
    // The watch keeps the Impl's raw address. Moving the unique_ptr into the Renderer does not
    // move the object, so the address holds until the destructor removes the watch.
    SDL_AddEventWatch(Impl::WatchWindow, impl.get());
    // The view is the whole width until the first beginFrame fits the world's screen.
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

// Layers are not owned and may outlive the renderer; clearing their pointer keeps ~DrawLayer from
// calling into a destroyed object.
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
// The column's width once one is set, else the full output width.
int Renderer::width() const {
    return impl_->viewW > 0 ? impl_->viewW : impl_->w;
}
int Renderer::height() const {
    return impl_->h;
}

// The size is refreshed first, because fit() works out the column from it and the view is then
// copied from the result.
void Renderer::beginFrame(World& w) {
    impl_->syncSize();
    w.screen().fit(impl_->w, impl_->h);
    impl_->viewX = w.screen().left;
    impl_->viewW = w.screen().width;
}

void Renderer::draw(World& w) {
    // Kept so that capture() can draw this world later, even when the frame is skipped here; the
    // world must still exist then.
    impl_->lastWorld = &w;
    if (impl_->headless && impl_->pendingShot.empty()) {
        // The world has moved on without being drawn, so an older picture must not pass for the
        // current one.
        impl_->haveFrame = false;
        return;
    }
    render(w);
}

void Renderer::render(World& w) {
    Impl& m = *impl_;
    m.lastWorld = &w;
    beginFrame(w);
    // Recorded even when nothing gets painted, since the new draw list is what sameAsShown()
    // judges. A pending screenshot forces painting, and so does an offscreen target without a
    // valid frame.
    record(w);
    // The window (or the target) already shows this very frame.
    if (m.sameAsShown() && m.pendingShot.empty() && (m.window || m.haveFrame)) return;
    paint();
    // Runs on every 60th drawn frame only, not on each one.
    if (m.frame % 60 == 0) m.dropSettledPixels();
    m.evictTexts();
    m.evictScaled();
    // Set before the screenshot, so that capture() reads this frame back instead of drawing it
    // again.
    m.haveFrame = true;
    // Saved before the present, while the back buffer still holds the frame. The request is
    // cleared first, so it is served once even if writing fails.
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
    // After a present, or a headless turn, no readable frame is left, so the last world is drawn
    // again. Without any world yet, the target is read as it is.
    if (!m.haveFrame && m.lastWorld) {
        record(*m.lastWorld);
        paint();
        // On a window this frame is drawn but not shown.
        if (m.window) m.stale = true;
        // An offscreen surface keeps its pixels for the next call; a window's frame is not relied
        // on again, so each capture there redraws.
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
    // One path is held, so a second request before the next frame replaces the first.
    impl_->pendingShot = path;
}

void Renderer::invalidate() {
    impl_->stale = true;
}

uint64_t Renderer::framesDrawn() const {
    return impl_->frame;
}

void Renderer::addLayer(DrawLayer* layer) {
    // Adding the same layer twice changes nothing. A layer belongs to one renderer at a time, so
    // it is taken from its former one before it joins the end of this list.
    if (layer->renderer_ == this) return;
    if (layer->renderer_) layer->renderer_->removeLayer(layer);
    layer->renderer_ = this;
    layers_.push_back(layer);
}

void Renderer::removeLayer(DrawLayer* layer) {
    layers_.erase(std::remove(layers_.begin(), layers_.end(), layer), layers_.end());
    // Cleared only if it points here, so removing a layer that now belongs to another renderer
    // does not detach it there.
    if (layer->renderer_ == this) layer->renderer_ = nullptr;
}

// --- loader registration

void RegisterRenderComponents() {
    RegisterComponent<Camera>("Camera");
    RegisterComponent<SpriteRenderer>("SpriteRenderer");
    RegisterComponent<SpriteAnimation>("SpriteAnimation");
}

} // namespace engine
