// The menu at every supported shape, from 1:3 to 2:1: the road's decoration
// clear of the title, the small texts on plates rather than over lane lines,
// and the footer hint on one line.
#include <gtest/gtest.h>

#include "engine/render/Bitmap.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/HeadlessGame.h"

namespace {

using engine::Rect;

Rect ScreenRect(HeadlessGame& g, const char* name) {
    engine::GameObject* o = g.find(name);
    EXPECT_NE(o, nullptr) << name;
    return o ? engine::RectTransform::Place(*o).rect() : Rect{};
}

bool Inside(const Rect& in, const Rect& out) {
    return in.x >= out.x && in.y >= out.y && in.xMax() <= out.xMax() && in.yMax() <= out.yMax();
}

bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

struct Shape {
    int width, height;
};

TEST(MenuLayout, AtEveryShapeTheDecorationTheSmallTextsAndTheHintFit) {
    const Shape shapes[] = {{300, 900},   {360, 1020},  {600, 1800}, {1080, 2400},
                            {1080, 1920}, {1440, 1080}, {1200, 600}, {1800, 900}};
    for (const Shape s : shapes) {
        SCOPED_TRACE(testing::Message() << s.width << "x" << s.height);
        HeadlessGame g({.scene = 0, .width = s.width, .height = s.height, .drawing = true});
        g.find("TiltHint")->SetActive(true); // as without a sensor
        g.frames(2);

        // The decoration car, where the camera puts it on the screen.
        engine::GameObject* car = g.find("BackdropCar");
        engine::Camera* cam = engine::Camera::main(g.world());
        ASSERT_TRUE(car && cam);
        const engine::Vec2 size = car->GetComponent<engine::SpriteRenderer>()->size;
        const engine::Vec3 c = car->transform().position();
        const engine::Vec3 lo = cam->WorldToScreenPoint({c.x - size.x / 2, c.y - size.y / 2, 0});
        const engine::Vec3 hi = cam->WorldToScreenPoint({c.x + size.x / 2, c.y + size.y / 2, 0});
        const Rect carRect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
        EXPECT_FALSE(Overlap(carRect, ScreenRect(g, "Title")));
        EXPECT_FALSE(Overlap(carRect, ScreenRect(g, "Logo")));

        EXPECT_TRUE(Inside(ScreenRect(g, "TiltHint"), ScreenRect(g, "SteeringPanel")));
        const Rect plate = ScreenRect(g, "HintPlate");
        EXPECT_TRUE(Inside(ScreenRect(g, "Hint"), plate));

        // Drawn on one line: what the hint adds to the picture stays on the
        // plate, none of it in the margin above or below where a second line
        // would go.
        const engine::Bitmap with = g.engine().renderer()->capture();
        // The menu keeps its hint shown, so the hint's text is made clear instead.
        g.find("Hint")->GetComponent<engine::Text>()->color.a = 0;
        g.frames(1);
        const engine::Bitmap without = g.engine().renderer()->capture();
        const int left = (with.width - g.world().screen().width) / 2;
        const float margin = plate.height * 0.6f;
        int letters = 0, outside = 0;
        for (int y = static_cast<int>(plate.y - margin); y < static_cast<int>(plate.yMax() + margin); ++y)
            for (int x = static_cast<int>(plate.x); x < static_cast<int>(plate.xMax()); ++x) {
                if (with.pixel(x + left, y) == without.pixel(x + left, y)) continue;
                ++letters;
                outside += static_cast<float>(y) < plate.y || static_cast<float>(y) >= plate.yMax();
            }
        EXPECT_GT(letters, 0);
        EXPECT_EQ(outside, 0);
    }
}

} // namespace
