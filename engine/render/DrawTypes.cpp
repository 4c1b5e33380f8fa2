/*
 * Converts text alignments between their enum values and the names used in data.
 */
#include "engine/render/DrawTypes.h"

namespace engine {

namespace {
// Indexed by the enum's value, so the order must match TextAnchor's declaration: entry 4 is
// MiddleCenter.
const char* const kAnchorNames[] = {"UpperLeft",   "UpperCenter", "UpperRight",  "MiddleLeft", "MiddleCenter",
                                    "MiddleRight", "LowerLeft",   "LowerCenter", "LowerRight"};
}

const char* TextAnchorName(TextAnchor a) {
    return kAnchorNames[static_cast<int>(a)];
}

void FieldCodec<TextAnchor>::read(const Json& j, TextAnchor& v, LoadContext& ctx) {
    if (j.is_number_integer()) {
        int i = j.get<int>();
        if (i < 0 || i > 8) ctx.fail("expected an alignment 0..8");
        v = static_cast<TextAnchor>(i);
        return;
    }
    if (j.is_string())
        for (int i = 0; i < 9; ++i)
            if (j.get<std::string>() == kAnchorNames[i]) {
                v = static_cast<TextAnchor>(i);
                return;
            }
    // Reached by unknown names, which must match in case, and by other JSON types, including a
    // fractional number such as 4.0.
    ctx.fail("expected an alignment such as \"MiddleCenter\"");
}

} // namespace engine
