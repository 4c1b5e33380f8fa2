#pragma once
// Race scenes with the road world's tables swapped for small test ones, and
// the world's managers at hand.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "game/HeadlessGame.h"
#include "game/core/GameManager.h"
#include "game/core/SaveManager.h"
#include "game/player/PlayerManager.h"
#include "game/world/BackgroundManager.h"
#include "game/world/EnemyManager.h"
#include "tests/support/EngineSeams.h"

namespace worldtest {

using engine::Json;

inline Json RaceWorld() {
    return engine::AssetStore::ReadJsonFile(GameDataFolder() / "templates" / "race_world.json");
}
inline Json& Component(Json& world, const char* object) {
    for (Json& child : world["children"])
        if (child["name"] == object) return child["components"][0];
    throw std::runtime_error(std::string("no ") + object);
}

// A bare segment of the given height: no drawing, no walls.
inline Json Segment(float height) {
    Json seg = {{"name", "Seg"}};
    seg["components"] = Json::array({{{"type", "MapElement"}, {"height", height}}});
    return seg;
}

inline Json Parts(const std::vector<std::pair<std::string, int>>& parts, const char* key) {
    Json list = Json::array();
    for (auto& [name, count] : parts)
        list.push_back({{key, name}, {"count", count}});
    return {{"courseData", list}};
}

struct Setup {
    int courseIndex = 0;
    int level = 0;
    bool firstPlay = false;
    // Replaces every course of that kind when not empty; `enemies` serves both
    // levels unless `enemiesLevel2` is given.
    std::vector<std::pair<std::string, int>> course, enemies, enemiesLevel2;
    std::vector<engine::Vec2> ranges;
    std::function<void(HeadlessGame&)> templates; // adds test templates
};

// Builds the race scene for a setup and returns once it has loaded.
inline void Load(HeadlessGame& g, const Setup& s) {
    SaveManager::courseIndex = s.courseIndex;
    SaveManager::level = s.level;
    SaveManager::firstPlay = s.firstPlay;
    if (s.templates) s.templates(g);
    Json world = RaceWorld();
    if (!s.course.empty()) {
        Json& bg = Component(world, "BackgroundManager");
        for (Json& c : bg["courses"])
            c = Parts(s.course, "map");
    }
    Json& em = Component(world, "EnemyManager");
    if (!s.enemies.empty()) {
        for (Json& c : em["coursesEnemy"])
            c = Parts(s.enemies, "enemy");
        for (Json& c : em["coursesEnemyLevel2"])
            c = Parts(s.enemiesLevel2.empty() ? s.enemies : s.enemiesLevel2, "enemy");
    }
    if (!s.ranges.empty()) {
        Json r = Json::array();
        for (auto v : s.ranges)
            r.push_back({v.x, v.y});
        em["rangeSpawnPositionArray"] = r;
    }
    g.world().assets().addTemplate("race_world", world);
    g.loadScene(1);
}

inline BackgroundManager& Background(HeadlessGame& g) {
    return *g.find("BackgroundManager")->GetComponent<BackgroundManager>();
}
inline EnemyManager& Enemies(HeadlessGame& g) {
    return *g.find("EnemyManager")->GetComponent<EnemyManager>();
}
inline std::vector<engine::GameObject*> RoadObjects(HeadlessGame& g) {
    std::vector<engine::GameObject*> out;
    for (engine::Transform* t : g.find("EnemyManager")->transform().children())
        if (!t->gameObject().destroying()) out.push_back(&t->gameObject());
    return out;
}

// Collects trace events of one kind while it lives.
struct Events {
    std::vector<Json> seen;
    testsupport::EngineSeams seams;
    explicit Events(std::vector<std::string> kinds) {
        seams.trace([this, kinds](const Json& j) {
            for (auto& k : kinds)
                if (j.value("event", "") == k) seen.push_back(j);
        });
    }
    int count(const std::string& kind) const {
        int n = 0;
        for (auto& j : seen)
            n += j["event"] == kind;
        return n;
    }
};

constexpr int kRaceStartFrame = 150;

} // namespace worldtest
