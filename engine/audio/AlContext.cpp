/*
 * Looks after the OpenAL context shared by the audio code: makes it current, stops the mixer while
 * nothing plays, and closes everything in the order OpenAL needs. Where KESTRUN_ZERO_PAGES is
 * defined it also compares two snapshots of the process's memory mappings and gives zero-filled
 * pages back to the kernel.
 */
#include "engine/audio/AlContext.h"

#include <algorithm>
#include <iterator>

#ifdef KESTRUN_ZERO_PAGES
#include <sys/mman.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#endif

namespace engine::audio_detail {

bool Context::bind() const {
    if (!context) return false;
    if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
    return true;
}

void Context::wake() {
    if (!asleep) return;
    asleep = false;
    resumeDevice(device);
}

void Context::sleepIfQuiet() {
    // Binding is needed because alGetSourcei asks the current context. Without the pause extension
    // the mixer just keeps running.
    if (asleep || !pauseDevice || !bind()) return;
    for (ALuint s : sources) {
        // Starts as stopped, so a source whose query fails doesn't keep the mixer awake.
        ALint state = AL_STOPPED;
        alGetSourcei(s, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING) return;
    }
    pauseDevice(device);
    asleep = true;
}

void Context::removeSource(ALuint s) {
    std::erase(sources, s);
    std::erase(pausedSources, s);
}

Context::~Context() {
    if (context) {
        // A context must not be current when it is destroyed, and the device can be closed only
        // once its contexts are gone.
        if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
    }
    if (device) alcCloseDevice(device);
}

#ifdef KESTRUN_ZERO_PAGES
Mappings CurrentMappings() {
    Mappings out;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        // A line such as "7f10a000-7f30a000 rw-p 00000000 00:00 0" has no sixth word, so `name`
        // stays empty and the mapping counts as unnamed.
        std::istringstream in(line);
        std::string range, perms, offset, dev, inode, name;
        in >> range >> perms >> offset >> dev >> inode >> name;
        const size_t dash = range.find('-');
        if (dash == std::string::npos) continue;
        Mapping m;
        m.from = std::stoull(range.substr(0, dash), nullptr, 16);
        m.to = std::stoull(range.substr(dash + 1), nullptr, 16);
        m.writable = perms == "rw-p";
        m.guard = perms == "---p";
        m.named = !name.empty();
        out.push_back(m);
    }
    return out;
}

std::size_t ReleaseZeroPages(const Mappings& before) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const Mappings after = CurrentMappings();
    // (The kernel lists mappings in address order, without overlaps.)
    auto old = [&before](std::uintptr_t p) {
        // Finds the first old mapping that starts above p; only the one before it can hold p. The
        // end is exclusive: with an old 0x1000-0x3000, page 0x3000 is new.
        auto b = std::upper_bound(before.begin(), before.end(), p,
                                  [](std::uintptr_t q, const Mapping& m) { return q < m.from; });
        return b != before.begin() && p < std::prev(b)->to;
    };
    std::size_t released = 0;
    for (size_t i = 0; i < after.size(); ++i) {
        const Mapping& m = after[i];
        // Small ones are not worth the look. A new thread's stack sits just
        // above its guard page, and a new thread's heap just below the room
        // it may grow into: their threads are running.
        if (!m.writable || m.named || m.to - m.from < (1u << 20)) continue;
        if (i > 0 && after[i - 1].guard && after[i - 1].to == m.from) continue;
        if (i + 1 < after.size() && after[i + 1].guard && after[i + 1].from == m.to &&
            after[i + 1].to - after[i + 1].from > (64u << 10))
            continue;
        std::uintptr_t run = 0; // the first of a run of zero pages, or 0
        // Goes one step past the last page on purpose: at m.to nothing is read and `zero` stays
        // false, which closes a run reaching the end of the mapping.
        for (std::uintptr_t p = m.from; p <= m.to; p += page) {
            bool zero = false;
            if (p < m.to && !old(p)) {
                const auto* words = reinterpret_cast<const std::uint64_t*>(p);
                zero = std::all_of(words, words + page / sizeof(std::uint64_t),
                                   [](std::uint64_t w) { return w == 0; });
            }
            if (zero && !run) run = p;
            if (!zero && run) {
                // One call per run rather than per page; bytes count only if the kernel accepted
                // it.
                if (madvise(reinterpret_cast<void*>(run), p - run, MADV_DONTNEED) == 0) released += p - run;
                run = 0;
            }
        }
    }
    return released;
}
#else
Mappings CurrentMappings() {
    return {};
}
std::size_t ReleaseZeroPages(const Mappings&) {
    return 0;
}
#endif

} // namespace engine::audio_detail
