#include "game/world/Movement.h"

#include "engine/core/World.h"
#include "game/core/Constant.h"
#include "game/player/PlayerManager.h"
#include "game/world/EnemyController.h"

using namespace engine;

void Movement::Update() {
    float speed = playerManager ? playerManager->GetSpeed() : 0;
    MoveAlongOwnAxes(transform(), {0, -speed * deltaTime()});
    float y = transform().position().y;
    if (y < Constant::ENEMY_MIN_Y_TO_REMOVE || y > Constant::ENEMY_MAX_Y_TO_REMOVE) Destroy(gameObject());
}
