#include "game/GameSetup.h"

#include "engine/core/Settings.h"
#include "engine/platform/Engine.h"
#include "game/GameApp.h"
#include "game/autopilot/Autopilot.h"

#include "engine/platform/DataFolder.h"
#include "game/services/AdsSetup.h"
#include "game/services/ServiceSettings.h"
#include <cstdlib>
#include <string>

#ifndef KESTRUN_SOURCE_DATA_DIR
#define KESTRUN_SOURCE_DATA_DIR ""
#endif
#ifndef KESTRUN_INSTALL_DATA_DIR
#define KESTRUN_INSTALL_DATA_DIR ""
#endif

std::filesystem::path FindKestrunData(const std::string& argv0, std::string* why) {
    return engine::FindGameData(KestrunProduct(), argv0, KESTRUN_SOURCE_DATA_DIR, KESTRUN_INSTALL_DATA_DIR,
                                why);
}

void ApplyGameSettings(const engine::Settings& settings, const GameOptions& options) {
    ApplyServiceSettings(settings, options.ads);
    // Nobody is there to close an advertisement in a headless or autopiloted run.
    SetAdsAutopilot(options.autopilot || options.headless || !options.screenshot.empty());
}

void StartAutopilot(engine::Engine& engine) {
    // KESTRUN_AUTOPILOT_NOSTEER=1: presses the buttons but never steers (a
    // baseline for its figures); KESTRUN_AUTOPILOT_LEVEL=0|1: the level it
    // picks in the menu; KESTRUN_AUTOPILOT_SOAK=1: it also pauses and resumes
    // the race now and then (tools/soak.sh).
    Autopilot::Options o;
    const engine::Product product = KestrunProduct();
    const char* noSteer = product.environment("AUTOPILOT_NOSTEER");
    o.steer = !(noSteer && std::string(noSteer) != "0");
    if (const char* level = product.environment("AUTOPILOT_LEVEL"); level && (*level == '0' || *level == '1'))
        o.level = *level - '0';
    const char* soak = product.environment("AUTOPILOT_SOAK");
    o.soak = soak && std::string(soak) != "0";
    engine::World& w = engine.world();
    engine::GameObject& pilot = w.CreateObject("Autopilot");
    pilot.AddComponent<Autopilot>(o);
    w.KeepAcrossLoads(&pilot);
}
