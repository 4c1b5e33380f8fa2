/*
 * Drives the player's car: steering per frame, speed through routines, and the outcome of each
 * contact. A race starts in PrepareRunning, which leads to AccelerationSpeed; contacts then lead
 * to a crash, a sideways push or a pickup. Two flags tie the routines together: isImpact blocks
 * steering and further pushes, and isExplosion makes running ramps and slides give up. Speed
 * changes go through SetSpeed, which keeps the display and engine pitch in step. Handles to some
 * routines are kept so that a later one can stop an earlier one before both write the speed.
 */
#include "game/player/PlayerManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Trace.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/Constant.h"
#include "game/core/FunctionLibrary.h"
#include "game/core/GameManager.h"
#include "game/core/RunStats.h"
#include "game/core/SaveManager.h"
#include "game/frontend/AudioManager.h"
#include "game/ui/GUIManager.h"
#include "game/world/EnemyController.h"
#include "game/world/EnemyManager.h"

using namespace engine;

void PlayerManager::Describe(Fields<PlayerManager>& f) {
    f.required("gameManager", &PlayerManager::gameManager)
        .required("guiManager", &PlayerManager::guiManager)
        .required("enemyManager", &PlayerManager::enemyManager)
        .required("audioManager", &PlayerManager::audioManager)
        .required("deadPlayerPrefab", &PlayerManager::deadPlayerPrefab)
        .required("spriteRenderer", &PlayerManager::spriteRenderer)
        .required("polygon2D", &PlayerManager::polygon2D)
        .required("startPositionArray", &PlayerManager::startPositionArray)
        .required("reSpawnPositionArray", &PlayerManager::reSpawnPositionArray);
}

namespace {
// Climbs from the touched object through its parents, since the collider may sit below the object
// that holds the controller. Returns the nearest one, or null when there is none.
EnemyController* EnemyOf(GameObject& o) {
    for (Transform* t = &o.transform(); t; t = t->parent())
        if (auto* e = t->gameObject().GetComponent<EnemyController>()) return e;
    return nullptr;
}

// Away from the other object; equal x counts as left.
int PushDirection(const Transform& car, const Transform& other) {
    return car.position().x > other.position().x ? 1 : -1;
}
} // namespace

void PlayerManager::Awake() {
    Instance = HandleTo(this);
}

void PlayerManager::Start() {
    // at() checks the index, so a courseIndex without an entry throws instead of reading past the
    // array. A negative one becomes a huge size_t and fails the same check.
    transform().setPosition(startPositionArray.at(static_cast<size_t>(SaveManager::courseIndex)));
}

Vec3 PlayerManager::RespawnPosition() const {
    return reSpawnPositionArray.at(static_cast<size_t>(SaveManager::courseIndex));
}

// ---------------------------------------------------------------- steering

void PlayerManager::Update() {
    // No steering before the race runs or after it ends.
    if (!gameManager->GetGameState()) return;
    if (SaveManager::controlType != ControlType::TOUCH)
        TiltSteer();
    else
        TouchSteer();
}

void PlayerManager::TouchSteer() {
    const Input& input = world().requireModule<Input>();
    // While a push is under way ImpactPlayer sets the position itself and the car is turned, so
    // steering along its own axis would pull it off the slide.
    if (input.touchCount() == 0 || isImpact) return;
    float x = input.GetTouch(0).position.x;
    // Only the first touch counts. On a screen 1080 wide, x = 539 steers left and x = 540, the
    // exact middle, steers right.
    float direction = x < static_cast<float>(screen().width) * 0.5f ? -1.0f : 1.0f;
    horizontalVelocity = Vec3{1, 0, 0} * direction;
    // The step shrinks with the speed: at half of CAR_MAX_SPEED the car steers half as fast, and
    // at standstill not at all.
    transform().translateSelf(horizontalVelocity * (deltaTime() * Constant::CAR_MAX_LEFT_RIGHT_SPEED_TOUCH *
                                                    (speed / Constant::CAR_MAX_SPEED)));
}

void PlayerManager::TiltSteer() {
    const Input& input = world().requireModule<Input>();
    if (isImpact) return;
    Vec3 tilt{input.acceleration().x, 0, 0};
    // Only readings far beyond any real tilt are cut back; ordinary ones pass as they are.
    if (tilt.sqrMagnitude() > 120) tilt = {tilt.x > 0 ? 1.0f : -1.0f, 0, 0};
    transform().translateSelf(
        tilt * (deltaTime() * Constant::CAR_MAX_LEFT_RIGHT_SPEED_TILT * (speed / Constant::CAR_MAX_SPEED)));
}

// ---------------------------------------------------------------- speed

void PlayerManager::SetSpeed(float value, bool engineSound) {
    // engineSound is passed as false where the engine is about to be stopped, so that its pitch is
    // left alone.
    speed = value;
    guiManager->UpdateSpeed(speed);
    if (engineSound) UpdateEngineSound();
}

void PlayerManager::UpdateEngineSound() {
    // Maps standstill to pitch 0.8, half speed to 1.0 and full speed to 1.2.
    audioManager->UpdateEngine(speed / Constant::CAR_MAX_SPEED * 0.4f + 0.8f);
}

void PlayerManager::ShowCar(bool shown) {
    // Hides the sprite only; contacts go on unless the collider is disabled separately, as Crash
    // does.
    spriteRenderer->enabled = shown;
}

void PlayerManager::StartGame() {
    StartCoroutine(PrepareRunning());
}

Routine PlayerManager::PrepareRunning() {
    // The long intro runs once per visit to the menu, which sets the flag again. Its waits come to
    // 0.5 + 4 + 3 + 1.2 = 8.7 s, against 1.2 s for a restart.
    if (SaveManager::firstPlay) {
        SaveManager::firstPlay = false;
        co_await Seconds{0.5f};
        audioManager->PlayStartGame();
        co_await Seconds{4};
        // Three beeps, the car blinking between them, then the go signal.
        for (int beep = 0; beep < 3; ++beep) {
            // The first round finds the car visible already; later ones start hidden from the
            // round before.
            if (beep > 0) ShowCar(true);
            audioManager->PlayCount1();
            co_await Seconds{0.25f};
            ShowCar(false);
            co_await Seconds{0.25f};
            ShowCar(true);
            co_await Seconds{0.25f};
            ShowCar(false);
            co_await Seconds{0.25f};
        }
        // The last round ends with the car hidden, so it has to be shown again before the go
        // signal.
        ShowCar(true);
        audioManager->PlayCount2();
        SaveManager::enemySpeed = Constant::ENEMY_MAX_SPEED;
        co_await Seconds{1.2f};
    } else {
        SaveManager::enemySpeed = Constant::ENEMY_MAX_SPEED;
        co_await Seconds{1.2f};
    }
    gameManager->CountDown();
    // The ramp gives up as soon as GetGameState is false, so the race must be on by the time it
    // steps. The handle is kept so that SlowSpeedProcess can stop it.
    accelerationSpeedCourtine = StartCoroutine(AccelerationSpeed());
}

Routine PlayerManager::AccelerationSpeed() {
    audioManager->PlayEngine();
    auto racing = [this] { return gameManager->GetGameState(); };
    // Always from a standstill, whatever the speed was.
    co_await Over(Constant::ACCELERATION_TIME, [&](float k) {
        // Returning false ends the ramp early, when the race stops or the car blows up.
        if (!racing() || isExplosion) return false;
        SetSpeed(Lerp(0, Constant::CAR_MAX_SPEED, k));
        return true;
    });
    // The wait ends the same way whether the ramp finished or gave up, so the conditions are
    // tested again to choose between full speed and a stopped engine.
    if (!racing() || isExplosion) {
        SetSpeed(0, false);
        audioManager->StopEngine();
    } else {
        SetSpeed(Constant::CAR_MAX_SPEED);
    }
}

void PlayerManager::SlowSpeed() {
    // Kept so that GameWin can cancel the slow-down before it turns into a game over.
    slowSpeedCourtine = StartCoroutine(SlowSpeedProcess());
}

Routine PlayerManager::SlowSpeedProcess() {
    if (accelerationSpeedCourtine) {
        // Otherwise the start ramp would go on raising the speed while this routine lowers it.
        accelerationSpeedCourtine.Stop();
        accelerationSpeedCourtine = {};
    }
    // The collider stays solid until ReliveAfterGameOver makes it a trigger again.
    polygon2D->setTrigger(false);
    // Taken once, because each step overwrites speed; interpolating from the live value would slow
    // the car faster than a straight line.
    const float from = speed;
    co_await Over(Constant::PLAYER_SLOW_SPEED_TIME, [&](float k) { SetSpeed(Lerp(from, 0, k)); });
    // The car is brought to rest and turned upright before the game manager is told that the race
    // is over.
    GameOver();
    gameManager->GameOver();
}

void PlayerManager::GameOver() {
    SetSpeed(0, false);
    audioManager->StopEngine();
    transform().setEulerAngles({0, 0, 0});
}

// ---------------------------------------------------------------- contacts

void PlayerManager::OnTriggerEnter2D(const Collision& c) {
    // Contacts outside a race, or without an object, have no effect.
    if (!gameManager->GetGameState() || !c.gameObject) return;
    GameObject& other = *c.gameObject;
    const std::string& tag = c.tag();
    // These three wreck the car even in the middle of a push. The other tags are handled more
    // mildly, and an unknown tag is ignored.
    if (tag == "wall" || tag == "truck" || tag == "hole")
        Crash(other);
    else if (tag == "petrol")
        TakePetrol(other);
    else if (tag == "enemy")
        HitEnemy(other);
    else if (tag == "potholes")
        HitPothole(other);
}

void PlayerManager::Crash(GameObject& other) {
    isImpact = true;
    // Makes the speed ramps and a running slide stop at their next step, so none of them moves the
    // car or raises its speed again while it is wrecked.
    isExplosion = true;
    SetSpeed(0, false);
    audioManager->StopEngine();
    const Vec3 pos = transform().position();
    ++RunStats::crashes;
    Trace("crash", {{"tag", other.tag()}, {"x", pos.x}, {"y", pos.y}});
    gameManager->InstantiateExplosion(pos);
    // The position is passed by value, so the wreck appears where the crash happened even if the
    // car has moved by then.
    StartCoroutine(ShowDeadPlayer(pos));
    audioManager->PlayExplosion();
    ShowCar(false);
    // No contacts while the car is hidden; ReliveAfterCrash enables the collider again.
    polygon2D->enabled = false;
    StartCoroutine(ReliveAfterCrash());
    if (other.CompareTag("hole")) Destroy(other, 2);
    enemyManager->DisablePotholesInScreen();
}

void PlayerManager::TakePetrol(GameObject& can) {
    // Copied first, since the trace and the bonus label need it. There is no isImpact test: petrol
    // can be picked up during a slide.
    const Vec3 pos = can.transform().position();
    ++RunStats::pickups;
    Trace("pickup", {{"x", pos.x}, {"y", pos.y}});
    gameManager->UpdateFuelTime(Constant::BONUS_PETROL);
    gameManager->UpdateScore(Constant::SCORE_PETROL);
    audioManager->PlayPetrol();
    guiManager->ShowPointsBonus(pos + Vec3{0, 1, 0});
    Destroy(can);
}

void PlayerManager::HitEnemy(GameObject& enemy) {
    // A car already sliding sideways blows up whatever else runs into it.
    if (isImpact) {
        gameManager->InstantiateExplosion(enemy.transform().position());
        Destroy(enemy);
        return;
    }
    EnemyController* controller = EnemyOf(enemy);
    // A car still being pushed is not pushed again, so touching it twice counts once. An enemy
    // without a controller skips this test and still pushes the player.
    if (controller && controller->IsImpact()) return;
    if (controller) controller->SetIsImpact(true);
    int direction = StartPush(enemy, "enemy");
    audioManager->PlayImpact();
    // Goes in as a handle because the enemy may be destroyed during the half second of the push.
    StartCoroutine(ImpactEnemy(enemy.handle(), direction));
    // The slow-down sound follows 0.2 s after the impact. The lambda holds its own copy of the
    // audio handle.
    StartCoroutine(FunctionLibrary::CallWithDelay([am = audioManager] { am->PlaySlowSpeed(); }, 0.2f));
}

void PlayerManager::HitPothole(GameObject& pothole) {
    // A car already sliding passes over potholes without a second push.
    if (isImpact) return;
    StartPush(pothole, "potholes");
    StartCoroutine(FunctionLibrary::CallWithDelay([am = audioManager] { am->PlaySlowSpeed(); }, 0.2f));
}

int PlayerManager::StartPush(GameObject& other, const char* what) {
    isImpact = true;
    // Direction is 1 to the right and -1 to the left. A car at x = 1.0 touching something at x =
    // 0.4 gets 1, turns by 30 degrees and slides to 1.65. The value is returned so that HitEnemy
    // can send the enemy the other way.
    int direction = PushDirection(transform(), other.transform());
    ++RunStats::pushes;
    Trace("push", {{"tag", what}, {"direction", direction}, {"x", transform().position().x}});
    transform().setEulerAngles({0, 0, 30.0f * static_cast<float>(direction)});
    StartCoroutine(ImpactPlayer(direction));
    return direction;
}

Routine PlayerManager::ShowDeadPlayer(Vec3 pos) {
    co_await Seconds{1.5f};
    // The wreck shows from 1.5 s to 2.5 s after the crash, then is destroyed.
    Destroy(Instantiate(*deadPlayerPrefab, pos), 1);
}

// The car is never put back onto a standing hole (it would crash again at
// once): one overlapping its put-back place goes, as the hole that wrecked it.
void PlayerManager::ClearHolesUnderCar() {
    // Starts inside out, so that the first point replaces all four limits.
    Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    for (Vec2 p : polygon2D->points) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    // The outline's points are local and only the position is added, so the car must already be in
    // place and upright, as both callers see to. An outline from -0.4 to 0.4 by -0.9 to 0.9 gives
    // a box of 0.8 by 1.8 around the car.
    const Vec3 at = transform().position();
    QueryFilter mine;
    // Keeps the car's own collider out of the result.
    mine.ignore = &gameObject();
    for (Collider2D* c : world().requireModule<Physics2D>().OverlapBox(
             {at.x + (lo.x + hi.x) / 2, at.y + (lo.y + hi.y) / 2}, {hi.x - lo.x, hi.y - lo.y}, 0, mine))
        if (c->gameObject().CompareTag("hole")) {
            Trace("holeCleared", {{"x", c->transform().position().x}, {"y", c->transform().position().y}});
            c->enabled = false; // no contact before it is gone
            Destroy(c->gameObject());
        }
}

Routine PlayerManager::ReliveAfterCrash() {
    co_await Seconds{Constant::TIME_WAIT_RELIVE};
    isImpact = false;
    // Cleared before AccelerationSpeed starts, which would otherwise give up at once and stop the
    // engine.
    isExplosion = false;
    ShowCar(true);
    polygon2D->enabled = true;
    transform().setPosition(RespawnPosition());
    transform().setEulerAngles({0, 0, 0});
    // Comes after the move and the turn, since the box is measured from the car's current place.
    ClearHolesUnderCar();
    gameManager->UpdateFuelTime(Constant::SUBTRACT_FUEL_TIME);
    accelerationSpeedCourtine = StartCoroutine(AccelerationSpeed());
}

Routine PlayerManager::ImpactPlayer(int direction) {
    // A ramp left from an earlier push would raise the speed while this slide should hold it down.
    if (accelerationSpeedAfterImpactCourtine) {
        accelerationSpeedAfterImpactCourtine.Stop();
        accelerationSpeedAfterImpactCourtine = {};
    }
    SetSpeed(Constant::CAR_MAX_SPEED * Constant::PLAYER_SLOW_SPEED_PERCENT);
    const float duration = 0.5f;
    const float distance = 0.65f * static_cast<float>(direction);
    const Vec3 start = transform().position();
    const float endX = start.x + distance;
    co_await Over(duration, [&](float k) {
        if (isExplosion) return false;
        // Computed from the starting point each time, so y and z stay fixed during the slide and
        // only x moves, by 0.65 in half a second.
        transform().setPosition({Lerp(start.x, endX, k), start.y, start.z});
        return true;
    });
    // After a crash in mid-slide the flags, rotation and position are left to ReliveAfterCrash.
    if (!isExplosion) {
        isImpact = false;
        transform().setEulerAngles({0, 0, 0});
        Vec3 p = transform().position();
        // Keeps the x reached by the slide but returns the car to the respawn height.
        transform().setPosition({p.x, RespawnPosition().y, p.z});
    }
    // Started after a crash as well, where its first test fails and it ends without touching the
    // speed.
    accelerationSpeedAfterImpactCourtine = StartCoroutine(AccelerationSpeedAfterImpact());
}

// Routines step in the order they were started, so when a push lands during
// the start ramp this later one sets the speed last in each frame it runs.
Routine PlayerManager::AccelerationSpeedAfterImpact() {
    const float duration = Constant::PLAYER_ACCELERATION_SPEED_AFTER_IMPACT_TIMER;
    const float from = Constant::CAR_MAX_SPEED * Constant::PLAYER_SLOW_SPEED_PERCENT;
    // When this fails the ramp just ends and, unlike AccelerationSpeed, sets no speed of its own:
    // a crash has already set it to zero.
    auto going = [this] { return !isExplosion && gameManager->GetGameState(); };
    co_await Over(duration, [&](float k) {
        if (!going()) return false;
        SetSpeed(Lerp(from, Constant::CAR_MAX_SPEED, k));
        return true;
    });
    if (going()) SetSpeed(Constant::CAR_MAX_SPEED);
}

Routine PlayerManager::ImpactEnemy(Handle<GameObject> enemy, int direction) {
    const float duration = 0.5f;
    const Vec3 offset{-0.7f * static_cast<float>(direction), 0.7f, 0};
    co_await Over(duration, [&](float) {
        // Tested at every step, because the enemy can be destroyed while it is being pushed.
        if (!enemy) return false;
        // Adds a share of the offset per frame instead of setting a position, so the enemy's own
        // movement still counts. At 60 frames a second that is about 0.023 on each axis, reaching
        // 0.7 after 30 frames.
        enemy->transform().translateSelf(offset * (deltaTime() / duration));
        return true;
    });
    if (enemy)
        if (EnemyController* c = EnemyOf(*enemy)) c->SetIsImpact(false);
}

// ---------------------------------------------------------------- end of a race

void PlayerManager::GameWin() {
    // Without this the slow-down would run to its end and report a game over after the win.
    if (slowSpeedCourtine) {
        slowSpeedCourtine.Stop();
        slowSpeedCourtine = {};
    }
    SetSpeed(0, false);
    audioManager->StopEngine();
    // Solid from here on: the car pushes through the traffic as it drives out of view.
    polygon2D->setTrigger(false);
}

void PlayerManager::ReliveAfterGameOver() {
    // Undoes the solid collider that SlowSpeedProcess left behind.
    polygon2D->setTrigger(true);
    transform().setPosition(RespawnPosition());
    transform().setEulerAngles({0, 0, 0});
    ClearHolesUnderCar();
    // The race state must be on again by now, or the ramp ends at once with the engine stopped.
    accelerationSpeedCourtine = StartCoroutine(AccelerationSpeed());
}
