#include <fstream>
#include <sstream>

#include "engine/core/Assets.h"
#include "engine/core/World.h"

namespace engine {

std::string LoadContext::where() const {
    std::string s = file;
    if (!object.empty()) s += ": object '" + object + "'";
    if (!component.empty()) s += ": component '" + component + "'";
    if (!fieldPath.empty()) {
        s += ": field '";
        for (size_t i = 0; i < fieldPath.size(); ++i) {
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
    deferred_.emplace_back(where(), std::move(f));
}

void LoadContext::resolve(const Resolver& r) {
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
    MethodRef* target = &v;
    ctx.defer([target](const LoadContext::Resolver& find) {
        GameObject* o = find(target->target);
        if (!o) throw LoadError("no object named '" + target->target + "'");
        for (auto& c : o->components()) {
            const ComponentTypes::Type* ty = ComponentTypes::instance().find(*c);
            if (!ty) continue;
            if (auto call = ty->bind(*c, target->method)) {
                target->call = std::move(call);
                return;
            }
        }
        throw LoadError("object '" + target->target + "' has no method '" + target->method + "'");
    });
}

ComponentTypes& ComponentTypes::instance() {
    static ComponentTypes t;
    return t;
}

Json AssetStore::ReadJsonFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw LoadError(path.string() + ": cannot open the file");
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        // Comments are allowed: the scene data explains its choices.
        return Json::parse(ss.str(), nullptr, true, true);
    } catch (const Json::parse_error& e) {
        throw LoadError(path.string() + ": " + e.what());
    }
}

const Template& AssetStore::templ(const std::string& name) {
    auto it = templates_.find(name);
    if (it != templates_.end()) return *it->second;
    if (name.empty() || name.find("..") != std::string::npos || name.find('/') == 0)
        throw LoadError("bad template name '" + name + "'");
    auto path = dataDir_ / "templates" / (name + ".json");
    Json desc = ReadJsonFile(path);
    auto t = std::make_unique<Template>(name, path.string(), std::move(desc));
    return *(templates_[name] = std::move(t));
}

const Template& AssetStore::addTemplate(const std::string& name, Json desc) {
    auto t = std::make_unique<Template>(name, "<template " + name + ">", std::move(desc));
    return *(templates_[name] = std::move(t));
}

std::string AssetStore::scenePath(int index) const {
    return (dataDir_ / "scenes" / ("scene" + std::to_string(index) + ".json")).string();
}

const Json& AssetStore::scene(int index) {
    auto it = scenes_.find(index);
    if (it != scenes_.end()) return it->second;
    return scenes_[index] = ReadJsonFile(scenePath(index));
}

namespace {

struct Built {
    GameObject* obj;
    std::string path;
};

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

GameObject& BuildObject(World& w, const Json& d, Transform* parent, LoadContext& ctx,
                        std::vector<Built>& made, const std::string& prefix) {
    static const char* const kKeys[] = {"name",  "tag",        "active",   "position", "rotation",
                                        "scale", "components", "children", "template", "comment"};
    if (!d.is_object()) ctx.fail("expected an object description");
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
    ctx.object = path;
    if (d.contains("active")) {
        if (!d["active"].is_boolean()) ctx.fail("'active' must be true or false");
        o.SetActive(d["active"].get<bool>());
    }
    ctx.object.clear();
    return o;
}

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
    root.transform().setPosition(position);
    root.transform().setEulerAngles(euler);
    AwakePending();
    return root;
}

} // namespace engine
