#pragma once
// Reading component and record fields from data files by their names.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine {

using Json = nlohmann::json;
class Template;
class GameObject;

struct LoadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Where a value is being read from, for errors, and the references that can
// only be resolved once every object of the scene or template exists.
class LoadContext {
  public:
    std::string file;
    std::string object;
    std::string component;
    std::vector<std::string> fieldPath;

    [[noreturn]] void fail(const std::string& what) const;
    std::string where() const;

    using Resolver = std::function<GameObject*(const std::string& name)>;
    void defer(std::function<void(const Resolver&)> f);
    void resolve(const Resolver& r);
    const Template& templ(const std::string& name) const;

  private:
    std::vector<std::pair<std::string, std::function<void(const Resolver&)>>> deferred_;
};

template <class T, class = void> struct FieldCodec; // read(const Json&, T&, LoadContext&)

// Field lists: a type lists its fields once, in a static Describe(Fields<T>&).
template <class T> class Fields {
  public:
    struct Entry {
        std::string name;
        std::function<void(T&, const Json&, LoadContext&)> read;
        bool required = false;
    };
    // A field the data may leave out (the member keeps its value).
    template <class F> Fields& operator()(const char* name, F T::*member) { return add(name, member, false); }
    // The same, for a reference the game does without when it is not wired.
    template <class F> Fields& optional(const char* name, F T::*member) { return add(name, member, false); }
    // A field every file must give, and not as null: a scene without it is
    // a broken scene, refused at its load.
    template <class F> Fields& required(const char* name, F T::*member) { return add(name, member, true); }
    // Methods that data can bind to, such as a button's click.
    Fields& method(const char* name, void (T::*m)()) {
        methods.push_back({name, [m](T& obj) { (obj.*m)(); }});
        return *this;
    }
    struct Method {
        std::string name;
        std::function<void(T&)> call;
    };
    std::vector<Method> methods;
    // Base class fields, for components that extend another.
    template <class B> Fields& base() {
        static_assert(std::is_base_of_v<B, T>);
        Fields<B> fb;
        B::Describe(fb);
        for (auto& e : fb.entries)
            entries.push_back({e.name,
                               [r = e.read](T& obj, const Json& j, LoadContext& ctx) { r(obj, j, ctx); },
                               e.required});
        return *this;
    }
    std::vector<Entry> entries;

  private:
    template <class F> Fields& add(const char* name, F T::*member, bool required) {
        entries.push_back({name,
                           [member, required](T& obj, const Json& j, LoadContext& ctx) {
                               if (required && j.is_null()) ctx.fail("required, and not given");
                               FieldCodec<F>::read(j, obj.*member, ctx);
                           },
                           required});
        return *this;
    }
};

template <class T>
concept Describable = requires(Fields<T>& f) {
    T::Describe(f);
};

// Applies the members of a JSON object to an object by field name.
template <class T> const Fields<T>& FieldsOf() {
    static const Fields<T> fields = [] {
        Fields<T> f;
        T::Describe(f);
        return f;
    }();
    return fields;
}

template <class T> void ReadFields(const Json& j, T& obj, LoadContext& ctx, const char* skipKey = nullptr) {
    const Fields<T>& fields = FieldsOf<T>();
    if (!j.is_object()) ctx.fail("expected an object");
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (skipKey && it.key() == skipKey) continue;
        const typename Fields<T>::Entry* e = nullptr;
        for (auto& f : fields.entries)
            if (f.name == it.key()) e = &f;
        ctx.fieldPath.push_back(it.key());
        if (!e) ctx.fail("unknown field");
        e->read(obj, it.value(), ctx);
        ctx.fieldPath.pop_back();
    }
    for (auto& f : fields.entries)
        if (f.required && !j.contains(f.name)) {
            ctx.fieldPath.push_back(f.name);
            ctx.fail("required, and not given");
        }
}

template <> struct FieldCodec<bool> {
    static void read(const Json& j, bool& v, LoadContext& ctx) {
        if (!j.is_boolean()) ctx.fail("expected true or false");
        v = j.get<bool>();
    }
};
template <class T> struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void read(const Json& j, T& v, LoadContext& ctx) {
        if (!j.is_number_integer()) ctx.fail("expected an integer");
        v = j.get<T>();
    }
};
template <class T> struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
    static void read(const Json& j, T& v, LoadContext& ctx) {
        if (!j.is_number_integer()) ctx.fail("expected an integer");
        v = static_cast<T>(j.get<int>());
    }
};
template <class T> struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void read(const Json& j, T& v, LoadContext& ctx) {
        if (!j.is_number()) ctx.fail("expected a number");
        v = j.get<T>();
    }
};
template <> struct FieldCodec<std::string> {
    static void read(const Json& j, std::string& v, LoadContext& ctx) {
        if (!j.is_string()) ctx.fail("expected a string");
        v = j.get<std::string>();
    }
};
void ReadFloats(const Json& j, float* out, int n, LoadContext& ctx);
template <> struct FieldCodec<Vec2> {
    static void read(const Json& j, Vec2& v, LoadContext& ctx) { ReadFloats(j, &v.x, 2, ctx); }
};
template <> struct FieldCodec<Vec3> { static void read(const Json& j, Vec3& v, LoadContext& ctx); };
template <> struct FieldCodec<Color> { static void read(const Json& j, Color& v, LoadContext& ctx); };
template <class T> struct FieldCodec<std::vector<T>> {
    static void read(const Json& j, std::vector<T>& v, LoadContext& ctx) {
        if (!j.is_array()) ctx.fail("expected an array");
        v.clear();
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            ctx.fieldPath.push_back("[" + std::to_string(i) + "]");
            FieldCodec<T>::read(j[i], v[i], ctx);
            ctx.fieldPath.pop_back();
        }
    }
};
template <Describable T> struct FieldCodec<T> {
    static void read(const Json& j, T& v, LoadContext& ctx) { ReadFields(j, v, ctx); }
};

// A reference to an object of the same scene or template, by its name (or a
// path "Parent/Child"); for a component type, the object's component.
template <class T> struct FieldCodec<Handle<T>> {
    static void read(const Json& j, Handle<T>& v, LoadContext& ctx) {
        if (j.is_null()) {
            v = nullptr;
            return;
        }
        if (!j.is_string()) ctx.fail("expected an object name");
        std::string name = j.get<std::string>();
        Handle<T>* target = &v;
        ctx.defer([target, name](const LoadContext::Resolver& find) {
            GameObject* o = find(name);
            if (!o) throw LoadError("no object named '" + name + "'");
            if constexpr (std::is_same_v<T, GameObject>) {
                *target = o->handle();
            } else {
                T* c = o->GetComponent<T>();
                if (!c) throw LoadError("object '" + name + "' has no " + TypeName(typeid(T)));
                *target = HandleTo(c);
            }
        });
    }
};

// A method of a component in the same scene, bound by data:
// {"target": "ObjectName", "method": "Resume"}. Calling it after the target is
// gone does nothing.
struct MethodRef {
    std::string target, method;
    std::function<void()> call;
    void operator()() const {
        if (call) call();
    }
};
template <> struct FieldCodec<MethodRef> { static void read(const Json& j, MethodRef& v, LoadContext& ctx); };

// A template by its name in data/templates.
struct TemplateRef {
    const Template* ptr = nullptr;
    const Template* operator->() const { return ptr; }
    const Template& operator*() const { return *ptr; }
    explicit operator bool() const { return ptr != nullptr; }
};
template <> struct FieldCodec<TemplateRef> {
    static void read(const Json& j, TemplateRef& v, LoadContext& ctx) {
        if (j.is_null()) {
            v.ptr = nullptr;
            return;
        }
        if (!j.is_string()) ctx.fail("expected a template name");
        v.ptr = &ctx.templ(j.get<std::string>());
    }
};

// Component types known to the loader.
class ComponentTypes {
  public:
    struct Type {
        std::string name;
        std::function<Component&(GameObject&)> add;
        std::function<void(Component&, const Json&, LoadContext&)> read;
        // A call of the named method on a component of this type, or empty.
        std::function<std::function<void()>(Component&, const std::string&)> bind;
    };
    static ComponentTypes& instance();

    template <class T> void add(const std::string& name) {
        Type t;
        t.name = name;
        t.add = [](GameObject& o) -> Component& { return o.AddComponent<T>(); };
        t.read = [](Component& c, const Json& j, LoadContext& ctx) {
            if constexpr (Describable<T>)
                ReadFields(j, static_cast<T&>(c), ctx, "type");
            else if (j.size() > 1)
                ctx.fail("this component has no fields");
        };
        t.bind = [](Component& c, const std::string& method) -> std::function<void()> {
            if constexpr (Describable<T>) {
                for (auto& m : FieldsOf<T>().methods)
                    if (m.name == method) {
                        T* obj = &static_cast<T&>(c);
                        Handle<T> h = HandleTo(obj);
                        auto call = m.call;
                        return [h, call] {
                            if (T* live = h.get()) call(*live);
                        };
                    }
            }
            return {};
        };
        byType_[std::type_index(typeid(T))] = name;
        types_[name] = std::move(t);
    }
    const Type* find(const Component& c) const { return find(typeid(c)); }
    const Type* find(const std::type_info& t) const {
        auto it = byType_.find(std::type_index(t));
        return it == byType_.end() ? nullptr : find(it->second);
    }
    const Type* find(const std::string& name) const {
        auto it = types_.find(name);
        return it == types_.end() ? nullptr : &it->second;
    }

  private:
    std::unordered_map<std::string, Type> types_;
    std::unordered_map<std::type_index, std::string> byType_;
};

template <class T> void RegisterComponent(const std::string& name) {
    ComponentTypes::instance().add<T>(name);
}

} // namespace engine
