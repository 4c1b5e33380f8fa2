#pragma once
// Internal to engine/audio: the OpenAL device and context that devices, clips and players share.
// Clips and players hold it by shared_ptr, so the order in which they are destroyed does not matter.

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define KESTRUN_HAS_SANITIZER 1
#endif
#endif
#ifndef KESTRUN_HAS_SANITIZER
#define KESTRUN_HAS_SANITIZER 0
#endif

namespace engine::audio_detail {

struct Context {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr; // loopback devices only
    // A system device's mixer can be stopped while nothing sounds (ALC_SOFT_pause_device).
    LPALCDEVICEPAUSESOFT pauseDevice = nullptr;
    LPALCDEVICERESUMESOFT resumeDevice = nullptr;
    bool asleep = false;

    // Every source of every player, so the device can pause and resume them together.
    std::vector<ALuint> sources;
    std::vector<ALuint> pausedSources;
    bool paused = false;

    Context() = default;
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    ~Context();

    // False when there is no OpenAL behind this context: then every call is a no-op.
    // OpenAL has one current context per process, so each entry point binds its own first.
    bool bind() const;

    // Starts a sleeping mixer again; call before anything is played.
    void wake();
    // Stops the mixer when no source is playing.
    void sleepIfQuiet();

    void addSource(ALuint s) { sources.push_back(s); }
    void removeSource(ALuint s);
};

// The process's memory mappings (Linux; elsewhere none), and within the large
// private ones made since `before` the pages that hold only zeros handed back:
// they read as zeros again, and are not resident until written. Not for memory
// another thread may be writing meanwhile. Returns the bytes handed back.
#if defined(__linux__) && !defined(__EMSCRIPTEN__) && !defined(__SANITIZE_ADDRESS__) &&                      \
    !defined(__SANITIZE_THREAD__) && !KESTRUN_HAS_SANITIZER
#define KESTRUN_ZERO_PAGES 1
#endif
// (The sanitizers keep memory of their own and watch every read of it.)
constexpr bool kReleasesZeroPages =
#ifdef KESTRUN_ZERO_PAGES
    true;
#else
    false;
#endif
struct Mapping {
    std::uintptr_t from = 0, to = 0;
    bool writable = false, guard = false, named = false; // rw-p, ---p, a file or [name]
};
using Mappings = std::vector<Mapping>;
Mappings CurrentMappings();
std::size_t ReleaseZeroPages(const Mappings& before);

} // namespace engine::audio_detail
