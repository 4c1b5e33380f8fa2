#include "game/world/FinishBox.h"

#include "engine/render/SpriteRenderer.h"
#include "game/core/GameManager.h"
#include "game/core/SaveManager.h"
#include "game/player/PlayerManager.h"

using namespace engine;

void FinishBox::Describe(Fields<FinishBox>& f) {
    f("xPositionArray", &FinishBox::xPositionArray)("widthArray",
                                                    &FinishBox::widthArray)("distance", &FinishBox::distance);
}

void FinishBox::Start() {
    size_t i = static_cast<size_t>(SaveManager::courseIndex);
    Vec3 p = transform().position();
    if (i < xPositionArray.size()) transform().setPosition({xPositionArray[i], p.y, p.z});
    if (SpriteRenderer* s = gameObject().GetComponent<SpriteRenderer>(); s && i < widthArray.size())
        s->size = {widthArray[i], s->size.y};
}

void FinishBox::Update() {
    if (win || !playerManager) return;
    if (transform().position().y <= playerManager->transform().position().y + distance) {
        win = true;
        if (gameManager) gameManager->GameWin();
        enabled = false;
    }
}
