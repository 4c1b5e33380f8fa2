/*
 * Folds the objects not being destroyed into one number, byte by byte in the order of the world's
 * list, so that order counts as well.
 */
#include "engine/core/StateHash.h"

#include "engine/core/World.h"

namespace engine {

uint64_t WorldStateHash(const World& w, const GameObject* ignore) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i)
            h = (h ^ b[i]) * 1099511628211ull;
    };
    for (auto& o : w.objects()) {
        if (o->destroying()) continue;
        // Only the root is compared, so ignore takes effect when it is itself a top-level object.
        if (ignore && &o->transform().root()->gameObject() == ignore) continue;
        mix(o->name().data(), o->name().size());
        Vec3 p = o->transform().position();
        Vec3 e = o->transform().eulerAngles();
        float v[6] = {p.x, p.y, p.z, e.x, e.y, e.z};
        // Raw float bits are mixed, so 0.0 and -0.0 hash differently.
        mix(v, sizeof v);
        bool active = o->activeSelf();
        mix(&active, 1);
    }
    return h;
}

} // namespace engine
