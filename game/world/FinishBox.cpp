#include "game/world/FinishBox.h"

#include "game/core/GameManager.h"
#include "game/player/PlayerManager.h"

using namespace engine;

void FinishBox::Describe(Fields<FinishBox>& f) {
    f("xPositionArray", &FinishBox::xPositionArray)("widthArray", &FinishBox::widthArray)(
        "distance", &FinishBox::distance);
}

void FinishBox::Start() {}
void FinishBox::Update() {}
