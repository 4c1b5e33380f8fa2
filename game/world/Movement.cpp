/*
 * Moves an object fixed to the road down by the car's speed each update, shortens its preview by
 * the same distance and destroys it outside the playing band.
 */
#include "game/world/Movement.h"

#include "engine/core/World.h"
#include "game/core/Constant.h"
#include "game/core/PlayingBand.h"
#include "game/player/PlayerManager.h"
#include "game/world/EnemyController.h"

using namespace engine;

void Movement::Update() {
    const float d = playerManager->GetSpeed() * deltaTime();
    preview.Drop(d);
    transform().translateSelf({0, -d, 0});
    float y = transform().position().y;
    if (PlayingBand::Outside(y)) Destroy(gameObject());
}
