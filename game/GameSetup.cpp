#include "game/GameSetup.h"

#include "engine/core/Settings.h"
#include "engine/platform/Engine.h"
#include "game/GameApp.h"

void ApplyGameSettings(const engine::Settings&, const GameOptions&) {}

void StartAutopilot(engine::Engine&) {}
