#include <gtest/gtest.h>

#include <string>

#include "engine/core/Assets.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "game/HeadlessGame.h"

namespace {

using engine::Json;

// The component of that type on the object of that name, anywhere in a
// scene's or template's object tree.
Json* FindComponent(Json& node, const std::string& name, const std::string& type) {
    if (node.is_object()) {
        if (node.value("name", "") == name && node.contains("components"))
            for (Json& c : node["components"])
                if (c.value("type", "") == type) return &c;
        for (const char* key : {"objects", "children"})
            if (node.contains(key))
                for (Json& child : node[key])
                    if (Json* found = FindComponent(child, name, type)) return found;
    }
    return nullptr;
}

// Breaking the wiring of the real scenes: the load fails, naming the file,
// object, component and field, as it does for an unknown field.
TEST(SceneWiring, AMissingOrNullRequiredFieldFailsTheLoadNamingIt) {
    struct Case {
        const char* file;   // "scene0", "scene1" or a template's name
        const char* object; // its path in the file
        const char* component;
        const char* field;
        bool asNull; // given as null rather than left out
    } cases[] = {
        {"scene1", "GameManager", "GameManager", "audioManager", false},
        {"scene1", "GameManager", "GameManager", "explosionPrefab", true},
        {"scene0", "MainMenu", "MainMenu", "quitPanel", false},
        {"race_ui", "RaceCanvas", "GUIManager", "gameManager", false},
        {"race_ui", "RaceCanvas", "GUIManager", "checkPointPositionArray", false},
        {"race_player", "Player", "PlayerManager", "audioManager", true},
        {"race_world", "World/EnemyManager", "EnemyManager", "coursesEnemyLevel2", false},
        {"race_audio", "AudioManager", "AudioManager", "goal", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.field);
        HeadlessGame g({.scene = -1});
        const bool scene = std::string(c.file).rfind("scene", 0) == 0;
        const auto path =
            GameDataFolder() / (scene ? "scenes" : "templates") / (std::string(c.file) + ".json");
        Json data = engine::AssetStore::ReadJsonFile(path);
        const std::string object = c.object;
        Json* comp = FindComponent(data, object.substr(object.rfind('/') + 1), c.component);
        ASSERT_TRUE(comp && comp->contains(c.field)) << "the real data wires it";
        if (c.asNull)
            (*comp)[c.field] = nullptr;
        else
            comp->erase(c.field);

        std::string error;
        try {
            if (scene) {
                engine::BuildScene(g.world(), data, path.string());
            } else {
                g.world().assets().addTemplate(c.file, data);
                g.loadScene(1);
            }
        } catch (const engine::LoadError& e) {
            error = e.what();
        }
        const std::string where = std::string("object '") + c.object + "': component '" + c.component +
                                  "': field '" + c.field + "': required";
        EXPECT_NE(error.find(where), std::string::npos) << error;
        EXPECT_NE(error.find(scene ? std::string(c.file) + ".json" : std::string(c.file)), std::string::npos)
            << error;
    }
}

} // namespace
