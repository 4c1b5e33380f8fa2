/*
 * Reads placement and component values straight from a template's JSON, without building an
 * object. A lookup tries the template's own description first and, where that has no usable entry,
 * goes on into the included template, so the outermost entry wins.
 */
#include "game/world/TemplateData.h"

#include "engine/core/World.h"

using namespace engine;

namespace templatedata {

namespace {

// A root written as {"template": "other", ...} takes what it does not say
// itself from the included template.
const Template* Included(const Json& d) {
    if (!d.contains("template") || !d["template"].is_string()) return nullptr;
    return &world().assets().templ(d["template"].get<std::string>());
}

// An array of up to three numbers; what is missing or not a number reads 0.
Vec3 Numbers(const Json& a) {
    Vec3 v;
    if (a.size() > 0 && a[0].is_number()) v.x = a[0].get<float>();
    if (a.size() > 1 && a[1].is_number()) v.y = a[1].get<float>();
    if (a.size() > 2 && a[2].is_number()) v.z = a[2].get<float>();
    return v;
}

Vec3 Vector(const Template& t, const char* key) {
    const Json& d = t.description();
    // An array found here wins whole and is not merged with the included one: [1, 2] over [5, 6,
    // 7] gives 1, 2, 0.
    if (d.contains(key) && d[key].is_array()) return Numbers(d[key]);
    if (const Template* inner = Included(d)) return Vector(*inner, key);
    return {};
}

} // namespace

Vec3 Position(const Template& t) {
    return Vector(t, "position");
}
Vec3 Rotation(const Template& t) {
    return Vector(t, "rotation");
}

// The result points into the description's JSON and is not a copy.
const Json* Component(const Template& t, std::string_view type) {
    const Json& d = t.description();
    if (d.contains("components") && d["components"].is_array())
        for (const Json& c : d["components"])
            if (c.is_object() && c.contains("type") && c["type"].is_string() &&
                c["type"].get<std::string>() == type)
                return &c;
    if (const Template* inner = Included(d)) return Component(*inner, type);
    return nullptr;
}

// Reads the field only from the component that Component finds. If it is missing there or not a
// number, the fallback is returned without a further look into included templates.
float Number(const Template& t, std::string_view type, std::string_view field, float fallback) {
    const Json* c = Component(t, type);
    if (!c) return fallback;
    auto it = c->find(field);
    if (it == c->end() || !it->is_number()) return fallback;
    return it->get<float>();
}

Vec3 Numbers(const Template& t, std::string_view type, std::string_view field, Vec3 fallback) {
    const Json* c = Component(t, type);
    if (!c) return fallback;
    auto it = c->find(field);
    if (it == c->end() || !it->is_array()) return fallback;
    return Numbers(*it);
}

} // namespace templatedata
