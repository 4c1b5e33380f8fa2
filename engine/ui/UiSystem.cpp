/*
 * Works out where interface objects sit, turns input events into clicks and focus moves, and draws
 * the result. Input and drawing share one tree walk, so what was drawn last is hit first. The
 * walk's rectangles are worked out anew on each query, so an event sees what the one before it
 * changed. Each frame beginFrame clears the old button looks, repairs the focus, handles events in
 * order and then sets the new looks, which drawLayer reads through the button's tint. Presses and
 * focus are held as handles, because their objects can go away between frames.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {

Color Tinted(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Depth first in drawing order: each object before its children.
void Walk(GameObject& o, const UiPlacement& parent, bool root,
          const std::function<void(GameObject&, const UiPlacement&)>& pre,
          const std::function<void(GameObject&, const UiPlacement&)>& post) {
    // Leaving here drops the whole subtree, so children of an inactive object are neither drawn
    // nor hit.
    if (!o.activeSelf() || o.destroying()) return;
    UiPlacement here = parent;
    // A root must carry a Canvas, since the pointer isn't checked; both callers take theirs from
    // Canvases.
    if (root)
        here = o.GetComponent<Canvas>()->placement();
    else if (const RectTransform* rt = o.GetComponent<RectTransform>())
        here = rt->placeIn(parent);
    pre(o, here);
    for (Transform* c : o.transform().children())
        Walk(c->gameObject(), here, false, pre, post);
    // Runs once the whole subtree is done, so what it draws lies over the object's children.
    if (post) post(o, here);
}

// Climbs from the object hit to the nearest button, so a press on an icon inside a button counts
// as the button's. The root canvas's own object is still looked at before the climb stops; a
// nested canvas doesn't stop it.
Button* ButtonOf(GameObject& o) {
    for (Transform* t = &o.transform(); t; t = t->parent()) {
        if (Button* b = t->gameObject().GetComponent<Button>()) return b;
        if (Canvas* c = t->gameObject().GetComponent<Canvas>(); c && c->isRoot()) break;
    }
    return nullptr;
}

// A button that is enabled but not interactable still takes the pointer, so a press on it doesn't
// fall through to what lies behind.
bool TakesPointer(const GameObject& o) {
    if (const Button* b = o.GetComponent<Button>(); b && b->enabled) return true;
    const Image* img = o.GetComponent<Image>();
    return img && img->enabled && img->raycastTarget;
}

} // namespace

std::vector<Canvas*> UiSystem::Canvases(World& w) {
    std::vector<Canvas*> out;
    for (Canvas* c : w.FindComponents<Canvas>())
        if (c->isActiveAndEnabled() && c->isRoot()) out.push_back(c);
    // Stable, so canvases of equal sortingOrder keep the order they were found in, for drawing and
    // hits alike.
    std::stable_sort(out.begin(), out.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

std::vector<UiSystem::Element> UiSystem::layout(World& w) const {
    std::vector<Element> out;
    for (Canvas* c : Canvases(w))
        Walk(
            c->gameObject(), {}, true,
            [&](GameObject& o, const UiPlacement& p) {
                out.push_back({&o, p.rect()});
            },
            nullptr);
    return out;
}

Button* UiSystem::buttonAt(World& w, Vec2 point) const {
    std::vector<Element> all = layout(w);
    // Backwards through the drawing order, topmost first. The first taker ends the search even
    // when ButtonOf finds no button for it: that is how a plain image shields what it covers.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (TakesPointer(*it->obj) && it->rect.contains(point)) return ButtonOf(*it->obj);
    return nullptr;
}

// Only the centre counts: a button covered there is out of reach even if its edges show. An image
// inside the button may lie over the centre, as ButtonOf climbs back to the button.
bool UiSystem::reachable(World& w, const Button& b) const {
    return buttonAt(w, RectTransform::Place(b.gameObject()).rect().center()) == &b;
}

void UiSystem::setFocus(GameObject* o) {
    focus_ = o ? o->handle() : Handle<GameObject>{};
    focusVisible_ = o != nullptr;
}

bool UiSystem::click(GameObject& o) {
    Button* b = o.GetComponent<Button>();
    if (!b || !b->usable()) return false;
    b->Invoke();
    return true;
}

// keysLast_ stays, so a player on keys sees the next scene's default focus at once.
void UiSystem::sceneUnloaded(World&) {
    presses_.clear();
    focus_.reset();
    focusVisible_ = false;
}

Button* UiSystem::focusedButton(World& w) const {
    GameObject* o = focus_.get();
    Button* b = o ? o->GetComponent<Button>() : nullptr;
    return b && b->usable() && b->navigable && reachable(w, *b) ? b : nullptr;
}

std::vector<Button*> UiSystem::focusOrder(World& w) const {
    struct Cand {
        Button* b;
        Rect r;
    };
    std::vector<Cand> cands;
    for (const Element& e : layout(w))
        if (Button* b = e.obj->GetComponent<Button>(); b && b->usable() && b->navigable && reachable(w, *b))
            cands.push_back({b, e.rect});
    // Rows: a button belongs to the row of the topmost one whose height spans its centre.
    std::stable_sort(cands.begin(), cands.end(),
                     [](const Cand& a, const Cand& b) { return a.r.yMax() > b.r.yMax(); });
    // Say three buttons span 100..140, 90..130 and 40..80 in height. The first opens a row, the
    // second joins it (its centre, 110, is within 100..140), and the third (60) opens another.
    std::vector<std::vector<Cand>> rows;
    for (const Cand& c : cands) {
        float cy = c.r.center().y;
        auto row = std::find_if(rows.begin(), rows.end(), [&](const std::vector<Cand>& r) {
            return cy >= r.front().r.y && cy <= r.front().r.yMax();
        });
        if (row == rows.end())
            rows.push_back({c});
        else
            row->push_back(c);
    }
    std::vector<Button*> out;
    for (auto& r : rows) {
        // Sorting by x has to wait until the rows are filled: the row test above reads front(),
        // which must stay the topmost button.
        std::stable_sort(r.begin(), r.end(), [](const Cand& a, const Cand& b) { return a.r.x < b.r.x; });
        for (const Cand& c : r)
            out.push_back(c.b);
    }
    return out;
}

void UiSystem::beginFrame(World& w) {
    if (!renderer())
        if (Renderer* r = w.module<Renderer>()) r->addLayer(this);
    for (auto& h : lit_)
        if (GameObject* o = h.get())
            if (Button* b = o->GetComponent<Button>()) b->pressed_ = b->focused_ = false;
    lit_.clear();

    const Input* in = w.module<Input>();
    if (!in) return;
    // With its press forgotten, a later release clicks nothing.
    if (in->captured()) presses_.clear();
    // A panel opened over the focus (or it went away): the panel's default
    // takes it. Only keys use the focus, so only they pay for finding it.
    bool keys = keysLast_ || std::any_of(in->events().begin(), in->events().end(),
                                         [](const InputEvent& e) { return e.kind == InputEvent::Kind::Nav; });
    // Done before the events, so a Submit in this same frame already finds the default.
    if (keys && !focusedButton(w)) {
        focus_.reset();
        for (Button* b : focusOrder(w))
            if (b->defaultFocus) {
                focus_ = b->gameObject().handle();
                // After a pointer the default stays hidden, and the first Submit just shows it.
                focusVisible_ = keysLast_;
                break;
            }
    }
    for (const InputEvent& e : in->events()) {
        if (e.kind != InputEvent::Kind::Nav) {
            pointerEvent(w, e);
            continue;
        }
        if (e.key == NavKey::Back) {
            keysLast_ = true;
        } else if (e.key == NavKey::Submit) {
            submit(w);
        } else {
            navigate(w, e.key);
        }
    }
    // Held presses look pressed while their pointer is over their button.
    for (const Press& p : presses_) {
        // Looked up after the events, so a press made this frame shows at once. Sliding off the
        // button ends the look but keeps the press, and sliding back restores it.
        Button* b = p.button ? p.button->GetComponent<Button>() : nullptr;
        if (!b || !b->usable()) continue;
        for (int i = 0; i < in->touchCount(); ++i)
            if (const Touch& t = in->GetTouch(i); t.fingerId == p.pointer && buttonAt(w, t.position) == b)
                light(*b, true);
    }
    if (focusVisible_)
        if (Button* b = focusedButton(w)) light(*b, false);
}

void UiSystem::pointerEvent(World& w, const InputEvent& e) {
    auto mine = std::find_if(presses_.begin(), presses_.end(),
                             [&](const Press& p) { return p.pointer == e.pointer; });
    if (e.kind == InputEvent::Kind::Down) {
        keysLast_ = false;
        focusVisible_ = false;
        if (mine != presses_.end()) presses_.erase(mine);
        Button* b = buttonAt(w, e.position);
        if (!b || !b->usable()) return;
        presses_.push_back({e.pointer, b->gameObject().handle()});
        // The keys go on from what was touched last.
        if (b->navigable) focus_ = b->gameObject().handle();
        return;
    }
    if (e.kind != InputEvent::Kind::Up || mine == presses_.end()) return;
    GameObject* held = mine->button.get();
    // Erased before Invoke, so listeners run with this press already over.
    presses_.erase(mine);
    Button* b = held ? held->GetComponent<Button>() : nullptr;
    // A click is a press and a release on the same button.
    if (b && b->usable() && buttonAt(w, e.position) == b) b->Invoke();
}

void UiSystem::light(Button& b, bool pressed) {
    if (pressed)
        b.pressed_ = true;
    else
        b.focused_ = true;
    lit_.push_back(b.gameObject().handle());
}

void UiSystem::submit(World& w) {
    keysLast_ = true;
    if (Button* b = focusedButton(w)) {
        // Enter presses only what the player can see is focused; a hidden
        // focus (a panel's default, a tapped button) shows itself first.
        const bool seen = focusVisible_;
        // After a tap on a button, for example, the first Submit shows the focus there and the
        // second invokes it.
        focusVisible_ = true;
        if (seen) b->Invoke();
        return;
    }
    // Nothing focused yet: the first press shows where the focus starts.
    std::vector<Button*> order = focusOrder(w);
    if (!order.empty()) setFocus(&order.front()->gameObject());
}

void UiSystem::navigate(World& w, NavKey k) {
    keysLast_ = true;
    std::vector<Button*> order = focusOrder(w);
    if (order.empty()) return;
    Button* cur = focusedButton(w);
    auto at = std::find(order.begin(), order.end(), cur);
    if (at == order.end()) {
        setFocus(&order.front()->gameObject());
        return;
    }
    // Down and Right both step forward through the reading order, Up and Left back. Right at a
    // row's end goes on to the next row; at either end of the list the focus stays put.
    bool forward = k == NavKey::Down || k == NavKey::Right;
    if (forward && at + 1 != order.end()) ++at;
    if (!forward && at != order.begin()) --at;
    setFocus(&(*at)->gameObject());
}

void UiSystem::drawLayer(World& w, Renderer& r) {
    GameObject* focus = focusVisible_ ? focus_.get() : nullptr;
    auto pre = [&](GameObject& o, const UiPlacement& p) {
        Rect rc = p.rect();
        const Button* button = o.GetComponent<Button>();
        for (auto& comp : o.components()) {
            if (!comp->enabled) continue;
            if (auto* img = dynamic_cast<Image*>(comp.get())) {
                Color c = button ? Tinted(img->color, button->tint()) : img->color;
                if (img->sprite.empty()) {
                    r.fillRect({rc.x, rc.y, rc.width * Clamp01(img->fillAmount), rc.height}, c);
                } else {
                    Rect at = rc;
                    if (img->preserveAspect) {
                        Vec2 s = r.spriteSize(img->sprite);
                        if (s.x > 0 && s.y > 0) {
                            // The smaller ratio fits both ways: a 50x50 sprite in a 200x100
                            // rectangle gets min(4, 2) = 2, so it is drawn 100x100, moved 50 right
                            // to centre it.
                            float k = std::min(rc.width / s.x, rc.height / s.y);
                            at = {rc.x + (rc.width - s.x * k) / 2, rc.y + (rc.height - s.y * k) / 2, s.x * k,
                                  s.y * k};
                        }
                    }
                    r.drawSprite(img->sprite, at, c, img->fillAmount);
                }
            } else if (auto* txt = dynamic_cast<Text*>(comp.get())) {
                r.drawText(txt->text, rc, txt->style(p.scale.y));
            }
        }
    };
    auto post = [&](GameObject& o, const UiPlacement& p) {
        // Never thinner than one pixel: a focusWidth of 6 at scale 0.1 would give 0.6.
        if (&o == focus) r.strokeRect(p.rect(), std::max(1.0f, focusWidth * p.scale.y), focusColor);
    };
    for (Canvas* c : Canvases(w))
        Walk(c->gameObject(), {}, true, pre, post);
}

void UiSystem::usedSprites(World& w, std::vector<std::string>& out) {
    // Disabled images aren't left out, and a sprite used by several images is listed once for
    // each.
    for (Image* img : w.FindComponents<Image>())
        if (!img->sprite.empty()) out.push_back(img->sprite);
}

void RegisterUiComponents() {
    RegisterComponent<RectTransform>("RectTransform");
    RegisterComponent<Canvas>("Canvas");
    RegisterComponent<CanvasScaler>("CanvasScaler");
    RegisterComponent<Text>("Text");
    RegisterComponent<Image>("Image");
    RegisterComponent<Button>("Button");
}

} // namespace engine
