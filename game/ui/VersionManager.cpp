#include "game/ui/VersionManager.h"

using namespace engine;

PlayerInfo PlayerInfo::CreateFromJSON(const std::string&) { return {}; }

void VersionManager::Describe(Fields<VersionManager>& f) { f("urlServer", &VersionManager::urlServer); }
void VersionManager::Awake() {}
void VersionManager::Start() {}
Routine VersionManager::CheckHTTP() { co_return; }
