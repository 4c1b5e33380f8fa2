#pragma once
// What the interface and the car may not do at any screen shape: reach off the
// game's screen or into the device's edges (its safe insets), or lie under the
// banner. One line for each offender, empty when all is in place (y up).
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/HeadlessGame.h"
#include "game/frontend/AdsManager.h"
#include "game/services/AdsSetup.h"

namespace testsupport {

// A test over shapes or devices with the house network's banner up, and off again after.
template <class Param> class WithHouseBanner : public ::testing::TestWithParam<Param> {
  protected:
    void SetUp() override { ASSERT_TRUE(ConfigureAds("house")); }
    void TearDown() override { ConfigureAds("off"); }
};

inline float Banner() {
    return AdsManager::Instance ? AdsManager::Instance->GetBannerHeight() : 0.0f;
}

inline std::string Misplaced(HeadlessGame& g, const std::string& where) {
    const engine::Screen& s = g.world().screen();
    const float slack = 0.5f, floor = s.safe.bottom + Banner();
    std::ostringstream bad;
    auto check = [&](const std::string& what, engine::Rect r) {
        if (r.x < s.safe.left - slack || r.xMax() > static_cast<float>(s.width) - s.safe.right + slack ||
            r.yMax() > static_cast<float>(s.height) - s.safe.top + slack || r.y < -slack)
            bad << where << ": " << what << " off the screen or in the device's edges (" << r.x << "," << r.y
                << " " << r.width << "x" << r.height << ")\n";
        else if (r.y < floor - slack)
            bad << where << ": " << what << " under the banner or the home indicator (" << r.y << " < "
                << floor << ")\n";
    };
    for (const auto& o : g.world().objects()) {
        if (o->destroying() || !o->activeInHierarchy()) continue;
        const auto* rt = o->GetComponent<engine::RectTransform>();
        if (!rt) continue;
        const auto* button = o->GetComponent<engine::Button>();
        const auto* text = o->GetComponent<engine::Text>();
        if ((button && button->usable()) || (text && !text->text.empty())) check(o->name(), rt->screenRect());
    }
    if (engine::GameObject* car = g.find("Player"); car && car->activeInHierarchy()) {
        const engine::Camera* cam = engine::Camera::main(g.world());
        const auto* sprite = car->GetComponent<engine::SpriteRenderer>();
        if (cam && sprite) {
            const float k = cam->pixelsPerUnit();
            const engine::Vec3 at = cam->WorldToScreenPoint(car->transform().position());
            check("the car", {at.x - sprite->size.x * k / 2, at.y - sprite->size.y * k / 2,
                              sprite->size.x * k, sprite->size.y * k});
        }
    }
    return bad.str();
}

} // namespace testsupport
