#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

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
    if (!o.activeSelf() || o.destroying()) return;
    UiPlacement here = parent;
    if (root)
        here = o.GetComponent<Canvas>()->placement();
    else if (const RectTransform* rt = o.GetComponent<RectTransform>())
        here = rt->placeIn(parent);
    pre(o, here);
    for (Transform* c : o.transform().children())
        Walk(c->gameObject(), here, false, pre, post);
    if (post) post(o, here);
}

Button* ButtonOf(GameObject& o) {
    for (Transform* t = &o.transform(); t; t = t->parent()) {
        if (Button* b = t->gameObject().GetComponent<Button>()) return b;
        if (Canvas* c = t->gameObject().GetComponent<Canvas>(); c && c->isRoot()) break;
    }
    return nullptr;
}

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
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (TakesPointer(*it->obj) && it->rect.contains(point)) return ButtonOf(*it->obj);
    return nullptr;
}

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

void UiSystem::sceneUnloaded(World&) {
    pressed_.reset();
    focus_.reset();
    focusVisible_ = false;
}

void UiSystem::beginFrame(World& w) {
    if (!renderer())
        if (Renderer* r = w.module<Renderer>()) r->addLayer(this);
    for (auto& h : lit_)
        if (GameObject* o = h.get())
            if (Button* b = o->GetComponent<Button>()) b->pressed_ = b->focused_ = false;
    lit_.clear();

    Button* clicked = nullptr;
    if (const Input* in = w.module<Input>()) {
        Vec2 at = in->pointerPosition();
        if (in->pointerPressed()) {
            focusVisible_ = false;
            Button* b = buttonAt(w, at);
            pressed_ = b && b->usable() ? b->gameObject().handle() : Handle<GameObject>{};
        }
        if (GameObject* held = pressed_.get()) {
            Button* b = held->GetComponent<Button>();
            bool over = b && b->usable() && buttonAt(w, at) == b;
            if (in->pointerReleased()) {
                if (over) clicked = b;
                pressed_.reset();
            } else if (b && over) {
                light(*b, true);
            }
        }
        for (NavKey k : {NavKey::Up, NavKey::Down, NavKey::Left, NavKey::Right})
            if (in->nav(k)) navigate(w, k);
        if (in->nav(NavKey::Submit)) {
            Button* f = focus_ ? focus_->GetComponent<Button>() : nullptr;
            if (f && f->usable() && focusVisible_ && reachable(w, *f))
                clicked = f;
            else
                navigate(w, NavKey::Submit);
        }
    }
    if (focusVisible_)
        if (GameObject* f = focus_.get())
            if (Button* b = f->GetComponent<Button>()) light(*b, false);
    if (clicked) clicked->Invoke();
}

void UiSystem::light(Button& b, bool pressed) {
    if (pressed)
        b.pressed_ = true;
    else
        b.focused_ = true;
    lit_.push_back(b.gameObject().handle());
}

void UiSystem::navigate(World& w, NavKey k) {
    struct Cand {
        GameObject* obj;
        Vec2 at;
    };
    std::vector<Cand> cands;
    for (const Element& e : layout(w))
        if (Button* b = e.obj->GetComponent<Button>(); b && b->usable() && reachable(w, *b))
            cands.push_back({e.obj, e.rect.center()});
    if (cands.empty()) return;
    const Cand* cur = nullptr;
    for (const Cand& c : cands)
        if (c.obj == focus_.get()) cur = &c;
    if (cur && !focusVisible_) {
        // The first key after pointer use shows where the focus is.
        setFocus(cur->obj);
        return;
    }
    if (!cur) {
        // Start from the one a reader meets first: top, then left.
        const Cand* first = &cands[0];
        for (const Cand& c : cands)
            if (c.at.y > first->at.y + 0.5f ||
                (std::abs(c.at.y - first->at.y) <= 0.5f && c.at.x < first->at.x))
                first = &c;
        setFocus(first->obj);
        return;
    }
    if (k == NavKey::Submit) return;
    Vec2 dir = k == NavKey::Up     ? Vec2{0, 1}
               : k == NavKey::Down ? Vec2{0, -1}
               : k == NavKey::Left ? Vec2{-1, 0}
                                   : Vec2{1, 0};
    const Cand* best = nullptr;
    float bestCost = std::numeric_limits<float>::max();
    for (const Cand& c : cands) {
        if (&c == cur) continue;
        Vec2 d = c.at - cur->at;
        float along = d.x * dir.x + d.y * dir.y;
        if (along <= 0.5f) continue;
        float across = std::abs(d.x * dir.y - d.y * dir.x);
        // Straight ahead wins over nearer but off to the side.
        float cost = along + 2 * across;
        if (cost < bestCost) {
            bestCost = cost;
            best = &c;
        }
    }
    if (best) setFocus(best->obj);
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
        if (&o == focus) r.strokeRect(p.rect(), std::max(1.0f, focusWidth * p.scale.y), focusColor);
    };
    for (Canvas* c : Canvases(w))
        Walk(c->gameObject(), {}, true, pre, post);
}

void UiSystem::usedSprites(World& w, std::vector<std::string>& out) {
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
