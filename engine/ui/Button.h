#pragma once
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine {

// Pressed by a tap or click inside it (press and release on it), or by the
// Submit key while focused. Its state tints the Image on the same object.
// Keys move the focus among the navigable buttons a tap could reach; when the
// focus has nowhere to be (a panel opened over it), a reachable default takes it.
class Button : public Component {
  public:
    bool interactable = true;
    bool navigable = true;          // false: only pointers press it (a button over a race steered by keys)
    bool defaultFocus = false;      // a panel's first choice for Enter
    std::vector<MethodRef> onClick; // bound by data
    std::vector<std::function<void()>> listeners; // added by code
    Color normalColor = Color::white();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    static void Describe(Fields<Button>& f);
    void AddListener(std::function<void()> f) { listeners.push_back(std::move(f)); }
    bool usable() const { return interactable && isActiveAndEnabled(); }
    // Runs onClick, then the listeners, whatever the state.
    void Invoke();
    Color tint() const;
    bool pressed() const { return pressed_; }
    bool focused() const { return focused_; }

  private:
    friend class UiSystem;
    bool pressed_ = false;
    bool focused_ = false;
};

} // namespace engine
