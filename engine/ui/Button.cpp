/*
 * Runs a button's handlers and derives its colour from its state; UiSystem sets the pressed and
 * focused flags.
 */
#include "engine/ui/Button.h"

namespace engine {

void Button::Describe(Fields<Button>& f) {
    f("interactable", &Button::interactable)("navigable", &Button::navigable)(
        "defaultFocus", &Button::defaultFocus)("onClick", &Button::onClick)(
        "normalColor", &Button::normalColor)("highlightedColor", &Button::highlightedColor)(
        "pressedColor", &Button::pressedColor)("disabledColor", &Button::disabledColor);
}

void Button::Invoke() {
    // Copies: a handler may add listeners or replace the bindings.
    auto bound = onClick;
    auto code = listeners;
    for (auto& m : bound)
        m();
    // Calling an empty std::function throws, so empty ones are skipped.
    for (auto& f : code)
        if (f) f();
}

Color Button::tint() const {
    // The order ranks the states: a button both pressed and focused shows pressedColor.
    if (!interactable) return disabledColor;
    if (pressed_) return pressedColor;
    if (focused_) return highlightedColor;
    return normalColor;
}

} // namespace engine
