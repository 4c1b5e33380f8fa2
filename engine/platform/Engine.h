#pragma once
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Product.h"
#include "engine/render/ImageDecode.h"

namespace engine {

class Physics2D;
class AudioSystem;
class Renderer;
class UiSystem;
class HttpClient;
class StopSignals;
class DesktopInput;

struct EngineOptions {
    Product product;
    bool headless = false;
    std::filesystem::path gameData; // the folder holding scenes/, templates/, sprites/, clips/
    int width = 540, height = 960;  // window (points) or offscreen surface (pixels)
    bool fullscreen = false;
    float fixedFrameTime = 1.0f / 60; // headless frame time
    enum class Sound { Auto, System, Loopback, Silent } sound = Sound::Auto;
    std::filesystem::path soundOut; // loopback mix written to this WAV when set
    bool offscreenDrawing = true;   // headless: keep a software renderer for screenshots
};

// The whole engine for one process: the world and every module, the window
// and its events, and the main loop (windowed) or fixed steps (headless).
class Engine {
  public:
    explicit Engine(EngineOptions options);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* current();

    World& world() { return world_; }
    Input& input() { return input_; }
    // The keyboard, mouse, fingers and gamepad as the desktop binds them.
    DesktopInput& desktopInput() { return *desktop_; }
    Physics2D& physics() { return *physics_; }
    UiSystem& ui() { return *ui_; }
    Renderer* renderer() { return renderer_.get(); }
    // The SDL window (null headless), for tests that feed SDL's own queue.
    void* window() const { return window_; }
    AudioSystem* audio() { return audio_.get(); }
    HttpClient& http() { return *http_; }
    const EngineOptions& options() const { return options_; }

    // One frame of the fixed frame time (headless) or of the given length.
    void step();
    void step(float dt);
    // Runs the windowed loop until the game quits or the window closes. In the
    // browser the page steps the frames: run() returns at once, and the engine
    // and whatever its frames use must then outlive the caller (framesGoOn()).
    int run();
    bool framesGoOn() const { return framesGoOn_; }
    bool quitting() const { return world_.quitRequested(); }
    // Ends the process as a window close does: the quit notification.
    void shutdown();

    // Milliseconds from process start to the first frame presented (or, headless, simulated).
    double startupMs() const { return startupMs_; }
    uint64_t frames() const { return world_.time().frameCount; }
    void setFullscreen(bool on);
    // What the desktop window tells of itself; the game is paused while the
    // window is minimised or without focus.
    enum class WindowEvent { FocusLost, FocusGained, Minimized, Restored };
    void windowEvent(WindowEvent e);
    // The window's presents wait for the display (false headless).
    bool vsync() const;
    bool screenSaverAllowed() const;
    float pixelScale() const { return pixelScale_; }
    // Out of the player's view: the window lost the focus or was minimised, or the page was hidden.
    bool paused() const { return !world_.inForeground(); }
    // The application leaves (true) or comes back into the player's view. On a change the pause
    // notification runs at once, inside the caller's event: a hidden page may get no next frame.
    void pause(bool paused);

  private:
    void init();
    void applyScreen();
    void pollEvents();
    void logMemory();

    EngineOptions options_;
    // Modules outlive the world: its objects leave them as it goes.
    Input input_;
    std::unique_ptr<Physics2D> physics_;
    std::unique_ptr<AudioSystem> audio_;
    std::unique_ptr<UiSystem> ui_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<HttpClient> http_;
    std::unique_ptr<DesktopInput> desktop_;
    std::unique_ptr<Module> httpPump_;
    std::unique_ptr<StopSignals> stopSignals_; // headless: there are no window events to end it
    std::shared_ptr<void> notices_;
    World world_;
    void* window_ = nullptr;
    bool focused_ = true, minimized_ = false;
    bool shutDown_ = false;
    bool framesGoOn_ = false;
    bool fullscreen_ = false;
    float pixelScale_ = 1;
    double startupMs_ = 0;
    std::FILE* memoryLog_ = nullptr; // <NAME>_MEMORY_LOG
    double nextMemoryLog_ = 0;
    double memoryLogEvery_ = 0; // seconds
    std::chrono::steady_clock::time_point nextTrim_{};
    Engine* previous_ = nullptr;
    int appliedVSyncCount_ = -1;
    int appliedSleepTimeout_ = -3;
};

// Process start, for start-up measurements.
std::chrono::steady_clock::time_point ProcessStart();

// What game code asks of the platform.
struct Application {
    static void Quit();
    static bool OpenURL(const std::string& url);
    static bool SetClipboard(const std::string& text);
    // Hands the text to the system's share sheet; false where there is none
    // (the desktop), and the caller copies it instead.
    static bool Share(const std::string& text);
    // The game steers by the device's tilt: where the platform needs the
    // player's leave for motion sensors (iOS browsers), it asks at the next touch.
    static void UseDeviceMotion(bool on);
    static void UnloadUnusedAssets();
    static HttpClient& Http();
    // Decodes a downloaded image off the frame loop in a window, so a frame
    // never waits for it; at once in a headless run (which holds its frames
    // for answers, as for web requests, so the same answers give the same run)
    // and where there are no threads.
    static std::shared_ptr<ImageDecode> DecodeImage(std::string bytes, const ImageLimits& limits);
    // Shows a short notice over the game (desktop stand-in for system toasts).
    static void ShowNotice(const std::string& text, float seconds = 2.5f);
    static std::function<void(const std::string&, float)>& NoticeHandler();
};

} // namespace engine
