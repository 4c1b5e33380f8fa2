/*
 * Holds the process's one bridge in a function-local static; Bridge() lends a plain pointer, null
 * while none is set.
 */
#include "game/services/AndroidBridge.h"

namespace android {

namespace {
std::shared_ptr<AndroidBridge>& Current() {
    static std::shared_ptr<AndroidBridge> b;
    return b;
}
} // namespace

void SetBridge(std::shared_ptr<AndroidBridge> bridge) {
    Current() = std::move(bridge);
}
AndroidBridge* Bridge() {
    return Current().get();
}

} // namespace android
