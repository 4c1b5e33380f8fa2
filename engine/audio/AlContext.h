#pragma once
// Internal to engine/audio: the OpenAL device and context that devices, clips and players share.
// Clips and players hold it by shared_ptr, so the order in which they are destroyed does not matter.

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <vector>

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

} // namespace engine::audio_detail
