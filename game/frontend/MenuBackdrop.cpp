#include "game/frontend/MenuBackdrop.h"

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasScaler.h"

using namespace engine;

void MenuBackdrop::Describe(Fields<MenuBackdrop>& f) {
    f.required("canvasScaler", &MenuBackdrop::canvasScaler);
}

void MenuBackdrop::Start() {
    Fit();
}

// A desktop window can change shape at any time.
void MenuBackdrop::Update() {
    if (screen().width != laidWidth_ || screen().height != laidHeight_) Fit();
}

void MenuBackdrop::Fit() {
    laidWidth_ = screen().width;
    laidHeight_ = screen().height;
    Camera* cam = Camera::main();
    if (!cam) return;
    if (sceneSize_ == 0) sceneSize_ = cam->orthographicSize;
    const Vec2 ref = canvasScaler->referenceResolution;
    const float a = cam->aspect();
    // Same world width as at the reference shape, growing both ways about
    // the centre, as the interface does.
    cam->orthographicSize = a < ref.x / ref.y ? ((ref.x / a) * sceneSize_) / ref.y : sceneSize_;
}
