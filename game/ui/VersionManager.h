#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine {
class Texture;
}

// The feed document's record, read by member name.
struct PlayerInfo {
    std::optional<std::string> v, g, i, n;
    // Throws std::invalid_argument("Invalid json string: " + the reader's message).
    static PlayerInfo CreateFromJSON(const std::string& jsonString);
};

// Fetches the more-games feed once per process and downloads its icons.
class VersionManager : public engine::Component {
public:
    std::string urlServer;
    std::vector<std::string> linkGameArray;
    std::vector<std::shared_ptr<engine::Texture>> texture2DArray;

    static inline engine::Handle<VersionManager> Instance;

    static void Describe(engine::Fields<VersionManager>& f);
    void Awake() override;
    void Start() override;

private:
    engine::Routine CheckHTTP();
};
