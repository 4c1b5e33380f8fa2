#pragma once

#include <httplib.h>

#include <chrono>
#include <thread>

namespace testsupport {

// Serves `server` (already bound) on a thread of its own, returning once it
// listens: a stop() that came before the listening loop began would be lost
// and the join would wait forever.
inline std::thread ListenInBackground(httplib::Server& server) {
    std::thread t([&server] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return t;
}

} // namespace testsupport
