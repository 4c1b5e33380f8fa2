/*
 * Answers the Android bridge's calls without any Java, writing each one to `calls` as a line of
 * text. Objects are only numbers: make hands out the next id and stores a name for it, which
 * GetStatic later uses to build a field's value.
 */
#include "tests/support/RecordingBridge.h"

namespace android {

namespace {
std::string Args(const JavaArgs& args) {
    std::string s = "(";
    for (size_t i = 0; i < args.size(); ++i)
        s += (i ? ", " : "") + RecordingBridge::Print(args[i]);
    return s + ")";
}
} // namespace

std::string RecordingBridge::Print(const JavaValue& v) {
    if (auto* s = std::get_if<std::string>(&v)) return "\"" + *s + "\"";
    if (auto* o = std::get_if<JavaObject>(&v)) return "#" + std::to_string(o->id);
    return "null";
}

JavaObject RecordingBridge::make(std::string what) {
    // Ids start at 1 and are never reused, so the same sequence of calls gives the same text on
    // each new bridge.
    JavaObject o{++next_};
    names_[o.id] = std::move(what);
    return o;
}

JavaObject RecordingBridge::ClassHandle(const std::string& className) {
    JavaObject o = make(className);
    calls.push_back("class " + className + " -> " + Print(o));
    return o;
}

JavaObject RecordingBridge::NewObject(const std::string& className, const JavaArgs& args) {
    JavaObject o = make("new " + className);
    calls.push_back("new " + className + Args(args) + " -> " + Print(o));
    return o;
}

JavaValue RecordingBridge::GetStatic(JavaObject cls, const std::string& field) {
    calls.push_back("static " + Print(cls) + "." + field);
    // The running activity is an object; constants are strings.
    if (field == "currentActivity") return make(names_[cls.id] + "." + field);
    // With class #1 made for "android.content.Intent", the field "EXTRA_TEXT" reads as
    // "android.content.Intent.EXTRA_TEXT".
    return names_[cls.id] + "." + field;
}

JavaValue RecordingBridge::Call(JavaObject target, const std::string& method, const JavaArgs& args) {
    calls.push_back("call " + Print(target) + " " + method + Args(args));
    // Results of instance calls are empty, which Print writes as null.
    return std::monostate{};
}

JavaValue RecordingBridge::CallStatic(JavaObject cls, const std::string& method, const JavaArgs& args) {
    JavaObject o = make(method);
    calls.push_back("callStatic " + Print(cls) + " " + method + Args(args) + " -> " + Print(o));
    return o;
}

} // namespace android
