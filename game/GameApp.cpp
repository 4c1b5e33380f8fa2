#include "game/GameApp.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/core/StateHash.h"
#include "engine/core/Trace.h"
#include "engine/input/InputRecording.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Engine.h"
#include "engine/render/Renderer.h"
#include "game/GameComponents.h"
#include "game/GameSetup.h"
#include "game/core/Constant.h"
#include "game/core/GameManager.h"
#include "game/core/RunStats.h"
#include "game/core/SaveManager.h"

using namespace engine;

namespace {

// Every message of the program starts with its name.
void Say(const std::string& message) {
    Log(KestrunProduct().name + ": " + message);
}

int Fail(const std::string& message) {
    Say(message);
    return 1;
}

// The autopilot stands in for the player; a replay of its input has none.
uint64_t GameStateHash(const World& w) {
    return WorldStateHash(w, w.Find("Autopilot"));
}

std::string Hex(uint64_t v) {
    char b[17];
    std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(v));
    return b;
}

void WriteReport(const std::string& path, Engine& e, double wallSeconds, const Json& courseHashes) {
    Json r = {
        {"coursesWon", RunStats::coursesWon},
        {"level", SaveManager::level},
        {"courseIndex", SaveManager::courseIndex},
        {"score", SaveManager::score},
        {"highScore", SaveManager::highScore},
        {"fuel", GameManager::Instance ? GameManager::Instance->GetFuelTime() : 0},
        {"crashes", RunStats::crashes},
        {"pushes", RunStats::pushes},
        {"continues", RunStats::continues},
        {"frames", e.frames()},
        {"gameSeconds", e.world().time().time},
        {"wallSeconds", wallSeconds},
        {"startupMs", e.startupMs()},
        {"stateHash", Hex(GameStateHash(e.world()))},
        {"courseHashes", courseHashes},
    };
    std::ofstream out(path);
    out << r.dump(2) << "\n";
    if (!out) Say("cannot write the report " + path);
}

// The frames of a run, windowed or headless, and what follows its last.
int RunFrames(Engine& engine, const GameOptions& o, bool headless, InputRecorder& recorder,
              std::chrono::steady_clock::time_point wallStart) {
    if (!headless) {
        int rc = engine.run();
        if (engine.framesGoOn()) return rc; // the page's, till the game quits
        recorder.close();
        CloseTrace();
        return rc;
    }

    // Headless: step the fixed frame time until the limit.
    double limitSeconds = o.seconds.value_or(o.screenshot.empty() ? 60.0 : o.at.value_or(3.0));
    if (!o.screenshot.empty() && o.at) limitSeconds = *o.at;
    long long limitFrames = o.frames.value_or(static_cast<long long>(limitSeconds / o.dt + 0.5));
    const long long hardCap = GameOptions::kMaxFrames; // a run never hangs CI
    Json courseHashes = Json::array();
    int played = RunStats::CoursesPlayed();
    for (long long f = 0; f < hardCap; ++f) {
        if (o.courses) {
            if (RunStats::CoursesPlayed() >= *o.courses) break;
        } else if (f >= limitFrames) {
            break;
        }
        engine.step();
        if (RunStats::CoursesPlayed() != played) {
            played = RunStats::CoursesPlayed();
            courseHashes.push_back(Hex(GameStateHash(engine.world())));
        }
        if (engine.quitting()) break;
    }
    recorder.close();
    int rc = 0;
    if (!o.screenshot.empty()) {
        if (!engine.renderer() || !engine.renderer()->saveScreenshot(o.screenshot)) {
            Say("cannot write the screenshot " + o.screenshot);
            rc = 1;
        }
    }
    engine.shutdown();
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    if (!o.report.empty()) WriteReport(o.report, engine, wall, courseHashes);
    CloseTrace();
    return rc;
}

// The error boundary of a running game: a fault the game did not handle ends
// the run as a quit does (the quit notification saves the progress) but fails.
// A scene that failed to load leaves nothing to save: every load follows a save.
int FailRunning(Engine& engine, InputRecorder& recorder, const std::string& what) {
    Say(what);
    try {
        engine.shutdown();
    } catch (const std::exception& e) {
        Say(e.what());
    }
    recorder.close();
    CloseTrace();
    return 1;
}

} // namespace

int RunGame(const GameOptions& given, const char* argv0) {
    auto wallStart = std::chrono::steady_clock::now();
    std::string why;
    GameOptions o = given;
    InputPlayback playback(KestrunProduct().replayFormat());
    if (!o.replay.empty()) {
        // A replay brings the run's own seed, frame time, first scene and ads
        // (the command line has checked them as it checks its options).
        if (!playback.open(o.replay, &why)) {
            Log("kestrun: " + why);
            return 2; // wrong input, as a bad command line
        }
        const Json& h = playback.header();
        auto field = [&](const char* name, auto fits) { return h.contains(name) && fits(h[name]); };
        o.seed = field("seed", [](const Json& j) { return j.is_number_unsigned(); })
                     ? h["seed"].get<uint64_t>()
                     : 1;
        if (field("dt", [](const Json& j) {
                return j.is_number() && j.get<double>() >= GameOptions::kMinDt &&
                       j.get<double>() <= GameOptions::kMaxDt;
            }))
            o.dt = h["dt"].get<float>();
        if (field("scene", [](const Json& j) { return j == 0 || j == 1; })) o.scene = h["scene"].get<int>();
        if (field("ads", [](const Json& j) { return j.is_string(); })) o.ads = h["ads"].get<std::string>();
        o.headless = true;
        o.autopilot = false;
        o.frames = static_cast<long long>(playback.lastFrame());
        o.courses.reset();
        o.seconds.reset();
    }
    if (!o.record.empty() && !o.seed) o.seed = 1;
    std::filesystem::path gameData = FindKestrunData(argv0 ? argv0 : "", &why);
    if (gameData.empty()) return Fail("cannot find the game's data: " + why);
    std::filesystem::path saveDir = ResolveDataFolder(KestrunProduct(), o.dataDir, &why);
    if (saveDir.empty()) return Fail("cannot use the data folder: " + why);
    SaveManager::dataFolder = saveDir;

    Settings settings;
    std::string problems = settings.load(gameData / "settings.json", saveDir / "settings.json");
    if (!problems.empty()) Log(problems.substr(0, problems.size() - 1));

    bool headless = o.headless || !o.screenshot.empty();
    if (o.seed)
        Random::Seed(*o.seed);
    else if (!headless)
        Random::Seed(static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));

    if (!o.trace.empty() && !OpenTrace(o.trace, &why)) return Fail(why);

    EngineOptions eo;
    eo.product = KestrunProduct();
    eo.headless = headless;
    eo.gameData = gameData;
    eo.fullscreen = o.fullscreen;
    eo.fixedFrameTime = o.dt;
    eo.soundOut = o.soundOut;
    if (headless) {
        eo.width = o.windowGiven ? o.width : 1080;
        eo.height = o.windowGiven ? o.height : 1920;
        eo.offscreenDrawing = !o.screenshot.empty();
    } else {
        eo.width = o.width;
        eo.height = o.height;
    }
    std::unique_ptr<Engine> engine;
    try {
        engine = std::make_unique<Engine>(eo);
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    // Claimed for the whole run once a window can say that it is not ours.
    SaveManager::UseDataFolder(saveDir);
    RegisterGameComponents();
    ApplyGameSettings(settings, o);
    try {
        engine->world().LoadSceneNow(o.scene);
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    auto recorder = std::make_unique<InputRecorder>(KestrunProduct().replayFormat());
    if (!o.record.empty()) {
        Json header = {{"seed", *o.seed}, {"dt", o.dt}, {"scene", o.scene}, {"ads", o.ads}};
        if (!recorder->open(o.record, header, &why)) return Fail(why);
        recorder->attach(engine->input());
    }
    if (!o.replay.empty()) playback.attach(engine->input());

    try {
        if (o.autopilot) StartAutopilot(*engine);
        const int rc = RunFrames(*engine, o, headless, *recorder, wallStart);
        if (engine->framesGoOn()) {
            // The frames go on after this returns (in the browser): what they use stays.
            (void)engine.release();
            (void)recorder.release();
        }
        return rc;
    } catch (const std::exception& e) {
        return FailRunning(*engine, *recorder, e.what());
    }
}
