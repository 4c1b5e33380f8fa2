#pragma once
#include <string>

// Opens the system's share sheet with the game's invitation and store link.
struct NativeShare {
    static inline const std::string subject = "Share Kestrun";
    static inline const std::string content = "Let's play with me Kestrun: \n\n";
    static void Share();
    NativeShare() = delete;
};
