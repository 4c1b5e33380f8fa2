#pragma once
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Module.h"
#include "engine/input/Input.h"
#include "engine/render/DrawLayer.h"
#include "engine/render/DrawTypes.h"

namespace engine {

class Button;
class Canvas;
struct UiPlacement;

// Runs the interface: turns the frame's pointer and key events, in the order
// they happened, into button clicks at the start of the frame (add it after
// Input); each pointer presses on its own. It draws canvases
// over the world as a layer of the world's Renderer (found on the first frame,
// or given with Renderer::addLayer).
class UiSystem : public Module, public DrawLayer {
  public:
    void beginFrame(World& w) override;
    void sceneUnloaded(World& w) override;
    void drawLayer(World& w, Renderer& r) override;
    void usedSprites(World& w, std::vector<std::string>& out) override;

    // Presses the object's button as a tap would; false when it has none or
    // the button is hidden or not interactable.
    bool click(GameObject& o);
    // The button a press at this screen point reaches (interactable or not):
    // null when nothing is there or something that is not a button covers it.
    Button* buttonAt(World& w, Vec2 screenPoint) const;

    GameObject* focused() const { return focus_.get(); }
    void setFocus(GameObject* o);
    bool focusVisible() const { return focusVisible_; }

    // Root canvases in drawing order.
    static std::vector<Canvas*> Canvases(World& w);

    Color focusColor{1, 0.85f, 0.2f, 1};
    float focusWidth = 6; // canvas units

  private:
    struct Element {
        GameObject* obj;
        Rect rect;
    };
    std::vector<Element> layout(World& w) const;
    // The buttons keys can reach, in reading order: rows top to bottom, each
    // left to right. Keys reach only what a tap at the button's centre would:
    // a panel or shield over the menu keeps the focus off what it covers.
    std::vector<Button*> focusOrder(World& w) const;
    bool reachable(World& w, const Button& b) const;
    void navigate(World& w, NavKey k);
    void submit(World& w);
    void pointerEvent(World& w, const InputEvent& e);
    Button* focusedButton(World& w) const;

    void light(Button& b, bool pressed);

    struct Press {
        int pointer;
        Handle<GameObject> button;
    };
    std::vector<Press> presses_;
    Handle<GameObject> focus_;
    bool keysLast_ = false; // the last input was a key, not a pointer
    // The buttons drawn pressed or focused this frame: only they need their
    // look reset at the next, not every button of the world.
    std::vector<Handle<GameObject>> lit_;
    bool focusVisible_ = false;
};

// RectTransform, Canvas, CanvasScaler, Text, Image and Button for data files.
void RegisterUiComponents();

} // namespace engine
