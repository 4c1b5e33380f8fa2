#pragma once
// The game's way to Java classes and objects on Android. Only what sharing
// needs: class handles, new objects, static fields, calls.
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace android {

// A Java object or class held by the bridge.
struct JavaObject {
    int id = 0;
    friend bool operator==(JavaObject, JavaObject) = default;
};
using JavaValue = std::variant<std::monostate, std::string, JavaObject>;
using JavaArgs = std::vector<JavaValue>;

class AndroidBridge {
  public:
    virtual ~AndroidBridge() = default;
    virtual JavaObject ClassHandle(const std::string& className) = 0;
    virtual JavaObject NewObject(const std::string& className, const JavaArgs& args) = 0;
    virtual JavaValue GetStatic(JavaObject cls, const std::string& field) = 0;
    virtual JavaValue Call(JavaObject target, const std::string& method, const JavaArgs& args) = 0;
    virtual JavaValue CallStatic(JavaObject cls, const std::string& method, const JavaArgs& args) = 0;
};

// The engine's Android player class, which knows the running activity.
inline constexpr const char* kPlayerClass = "org.kestrun.engine.PlayerActivity";

// The bridge in use: none on the desktop (the default).
void SetBridge(std::shared_ptr<AndroidBridge> bridge);
AndroidBridge* Bridge();

} // namespace android
