#include "game/autopilot/Autopilot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/core/Constant.h"
#include "game/core/GameManager.h"
#include "game/core/SaveManager.h"
#include "game/player/PlayerManager.h"

using namespace engine;

namespace {

// The player's car as its collider has it (a little inside the drawn body).
constexpr float kCarHalfWidth = 0.25f, kCarHalfLength = 0.52f;
// Planning: lines followed this far ahead, in steps of this length.
constexpr float kHorizon = 1.5f, kStep = 0.05f;
constexpr int kSteps = static_cast<int>(kHorizon / kStep + 0.5f) + 1;
// Wall rows are looked up every second step: the row's box covers the gap.
constexpr int kRowEvery = 2;
constexpr int kRows = (kSteps - 1) / kRowEvery + 1;
// Target lines across the road, and the band within which the car counts as there.
constexpr float kLineMin = -2.5f, kLineMax = 2.5f, kLineStep = 0.1f;
constexpr float kDeadBand = 0.04f;
// How long a button press waits before the next, and a new scene before the first.
constexpr int kPressGap = 20, kSettleFrames = 30;
// A rewarded video runs a few seconds; an interstitial's close waits for its button.
constexpr int kVideoFrames = 60 * 12, kAdTapEvery = 30;
// Soak runs pause the race this often and resume after this long.
constexpr int kSoakPauseEvery = 60 * 40, kSoakPauseFrames = 90;

struct Kind {
    std::string_view tag;
    float halfWidth, halfLength, weight;
    bool traffic; // drives with the traffic, else fixed to the road
};
// A crash (wall, truck, hole) costs about 9 units of fuel and may start a
// chain; a knock (car, pothole) 0.3 and a slide that can reach a wall; a can
// gives 7.
constexpr Kind kKinds[] = {
    {"truck", 0.35f, 1.0f, 1000, true},   {"hole", 0.5f, 0.33f, 1000, false},
    {"enemy", 0.27f, 0.54f, 200, true},   {"potholes", 0.26f, 0.26f, 120, false},
    {"petrol", 0.23f, 0.28f, -220, true},
};

// How far a wall's outline reaches into the road within the band y0 .. y1:
// the largest x of a wall left of the centre, the smallest of one right of it.
// The outline's extreme within a band lies on a corner inside it or where an
// edge crosses the band's top or bottom.
void Reach(const std::vector<Vec2>& outline, float y0, float y1, float& left, float& right) {
    float lo = 1e30f, hi = -1e30f;
    auto take = [&](float x) {
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    };
    for (size_t i = 0; i < outline.size(); ++i) {
        Vec2 a = outline[i], b = outline[(i + 1) % outline.size()];
        if (a.y >= y0 && a.y <= y1) take(a.x);
        for (float y : {y0, y1})
            if ((a.y - y) * (b.y - y) < 0) take(a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y));
    }
    if (lo > hi) return; // not in the band
    if (hi <= 0)
        left = std::max(left, hi);
    else if (lo >= 0)
        right = std::min(right, lo);
}

// A collider's outline in its object's space.
std::vector<Vec2> Outline(const ColliderShape& s) {
    if (s.kind == ColliderShape::Kind::Polygon) {
        std::vector<Vec2> out = s.points;
        for (Vec2& p : out)
            p = p + s.offset;
        return out;
    }
    Vec2 h = s.kind == ColliderShape::Kind::Box ? s.size * 0.5f : Vec2{s.radius, s.radius};
    return {s.offset + Vec2{-h.x, -h.y}, s.offset + Vec2{h.x, -h.y}, s.offset + Vec2{h.x, h.y},
            s.offset + Vec2{-h.x, h.y}};
}

} // namespace

void Autopilot::OnApplicationQuit() {
    // Leave with the quit notification: the closing state (and its hash) is
    // the game's alone, as in a replay of this run's input.
    Release();
    world().Destroy(&gameObject());
}

bool Autopilot::Shown(std::string_view name) const {
    return Named(name) != nullptr;
}

GameObject* Autopilot::Named(std::string_view name) const {
    const World& w = world();
    if (namedAt_ != w.objectsMade()) {
        named_.clear();
        namedAt_ = w.objectsMade();
    }
    auto it = std::find_if(named_.begin(), named_.end(), [name](const auto& n) { return n.first == name; });
    if (it == named_.end()) {
        std::vector<Handle<GameObject>> found;
        for (const auto& o : w.objects())
            if (o->name() == name) found.push_back(o->handle());
        it = named_.emplace(named_.end(), std::string(name), std::move(found));
    }
    for (const Handle<GameObject>& h : it->second)
        if (GameObject* o = h.get(); o && !o->destroying() && o->activeInHierarchy()) return o;
    return nullptr;
}

void Autopilot::Release() {
    if (Input* in = world().module<Input>()) in->clearSource(Input::Script);
    side_ = 0;
}

Routine Autopilot::Frames(int n) {
    for (int i = 0; i < n; ++i)
        co_await NextFrame{};
}

void Autopilot::Point(Vec2 at, bool down) {
    Input* in = world().module<Input>();
    if (!in) return;
    if (down) {
        in->clearSource(Input::Script);
        in->pointerDown(Input::kScriptPointers, at);
    } else {
        in->pointerUp(Input::kScriptPointers, at);
    }
}

Routine Autopilot::Tap(Vec2 at) {
    Point(at, true);
    holding_ = true;
    side_ = 0;
    co_await NextFrame{};
    // Up where it went down; the next press comes kPressGap frames after this one.
    Point(at, false);
    holding_ = false;
    co_await Frames(kPressGap - 2);
}

void Autopilot::TapAt(Vec2 at) {
    pressing_.Stop();
    pressing_ = StartCoroutine(Tap(at));
}

bool Autopilot::Press(std::string_view name) {
    GameObject* o = Named(name);
    if (!o) return false;
    const Button* b = o->GetComponent<Button>();
    const RectTransform* rt = o->GetComponent<RectTransform>();
    if (!b || !b->usable() || !rt) return false;
    TapAt(rt->screenRect().center());
    return true;
}

void Autopilot::Update() {
    ++frame_;
    World& w = world();
    if (w.sceneLoads() != sceneLoads_) {
        sceneLoads_ = w.sceneLoads();
        // A new scene settles before the first press (ready again on frame kSettleFrames).
        settling_.Stop();
        settling_ = StartCoroutine(Frames(kSettleFrames - 1));
        tracks_.clear();
    }
    if (holding_) return; // a press's own frame
    // Pauses are the player's: hands off until they resume.
    if (w.time().timeScale == 0 || Shown("PausePanel")) {
        Release();
        if (options_.soak && Shown("PausePanel")) {
            if (!pauseSeen_) {
                pauseSeen_ = true;
                resting_ = StartCoroutine(Frames(kSoakPauseFrames - 1));
            }
            if (!resting_ && !pressing_) Press("ResumeButton");
        }
        return;
    }
    pauseSeen_ = false;
    if (w.sceneIndex() == 0)
        Menu();
    else
        Race();
}

void Autopilot::Menu() {
    Release();
    if (settling_ || pressing_) return;
    if (Shown("QuitPanel")) {
        Press("QuitNoButton");
        return;
    }
    if (Shown("FeedbackPanel")) {
        Press("FeedbackCloseButton");
        return;
    }
    if (Shown("StartShield")) return; // the start is under way
    if (options_.level == 0 && SaveManager::level != 0 && Press("Level1")) return;
    if (options_.level == 1 && SaveManager::level != 1 && Press("Level2")) return;
    if (options_.steer && SaveManager::controlType != ControlType::TOUCH && Press("TouchButton")) return;
    Press("StartButton");
}

void Autopilot::Race() {
    bool ready = !settling_ && !pressing_;
    if (Shown("GameOverPanel")) {
        Release();
        if (ready) Press("GameOverReplayButton");
        return;
    }
    if (Shown("RewardVideoPanel")) {
        Release();
        if (ready && Press("WatchVideoButton")) watching_ = StartCoroutine(Frames(kVideoFrames - 1));
        return;
    }
    // A full-screen advertisement covers the game: an interstitial closes with
    // the button in its top right corner (tapping there during the rewarded
    // video would skip it, so not then).
    if (Shown("HouseAdsBlocker")) {
        Release();
        if (ready && !watching_ && frame_ % kAdTapEvery == 0) {
            const Screen& s = world().screen();
            float w = static_cast<float>(s.width), h = static_cast<float>(s.height);
            float side = 0.09f * std::min(w, h);
            TapAt({w - 0.9f * side, h - 0.9f * side});
        }
        return;
    }
    bool racing = GameManager::Instance && GameManager::Instance->GetGameState();
    if (options_.soak && racing && frame_ % kSoakPauseEvery == 0 && ready) {
        Release();
        if (Press("PauseButton")) return;
    }
    if (options_.steer && racing)
        Drive();
    else
        Release();
}

void Autopilot::Observe(float dt, std::vector<Obstacle>& out) {
    // Forget what has gone; follow what is there.
    std::erase_if(tracks_, [](const Track& t) { return !t.obj; });
    // One look over the world, then kind by kind as before.
    constexpr size_t kKindCount = std::size(kKinds);
    std::vector<std::vector<GameObject*>>& seen = seen_; // kept: no allocation per frame
    seen.resize(kKindCount);
    for (auto& v : seen)
        v.clear();
    wallsSeen_.clear();
    for (const auto& owned : world().objects()) {
        GameObject* o = owned.get();
        if (o->CompareTag("wall")) {
            if (!o->destroying() && o->activeInHierarchy()) wallsSeen_.push_back(o);
            continue;
        }
        for (size_t i = 0; i < kKindCount; ++i)
            if (o->CompareTag(kKinds[i].tag)) {
                if (!o->destroying() && o->activeInHierarchy()) seen[i].push_back(o);
                break;
            }
    }
    for (size_t i = 0; i < kKindCount; ++i) {
        const Kind& k = kKinds[i];
        for (GameObject* o : seen[i]) {
            Vec3 p3 = o->transform().position();
            Vec2 p{p3.x, p3.y};
            Track* t = nullptr;
            for (Track& c : tracks_)
                if (c.obj.get() == o) t = &c;
            if (!t) {
                tracks_.push_back({o->handle(), p, {}, p.x, p.x, 0, frame_});
                t = &tracks_.back();
                // Not seen moving yet: what a player expects of its kind.
                float speed = PlayerManager::Instance ? PlayerManager::Instance->GetSpeed() : 0;
                t->vel = {0, k.traffic ? -(speed - Constant::ENEMY_MAX_SPEED) : -speed};
            } else if (dt > 0 && t->seen == frame_ - 1) {
                Vec2 v = (p - t->pos) * (1 / dt);
                // Knocks and wall nudges jolt a body: smooth a little.
                t->vel = t->vel * 0.5f + v * 0.5f;
                t->pos = p;
                t->seen = frame_;
                // The band a weaving car sweeps, kept for a second.
                t->bandAge += dt;
                if (t->bandAge > 1.0f) {
                    t->minX = t->maxX = p.x;
                    t->bandAge = 0;
                }
            } else {
                t->pos = p;
                t->seen = frame_;
            }
            t->minX = std::min(t->minX, p.x);
            t->maxX = std::max(t->maxX, p.x);
            out.push_back({p.x, p.y, t->vel.x, t->vel.y, t->minX, t->maxX, k.halfWidth, k.halfLength,
                           k.weight, k.traffic});
        }
    }
}

void Autopilot::RoadEdges(Vec2 car, float speed) {
    left_.assign(kRows, -4.5f);
    right_.assign(kRows, 4.5f);
    // A wall's outline never changes: read it once per road piece, then only
    // follow where the piece has moved to. (Asking the physics instead would
    // bring its bodies up to date between steps, which a replay of this run's
    // input, having no autopilot, would not do.)
    std::erase_if(walls_, [](const Wall& w) { return !w.obj; });
    for (GameObject* o : wallsSeen_) {
        if (std::any_of(walls_.begin(), walls_.end(), [o](const Wall& w) { return w.obj.get() == o; }))
            continue;
        if (const Collider2D* c = o->GetComponent<Collider2D>()) {
            Wall w{o->handle(), c, Outline(c->shape()), 1e30f, -1e30f};
            for (Vec2 q : w.outline) {
                w.minY = std::min(w.minY, q.y);
                w.maxY = std::max(w.maxY, q.y);
            }
            walls_.push_back(std::move(w));
        }
    }
    // A row of road is where the car will be at that step: the road comes down at the car's speed.
    float height = 2 * kCarHalfLength + speed * kStep * kRowEvery;
    float first = car.y - height / 2,
          last = car.y + speed * kStep * static_cast<float>((kRows - 1) * kRowEvery) + height / 2;
    for (const Wall& w : walls_) {
        if (!w.collider->enabled || !w.obj->activeInHierarchy()) continue;
        Vec3 p3 = w.obj->transform().position();
        Vec2 p{p3.x, p3.y};
        float top = p.y + w.maxY, bottom = p.y + w.minY;
        if (top < first || bottom > last) continue;
        placed_.resize(w.outline.size());
        for (size_t i = 0; i < placed_.size(); ++i)
            placed_[i] = w.outline[i] + p;
        for (int r = 0; r < kRows; ++r) {
            float y = car.y + speed * kStep * static_cast<float>(r * kRowEvery);
            float y0 = y - height / 2, y1 = y + height / 2;
            // A row the piece does not reach has nothing to say about it.
            if (top < y0 || bottom > y1) continue;
            Reach(placed_, y0, y1, left_[static_cast<size_t>(r)], right_[static_cast<size_t>(r)]);
        }
    }
}

void Autopilot::Drive() {
    PlayerManager* car = PlayerManager::Instance.get();
    if (!car) return Release();
    float dt = world().time().deltaTime;
    Vec3 c3 = car->transform().position();
    float speed = car->GetSpeed();
    float lateral = Constant::CAR_MAX_LEFT_RIGHT_SPEED_TOUCH * speed / Constant::CAR_MAX_SPEED;
    // The touch already given moves the car once more before a new one counts.
    float frame = dt > 0 ? dt : 1.0f / 60;
    Vec2 at{c3.x + static_cast<float>(side_) * lateral * frame, c3.y};
    std::vector<Obstacle>& things = things_;
    things.clear();
    Observe(dt, things);
    RoadEdges(at, speed);

    // What each thing does at each step does not depend on the line: the
    // things level with the car then, and the band each may fill.
    std::vector<std::vector<Near>>& nearAt = nearAt_;
    nearAt.resize(kSteps);
    for (auto& v : nearAt)
        v.clear();
    for (int k = 0; k < kSteps; ++k) {
        float t = kStep * static_cast<float>(k);
        size_t r = static_cast<size_t>(std::min(k / kRowEvery, kRows - 1));
        for (size_t j = 0; j < things.size(); ++j) {
            const Obstacle& o = things[j];
            float y = o.y + o.vy * t;
            if (std::fabs(y - at.y) >= o.halfLength + kCarHalfLength + 0.1f) continue;
            // Traffic may swerve: allow for the way it moves and the band it has swept.
            float lo = o.x, hi = o.x, margin = 0.06f;
            if (o.traffic) {
                float drift = o.vx * std::min(t, 0.7f);
                lo = std::min({o.minX, o.x, o.x + drift});
                hi = std::max({o.maxX, o.x, o.x + drift});
                // ...but not through the walls.
                lo = std::max(lo, left_[r] + o.halfWidth);
                hi = std::min(hi, right_[r] - o.halfWidth);
                margin = 0.08f + 0.12f * t;
            }
            nearAt[static_cast<size_t>(k)].push_back(
                {j, lo - o.halfWidth - margin, hi + o.halfWidth + margin});
        }
    }

    float best = at.x, bestCost = 1e30f;
    int lines = static_cast<int>((kLineMax - kLineMin) / kLineStep + 0.5f) + 1;
    std::vector<float>& severity = severity_;
    std::vector<float>& when = when_;
    severity.assign(things.size(), 0.0f);
    when.assign(things.size(), 0.0f);
    // A line is dropped once it cannot beat the best so far: what it has met
    // counts at least at the lowest urgency, and the cans at most at the highest.
    float cans = 0;
    for (const Obstacle& o : things)
        if (o.weight < 0) cans += 1.5f * o.weight;
    // What every line meets at each step but its own x.
    struct StepAhead {
        float reach, urgency;
        size_t row;
    };
    std::array<StepAhead, kSteps> steps;
    for (int k = 0; k < kSteps; ++k) {
        float t = kStep * static_cast<float>(k);
        steps[static_cast<size_t>(k)] = {lateral * std::max(0.0f, t - frame), 1.5f - 0.5f * t / kHorizon,
                                         static_cast<size_t>(std::min(k / kRowEvery, kRows - 1))};
    }
    // Lines near the last choice first: a good best early drops more lines.
    int from = std::clamp(static_cast<int>(std::lround((target_ - kLineMin) / kLineStep)), 0, lines - 1);
    int bestIndex = lines;
    for (int tried = 0; tried < 2 * lines; ++tried) {
        int i = from + (tried % 2 ? -(tried + 1) / 2 : tried / 2);
        if (i < 0 || i >= lines) continue;
        float line = kLineMin + kLineStep * static_cast<float>(i);
        // Moving is cheap but not free, and a line kept from the last frame stops dithering.
        float cost = 0.3f * std::fabs(line - at.x) + 0.2f * std::fabs(line - target_);
        // Already dearer than the best before its first step: nothing it meets costs less than nothing.
        if (cost + cans > bestCost || (cost + cans == bestCost && i > bestIndex)) continue;
        std::fill(severity.begin(), severity.end(), 0.0f);
        float met = 0;
        bool dropped = false;
        for (int k = 0; k < kSteps; ++k) {
            const StepAhead& ahead = steps[static_cast<size_t>(k)];
            float reach = ahead.reach;
            float x = at.x + std::clamp(line - at.x, -reach, reach);
            float urgency = ahead.urgency;
            size_t r = ahead.row;
            if (k % kRowEvery == 0) {
                float clearance = std::min(x - kCarHalfWidth - left_[r], right_[r] - x - kCarHalfWidth);
                if (clearance < 0.04f) {
                    cost += 1200 * urgency;
                    break; // a crash ends the line
                }
                // A knock throws the car 0.65 aside: keep some room to the walls.
                if (clearance < 0.7f) cost += 8 * (0.7f - clearance) * urgency;
            }
            for (const Near& n : nearAt[static_cast<size_t>(k)]) {
                size_t j = n.j;
                const Obstacle& o = things[j];
                if (severity[j] >= 1) continue;
                // How far the car would have to move to get clear (> 0: it hits).
                float overlap = std::min(x + kCarHalfWidth - n.from, n.to - (x - kCarHalfWidth));
                float s = 0;
                if (o.weight < 0) {
                    s = overlap > 0.1f ? 1 : 0; // a can counts only when surely taken
                } else if (overlap > 0) {
                    s = 1;
                    // A knock slides the car 0.65 away, turned so that it is
                    // nearly 0.5 wide each side, for half a second of road:
                    // towards a near wall it ends in it.
                    if (o.weight < 1000) {
                        int dir = x > o.x ? 1 : -1;
                        float room = 10;
                        for (size_t q = r; q < std::min(r + 6, left_.size()); ++q)
                            room = std::min(room, dir > 0 ? right_[q] - x : x - left_[q]);
                        if (room < 0.65f + 0.48f + 0.05f) s = 1000 / o.weight;
                    }
                } else {
                    // A near miss is worth a little room.
                    constexpr float soft = 0.25f;
                    if (overlap > -soft) s = 0.25f * (1 + overlap / soft);
                }
                if (s > severity[j]) {
                    if (o.weight > 0) met += o.weight * (s - severity[j]);
                    severity[j] = s;
                    when[j] = urgency;
                }
            }
            float least = cost + met + cans;
            if (least > bestCost || (least == bestCost && i > bestIndex)) {
                dropped = true;
                break;
            }
        }
        if (dropped) continue;
        for (size_t j = 0; j < things.size(); ++j)
            cost += things[j].weight * severity[j] * when[j];
        // Of equal lines the leftmost, whatever the order they were tried in.
        if (cost < bestCost || (cost == bestCost && i < bestIndex)) {
            bestCost = cost;
            best = line;
            bestIndex = i;
        }
    }
    target_ = best;
    side_ = best < at.x - kDeadBand ? -1 : best > at.x + kDeadBand ? 1 : 0;
    Input* in = world().module<Input>();
    if (!in) return;
    if (side_ == 0) {
        in->clearSource(Input::Script);
        return;
    }
    const Screen& s = world().screen();
    Input::Source src;
    float w = static_cast<float>(s.width), h = static_cast<float>(s.height);
    src.touches.push_back({0, {side_ < 0 ? 0.25f * w : 0.75f * w, 0.3f * h}, TouchPhase::Began});
    in->setSource(Input::Script, src);
}
