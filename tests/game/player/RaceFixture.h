#pragma once
// A real race scene with the road world stood still and emptied, so that only
// what a test places touches the car; every trace line is kept for checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/HeadlessGame.h"
#include "game/core/GameManager.h"
#include "game/core/SaveManager.h"
#include "game/frontend/AudioManager.h"
#include "game/player/PlayerManager.h"
#include "game/world/BackgroundManager.h"
#include "game/world/EnemyController.h"
#include "game/world/EnemyManager.h"
#include "game/world/Movement.h"
#include "game/world/PetrolController.h"
#include "tests/support/Seams.h"

struct RaceSetup {
    bool firstPlay = false;
    int audioEnabled = 1;
    ControlType control = ControlType::TOUCH;
    bool sound = false;
};

// Frames of the fixed 1/60 s clock at which things happen in a race.
constexpr long long kRaceStartFrame = 150;           // 2.5 s after the scene opens
constexpr long long kShortRampFrame = 150 + 72;      // the short start takes 1.2 s
constexpr long long kFullIntroRampFrame = 150 + 522; // the full intro takes 8.7 s

class TestRace : public HeadlessGame {
  public:
    explicit TestRace(RaceSetup s = {}) : HeadlessGame(HeadlessGameOptions{.scene = -1, .sound = s.sound}) {
        SaveManager::firstPlay = s.firstPlay;
        SaveManager::audioEnabled = s.audioEnabled;
        SaveManager::controlType = s.control;
        AddTestTemplates();
        seams.trace([this](const engine::Json& line) { events.push_back(line); });
        loadScene(1);
        QuietRoad();
    }

    PlayerManager& car() { return *PlayerManager::Instance; }
    GameManager& race() { return *GameManager::Instance; }
    AudioManager& audio() { return *AudioManager::Instance; }
    engine::Vec3 carPos() { return car().transform().position(); }
    bool carShown() { return car().spriteRenderer->enabled; }
    engine::PolygonCollider2D& collider() { return *car().polygon2D; }

    // Runs until the car has reached full speed after its start.
    void toFullSpeed() {
        ASSERT_TRUE(until([&] { return race().GetGameState() && car().GetSpeed() == 16.5f; }, 15));
    }

    // An object with the given tag: the game's own hole, pothole and fuel can
    // (solid, as the road brings them), or a plain box for a wall, a truck, an
    // enemy car or anything else. All stand where they are put.
    engine::GameObject& place(const std::string& tag, engine::Vec3 pos) {
        const std::string templ = tag == "hole"       ? "hole"
                                  : tag == "potholes" ? "pothole"
                                  : tag == "petrol"   ? "petrol"
                                                      : "test_" + tag;
        engine::GameObject& o = world().Instantiate(world().assets().templ(templ), pos);
        // Enemy cars keep their flag but stand still, so a push is all that moves them.
        if (auto* e = o.GetComponent<EnemyController>()) {
            e->Reference(GameManager::Instance, PlayerManager::Instance);
            e->enabled = false;
        }
        if (auto* m = o.GetComponent<Movement>()) {
            m->Reference(PlayerManager::Instance);
            m->enabled = false;
        }
        if (auto* p = o.GetComponent<PetrolController>()) {
            p->Reference(PlayerManager::Instance);
            p->enabled = false;
        }
        return o;
    }

    // Steps until the car has reacted to something (or 0.2 s have passed).
    bool untilContact(const std::function<bool()>& reacted) { return until(reacted, 0.2); }

    // Sound operations that were called (and, if asked, those that played).
    int sounds(const std::string& op, bool playedOnly = true) const {
        int n = 0;
        for (auto& e : events)
            if (e["event"] == "sound" && e["op"] == op && (!playedOnly || e["played"] == true)) ++n;
        return n;
    }
    std::vector<engine::Json> eventsNamed(const std::string& name) const {
        std::vector<engine::Json> out;
        for (auto& e : events)
            if (e["event"] == name) out.push_back(e);
        return out;
    }
    long long frame() { return static_cast<long long>(world().time().frameCount); }

    std::vector<engine::Json> events;

  private:
    testsupport::Seams seams;

    void AddTestTemplates() {
        auto& a = world().assets();
        auto box = [](const char* tag, engine::Json size, bool trigger) {
            return engine::Json{
                {"name", std::string("Test_") + tag},
                {"tag", tag},
                {"components", {{{"type", "BoxCollider2D"}, {"size", size}, {"isTrigger", trigger}}}}};
        };
        a.addTemplate("test_wall", box("wall", {0.3, 4}, false));
        a.addTemplate("test_truck", box("truck", {0.7, 2}, false));
        a.addTemplate("test_tree", box("tree", {0.6, 0.6}, false));
        engine::Json enemy = box("enemy", {0.55, 1.1}, false);
        enemy["components"].push_back({{"type", "EnemyController"}});
        a.addTemplate("test_enemy", enemy);
    }

    // The course would scroll by and bring traffic; these tests want the car alone.
    void QuietRoad() {
        // No road segments to scroll, and a mini map with no length, so no
        // flyover either once the race starts the scroller.
        for (auto* b : world().FindComponents<BackgroundManager>()) {
            b->enabled = false;
            b->StopAllCoroutines();
            for (engine::Transform* seg : b->transform().children())
                world().Destroy(&seg->gameObject());
            b->finishFlag->transform().setPosition(b->startFlag->transform().position());
        }
        for (auto* m : world().FindComponents<EnemyManager>()) {
            m->enabled = false;
            m->StopAllCoroutines();
        }
        for (const char* tag : {"enemy", "truck", "hole", "potholes", "petrol", "wall"})
            for (auto* o : withTag(tag))
                world().Destroy(o);
        frames(1);
    }
};
