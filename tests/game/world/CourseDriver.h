#pragma once
// A steady test driver: every frame it tries lines to the left and right,
// follows each for a second ahead (the car slides sideways at its touch speed,
// traffic comes down at 4.5, the road at 16.5) and steers, by touching a side
// of the screen as a player would, towards the line that meets the fewest
// trucks, holes, walls and cars and the most cans.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "game/HeadlessGame.h"
#include "game/core/Constant.h"
#include "game/player/PlayerManager.h"

struct CourseDriver {
    HeadlessGame& g;
    bool steer = true;

    struct Thing {
        engine::Vec3 p;
        float halfWidth, halfLength, speed, weight;
    };

    std::vector<Thing> Look() {
        std::vector<Thing> out;
        auto add = [&](const char* tag, float hw, float hl, float speed, float weight) {
            for (engine::GameObject* o : g.withTag(tag))
                out.push_back({o->transform().position(), hw, hl, speed, weight});
        };
        const float traffic = Constant::CAR_MAX_SPEED - Constant::ENEMY_MAX_SPEED,
                    road = Constant::CAR_MAX_SPEED;
        add("truck", 0.35f, 1.0f, traffic, 100);
        add("hole", 0.5f, 0.33f, road, 100);
        add("enemy", 0.25f, 0.52f, traffic, 45);
        add("potholes", 0.26f, 0.26f, road, 30);
        add("petrol", 0.23f, 0.28f, traffic, -15);
        return out;
    }

    float Cost(float target, engine::Vec3 car, const std::vector<Thing>& things) {
        auto* physics = g.world().module<engine::Physics2D>();
        engine::QueryFilter f;
        f.ignore = &PlayerManager::Instance->gameObject();
        float cost = 0.5f * std::fabs(target - car.x);
        for (int k = 0; k <= 12; ++k) {
            float tau = 0.1f * static_cast<float>(k);
            float reach = Constant::CAR_MAX_LEFT_RIGHT_SPEED_TOUCH * tau;
            float x = car.x + std::clamp(target - car.x, -reach, reach);
            float soon = 1.5f - tau;
            // A knock throws the car 0.65 sideways, half turned: keep clear of walls.
            if (physics)
                for (float width : {0.85f, 1.9f}) {
                    bool wall = false;
                    for (engine::Collider2D* c :
                         physics->OverlapBox({x, car.y + Constant::CAR_MAX_SPEED * tau}, {width, 1.2f}, 0, f))
                        wall = wall || c->gameObject().CompareTag("wall");
                    if (wall) cost += (width < 1 ? 100.0f : 25.0f) * soon;
                }
            for (const Thing& t : things) {
                float y = t.p.y - t.speed * tau;
                if (std::fabs(y - car.y) < t.halfLength + 0.6f && std::fabs(t.p.x - x) < t.halfWidth + 0.4f)
                    cost += t.weight * soon;
            }
        }
        return cost;
    }

    void Frame() {
        if (!steer || !PlayerManager::Instance) return;
        engine::Vec3 car = PlayerManager::Instance->transform().position();
        std::vector<Thing> things = Look();
        float best = car.x, bestCost = 1e9f;
        for (float x = -2.4f; x <= 2.41f; x += 0.1f) {
            float c = Cost(x, car, things);
            if (c < bestCost) bestCost = c, best = x;
        }
        if (best < car.x - 0.06f)
            g.touchSide(-1);
        else if (best > car.x + 0.06f)
            g.touchSide(+1);
        else
            g.release();
    }

    // Drives until the predicate holds or the time runs out.
    bool Until(const std::function<bool()>& done, double maxSeconds) {
        long long n = static_cast<long long>(maxSeconds * 60);
        for (long long i = 0; i < n; ++i) {
            if (done()) return true;
            Frame();
            g.frames(1);
        }
        return done();
    }
};
