#pragma once
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine {
class CanvasScaler;
}

// The road behind the menu. The menu's interface scales with the screen's
// width and stays centred; on a screen taller than the reference the road
// does the same, so the decoration stands where it does at the reference
// shape (clear of the title) and the lane lines pass the same texts.
class MenuBackdrop : public engine::Component {
  public:
    engine::Handle<engine::CanvasScaler> canvasScaler;

    static void Describe(engine::Fields<MenuBackdrop>& f);
    void Start() override;
    void Update() override;

  private:
    void Fit();
    float sceneSize_ = 0;
    int laidWidth_ = 0, laidHeight_ = 0;
};
