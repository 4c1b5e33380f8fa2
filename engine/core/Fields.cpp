/*
 * Turns JSON values into typed fields and builds the error texts that say where in the data a
 * value was wrong. Reading has two passes: codecs store plain values at once and queue references
 * with defer, then resolve runs the queue when the named objects can be found. ComponentTypes
 * supplies the registered names for messages and the method bindings for MethodRef.
 */
#include "engine/core/Fields.h"

#include <cxxabi.h>

#include <cstdlib>

#include "engine/core/Assets.h"
#include "engine/core/World.h"

namespace engine {

std::string TypeName(const std::type_info& t) {
    // Prefers the name used in data files; types that are not registered fall back to the
    // demangled C++ name.
    if (const ComponentTypes::Type* registered = ComponentTypes::instance().find(t)) return registered->name;
    int status = 0;
    char* plain = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && plain ? plain : t.name();
    // __cxa_demangle allocates its result with malloc, so it is released with free; null is fine
    // there.
    std::free(plain);
    return name;
}

void ThrowNullHandle(const std::type_info& type) {
    throw std::logic_error("use of a null or destroyed handle to " + TypeName(type));
}

void ThrowMissing(const std::string& who, const std::type_info& t) {
    throw std::runtime_error(who + " has no " + TypeName(t));
}

std::string LoadContext::where() const {
    std::string s = file;
    if (!object.empty()) s += ": object '" + object + "'";
    if (!component.empty()) s += ": component '" + component + "'";
    if (!fieldPath.empty()) {
        s += ": field '";
        for (size_t i = 0; i < fieldPath.size(); ++i) {
            // Indexes carry their own bracket and get no dot: "items", "[2]", "x" reads as
            // items[2].x.
            if (i && fieldPath[i][0] != '[') s += '.';
            s += fieldPath[i];
        }
        s += "'";
    }
    return s;
}

void LoadContext::fail(const std::string& what) const {
    throw LoadError(where() + ": " + what);
}

void LoadContext::defer(std::function<void(const Resolver&)> f) {
    // The position is turned into text now, because fieldPath has moved on by the time the queue
    // runs.
    deferred_.emplace_back(where(), std::move(f));
}

void LoadContext::resolve(const Resolver& r) {
    // The queue is moved out before the loop, so a callback that defers more does not change the
    // list being walked. Such additions wait for another resolve.
    auto items = std::move(deferred_);
    deferred_.clear();
    for (auto& [at, f] : items) {
        try {
            f(r);
        } catch (const LoadError& e) {
            throw LoadError(at + ": " + e.what());
        }
    }
}

const Template& LoadContext::templ(const std::string& name) const {
    try {
        return World::current().assets().templ(name);
    } catch (const LoadError& e) {
        fail(e.what());
    }
}

// Fills n floats in a row from `out`. Callers pass the address of a first member, so those members
// must lie next to each other in the array's order.
void ReadFloats(const Json& j, float* out, int n, LoadContext& ctx) {
    if (!j.is_array() || static_cast<int>(j.size()) != n)
        ctx.fail("expected an array of " + std::to_string(n) + " numbers");
    for (int i = 0; i < n; ++i) {
        if (!j[static_cast<size_t>(i)].is_number()) ctx.fail("expected an array of numbers");
        out[i] = j[static_cast<size_t>(i)].get<float>();
    }
}

void FieldCodec<Vec3>::read(const Json& j, Vec3& v, LoadContext& ctx) {
    if (j.is_array() && j.size() == 2) {
        // Two numbers are enough for a flat position; z is then set to 0 rather than kept.
        ReadFloats(j, &v.x, 2, ctx);
        v.z = 0;
    } else {
        ReadFloats(j, &v.x, 3, ctx);
    }
}

void FieldCodec<Color>::read(const Json& j, Color& v, LoadContext& ctx) {
    if (j.is_string()) {
        // "#rrggbb" or "#rrggbbaa"
        std::string s = j.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') ctx.fail("expected a colour like \"#ff8800\"");
        auto hex = [&](size_t at) {
            int val = 0;
            for (size_t k = at; k < at + 2; ++k) {
                char c = s[k];
                int d = (c >= '0' && c <= '9')   ? c - '0'
                        : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                        : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                 : -1;
                if (d < 0) ctx.fail("expected a colour like \"#ff8800\"");
                val = val * 16 + d;
            }
            return static_cast<float>(val) / 255.0f;
        };
        // Each pair starts one past the '#': "#ff8800" gives 255/255 = 1, 136/255 = about 0.533
        // and 0, with alpha 1 as no fourth pair is there.
        v = {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
        return;
    }
    if (j.is_array() && j.size() == 3) {
        ReadFloats(j, &v.r, 3, ctx);
        v.a = 1;
    } else {
        ReadFloats(j, &v.r, 4, ctx);
    }
}

void FieldCodec<MethodRef>::read(const Json& j, MethodRef& v, LoadContext& ctx) {
    if (!j.is_object() || !j.contains("target") || !j.contains("method") || !j["target"].is_string() ||
        !j["method"].is_string())
        ctx.fail("expected {\"target\": object name, \"method\": method name}");
    v.target = j["target"].get<std::string>();
    v.method = j["method"].get<std::string>();
    // The queued callback writes through this address, so the field must not move before resolve.
    // The vector codec sizes its vector before reading elements for that to hold.
    MethodRef* target = &v;
    ctx.defer([target](const LoadContext::Resolver& find) {
        GameObject* o = find(target->target);
        if (!o) throw LoadError("no object named '" + target->target + "'");
        for (auto& c : o->components()) {
            const ComponentTypes::Type* ty = ComponentTypes::instance().find(*c);
            if (!ty) continue;
            // The first component in the object's order that has the method wins; bind returns an
            // empty function for the others.
            if (auto call = ty->bind(*c, target->method)) {
                target->call = std::move(call);
                return;
            }
        }
        throw LoadError("object '" + target->target + "' has no method '" + target->method + "'");
    });
}

ComponentTypes& ComponentTypes::instance() {
    // Built at the first call, so types can register from static initialisers in any order.
    static ComponentTypes t;
    return t;
}

} // namespace engine
