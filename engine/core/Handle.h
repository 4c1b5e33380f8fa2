#pragma once
#include <cassert>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace engine {

// Every object carries a life token; handles watch it so they turn null once
// the object is destroyed instead of dangling.
using LifeToken = std::shared_ptr<const char>;
using LifeWatch = std::weak_ptr<const char>;

// Names the type as data names it.
[[noreturn]] void ThrowNullHandle(const std::type_info& type);

template <class T> class Handle {
  public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    // The watch need not be the target's own: HandleTo passes a component's owning object's, so
    // the handle lasts as long as that object.
    Handle(T* p, LifeWatch watch) : ptr_(p), watch_(std::move(watch)) {}
    template <class U> Handle(const Handle<U>& o) : ptr_(o.ptr_), watch_(o.watch_) {}

    T* get() const { return (ptr_ && !watch_.expired()) ? ptr_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const {
        T* p = get();
        if (!p) ThrowNullHandle(typeid(T));
        return p;
    }
    T& operator*() const { return *operator->(); }
    friend bool operator==(const Handle& a, const Handle& b) { return a.get() == b.get(); }
    friend bool operator==(const Handle& a, std::nullptr_t) { return a.get() == nullptr; }
    void reset() {
        ptr_ = nullptr;
        watch_.reset();
    }

  private:
    template <class U> friend class Handle;
    T* ptr_ = nullptr;
    LifeWatch watch_;
};

} // namespace engine
