#include "game/world/SuperMan.h"

using namespace engine;

void SuperMan::Start() {}
Routine SuperMan::Move() { co_return; }
