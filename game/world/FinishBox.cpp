/*
 * Fits the finish line to the current course's road and reports the win once when the line comes
 * down to the player's car.
 */
#include "game/world/FinishBox.h"

#include "engine/render/SpriteRenderer.h"
#include "game/core/GameManager.h"
#include "game/core/SaveManager.h"
#include "game/player/PlayerManager.h"

using namespace engine;

void FinishBox::Describe(Fields<FinishBox>& f) {
    f.required("xPositionArray", &FinishBox::xPositionArray)
        .required("widthArray", &FinishBox::widthArray)("distance", &FinishBox::distance);
}

// Both arrays need an entry for each course, since at() throws otherwise.
void FinishBox::Start() {
    size_t i = static_cast<size_t>(SaveManager::courseIndex);
    Vec3 p = transform().position();
    transform().setPosition({xPositionArray.at(i), p.y, p.z});
    SpriteRenderer& s = gameObject().Require<SpriteRenderer>();
    s.size = {widthArray.at(i), s.size.y};
}

void FinishBox::Update() {
    if (win) return;
    // With the car at -3 and distance 1, the win comes at y -2 or lower.
    if (transform().position().y <= playerManager->transform().position().y + distance) {
        win = true;
        gameManager->GameWin();
        enabled = false;
    }
}
