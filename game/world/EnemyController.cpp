/*
 * Moves one traffic vehicle relative to the player's car, starts its single manoeuvre when the
 * player is near, and settles its contacts. Update does the vertical motion while the manoeuvre
 * coroutines add sideways pushes on top. The two meet the collision handlers through shared flags:
 * a wall contact sets pauseMove and a knock is recorded in _isImpact, and either one ends a
 * running push. Score is paid once per vehicle, whether it is passed or wrecked.
 */
#include "game/world/EnemyController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Trace.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "engine/physics/Collision.h"
#include "game/core/Constant.h"
#include "game/core/GameManager.h"
#include "game/core/PlayingBand.h"
#include "game/core/SaveManager.h"
#include "game/frontend/AudioManager.h"
#include "game/player/PlayerManager.h"
#include "game/world/DriveOff.h"

using namespace engine;

void StraightenTowardsUpright(Transform& t, float f) {
    Vec3 e = t.eulerAngles();
    if (e.x == 0 && e.y == 0 && e.z == 0) return;
    auto towardsZero = [f](float deg) {
        float a = std::remainder(deg, 360.0f); // the short way round
        return a * (1 - f);
    };
    t.setEulerAngles({towardsZero(e.x), towardsZero(e.y), towardsZero(e.z)});
}

void EnemyController::Describe(Fields<EnemyController>& f) {
    f("moveOneSide", &EnemyController::moveOneSide)("moveTwoSide", &EnemyController::moveTwoSide)(
        "moveAI", &EnemyController::moveAI)("moveLoop", &EnemyController::moveLoop)(
        "moveSpeed", &EnemyController::moveSpeed)("distance", &EnemyController::distance)(
        "isTruck", &EnemyController::isTruck);
}

void EnemyController::Reference(Handle<GameManager> gm, Handle<PlayerManager> pm) {
    gameManager = gm;
    playerManager = pm;
}

void EnemyController::Update() {
    Transform& t = transform();
    // The share grows with the clock, 0.3 at a reading of 3 and full from 10 on. Above 1 it would
    // swing the car past upright, hence the limit.
    StraightenTowardsUpright(t, std::min(0.1f * static_cast<float>(time().time), 1.0f));

    const float before = t.position().y;
    const float speed = playerManager->GetSpeed();
    // During the preview the car comes down with the road itself; afterwards only the speed
    // difference counts. At 8 against 5 it closes in by 3, and at 2 against 5 it climbs by 3.
    const float closing = preview.Active() ? speed : speed - SaveManager::enemySpeed;
    preview.Drop(speed * deltaTime());
    t.translateSelf({0, -closing * deltaTime(), 0});

    Vec3 p = t.position();
    // DriveOff has disabled this behaviour and taken over the object, so nothing below may run for
    // it.
    if (DriveOff::Passed(before, p.y)) {
        DriveOff::Begin(*this, playerManager);
        return;
    }
    if (p.y < Constant::ENEMY_POS_Y_TO_ADD_SCORE) AddScore();
    if (PlayingBand::Outside(p.y)) Destroy(gameObject());

    Vec3 player = playerManager->transform().position();
    bool near = p.y <= player.y + distance;
    // isMoving is never cleared, which limits a car to one manoeuvre. If several move flags are
    // set, the first in this chain wins; moveAI ignores the sign of moveDistance and heads for the
    // player's side.
    if (!isMoving && near) {
        bool started = true;
        if (moveOneSide)
            StartCoroutine(MoveOneSide(moveDistance));
        else if (moveTwoSide)
            StartCoroutine(MoveTwoSide(moveDistance));
        else if (moveAI)
            StartCoroutine(MoveOneSide(p.x >= player.x ? -std::fabs(moveDistance) : std::fabs(moveDistance)));
        else if (moveLoop)
            StartCoroutine(MoveLoop(moveDistance));
        else
            started = false;
        if (started) {
            isMoving = true;
            AudioManager::Instance->PlayEnemyMove();
        }
    }
    if (isTruck && !isTruckSound && near) {
        isTruckSound = true;
        AudioManager::Instance->PlayTruck();
    }
}

// One sideways push of `offset` at moveSpeed; it gives up, without moving
// again, as soon as the car is knocked by the player or touches a wall.
Routine EnemyController::Push(float offset) {
    // An offset of 1.5 at speed 3 takes 0.5 seconds. The lambda may hold references because offset
    // and duration live in this coroutine's frame while it waits.
    const float duration = std::fabs(offset) / moveSpeed;
    co_await Over(duration, [&](float) {
        if (_isImpact || pauseMove) return false;
        transform().translateSelf({offset * (deltaTime() / duration), 0, 0});
        return true;
    });
}

Routine EnemyController::MoveOneSide(float moveOffset) {
    co_await Push(moveOffset);
}

// Both pushes go the same way, 1.6 offsets in all. If a wall cuts the first short, the second
// still moves the car once pauseMove has cleared.
Routine EnemyController::MoveTwoSide(float moveOffset) {
    co_await Push(0.8f * moveOffset);
    co_await Seconds{0.072f};
    co_await Push(0.8f * moveOffset);
}

// Eight legs go out and seven come back, so an undisturbed run ends one offset from where it
// began.
Routine EnemyController::MoveLoop(float moveOffset) {
    for (int k = 0; k < 15; ++k) {
        float leg = k % 2 == 0 ? moveOffset : -moveOffset;
        co_await Push(leg);
    }
}

void EnemyController::AddScore() {
    if (addScore) return;
    addScore = true;
    gameManager->UpdateScore(Constant::SCORE_ENEMY);
}

void EnemyController::Wreck(const char* cause) {
    AddScore();
    Vec3 p = transform().position();
    Trace("enemyWrecked", {{"name", gameObject().name()}, {"by", cause}, {"x", p.x}, {"y", p.y}});
    gameManager->InstantiateExplosion(p);
    Destroy(gameObject());
}

void EnemyController::OnCollisionEnter2D(const Collision& c) {
    if (gameObject().destroying()) return;
    const std::string& tag = c.tag();
    const bool traffic = tag == "truck" || tag == "hole" || tag == "enemy";
    // Traffic contacts do not count while either party is still in its preview.
    if (traffic && (preview.Active() || (c.gameObject && RoadPreview::Left(*c.gameObject) > 0))) return;
    if (tag == "truck" || tag == "hole") {
        Wreck(tag.c_str());
    } else if (tag == "enemy") {
        // Of two cars that meet, the lower one is wrecked; the other's own handler finds itself
        // higher and leaves it be.
        if (c.gameObject && transform().position().y < c.gameObject->transform().position().y) Wreck("enemy");
    } else if (tag == "wall") {
        if (_isImpact)
            Wreck("wall");
        else
            pauseMove = true;
    }
    // Goes around Wreck, so this explosion pays no score.
    if (tag == "Player" && !gameManager->GetGameState() && !gameObject().destroying()) {
        if (c.gameObject) c.gameObject->transform().setEulerAngles({0, 0, 0});
        gameManager->InstantiateExplosion(transform().position());
        Destroy(gameObject());
    }
}

// Sets the pause again on each contact, since leaving one wall clears it even while another still
// touches. The nudge moves the car away from the contact point.
void EnemyController::OnCollisionStay2D(const Collision& c) {
    if (c.tag() != "wall" || _isImpact || gameObject().destroying()) return;
    pauseMove = true;
    if (c.contacts.empty()) return;
    float nudge = c.contacts.front().x > transform().position().x ? -0.03f : 0.03f;
    transform().translateSelf({nudge, 0, 0});
}

void EnemyController::OnCollisionExit2D(const Collision& c) {
    if (c.tag() == "wall" && !_isImpact) pauseMove = false;
}
