/*
 * Plays clips on OpenAL sources: one for the player's own clip and a pool of voices, grown on
 * demand, for one-shots. State remembers clip, loop, volume and pitch even without a usable
 * source, so setters store the value and touch OpenAL only if live(). A voice that holds a clip is
 * in use; reap() empties the finished ones so playOneShot() can take them again.
 */
#include "engine/audio/SoundPlayer.h"

#include "engine/audio/AlContext.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace engine {
namespace {

constexpr float kMinPitch = 0.01f;
constexpr float kMaxPitch = 10.0f;

ALint sourceState(ALuint source) {
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

// A paused source counts as sounding, so reap() does not free a voice held by
// AudioDevice::pauseAll().
bool sounding(ALuint source) {
    const ALint state = sourceState(source);
    return state == AL_PLAYING || state == AL_PAUSED;
}

} // namespace

struct SoundPlayer::State {
    struct Voice {
        ALuint source = 0;
        std::shared_ptr<const AudioClip> clip; // held while the source may read its buffer
        float scale = 1.0f;
        std::uint64_t started = 0;
    };

    std::shared_ptr<audio_detail::Context> ctx;
    std::size_t maxVoices = kDefaultOneShotVoices;
    ALuint source = 0;
    std::shared_ptr<const AudioClip> clip;
    std::vector<Voice> voices;
    std::uint64_t oneShotCount = 0;
    bool loop = false;
    float volume = 1.0f;
    float pitch = 1.0f;

    // source stays 0 unless the constructor had a context, so this test order keeps a null ctx
    // from being used.
    bool live() const { return source != 0 && ctx->bind(); }

    ALuint newSource() {
        ALuint s = 0;
        // Clears any earlier error, so the check below speaks only for alGenSources().
        alGetError();
        alGenSources(1, &s);
        if (alGetError() != AL_NO_ERROR) return 0;
        alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(s, AL_PITCH, pitch);
        ctx->addSource(s);
        return s;
    }

    void deleteSource(ALuint s) {
        alSourceStop(s);
        alSourcei(s, AL_BUFFER, 0);
        alDeleteSources(1, &s);
        ctx->removeSource(s);
    }

    // Lets go of the clips of finished one-shots.
    void reap() {
        for (Voice& v : voices)
            if (v.clip && !sounding(v.source)) {
                alSourcei(v.source, AL_BUFFER, 0);
                v.clip.reset();
            }
    }

    // Members are destroyed after this body, so the sources are deleted before State lets go of
    // the clips they read.
    ~State() {
        if (!ctx || !ctx->bind()) return;
        for (Voice& v : voices)
            deleteSource(v.source);
        if (source) deleteSource(source);
    }
};

SoundPlayer::SoundPlayer(AudioDevice& device, std::size_t oneShotVoices) : s_(std::make_unique<State>()) {
    s_->ctx = device.context();
    s_->maxVoices = std::max<std::size_t>(1, oneShotVoices);
    if (s_->ctx && s_->ctx->bind()) {
        s_->source = s_->newSource();
        if (s_->source) alSourcef(s_->source, AL_GAIN, s_->volume);
    }
}

SoundPlayer::~SoundPlayer() = default;
SoundPlayer::SoundPlayer(SoundPlayer&&) noexcept = default;
SoundPlayer& SoundPlayer::operator=(SoundPlayer&&) noexcept = default;

void SoundPlayer::setClip(std::shared_ptr<const AudioClip> clip) {
    if (clip && !clip->belongsTo(s_->ctx.get())) clip.reset();
    // The source must let go of the old buffer before the assignment below, which may drop the
    // last reference to that clip.
    if (s_->live()) {
        alSourceStop(s_->source);
        alSourcei(s_->source, AL_BUFFER, 0);
    }
    s_->clip = std::move(clip);
}

const std::shared_ptr<const AudioClip>& SoundPlayer::clip() const {
    return s_->clip;
}

void SoundPlayer::setLoop(bool loop) {
    s_->loop = loop;
    if (s_->live()) alSourcei(s_->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

bool SoundPlayer::loop() const {
    return s_->loop;
}

void SoundPlayer::setVolume(float volume) {
    s_->volume = std::clamp(volume, 0.0f, 1.0f);
    if (!s_->live()) return;
    alSourcef(s_->source, AL_GAIN, s_->volume);
    for (const auto& v : s_->voices)
        alSourcef(v.source, AL_GAIN, s_->volume * v.scale);
}

float SoundPlayer::volume() const {
    return s_->volume;
}

void SoundPlayer::setPitch(float pitch) {
    s_->pitch = std::clamp(pitch, kMinPitch, kMaxPitch);
    if (!s_->live()) return;
    alSourcef(s_->source, AL_PITCH, s_->pitch);
    for (const auto& v : s_->voices)
        alSourcef(v.source, AL_PITCH, s_->pitch);
}

float SoundPlayer::pitch() const {
    return s_->pitch;
}

void SoundPlayer::play() {
    if (!s_->clip || !s_->live()) return;
    // OpenAL refuses a new buffer on a playing or paused source, so the stop comes first; it also
    // makes a replay start from the beginning.
    alSourceStop(s_->source);
    alSourcei(s_->source, AL_BUFFER, static_cast<ALint>(s_->clip->buffer()));
    alSourcei(s_->source, AL_LOOPING, s_->loop ? AL_TRUE : AL_FALSE);
    s_->ctx->wake();
    alSourcePlay(s_->source);
}

void SoundPlayer::stop() {
    if (!s_->live()) return;
    alSourceStop(s_->source);
    for (auto& v : s_->voices)
        alSourceStop(v.source);
    // The voices are stopped by now, so this releases their clips; the player's own clip stays for
    // the next play().
    s_->reap();
}

bool SoundPlayer::isPlaying() const {
    return s_->clip && s_->live() && sounding(s_->source);
}

void SoundPlayer::playOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale) {
    if (!clip || !clip->belongsTo(s_->ctx.get()) || !s_->live()) return;
    s_->reap();
    auto& voices = s_->voices;
    State::Voice* v = nullptr;
    for (auto& candidate : voices)
        if (!candidate.clip) {
            v = &candidate;
            break;
        }
    if (!v && voices.size() < s_->maxVoices) {
        if (const ALuint src = s_->newSource()) v = &voices.emplace_back(State::Voice{.source = src});
    }
    // With 8 busy voices started as 1 to 8, a ninth one-shot takes the voice with started 1 and
    // becomes 9. The oldest is also taken when no further source can be made; with no voice at all
    // the call does nothing.
    if (!v) {
        if (voices.empty()) return;
        v = &*std::min_element(voices.begin(), voices.end(),
                               [](const auto& a, const auto& b) { return a.started < b.started; });
        alSourceStop(v->source);
    }
    v->clip = std::move(clip);
    v->scale = std::max(0.0f, volumeScale);
    v->started = ++s_->oneShotCount;
    alSourcei(v->source, AL_BUFFER, static_cast<ALint>(v->clip->buffer()));
    // A volume of 0.5 and a scale of 0.8 give a gain of 0.4; the scale is kept so setVolume() can
    // work this out again.
    alSourcef(v->source, AL_GAIN, s_->volume * v->scale);
    alSourcef(v->source, AL_PITCH, s_->pitch);
    s_->ctx->wake();
    alSourcePlay(v->source);
}

// Counts without reaping: a finished voice may still hold its clip, but its source no longer
// sounds.
std::size_t SoundPlayer::oneShotsPlaying() const {
    if (!s_->live()) return 0;
    return static_cast<std::size_t>(std::count_if(
        s_->voices.begin(), s_->voices.end(), [](const auto& v) { return v.clip && sounding(v.source); }));
}

} // namespace engine
