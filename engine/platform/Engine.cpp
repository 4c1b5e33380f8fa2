#include "engine/platform/Engine.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Trace.h"
#include "engine/input/DesktopInput.h"
#include "engine/physics/Physics2D.h"
#include "engine/platform/Clipboard.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/OpenLink.h"
#include "engine/platform/StopSignals.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {
Engine* g_engine = nullptr;
const auto g_processStart = std::chrono::steady_clock::now();

// Completes web requests on the main thread at the start of each frame. A
// headless run goes faster than real time: there a request in flight holds
// the frame until it is answered, so the same answers give the same run.
class HttpPump : public Module {
  public:
    HttpPump(HttpClient& c, bool waits) : client_(c), waits_(waits) {}
    void beginFrame(World&) override {
        if (waits_) client_.waitForPending();
        client_.pump();
    }

  private:
    HttpClient& client_;
    bool waits_;
};

// Short notices over the game (the desktop's stand-in for system toasts),
// timed in real time so they also fade while the game is paused.
class NoticeLayer : public DrawLayer {
  public:
    void show(const std::string& text, float seconds) {
        text_ = text;
        until_ =
            clock::now() + std::chrono::duration_cast<clock::duration>(std::chrono::duration<float>(seconds));
    }
    void drawLayer(World& w, Renderer& r) override {
        if (text_.empty() || clock::now() > until_) return;
        float sw = static_cast<float>(w.screen().width), sh = static_cast<float>(w.screen().height);
        float h = sh * 0.06f;
        Rect box{sw * 0.08f, sh * 0.12f, sw * 0.84f, h};
        r.fillRect(box, {0.05f, 0.06f, 0.1f, 0.88f});
        r.strokeRect(box, std::max(2.0f, sh * 0.002f), {1, 0.82f, 0.25f, 1});
        TextStyle st;
        st.pixelSize = h * 0.36f;
        st.alignment = TextAnchor::MiddleCenter;
        st.bold = true;
        r.drawText(text_, box, st);
    }

  private:
    using clock = std::chrono::steady_clock;
    std::string text_;
    clock::time_point until_;
};

// <NAME>_RENDERER=software|gpu overrides the renderer's own choice.
Renderer::Backend ChosenBackend(const Product& product) {
    const char* want = product.environment("RENDERER");
    if (want && std::string_view(want) == "software") return Renderer::Backend::Software;
    if (want && std::string_view(want) == "gpu") return Renderer::Backend::Gpu;
    return Renderer::Backend::Auto;
}

AudioDevice OpenSound(const EngineOptions& o) {
    using S = EngineOptions::Sound;
    S mode = o.sound;
    if (mode == S::Auto) mode = o.headless ? S::Loopback : S::System;
    if (mode == S::System) return AudioDevice::openSystem();
    if (mode == S::Loopback) {
        // 16-bit output files open in every sound tool.
        AudioFormat f;
        if (!o.soundOut.empty()) f.sample = SampleType::Int16;
        // Only a harness that asked for the loopback reads the mix back; a
        // headless run keeping it would grow by megabytes a minute, and one
        // that writes no file has no use for a word that the mix is silent
        // (the browser's build never has the loopback).
        const bool unread = o.sound == S::Auto && o.soundOut.empty();
        AudioDevice d = AudioDevice::openLoopback(f, unread);
        if (o.sound == S::Auto) d.setCapture(false);
        if (!o.soundOut.empty() && !d.startWavOutput(o.soundOut))
            Log("sound: cannot write " + o.soundOut.string());
        return d;
    }
    return AudioDevice::openSilent();
}

void RegisterEngineComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterRenderComponents();
    RegisterUiComponents();
    RegisterPhysicsComponents();
    RegisterAudioComponents();
}
} // namespace

std::chrono::steady_clock::time_point ProcessStart() {
    return g_processStart;
}

Engine* Engine::current() {
    return g_engine;
}

Engine::Engine(EngineOptions options) : options_(std::move(options)) {
#if defined(__GLIBC__)
    // Pictures (scaled sprites, text lines) come and go in blocks of hundreds
    // of kilobytes: mapped on their own, they go back to the system when freed,
    // where glibc would otherwise soon keep them in a heap that only grows.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    try {
        init();
    } catch (...) {
        // Nothing is left half made: no window, no SDL, no global to this engine.
        renderer_.reset();
        ui_.reset();
        if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
        if (SDL_WasInit(0)) SDL_Quit();
        if (memoryLog_) std::fclose(memoryLog_);
        throw;
    }
    previous_ = g_engine;
    g_engine = this;
}

void Engine::init() {
    RegisterEngineComponents();
#ifdef SIGXFSZ
    // Past a file-size limit a write fails with EFBIG, which saves report like
    // a full disk, instead of the signal killing the game mid-save.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    if (const char* path = options_.product.environment("MEMORY_LOG")) memoryLog_ = std::fopen(path, "w");
    world_.assets().setDataDir(options_.gameData);
    world_.setSceneBuilder(LoadSceneFromData);
    world_.time().fixedDeltaTime = 0.02f;

    Uint32 sdlFlags = SDL_INIT_EVENTS;
    if (!options_.headless) sdlFlags |= SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER;
    // SDL falls back on a driver that shows nothing; unless someone asked for
    // one, a windowed game without a display says so rather than run unseen.
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
#if defined(__linux__) && !defined(__ANDROID__)
    auto set = [](const char* name) {
        const char* v = SDL_getenv(name);
        return v && *v;
    };
    if (!options_.headless && !set("SDL_VIDEODRIVER") && !set("DISPLAY") && !set("WAYLAND_DISPLAY")) {
        g_engine = previous_;
        throw std::runtime_error("no display found: set DISPLAY, or run with --headless");
    }
#endif
    const bool initialised = SDL_Init(sdlFlags) == 0;
    const char* driver = initialised && !options_.headless ? SDL_GetCurrentVideoDriver() : nullptr;
    const bool unseen =
        driver && (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy");
    if (!options_.headless && (!asked || !*asked) && (!initialised || unseen)) {
        if (initialised) SDL_Quit();
        g_engine = previous_;
        throw std::runtime_error("no display found: set DISPLAY, or run with --headless");
    }
    if (!initialised) {
        g_engine = previous_;
        throw std::runtime_error(std::string("SDL: ") + SDL_GetError());
    }

    http_ = std::make_unique<HttpClient>(options_.product.name);
    httpPump_ = std::make_unique<HttpPump>(*http_, options_.headless);
    physics_ = std::make_unique<Physics2D>();
    audio_ = std::make_unique<AudioSystem>(OpenSound(options_));
    ui_ = std::make_unique<UiSystem>();
    desktop_ = std::make_unique<DesktopInput>(input_);

    world_.screen().widest = options_.product.widestScreen;
    if (options_.headless) {
        stopSignals_ = std::make_unique<StopSignals>();
        world_.screen().fit(options_.width, options_.height);
        if (options_.offscreenDrawing) {
            renderer_ = Renderer::Offscreen(options_.width, options_.height);
            renderer_->setHeadless(true);
        }
    } else {
        using Orientation = Product::Orientation;
        if (options_.product.orientation == Orientation::Portrait)
            SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait PortraitUpsideDown");
        else if (options_.product.orientation == Orientation::Landscape)
            SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
        SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
        Uint32 wf = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (options_.fullscreen) wf |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_Window* win = SDL_CreateWindow(options_.product.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                           SDL_WINDOWPOS_CENTERED, options_.width, options_.height, wf);
        if (!win) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
        window_ = win;
        fullscreen_ = options_.fullscreen;
        renderer_ = Renderer::ForWindow(win, world_.screen().vSyncCount > 0, ChosenBackend(options_.product));
        renderer_->beginFrame(world_);
        SDL_SetClipboardText(""); // touches the clipboard so the first share is quick
    }

    // Frame order within the modules: requests complete, input is fixed for
    // the frame, the interface takes its presses, then physics, drawing, sound.
    world_.addModule(httpPump_.get());
    world_.addModule(&input_);
    world_.addModule(ui_.get());
    world_.addModule(physics_.get());
    if (renderer_) {
        world_.addModule(renderer_.get());
        renderer_->addLayer(ui_.get());
        auto notices = std::make_shared<NoticeLayer>();
        renderer_->addLayer(notices.get());
        notices_ = notices;
        Application::NoticeHandler() = [notices](const std::string& text, float seconds) {
            Log(text);
            notices->show(text, seconds);
        };
    }
    world_.addModule(audio_.get());
}

Engine::~Engine() {
    shutdown();
    if (memoryLog_) {
        nextMemoryLog_ = 0;
        logMemory(); // the state at the end
        std::fclose(memoryLog_);
    }
    world_.Clear();
    http_->shutdown();
    Application::NoticeHandler() = nullptr;
    ui_.reset();
    notices_.reset();
    renderer_.reset();
    if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    SDL_Quit();
    g_engine = previous_;
}

void Engine::shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    world_.ApplicationQuit();
}

void Engine::step() {
    step(options_.fixedFrameTime);
}

// What the game asked of the display since the last frame.
void Engine::applyScreen() {
    const Screen& s = world_.screen();
    if (s.vSyncCount != appliedVSyncCount_) {
        appliedVSyncCount_ = s.vSyncCount;
        renderer_->setVSync(s.vSyncCount > 0);
    }
    if (s.sleepTimeout != appliedSleepTimeout_) {
        appliedSleepTimeout_ = s.sleepTimeout;
        // Never sleeping keeps the screensaver off; any other setting leaves
        // the desktop's own timeout in charge.
        if (s.sleepTimeout == -1)
            SDL_DisableScreenSaver();
        else
            SDL_EnableScreenSaver();
    }
}

bool Engine::vsync() const {
    return window_ && renderer_->vsync();
}

bool Engine::screenSaverAllowed() const {
    return SDL_IsScreenSaverEnabled() == SDL_TRUE;
}

void Engine::step(float dt) {
    if (window_) {
        applyScreen();
        pollEvents();
    }
    desktop_->update(world_.screen().width, world_.screen().height, dt);
    world_.step(dt);
    if (stopSignals_ && StopSignals::received()) world_.Quit(); // as a window close would
    if (startupMs_ == 0) {
        startupMs_ =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g_processStart)
                .count();
        // The windowed game writes no report: its start-up time is in the trace.
        if (TraceOpen()) Trace("startup", {{"ms", startupMs_}});
    }
    if (memoryLog_) logMemory();
#if defined(__GLIBC__)
    // Freed pictures leave whole free pages inside the heaps (each thread's
    // too), which glibc keeps resident: a race's memory would creep up over
    // minutes. Handing them back every couple of seconds (of real time: a
    // headless run goes through thousands of frames a second) keeps it flat.
    if (auto now = std::chrono::steady_clock::now(); now >= nextTrim_) {
        nextTrim_ = now + std::chrono::seconds(2);
        malloc_trim(0);
    }
#endif
}

// <NAME>_MEMORY_LOG=FILE: one line a minute (<NAME>_MEMORY_LOG_SECONDS to
// change it) of the run's own clock (real time, which headless is its game
// time) with the resident memory now and at its peak, from /proc/self/status,
// then what malloc holds in use and free, and what each drawing cache holds
// (KB, then counts); for soak runs, the memory target and finding what grows.
void Engine::logMemory() {
    double now = world_.time().realtimeSinceStartup;
    if (now < nextMemoryLog_) return;
    if (memoryLogEvery_ == 0) {
        const char* every = options_.product.environment("MEMORY_LOG_SECONDS");
        memoryLogEvery_ = every ? std::max(1.0, std::atof(every)) : 60.0;
    }
    nextMemoryLog_ = now + memoryLogEvery_;
    std::ifstream status("/proc/self/status");
    std::string line, rss = "?", hwm = "?";
    while (std::getline(status, line)) {
        auto value = [&line] {
            size_t a = line.find_first_of("0123456789");
            return a == std::string::npos ? std::string("?") : line.substr(a, line.find(' ', a) - a);
        };
        if (line.rfind("VmRSS:", 0) == 0) rss = value();
        if (line.rfind("VmHWM:", 0) == 0) hwm = value();
    }
    std::fprintf(memoryLog_, "%.0f %s %s", now, rss.c_str(), hwm.c_str());
    auto kb = [](size_t bytes) { return static_cast<unsigned long>(bytes / 1024); };
#if defined(__GLIBC__)
    struct mallinfo2 mi = mallinfo2();
    std::fprintf(memoryLog_, " heap %lu free %lu mapped %lu", kb(mi.uordblks), kb(mi.fordblks),
                 kb(mi.hblkhd));
#endif
    if (renderer_) {
        Renderer::CacheSizes c = renderer_->cacheSizes();
        std::fprintf(
            memoryLog_,
            " decoded %lu textures %lu scaled %lu texts %lu registered %lu lines %zu layouts %zu fonts %zu",
            kb(c.decodedBytes), kb(c.textureBytes), kb(c.scaledBytes), kb(c.textBytes), kb(c.registeredBytes),
            c.texts, c.layouts, c.fonts);
    }
    std::fputc('\n', memoryLog_);
    std::fflush(memoryLog_);
}

void Engine::windowEvent(WindowEvent e) {
    switch (e) {
    case WindowEvent::FocusLost:
        focused_ = false;
        break;
    case WindowEvent::FocusGained:
        focused_ = true;
        break;
    case WindowEvent::Minimized:
        minimized_ = true;
        break;
    case WindowEvent::Restored:
        minimized_ = false;
        break;
    }
    pause(minimized_ || !focused_);
}

void Engine::pause(bool paused) {
    if (paused == this->paused()) return;
    desktop_->releaseAll();
    world_.ApplicationPause(paused);
}

void Engine::setFullscreen(bool on) {
    if (!window_) return;
    SDL_SetWindowFullscreen(static_cast<SDL_Window*>(window_), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    fullscreen_ = on;
}

namespace {
// SDL's renderer rewrites finger positions into its viewport as they are
// queued (and mouse positions too once a logical size is set). Ours sets no
// logical size and keeps the viewport at the whole window outside its
// drawing, so every pointer arrives in the window's own coordinates and is
// taken to the game's screen here, once.
PointerMapping MappingOf(SDL_Window* win, Screen& screen) {
    PointerMapping m;
    SDL_GetWindowSize(win, &m.windowWidth, &m.windowHeight);
    SDL_GetRendererOutputSize(SDL_GetRenderer(win), &m.pixelWidth, &m.pixelHeight);
    m.windowWidth = std::max(1, m.windowWidth);
    m.windowHeight = std::max(1, m.windowHeight);
    m.pixelWidth = std::max(1, m.pixelWidth);
    m.pixelHeight = std::max(1, m.pixelHeight);
    // The screen as the coming frame lays it out, a resize included.
    screen.fit(m.pixelWidth, m.pixelHeight);
    m.left = screen.left;
    return m;
}
} // namespace

void Engine::pollEvents() {
    SDL_Window* win = static_cast<SDL_Window*>(window_);
    SDL_PumpEvents();
    PointerMapping window = MappingOf(win, world_.screen());
    pixelScale_ = static_cast<float>(window.pixelWidth) / static_cast<float>(window.windowWidth);
    SDL_Event e;
    // Pumped once above: each SDL_PollEvent would ask the display again.
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        switch (e.type) {
        case SDL_QUIT:
            world_.Quit();
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_LOST:
                windowEvent(WindowEvent::FocusLost);
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                windowEvent(WindowEvent::Minimized);
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                windowEvent(WindowEvent::FocusGained);
                break;
            case SDL_WINDOWEVENT_RESTORED:
                windowEvent(WindowEvent::Restored);
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                window = MappingOf(win, world_.screen());
                break;
            default:
                break;
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            pause(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            pause(false);
            break;
        case SDL_KEYDOWN:
            if (!e.key.repeat && e.key.keysym.sym == SDLK_F11) setFullscreen(!fullscreen_);
            break;
        default:
            break;
        }
        desktop_->handle(&e, window);
    }
}

void Application::Quit() {
    World::current().Quit();
}

bool Application::OpenURL(const std::string& url) {
    return OpenLink(url);
}

bool Application::SetClipboard(const std::string& text) {
    std::string why;
    bool ok = SetClipboardText(text, &why);
    if (!ok) Log("clipboard: " + why);
    return ok;
}

void Application::UnloadUnusedAssets() {
    Engine* e = Engine::current();
    if (!e) return;
    if (e->renderer()) e->renderer()->unloadUnused(e->world());
    if (e->audio()) e->audio()->unloadUnused();
}

HttpClient& Application::Http() {
    Engine* e = Engine::current();
    if (!e) throw std::logic_error("no engine is running");
    return e->http();
}

std::shared_ptr<ImageDecode> Application::DecodeImage(std::string bytes, const ImageLimits& limits) {
    Engine* e = Engine::current();
    return StartImageDecode(std::move(bytes), limits, e && !e->options().headless);
}

std::function<void(const std::string&, float)>& Application::NoticeHandler() {
    static std::function<void(const std::string&, float)> h;
    return h;
}

void Application::ShowNotice(const std::string& text, float seconds) {
    if (NoticeHandler())
        NoticeHandler()(text, seconds);
    else
        Log(text);
}

} // namespace engine
