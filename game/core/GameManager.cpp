/*
 * Runs a race from its delayed start to the panels at its end, holding the fuel count and the flag
 * that says the race is on. Fuel drains in a routine that lives only while that flag is true, so
 * winning or losing stops it just by clearing the flag. An empty tank slows the car but does not
 * end the race here; GameOver is a separate call. Continuing after a loss restores the flag and
 * the fuel and starts a new drain.
 */
#include "game/core/GameManager.h"

#include <algorithm>

#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "game/core/Constant.h"
#include "game/core/FunctionLibrary.h"
#include "game/core/RunStats.h"
#include "game/core/SaveManager.h"
#include "game/frontend/AudioManager.h"
#include "game/player/PlayerManager.h"
#include "game/ui/GUIManager.h"
#include "game/world/BackgroundManager.h"
#include "game/world/Movement.h"

using namespace engine;

void GameManager::Describe(Fields<GameManager>& f) {
    f.required("audioManager", &GameManager::audioManager)
        .required("guiManager", &GameManager::guiManager)
        .required("player", &GameManager::player)
        .required("backgroundManager", &GameManager::backgroundManager)
        .required("explosionPrefab", &GameManager::explosionPrefab);
}

void GameManager::Awake() {
    Instance = HandleTo(this);
}

void GameManager::Start() {
    // The routine runs on this component and stops with its object, so the captured pointer is not
    // used after the manager is gone.
    StartCoroutine(FunctionLibrary::CallWithDelay([this] { StartGame(); }, 2.5f));
}

void GameManager::StartGame() {
    fuelTime = Constant::FUEL_TIME;
    gameState = true;
    SaveManager::enemySpeed = 0;
    Trace("raceStart", {{"courseIndex", SaveManager::courseIndex}, {"level", SaveManager::level}});
    player->StartGame();
    backgroundManager->StartGame();
    // Nobody is watching: the race waits on the pause panel, as it does when
    // the window goes away mid-race.
    if (!world().inForeground()) guiManager->ShowPausePanel();
}

// Call this once per race: a second call while a count is running adds another loop on the same
// fuel, which then drains twice as fast.
void GameManager::CountDown() {
    StartCoroutine(CountDownProcess());
}

Routine GameManager::CountDownProcess() {
    // The first unit goes at once, so a full tank of 100 shows 99 straight away and lasts 100
    // steps of 0.85 s, or 85 s. Fuel gained during the wait after reaching 0 keeps the loop going.
    while (fuelTime >= 1 && gameState) {
        fuelTime = std::clamp(fuelTime - 1, 0, Constant::FUEL_TIME);
        Trace("fuel", {{"value", fuelTime}});
        guiManager->UpdateFuelTime(fuelTime, false);
        co_await Seconds{Constant::TIME_PER_SECOND};
    }
    // The loop also ends when the race does, and then the car must not be slowed.
    if (gameState) SlowPlayerSpeed();
}

void GameManager::SlowPlayerSpeed() {
    player->SlowSpeed();
}

void GameManager::GameOver() {
    gameState = false;
    ++RunStats::gameOvers;
    Trace("gameOver", {{"score", SaveManager::score}});
    guiManager->ShowEmptyFuelBox();
    audioManager->PlayGameOver();
}

void GameManager::RelivePlayer() {
    SaveManager::relivePlayer = true;
    gameState = true;
    ++RunStats::continues;
    Trace("continue", {{"score", SaveManager::score}});
    player->ReliveAfterGameOver();
    // Flag and fuel are both set before the count starts, since it would quit on either a false
    // flag or an empty tank.
    fuelTime = Constant::FUEL_TIME_RELIVE;
    StartCoroutine(CountDownProcess());
}

void GameManager::GameWin() {
    gameState = false;
    ++RunStats::coursesWon;
    Trace("win", {{"courseIndex", SaveManager::courseIndex}, {"fuel", fuelTime}});
    player->GameWin();
    if (SaveManager::courseIndex == 3)
        audioManager->PlayGoal();
    else
        audioManager->PlayCheckPoint();
    StartCoroutine(GameWinProcess());
}

Routine GameManager::GameWinProcess() {
    co_await Seconds{0.75f};
    const Camera& cam = Camera::requireMain();
    const float camY = cam.transform().position().y;
    const float half = cam.orthographicSize;
    Transform& car = player->transform();
    // Puts the car 0.2875 above the view's top edge: with the camera at 10, a half height of 5 and
    // the car at 7, the offset is 8.2875 and the car ends at 15.2875.
    Vec2 offset{0, camY - car.position().y + half + 0.2875f};
    StartCoroutine(FunctionLibrary::MoveElementBy(car, offset, 2));
    // Shorter than the 2 s slide beside it, so the panel is asked for shortly before the car
    // reaches its end point.
    co_await Seconds{1.75f};
    guiManager->ShowCheckPoint();
    float wait = SaveManager::courseIndex == 3 ? 7.0f : 3.156f;
    co_await Seconds{wait};
    guiManager->BonusFuelTimeRedundant();
}

void GameManager::UpdateFuelTime(int amount) {
    // Held within the tank: 98 plus 7 gives 100, and 3 minus 5 gives 0. The trace records the
    // change asked for, not the part that fitted.
    fuelTime = std::clamp(fuelTime + amount, 0, Constant::FUEL_TIME);
    Trace("fuel", {{"value", fuelTime}, {"change", amount}});
    guiManager->UpdateFuelTime(fuelTime, false);
}

void GameManager::UpdateScore(int score) {
    SaveManager::score += score;
    if (SaveManager::highScore < SaveManager::score) SaveManager::highScore = SaveManager::score;
    Trace("score", {{"value", SaveManager::score}, {"change", score}, {"highScore", SaveManager::highScore}});
    guiManager->UpdateScore(SaveManager::score);
}

void GameManager::InstantiateExplosion(Vec3 pos) {
    GameObject& e = Instantiate(*explosionPrefab, pos);
    e.Require<Movement>().Reference(player);
    Destroy(e, 1.5f);
}
