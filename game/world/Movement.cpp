#include "game/world/Movement.h"

#include "game/player/PlayerManager.h"

using namespace engine;

void Movement::Update() {}
