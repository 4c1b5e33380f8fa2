// What the game reads from a template before any copy exists: its own
// placement and its components' values, taken from an included template
// where it says nothing itself.
#include <gtest/gtest.h>

#include "game/HeadlessGame.h"
#include "game/world/TemplateData.h"
#include "tests/support/Printers.h"

using engine::Json;
using engine::Vec3;

TEST(TemplateData, ReadsItsOwnValuesOrThoseOfTheTemplateItIncludes) {
    HeadlessGame g({.scene = -1});
    auto& assets = g.world().assets();
    assets.addTemplate("t_base", Json::parse(R"({"name": "Base", "position": [1, 2, 3],
        "components": [{"type": "RectTransform", "sizeDelta": [150, 90]}, {"type": "MapElement", "height": 16}]})"));
    assets.addTemplate("t_own", Json::parse(R"({"template": "t_base", "position": [4, "x"],
        "components": [{"type": "MapElement", "height": 8}]})"));
    assets.addTemplate("t_bare", Json::parse(R"({"template": "t_base"})"));
    struct Case {
        const char* templ;
        Vec3 position;
        float height;
        Vec3 size;
    } cases[] = {
        {"t_base", {1, 2, 3}, 16, {150, 90, 0}},
        {"t_own", {4, 0, 0}, 8, {150, 90, 0}}, // what is not a number reads 0
        {"t_bare", {1, 2, 3}, 16, {150, 90, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templ);
        const engine::Template& t = assets.templ(c.templ);
        EXPECT_EQ(templatedata::Position(t), c.position);
        EXPECT_EQ(templatedata::Number(t, "MapElement", "height", -1), c.height);
        EXPECT_EQ(templatedata::Numbers(t, "RectTransform", "sizeDelta", {}), c.size);
        EXPECT_EQ(templatedata::Number(t, "FinishBox", "distance", -1), -1) << "no such component";
    }
}
