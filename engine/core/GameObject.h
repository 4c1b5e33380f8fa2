#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Transform.h"

namespace engine {

class Component;

// The name a type is known by in data (its registered name), or its C++ name
// when it has none.
std::string TypeName(const std::type_info& t);
// A fault of the scene: `who` lacks what every valid scene gives it.
[[noreturn]] void ThrowMissing(const std::string& who, const std::type_info& t);

// c as a T, or null. A final T is told by its exact type: far cheaper than
// searching the class tree, and scenes are scanned for components every frame.
template <class T, class C> T* ComponentAs(C* c) {
    // typeid looks at the object itself, so c must not be null in this branch, whereas
    // dynamic_cast would pass a null through.
    if constexpr (std::is_final_v<T>)
        return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
    else
        return dynamic_cast<T*>(c);
}
class World;

class GameObject {
  public:
    GameObject(World& world, std::string name);
    ~GameObject();
    // Not copyable, since the transform is built from *this and handles store this address.
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(std::string_view t) const { return tag_ == t; }

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    World& world() const { return world_; }

    template <class T, class... Args> T& AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    template <class T> T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = ComponentAs<T>(c.get())) return t;
        return nullptr;
    }
    // The component every valid scene gives this object: absent, it names
    // the object and the type.
    template <class T> T& Require() const {
        if (T* t = GetComponent<T>()) return *t;
        ThrowMissing("object '" + name_ + "'", typeid(T));
    }
    template <class T> T* GetComponentInChildren() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    Handle<GameObject> handle() { return {this, life_}; }
    const LifeWatch watch() const { return life_; }
    bool destroying() const { return destroying_; }

  private:
    friend class World;
    friend class Transform;
    void attach(std::unique_ptr<Component> c);
    void onParentChanged();
    void activationChanged();

    World& world_;
    std::string name_;
    std::string tag_;
    bool active_ = true;
    bool destroying_ = false;
    bool kept_ = false;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    // Declared last and so destroyed first: handles already read as null while the components and
    // the transform are being torn down.
    LifeToken life_;
};

// Searches depth first, starting with this object's own components. Inactive children are searched
// as well.
template <class T> T* GameObject::GetComponentInChildren() const {
    if (T* t = GetComponent<T>()) return t;
    for (Transform* c : transform_.children())
        if (T* t = c->gameObject().GetComponentInChildren<T>()) return t;
    return nullptr;
}

template <class T> Handle<T> HandleTo(T* c);

} // namespace engine
