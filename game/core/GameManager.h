/*
 * Declares the component that other parts of a race reach through Instance. They ask it for state
 * and fuel, and report score, pickups, wins and losses to it.
 */
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

class AudioManager;
class GUIManager;
class PlayerManager;
class BackgroundManager;

// The race's hub: starts the race, runs the fuel timer, keeps the score and
// decides win, loss and continue.
class GameManager : public engine::Component {
  public:
    engine::Handle<AudioManager> audioManager;
    engine::Handle<GUIManager> guiManager;
    engine::Handle<PlayerManager> player;
    engine::Handle<BackgroundManager> backgroundManager;
    engine::TemplateRef explosionPrefab;

    // Set in Awake, so a later GameManager replaces the earlier one here.
    static inline engine::Handle<GameManager> Instance;

    static void Describe(engine::Fields<GameManager>& f);
    void Awake() override;
    void Start() override;

    bool GetGameState() const { return gameState; }
    int GetFuelTime() const { return fuelTime; }
    void CountDown();
    void GameWin();
    void RelivePlayer();
    void GameOver();
    void UpdateFuelTime(int amount);
    void UpdateScore(int score);
    void InstantiateExplosion(engine::Vec3 pos);

  private:
    void StartGame();
    void SlowPlayerSpeed();
    engine::Routine CountDownProcess();
    engine::Routine GameWinProcess();

    // True from StartGame or RelivePlayer until GameOver or GameWin.
    bool gameState = false;
    // Stays between 0 and Constant::FUEL_TIME; the countdown and UpdateFuelTime both clamp it.
    int fuelTime = 0;
};
