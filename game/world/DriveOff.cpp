#include "game/world/DriveOff.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"
#include "game/core/Constant.h"
#include "game/core/PlayingBand.h"
#include "game/core/SaveManager.h"
#include "game/player/PlayerManager.h"

using namespace engine;

bool DriveOff::Passed(float before, float after) {
    const float top = Constant::ENEMY_MAX_Y_TO_REMOVE;
    return before <= top && after > top && !PlayingBand::Outside(after);
}

void DriveOff::Begin(Component& behaviour, Handle<PlayerManager> pm) {
    GameObject& o = behaviour.gameObject();
    behaviour.enabled = false;
    o.transform().setParent(nullptr);
    for (auto& c : o.components())
        if (auto* collider = ComponentAs<Collider2D>(c.get())) collider->enabled = false;
    o.AddComponent<DriveOff>().playerManager = pm;
}

void DriveOff::Update() {
    // Never slower than the traffic closes in at full speed, so it is out of
    // sight in a few seconds whatever the player's car does.
    const float closing = Constant::CAR_MAX_SPEED - Constant::ENEMY_MAX_SPEED;
    const float up = std::max(SaveManager::enemySpeed - playerManager->GetSpeed(), closing);
    transform().translate({0, up * deltaTime(), 0});
    if (PlayingBand::Outside(transform().position().y)) Destroy(gameObject());
}
