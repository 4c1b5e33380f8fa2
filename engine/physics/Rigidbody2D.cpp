/*
 * Lists a rigidbody's loadable fields and reads its body type from JSON, given as a number or a
 * name.
 */
#include "engine/physics/Rigidbody2D.h"

#include <algorithm>
#include <cctype>

namespace engine {

void Rigidbody2D::Describe(Fields<Rigidbody2D>& f) {
    f("bodyType", &Rigidbody2D::bodyType)("velocity", &Rigidbody2D::velocity);
    f("angularVelocity", &Rigidbody2D::angularVelocity)("mass", &Rigidbody2D::mass);
    f("drag", &Rigidbody2D::drag)("angularDrag", &Rigidbody2D::angularDrag);
    f("freezeRotation", &Rigidbody2D::freezeRotation)("gravityScale", &Rigidbody2D::gravityScale);
}

void FieldCodec<Rigidbody2D::BodyType>::read(const Json& j, Rigidbody2D::BodyType& v, LoadContext& ctx) {
    using T = Rigidbody2D::BodyType;
    if (j.is_number_integer()) {
        int i = j.get<int>();
        if (i < 0 || i > 2) ctx.fail("body type must be 0 (dynamic), 1 (kinematic) or 2 (static)");
        // The cast needs the enumerators to keep the numbers in the message above, so that 1 gives
        // Kinematic.
        v = static_cast<T>(i);
        return;
    }
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        // Case is ignored, so "Static" matches "static"; the unsigned char parameter keeps tolower
        // defined for bytes above 127.
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        if (s == "dynamic")
            v = T::Dynamic;
        else if (s == "kinematic")
            v = T::Kinematic;
        else if (s == "static")
            v = T::Static;
        else
            ctx.fail("unknown body type '" + j.get<std::string>() + "'");
        return;
    }
    // Any other JSON type ends here, including null and a float such as 1.0.
    ctx.fail("expected a body type (0, 1, 2 or its name)");
}

} // namespace engine
