#include "game/world/EnemyController.h"

#include "game/core/GameManager.h"
#include "game/player/PlayerManager.h"

using namespace engine;

void EnemyController::Describe(Fields<EnemyController>& f) {
    f("moveOneSide", &EnemyController::moveOneSide)("moveTwoSide", &EnemyController::moveTwoSide)(
        "moveAI", &EnemyController::moveAI)("moveLoop", &EnemyController::moveLoop)(
        "moveSpeed", &EnemyController::moveSpeed)("distance", &EnemyController::distance)(
        "isTruck", &EnemyController::isTruck);
}

void EnemyController::Update() {}
void EnemyController::OnCollisionEnter2D(const Collision&) {}
void EnemyController::OnCollisionStay2D(const Collision&) {}
void EnemyController::OnCollisionExit2D(const Collision&) {}
void EnemyController::Reference(Handle<GameManager> gm, Handle<PlayerManager> pm) {
    gameManager = gm;
    playerManager = pm;
}
