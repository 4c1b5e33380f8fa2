// One software-rendered portrait frame of a busy race: 50 sprites (road
// tiles, cars, built-in shapes, some turned) and 10 labels.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/Assets.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

using namespace engine;

namespace {

// Member order matters: the world is declared after the renderer and the UI system it is connected
// to by pointer, so it is destroyed before them. labels holds plain pointers to components created
// in the world and owns nothing.
struct Scene {
    std::unique_ptr<Renderer> renderer = Renderer::Offscreen(1080, 1920);
    UiSystem ui;
    World world;
    std::vector<Text*> labels;

    Scene() {
        world.assets().setDataDir(KESTRUN_TEST_DATA_DIR);
        world.addModule(renderer.get());
        renderer->addLayer(&ui);
        world.CreateObject("camera").AddComponent<Camera>();
        const char* cars[] = {"car_red", "car_blue", "car_yellow", "car_green"};
        for (int i = 0; i < 50; ++i) {
            GameObject& o = world.CreateObject("s" + std::to_string(i));
            auto& s = o.AddComponent<SpriteRenderer>();
            // Six tiles, each 2 high, sit at y = -5, -3, -1, 1, 3 and 5. The width 5.625 is 10 *
            // 1080 / 1920, which matches the picture's shape for a height of 10.
            if (i < 6) { // the road, edge to edge
                s.sprite = "road";
                s.size = {5.625f, 2};
                o.transform().setPosition({0, -5.0f + 2 * static_cast<float>(i), 0});
            } else {
                // Sprite 6 is a circle, 7 is cars[3] and 8 is a square. Since 3 and 4 share no
                // factor, all four car pictures turn up.
                s.sprite = i % 3 == 0 ? "circle" : i % 3 == 1 ? cars[i % 4] : "square";
                s.size = {0.8f, 1.6f};
                s.sortingOrder = 1;
                // Six columns from -2.5 to 2.5. The same column comes round every 6 sprites, 1.2
                // higher, which is less than the 1.6 height, so neighbours in a column overlap and
                // are drawn over each other.
                o.transform().setPosition(
                    {-2.5f + static_cast<float>(i % 6), -4.5f + 0.2f * static_cast<float>(i), 0});
                if (i % 5 == 0) o.transform().setEulerAngles({0, 0, 15.0f * static_cast<float>(i)});
            }
        }
        GameObject& canvas = world.CreateObject("canvas");
        canvas.AddComponent<Canvas>();
        canvas.AddComponent<CanvasScaler>();
        for (int i = 0; i < 10; ++i) {
            GameObject& o = world.CreateObject("label", &canvas.transform());
            auto& rt = o.AddComponent<RectTransform>();
            rt.anchorMin = {0, 1};
            rt.anchorMax = {1, 1};
            rt.pivot = {0.5f, 1};
            rt.sizeDelta = {-80, 120};
            // Labels 120 high at steps of 170 leave a gap of 50 between them.
            rt.anchoredPosition = {0, -40 - 170 * static_cast<float>(i)};
            auto& t = o.AddComponent<Text>();
            t.text = "Label " + std::to_string(i);
            t.fontSize = 64;
            t.color = Color::white();
            t.alignment = i % 2 ? TextAnchor::MiddleRight : TextAnchor::MiddleLeft;
            t.outlineWidth = i == 0 ? 4 : 0;
            labels.push_back(&t);
        }
    }
};

void BM_RenderFrame1080x1920(benchmark::State& state) {
    Scene s;
    s.renderer->render(s.world); // textures loaded once, as in a running game
    int frame = 0;
    for (auto _ : state) {
        // Building this string is inside the timed loop and counts towards the result; building
        // the scene is not.
        s.labels[0]->text = "SCORE " + std::to_string(frame++); // one label changes each frame
        s.renderer->render(s.world);
    }
}
BENCHMARK(BM_RenderFrame1080x1920)->Unit(benchmark::kMillisecond);

} // namespace
