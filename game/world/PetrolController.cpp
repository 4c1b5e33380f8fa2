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
    t.translateSelf({0, -(playerManager->GetSpeed() - SaveManager::enemySpeed) * deltaTime(), 0});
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

void PetrolController::OnCollisionEnter2D(const Collision& c) {
    if (!Spares(c.tag())) Destroy(gameObject());
}

void PetrolController::OnTriggerEnter2D(const Collision& c) {
    if (!Spares(c.tag())) Destroy(gameObject());
}
