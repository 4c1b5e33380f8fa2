#pragma once
// A bridge for tests: every call in order, with its arguments written out.
// Objects it hands out print as "#id"; static fields read as
// "<class>.<field>".
#include <map>
#include <string>
#include <vector>

#include "game/services/AndroidBridge.h"

namespace android {

class RecordingBridge : public AndroidBridge {
  public:
    JavaObject ClassHandle(const std::string& className) override;
    JavaObject NewObject(const std::string& className, const JavaArgs& args) override;
    JavaValue GetStatic(JavaObject cls, const std::string& field) override;
    JavaValue Call(JavaObject target, const std::string& method, const JavaArgs& args) override;
    JavaValue CallStatic(JavaObject cls, const std::string& method, const JavaArgs& args) override;

    // Such as: class android.content.Intent -> #1
    //          call #2 putExtra("android.content.Intent.EXTRA_TEXT", "hi")
    std::vector<std::string> calls;

    static std::string Print(const JavaValue& v);

  private:
    JavaObject make(std::string what);
    std::map<int, std::string> names_; // what each object is
    int next_ = 0;
};

} // namespace android
