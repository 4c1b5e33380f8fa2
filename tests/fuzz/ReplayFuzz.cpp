// Any bytes as a replay file: the reader accepts it or says why with the
// file's name and the line, never crashes, hangs or grows without bound.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/input/InputRecording.h"

namespace {
// One file in memory for the whole run, rewritten for each input.
const int kFile = memfd_create("replay", 0);
const std::string kPath = "/proc/self/fd/" + std::to_string(kFile);
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (kFile < 0 || ftruncate(kFile, 0) != 0) std::abort();
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = pwrite(kFile, data + done, size - done, static_cast<off_t>(done));
        if (n <= 0) std::abort();
        done += static_cast<std::size_t>(n);
    }
    engine::InputPlayback playback("kestrun-replay");
    std::string why;
    if (!playback.open(kPath, &why)) {
        if (why.rfind(kPath + ": ", 0) != 0) std::abort();
        return 0;
    }
    const engine::Json& h = playback.header();
    if (!h.is_object() || h["format"] != "kestrun-replay" || h["version"] != engine::kReplayFormatVersion)
        std::abort();
    if (playback.lastFrame() > 24ull * 60 * 60 * 60) std::abort();
    return 0;
}
