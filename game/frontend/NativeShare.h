#pragma once
#include <string>

// Opens the system's share sheet with the game's invitation and store link.
// Without an Android bridge (the desktop) the invitation goes to the
// clipboard instead, with a short notice on screen.
struct NativeShare {
    static inline const std::string subject = "Share Kestrun";
    static inline const std::string content = "Let's play with me Kestrun: \n\n";
    static void Share();
    // content followed directly by the store-page link.
    static std::string Message();
    NativeShare() = delete;
};
