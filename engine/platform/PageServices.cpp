// The desktop's side of what a browser page does differently.
#include "engine/platform/DataFolder.h"
#include "engine/platform/Engine.h"

namespace engine {

bool Application::Share(const std::string&) {
    return false;
}

void Application::UseDeviceMotion(bool) {}

void PersistDataFolder() {}

std::string DataFolderHeldElsewhere() {
    return {};
}

void KeepDataFolder() {}

} // namespace engine
