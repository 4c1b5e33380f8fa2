#pragma once
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "game/world/RoadPreview.h"

class GameManager;
class PlayerManager;

// An enemy car or truck: drives with the traffic, scores when passed, makes
// one manoeuvre near the player and reacts to contacts.
class EnemyController : public engine::Component {
  public:
    bool moveOneSide = false;
    bool moveTwoSide = false;
    bool moveAI = false;
    bool moveLoop = false;
    float moveSpeed = 1;
    float distance = 0;
    bool isTruck = false;

    static void Describe(engine::Fields<EnemyController>& f);
    void Update() override;
    void OnCollisionEnter2D(const engine::Collision& c) override;
    void OnCollisionStay2D(const engine::Collision& c) override;
    void OnCollisionExit2D(const engine::Collision& c) override;

    void Reference(engine::Handle<GameManager> gm, engine::Handle<PlayerManager> pm);
    void SetMoveDistance(float d) { moveDistance = d; }
    float MoveDistance() const { return moveDistance; }
    bool IsImpact() const { return _isImpact; }
    void SetIsImpact(bool v) { _isImpact = v; }

    RoadPreview preview;

    // Read by tests and the autopilot.
    bool IsMoving() const { return isMoving; }
    bool PauseMove() const { return pauseMove; }
    bool Scored() const { return addScore; }

    engine::Routine MoveOneSide(float moveOffset);
    engine::Routine MoveTwoSide(float moveOffset);
    engine::Routine MoveLoop(float moveOffset);

  private:
    engine::Routine Push(float offset);
    void AddScore();
    void Wreck(const char* cause);

    engine::Handle<GameManager> gameManager;
    engine::Handle<PlayerManager> playerManager;
    bool addScore = false;
    bool isMoving = false;
    bool isTruckSound = false;
    bool pauseMove = false;
    float moveDistance = 1;
    bool _isImpact = false;
};

// Turns an object towards upright by the share f (0 .. 1).
void StraightenTowardsUpright(engine::Transform& t, float f);
