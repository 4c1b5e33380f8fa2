#pragma once
// A sound decoded once into an OpenAL buffer; players share it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>

namespace engine {

class AudioDevice;
namespace audio_detail {
struct Context;
}

class AudioClip {
  public:
    // Null, with the reason in `error` when given, for a file that is missing or not a usable WAV.
    static std::shared_ptr<AudioClip> load(AudioDevice& device, const std::filesystem::path& path,
                                           std::string* error = nullptr);
    // Interleaved samples in -1..1; mono or stereo.
    static std::shared_ptr<AudioClip> fromSamples(AudioDevice& device, std::span<const float> interleaved,
                                                  int sampleRate, int channels = 1, std::string name = {});
    static std::shared_ptr<AudioClip> fromSamples(AudioDevice& device,
                                                  std::span<const std::int16_t> interleaved, int sampleRate,
                                                  int channels = 1, std::string name = {});

    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& name() const { return name_; }
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    std::size_t frames() const { return frames_; }
    double seconds() const { return static_cast<double>(frames_) / sampleRate_; }

    // For SoundPlayer: the OpenAL buffer, 0 when the device has no mixer.
    unsigned buffer() const { return buffer_; }
    // True when the clip belongs to the mixer of `ctx` (a clip cannot play on another device).
    bool belongsTo(const audio_detail::Context* ctx) const { return ctx_.get() == ctx; }

  private:
    friend class ClipCache;
    AudioClip() = default;
    static std::shared_ptr<AudioClip> make(std::shared_ptr<audio_detail::Context> ctx,
                                           std::span<const std::int16_t> interleaved, int sampleRate,
                                           int channels, std::string name);
    static std::shared_ptr<AudioClip> load(std::shared_ptr<audio_detail::Context> ctx,
                                           const std::filesystem::path& path, std::string* error);

    std::shared_ptr<audio_detail::Context> ctx_;
    unsigned buffer_ = 0;
    std::string name_;
    int sampleRate_ = 1;
    int channels_ = 1;
    std::size_t frames_ = 0;
};

// Clips by path, so each file is decoded once however many objects ask for it.
class ClipCache {
  public:
    explicit ClipCache(AudioDevice& device);

    // The cached clip, loading it on first use. A file that fails is reported once on stderr and
    // yields null each time after, without trying again.
    std::shared_ptr<const AudioClip> get(const std::filesystem::path& path);
    // Forgets clips that nothing else holds any more.
    std::size_t unloadUnused();
    std::size_t size() const { return clips_.size(); }

  private:
    std::shared_ptr<audio_detail::Context> ctx_; // not the device, which its owner may move
    std::unordered_map<std::string, std::shared_ptr<const AudioClip>> clips_;
};

} // namespace engine
