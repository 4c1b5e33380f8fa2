/*
 * Turns JSON descriptions into objects with components and children. Scenes and templates take the
 * same path: BuildObject walks the tree depth first and lists what it makes, and references are
 * resolved by name only after the walk, so one may point to an object described later. The context
 * follows the walk with the current file, object, component and field.
 */
#include "engine/core/SceneLoader.h"

#include "engine/core/Assets.h"
#include "engine/core/World.h"

namespace engine {

namespace {

struct Built {
    GameObject* obj;
    std::string path;
};

// A missing key writes back the present value, so a description laid over a template changes only
// the placement keys it names.
void ReadTransform(const Json& d, GameObject& o, LoadContext& ctx) {
    auto vec = [&](const char* key, Vec3 def) {
        if (!d.contains(key)) return def;
        ctx.fieldPath = {key};
        Vec3 v = def;
        FieldCodec<Vec3>::read(d[key], v, ctx);
        ctx.fieldPath.clear();
        return v;
    };
    Transform& t = o.transform();
    t.setLocalPosition(vec("position", t.localPosition()));
    t.setLocalEulerAngles(vec("rotation", t.localEulerAngles()));
    t.setLocalScale(vec("scale", t.localScale()));
}

// Builds one object and everything below it. A template is built first and the description's own
// keys are applied on top; prefix is the parent's path, empty for a top-level object.
GameObject& BuildObject(World& w, const Json& d, Transform* parent, LoadContext& ctx,
                        std::vector<Built>& made, const std::string& prefix) {
    static const char* const kKeys[] = {"name",  "tag",        "active",   "position", "rotation",
                                        "scale", "components", "children", "template", "comment"};
    if (!d.is_object()) ctx.fail("expected an object description");
    // Checked before the object is created, so a misspelt key such as "postion" is reported and
    // not passed over.
    for (auto it = d.begin(); it != d.end(); ++it) {
        bool known = false;
        for (const char* k : kKeys)
            known = known || it.key() == k;
        if (!known) {
            ctx.fieldPath = {it.key()};
            ctx.fail("unknown key of an object");
        }
    }
    GameObject* op;
    if (d.contains("template")) {
        // A template placed in a scene or another template: its objects join
        // the enclosing file's, so references may cross between them.
        if (!d["template"].is_string()) ctx.fail("'template' must be a template name");
        const Template& t = ctx.templ(d["template"].get<std::string>());
        // The template's file is current while its description is built; saving the old name lets
        // templates nest.
        std::string file = ctx.file;
        ctx.file = t.file();
        op = &BuildObject(w, t.description(), parent, ctx, made, prefix);
        ctx.file = file;
    } else {
        op = &w.CreateObject("Object", parent);
    }
    GameObject& o = *op;
    if (d.contains("name")) {
        if (!d["name"].is_string()) ctx.fail("'name' must be a string");
        o.setName(d["name"].get<std::string>());
    }
    std::string path = prefix.empty() ? o.name() : prefix + "/" + o.name();
    ctx.object = path;
    if (d.contains("tag")) {
        if (!d["tag"].is_string()) ctx.fail("'tag' must be a string");
        o.setTag(d["tag"].get<std::string>());
    }
    ReadTransform(d, o, ctx);
    // An object from a template is listed twice, since the inner call has listed it already. A
    // template root "Crate" renamed "Box" here is found under both names, while the template's
    // child "Lid" keeps the path "Crate/Lid".
    made.push_back({&o, path});
    if (d.contains("components")) {
        const Json& comps = d["components"];
        if (!comps.is_array()) ctx.fail("'components' must be an array");
        for (const Json& c : comps) {
            ctx.object = path;
            ctx.component.clear();
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                ctx.fail("a component needs a \"type\"");
            std::string type = c["type"].get<std::string>();
            ctx.component = type;
            const ComponentTypes::Type* ty = ComponentTypes::instance().find(type);
            if (!ty) ctx.fail("unknown component type");
            // The component is attached first because read fills it in place.
            Component& comp = ty->add(o);
            ty->read(comp, c, ctx);
        }
        ctx.component.clear();
    }
    if (d.contains("children")) {
        const Json& kids = d["children"];
        if (!kids.is_array()) ctx.fail("'children' must be an array");
        for (const Json& k : kids)
            BuildObject(w, k, &o.transform(), ctx, made, path);
    }
    // Building a child leaves ctx.object empty, so the path is put back for the check below.
    ctx.object = path;
    // Applied last, so this description's components and children are in place when SetActive
    // runs.
    if (d.contains("active")) {
        if (!d["active"].is_boolean()) ctx.fail("'active' must be true or false");
        o.SetActive(d["active"].get<bool>());
    }
    ctx.object.clear();
    return o;
}

// A full path wins over a bare name: "Door" finds a top-level Door even if "House/Door" was built
// earlier. Among equal matches the first built is taken, and null means no match.
GameObject* FindBuilt(const std::vector<Built>& made, const std::string& n) {
    for (auto& b : made)
        if (b.path == n) return b.obj;
    for (auto& b : made)
        if (b.obj->name() == n) return b.obj;
    return nullptr;
}

} // namespace

void BuildScene(World& w, const Json& scene, const std::string& file) {
    LoadContext ctx;
    ctx.file = file;
    if (!scene.is_object() || !scene.contains("objects") || !scene["objects"].is_array())
        ctx.fail("a scene needs an \"objects\" array");
    std::vector<Built> made;
    for (const Json& d : scene["objects"])
        BuildObject(w, d, nullptr, ctx, made, "");
    ctx.resolve([&](const std::string& n) { return FindBuilt(made, n); });
}

void LoadSceneFromData(World& w, int index) {
    const Json& scene = w.assets().scene(index);
    BuildScene(w, scene, w.assets().scenePath(index));
}

GameObject& World::Instantiate(const Template& t, Vec3 position, Vec3 euler, Transform* parent) {
    LoadContext ctx;
    ctx.file = t.file();
    std::vector<Built> made;
    GameObject& root = BuildObject(*this, t.description(), parent, ctx, made, "");
    ctx.resolve([&](const std::string& n) { return FindBuilt(made, n); });
    // The given placement is in world space and replaces the one the template's root was built
    // with.
    root.transform().setPosition(position);
    root.transform().setEulerAngles(euler);
    // Comes after the references are resolved and the root is placed, so whatever it wakes finds
    // both done. BuildScene makes no such call itself.
    AwakePending();
    return root;
}

} // namespace engine
