/*
 * Places the figure just below the camera's view, starts its sound and runs a coroutine that
 * carries it past the top edge, then adds the score, shows the bonus and destroys the object.
 * Start sets the position before starting Move, because Move takes its starting point from the
 * transform.
 */
#include "game/world/SuperMan.h"

#include <algorithm>

#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "game/core/Constant.h"
#include "game/core/GameManager.h"
#include "game/frontend/AudioManager.h"
#include "game/ui/GUIManager.h"

using namespace engine;

namespace {
// Half the figure's drawn height: it starts and ends just off screen.
constexpr float kHalfFigure = 0.64f;

struct View {
    float y, half;
};
View CameraView() {
    const Camera& cam = Camera::requireMain();
    return {cam.transform().position().y, cam.orthographicSize};
}
} // namespace

void SuperMan::Start() {
    View v = CameraView();
    Vec3 p = transform().position();
    transform().setPosition({p.x, v.y - v.half - kHalfFigure, 0});
    AudioManager::Instance->PlaySuperMan();
    StartCoroutine(Move());
}

Routine SuperMan::Move() {
    View v = CameraView();
    const Vec3 start = transform().position();
    // With the camera at y 0 and a half height of 5, the flight runs from -5.64 to 5.64.
    const float finishY = v.y + v.half + kHalfFigure;
    co_await Over(timeMove, [&](float k) {
        transform().setPosition({start.x, Lerp(start.y, finishY, k), start.z});
    });
    GameManager::Instance->UpdateScore(Constant::SCORE_SUPERMAN);
    GUIManager::Instance->ShowPointsBonus({start.x, 0.925f * 2 * v.half, 0});
    Destroy(gameObject());
}
