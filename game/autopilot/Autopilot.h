#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class Collider2D;
}

// Plays the game through the player's own input only: touches on the left or
// right half of the screen to steer, and a press and release at a button's
// centre for the menu and the end-of-run panels. It looks at what a player
// sees (the car, the walls, the objects on the road and how they move) and
// nothing else, so a recorded run replays from its input alone.
//
// Steering: every frame it scores target lines across the road by following
// each for 1.5 s ahead (the car slides at its touch speed), counting the walls
// it would meet, the trucks, holes, cars and potholes in its way and the fuel
// cans it would take, and steers towards the cheapest with a small dead band.
class Autopilot : public engine::Component {
  public:
    struct Options {
        bool steer = true; // false: buttons only, never a touch
        int level = -1;    // 0 or 1: chosen in the menu before starting
        bool soak = false; // also pauses the race now and then, and resumes after a moment
    };
    Autopilot() = default;
    explicit Autopilot(Options o) : options_(o) {}

    void Update() override;
    void OnApplicationQuit() override;

    // The line the planner chose last and the side it touches (-1, 0, +1).
    float target() const { return target_; }
    int steering() const { return side_; }

  private:
    struct Track {
        engine::Handle<engine::GameObject> obj;
        engine::Vec2 pos, vel;
        float minX = 0, maxX = 0; // lateral band over the last moments
        float bandAge = 0;
        long long seen = 0;
    };
    struct Wall {
        engine::Handle<engine::GameObject> obj;
        const engine::Collider2D* collider;
        std::vector<engine::Vec2> outline; // in the wall's own space
        float minY, maxY;
    };
    struct Obstacle {
        float x, y, vx, vy, minX, maxX, halfWidth, halfLength, weight;
        bool traffic;
    };

    static engine::Routine Frames(int n); // waits n frames
    engine::Routine Tap(engine::Vec2 at); // down for a frame, up, then a gap
    void Point(engine::Vec2 at, bool down);
    void Release();
    bool Press(std::string_view objectName);
    void TapAt(engine::Vec2 screenPoint);
    bool Shown(std::string_view objectName) const;
    // What World::Find would give, from the objects of that name kept since
    // the last object was made (the autopilot asks for a dozen names a frame).
    engine::GameObject* Named(std::string_view objectName) const;
    void Menu();
    void Race();
    void Drive();
    void Observe(float dt, std::vector<Obstacle>& out);
    void RoadEdges(engine::Vec2 car, float speed);

    Options options_;
    long long frame_ = 0;
    engine::RoutineHandle pressing_; // a press and the gap before the next
    engine::RoutineHandle settling_; // a new scene settling before the first press
    engine::RoutineHandle watching_; // a rewarded video that may be playing
    engine::RoutineHandle resting_;  // soak: the pause panel left up a moment
    bool holding_ = false;           // a press is down this frame
    bool pauseSeen_ = false;         // soak: this pause's rest has begun
    int sceneLoads_ = -1;
    std::vector<Track> tracks_;
    std::vector<Wall> walls_;
    std::vector<engine::GameObject*> wallsSeen_; // this frame's, found with the things followed
    // What every frame's plan works in, kept from frame to frame.
    struct Near {
        size_t j;
        float from, to; // the car overlaps it with its side past these
    };
    std::vector<std::vector<engine::GameObject*>> seen_;
    mutable std::vector<std::pair<std::string, std::vector<engine::Handle<engine::GameObject>>>> named_;
    mutable long long namedAt_ = -1;
    std::vector<Obstacle> things_;
    std::vector<std::vector<Near>> nearAt_;
    std::vector<float> severity_, when_;
    std::vector<float> left_, right_;  // road edges at the rows ahead
    std::vector<engine::Vec2> placed_; // a wall's outline where it stands now
    float target_ = 0;
    int side_ = 0;
};
