/*
 * Declares the component that keeps the player's speed, impact and explosion state and publishes
 * one shared handle to itself. Outside code reads that state through inline getters and acts
 * through the public calls, while contacts arrive through OnTriggerEnter2D. Sequences that take
 * time are declared as engine::Routine, and the speed ones have handles stored as members.
 */
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine {
// Forward declarations are enough because the members only hold handles to these types; code that
// uses the objects behind them needs the full headers.
class SpriteRenderer;
class PolygonCollider2D;
} // namespace engine
class GameManager;
class GUIManager;
class EnemyManager;
class AudioManager;
class EnemyController;

// The player's car: placement, start sequence, speed, steering, contacts,
// crashes, pushes and recovery.
class PlayerManager : public engine::Component {
  public:
    engine::Handle<GameManager> gameManager;
    engine::Handle<GUIManager> guiManager;
    engine::Handle<EnemyManager> enemyManager;
    engine::Handle<AudioManager> audioManager;
    engine::TemplateRef deadPlayerPrefab;
    engine::Handle<engine::SpriteRenderer> spriteRenderer;
    engine::Handle<engine::PolygonCollider2D> polygon2D;
    std::vector<engine::Vec3> startPositionArray;
    std::vector<engine::Vec3> reSpawnPositionArray;

    // Inline, so the definition sits in this header and all includers share one handle.
    static inline engine::Handle<PlayerManager> Instance;

    static void Describe(engine::Fields<PlayerManager>& f);
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter2D(const engine::Collision& c) override;

    float GetSpeed() const { return speed; }
    bool GetExplosionState() const { return isExplosion; }
    bool GetImpactState() const { return isImpact; }
    void StartGame();
    void SlowSpeed();
    void UpdateEngineSound();
    void GameWin();
    void ReliveAfterGameOver();

  private:
    engine::Routine PrepareRunning();
    engine::Routine AccelerationSpeed();
    engine::Routine SlowSpeedProcess();
    void GameOver();
    void TouchSteer();
    void TiltSteer();
    // Speed changes always go to the display, and to the engine unless it is being stopped.
    void SetSpeed(float value, bool engineSound = true);
    void ShowCar(bool shown);

    void Crash(engine::GameObject& other);
    void TakePetrol(engine::GameObject& can);
    void HitEnemy(engine::GameObject& enemy);
    void HitPothole(engine::GameObject& pothole);
    // Tilts the car away from `other` and starts the slide; returns the direction.
    int StartPush(engine::GameObject& other, const char* what);
    engine::Routine ShowDeadPlayer(engine::Vec3 pos);
    engine::Routine ReliveAfterCrash();
    engine::Routine ImpactPlayer(int direction);
    engine::Routine AccelerationSpeedAfterImpact();
    // Takes a handle where HitEnemy takes a reference: a routine can outlast the call that starts
    // it, and the enemy may be gone by then.
    engine::Routine ImpactEnemy(engine::Handle<engine::GameObject> enemy, int direction);
    engine::Vec3 RespawnPosition() const;
    void ClearHolesUnderCar();

    engine::Vec3 horizontalVelocity{};
    // Kept as members so that a routine started in one call can still be reached from a later one.
    engine::RoutineHandle accelerationSpeedCourtine;
    engine::RoutineHandle accelerationSpeedAfterImpactCourtine;
    engine::RoutineHandle slowSpeedCourtine;
    float speed = 0;
    bool isImpact = false;
    bool isExplosion = false;
};
