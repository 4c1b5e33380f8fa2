/*
 * Ties the component names that scenes use to C++ classes, one call per class, so a scene load can
 * create them by name. RunGame and the HeadlessGame constructor both run this before their first
 * LoadSceneNow, which would otherwise meet names nobody has registered.
 */
#include "game/GameComponents.h"

#include "engine/core/Fields.h"
#include "game/core/GameManager.h"
#include "game/frontend/AdsManager.h"
#include "game/frontend/AudioManager.h"
#include "game/frontend/MainMenu.h"
#include "game/frontend/MenuBackdrop.h"
#include "game/frontend/OptimizePerformance.h"
#include "game/player/PlayerManager.h"
#include "game/ui/GUIManager.h"
#include "game/ui/VersionManager.h"
#include "game/world/BackgroundManager.h"
#include "game/world/EnemyController.h"
#include "game/world/EnemyManager.h"
#include "game/world/FinishBox.h"
#include "game/world/MapElement.h"
#include "game/world/Movement.h"
#include "game/world/PetrolController.h"
#include "game/world/SuperMan.h"

void RegisterGameComponents() {
    using engine::RegisterComponent;
    // The string is a key of its own, separate from the class name: a class can be renamed freely
    // as long as its string stays what the scenes use. Autopilot has no entry because
    // StartAutopilot adds it directly, with its options.
    RegisterComponent<GameManager>("GameManager");
    RegisterComponent<PlayerManager>("PlayerManager");
    RegisterComponent<BackgroundManager>("BackgroundManager");
    RegisterComponent<MapElement>("MapElement");
    RegisterComponent<EnemyManager>("EnemyManager");
    RegisterComponent<EnemyController>("EnemyController");
    RegisterComponent<PetrolController>("PetrolController");
    RegisterComponent<Movement>("Movement");
    RegisterComponent<SuperMan>("SuperMan");
    RegisterComponent<FinishBox>("FinishBox");
    RegisterComponent<GUIManager>("GUIManager");
    RegisterComponent<VersionManager>("VersionManager");
    RegisterComponent<AudioManager>("AudioManager");
    RegisterComponent<MainMenu>("MainMenu");
    RegisterComponent<MenuBackdrop>("MenuBackdrop");
    RegisterComponent<OptimizePerformance>("OptimizePerformance");
    RegisterComponent<AdsManager>("AdsManager");
}
