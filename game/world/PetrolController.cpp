/*
 * Carries the can down the screen each update, then hands it to DriveOff when it passes or
 * destroys it outside the playing band. Collision and trigger events share one rule for vanishing,
 * which the preview suspends.
 */
#include "game/world/PetrolController.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/physics/Collision.h"
#include "game/core/Constant.h"
#include "game/core/PlayingBand.h"
#include "game/core/SaveManager.h"
#include "game/player/PlayerManager.h"
#include "game/world/DriveOff.h"
#include "game/world/EnemyController.h"

using namespace engine;

void PetrolController::Update() {
    Transform& t = transform();
    StraightenTowardsUpright(t, std::min(0.1f * static_cast<float>(time().time), 1.0f));
    const float before = t.position().y;
    const float speed = playerManager->GetSpeed();
    // Past the preview the can drives too, so only the speed difference closes: at speed 10 and
    // enemySpeed 4 it drops 6 a second instead of 10. Active is read before Drop, so the update
    // that ends the preview still uses full speed.
    const float closing = preview.Active() ? speed : speed - SaveManager::enemySpeed;
    preview.Drop(speed * deltaTime());
    t.translateSelf({0, -closing * deltaTime(), 0});
    float y = t.position().y;
    if (DriveOff::Passed(before, y)) {
        DriveOff::Begin(*this, playerManager);
        return;
    }
    if (PlayingBand::Outside(y)) Destroy(gameObject());
}

namespace {
// The car collects a can itself; walls and potholes leave it be.
bool Spares(const std::string& tag) {
    return tag == "Player" || tag == "wall" || tag == "potholes";
}
} // namespace

void PetrolController::Meet(const Collision& c) {
    // Either side's preview is enough to spare the can.
    if (Spares(c.tag()) || preview.Active() || (c.gameObject && RoadPreview::Left(*c.gameObject) > 0)) return;
    Destroy(gameObject());
}

void PetrolController::OnCollisionEnter2D(const Collision& c) {
    Meet(c);
}

void PetrolController::OnTriggerEnter2D(const Collision& c) {
    Meet(c);
}
