/*
 * Checks the camera's mapping between world units and screen pixels in both directions, for
 * upright and wide screens, and which camera counts as the main one. The mapping takes its pixel
 * size from the World's screen, so each test sets that first.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/render/Camera.h"

using namespace engine;

namespace {

struct CameraCase {
    const char* name;
    int screenW, screenH;
    float size;
    Vec3 cameraAt, world;
    Vec2 screen;
    // Makes a failing case print its name instead of its raw bytes.
    friend void PrintTo(const CameraCase& c, std::ostream* os) { *os << c.name; }
};

class CameraMapping : public ::testing::TestWithParam<CameraCase> {};

// In PortraitOffCentre the point (1, 2) lands at 540 + 192 = 732 and 960 + 2 x 192 = 1344. Half
// the size doubles the scale: LandscapeHalfSize has 216 px a unit, so (-1, -1) lands at 960 - 216
// = 744 and 540 - 216 = 324.
TEST_P(CameraMapping, WorldPointsLandWhereTheScreenShapeSays) {
    const CameraCase& c = GetParam();
    World w;
    w.screen().width = c.screenW;
    w.screen().height = c.screenH;
    GameObject& o = w.CreateObject("cam");
    o.transform().setPosition(c.cameraAt);
    Camera& cam = o.AddComponent<Camera>();
    cam.orthographicSize = c.size;
    Vec3 s = cam.WorldToScreenPoint(c.world);
    EXPECT_NEAR(s.x, c.screen.x, 1e-3);
    EXPECT_NEAR(s.y, c.screen.y, 1e-3);
    // The way back starts from the expected pixel, not the computed one, so an error in one
    // direction cannot cancel out in the other.
    Vec3 back = cam.ScreenToWorldPoint({c.screen.x, c.screen.y, 0});
    EXPECT_NEAR(back.x, c.world.x, 1e-4);
    EXPECT_NEAR(back.y, c.world.y, 1e-4);
}

// 9:16 at size 5: 192 px a unit, 5.625 units across. 16:9 at size 5: 108 px a
// unit, the height still 10 units and the width 17.8.
INSTANTIATE_TEST_SUITE_P(
    Shapes, CameraMapping,
    ::testing::Values(
        CameraCase{"PortraitCentre", 1080, 1920, 5, {0, 0, -10}, {0, 0, 0}, {540, 960}},
        CameraCase{"PortraitOffCentre", 1080, 1920, 5, {0, 0, -10}, {1, 2, 0}, {732, 1344}},
        CameraCase{"PortraitBottomLeft", 1080, 1920, 5, {0, 0, -10}, {-2.8125f, -5, 0}, {0, 0}},
        CameraCase{"PortraitCameraRaised", 1080, 1920, 5, {0, 40, -10}, {2.8125f, 45, 0}, {1080, 1920}},
        CameraCase{"LandscapeTopEdge", 1920, 1080, 5, {0, 0, -10}, {5, 5, 0}, {1500, 1080}},
        CameraCase{"LandscapeCameraMoved", 1920, 1080, 5, {10, 3, -10}, {10, 3, 0}, {960, 540}},
        CameraCase{"LandscapeHalfSize", 1920, 1080, 2.5f, {0, 0, -10}, {-1, -1, 0}, {744, 324}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Camera, MainIsTheFirstActiveCamera) {
    World w;
    GameObject& a = w.CreateObject("a");
    a.AddComponent<Camera>();
    GameObject& b = w.CreateObject("b");
    Camera& cb = b.AddComponent<Camera>();
    EXPECT_EQ(Camera::main(w), a.GetComponent<Camera>());
    // An inactive object's camera is passed over, and the next one made takes its place.
    a.SetActive(false);
    EXPECT_EQ(Camera::main(w), &cb);
    w.screen().width = 1920;
    w.screen().height = 1080;
    EXPECT_NEAR(cb.aspect(), 16.0f / 9.0f, 1e-6);
}

} // namespace
