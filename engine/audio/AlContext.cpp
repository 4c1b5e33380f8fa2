/*
 * Keeps one OpenAL context current when needed, stops and restarts its device's mixer, and
 * releases both at the end.
 */
#include "engine/audio/AlContext.h"

#include <algorithm>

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
    // Without a pause function the mixer is left running, so asleep stays false and wake() has
    // nothing to do.
    if (asleep || !pauseDevice || !bind()) return;
    for (ALuint s : sources) {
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

// The context is released and destroyed before the device it was created on is closed.
Context::~Context() {
    if (context) {
        if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
    }
    if (device) alcCloseDevice(device);
}

} // namespace engine::audio_detail
