/*
 * Offers the invitation through the first channel that works: the Android bridge, then the
 * system's own share call, then the clipboard. Each channel that is used leaves a trace naming it.
 */
#include "game/frontend/NativeShare.h"

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/platform/Engine.h"
#include "game/core/Constant.h"
#include "game/services/AndroidBridge.h"

namespace {
// Builds an ACTION_SEND intent with the message as plain text and wraps it in a chooser, so the
// user picks the receiving application.
void ShareThrough(android::AndroidBridge& b, const std::string& message) {
    using android::JavaObject;
    JavaObject intentClass = b.ClassHandle("android.content.Intent");
    JavaObject intent = b.NewObject("android.content.Intent", {});
    b.Call(intent, "setAction", {b.GetStatic(intentClass, "ACTION_SEND")});
    b.Call(intent, "putExtra", {b.GetStatic(intentClass, "EXTRA_TEXT"), message});
    b.Call(intent, "setType", {std::string("text/plain")});
    JavaObject player = b.ClassHandle(android::kPlayerClass);
    android::JavaValue activity = b.GetStatic(player, "currentActivity");
    // The subject serves as the chooser's title; it is not added to the message.
    android::JavaValue chooser = b.CallStatic(intentClass, "createChooser", {intent, NativeShare::subject});
    // Yields null when the field does not hold an object, and there is then nothing to start the
    // chooser from.
    const JavaObject* running = std::get_if<JavaObject>(&activity);
    if (!running) {
        engine::Log("share: no running activity");
        return;
    }
    b.Call(*running, "startActivity", {chooser});
}
} // namespace

std::string NativeShare::Message() {
    return content + Constant::game;
}

void NativeShare::Share() {
    const std::string message = Message();
    if (android::AndroidBridge* b = android::Bridge()) {
        ShareThrough(*b, message);
        engine::Trace("share", {{"via", "android"}});
        return;
    }
    if (engine::Application::Share(message)) {
        engine::Trace("share", {{"via", "system"}});
        return;
    }
    bool copied = engine::Application::SetClipboard(message);
    // The notice appears only if the copy succeeded; the trace records either outcome.
    if (copied) engine::Application::ShowNotice("Invitation copied to the clipboard");
    engine::Trace("share", {{"via", "clipboard"}, {"ok", copied}});
}
