#include "game/world/PetrolController.h"

#include "game/player/PlayerManager.h"

using namespace engine;

void PetrolController::Update() {}
void PetrolController::OnCollisionEnter2D(const Collision&) {}
void PetrolController::OnTriggerEnter2D(const Collision&) {}
