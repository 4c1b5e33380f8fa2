/*
 * Turns WAV files or samples in memory into OpenAL buffers, and keeps loaded clips by path. File,
 * float and 16-bit input all end in the private make(), which alone creates buffers here. Clips
 * and the cache share ownership of the mixer context rather than point at the device, so a buffer
 * can still be deleted after the device object has gone. A failed load or a refused format gives a
 * null pointer; a missing mixer does not.
 */
#include "engine/audio/AudioClip.h"

#include "engine/audio/AlContext.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/Wav.h"
#include "engine/core/Log.h"

#include <vector>

namespace engine {

std::shared_ptr<AudioClip> AudioClip::fromSamples(AudioDevice& device,
                                                  std::span<const std::int16_t> interleaved, int sampleRate,
                                                  int channels, std::string name) {
    return make(device.context(), interleaved, sampleRate, channels, std::move(name));
}

std::shared_ptr<AudioClip> AudioClip::make(std::shared_ptr<audio_detail::Context> ctx,
                                           std::span<const std::int16_t> interleaved, int sampleRate,
                                           int channels, std::string name) {
    if ((channels != 1 && channels != 2) || sampleRate <= 0) return nullptr;
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->ctx_ = std::move(ctx);
    clip->name_ = std::move(name);
    clip->sampleRate_ = sampleRate;
    clip->channels_ = channels;
    // Rounds down, so a trailing half frame is dropped: 7 stereo samples give 3 frames, and the
    // byte count below becomes 3 * 2 * 2 = 12.
    clip->frames_ = interleaved.size() / static_cast<std::size_t>(channels);
    // With no context, or one that will not bind, the clip is still returned with its length and
    // rate, but buffer_ stays 0.
    if (clip->ctx_ && clip->ctx_->bind()) {
        ALuint b = 0;
        // Clears an error left by earlier calls, so the check below judges only these.
        alGetError();
        alGenBuffers(1, &b);
        alBufferData(b, channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, interleaved.data(),
                     static_cast<ALsizei>(clip->frames_ * static_cast<std::size_t>(channels) * 2),
                     sampleRate);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &b);
            return nullptr;
        }
        clip->buffer_ = b;
    }
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::fromSamples(AudioDevice& device, std::span<const float> interleaved,
                                                  int sampleRate, int channels, std::string name) {
    std::vector<std::int16_t> pcm(interleaved.size());
    for (std::size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = floatToInt16(interleaved[i]);
    return fromSamples(device, std::span<const std::int16_t>(pcm), sampleRate, channels, std::move(name));
}

std::shared_ptr<AudioClip> AudioClip::load(AudioDevice& device, const std::filesystem::path& path,
                                           std::string* error) {
    return load(device.context(), path, error);
}

std::shared_ptr<AudioClip> AudioClip::load(std::shared_ptr<audio_detail::Context> ctx,
                                           const std::filesystem::path& path, std::string* error) {
    WavData wav;
    std::string why;
    if (!readWav(path, wav, why)) {
        if (error) *error = why;
        return nullptr;
    }
    auto clip = make(std::move(ctx), wav.samples, wav.sampleRate, wav.channels, path.stem().string());
    if (!clip && error) *error = path.string() + ": the mixer refused the samples";
    return clip;
}

AudioClip::~AudioClip() {
    // Players hold their clips while a source uses them, so nothing still plays this buffer.
    if (buffer_ && ctx_ && ctx_->bind()) alDeleteBuffers(1, &buffer_);
}

ClipCache::ClipCache(AudioDevice& device) : ctx_(device.context()) {}

std::shared_ptr<const AudioClip> ClipCache::get(const std::filesystem::path& path) {
    // Works on the text alone: a/./b.wav and a/b.wav share one entry, while a relative and an
    // absolute path to the same file get two.
    const std::string key = path.lexically_normal().string();
    if (auto it = clips_.find(key); it != clips_.end()) return it->second;
    std::string error;
    std::shared_ptr<const AudioClip> clip = AudioClip::load(ctx_, path, &error);
    if (!clip) Log("sound: " + error);
    clips_.emplace(key, clip);
    return clip;
}

std::size_t ClipCache::unloadUnused() {
    // A count of 1 means the map holds the last reference. Null entries from failed loads stay, so
    // an unload does not bring a second try.
    return std::erase_if(clips_, [](const auto& kv) { return kv.second && kv.second.use_count() == 1; });
}

} // namespace engine
