#pragma once
// The sound output. One per game; clips and players are made against it.
//
// Call render(frameSeconds) once per game frame in every mode: a loopback device mixes exactly the
// samples due for that frame, which keeps headless runs deterministic; the system device mixes on
// its own and only uses it to notice when it has nothing to mix.

#include "engine/audio/PeakLimiter.h"
#include "engine/audio/Wav.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

namespace audio_detail {
struct Context;
}

struct AudioFormat {
    int sampleRate = 44100;
    int channels = 1; // 1 or 2
    SampleType sample = SampleType::Float32;
};

class AudioDevice {
  public:
    enum class Mode {
        System,   // the default output device, mixed in real time
        Loopback, // mixed on demand by render(), optionally captured or written to a WAV file
        Silent,   // nothing is heard; players still run their clips so isPlaying() stays truthful
    };

    // The system's default output (or the named one). When none opens, as on a machine without a
    // sound card, the device is silent and one line on stderr says so.
    static AudioDevice openSystem(const char* deviceName = nullptr);
    // quiet: no word when it cannot mix (a run that reads nothing back).
    static AudioDevice openLoopback(const AudioFormat& format = {}, bool quiet = false);
    static AudioDevice openSilent();

    AudioDevice(AudioDevice&&) noexcept;
    AudioDevice& operator=(AudioDevice&&) noexcept;
    ~AudioDevice();

    Mode mode() const { return mode_; }
    // The loopback format; for the other modes, the format of the output as far as it is known.
    const AudioFormat& format() const { return format_; }

    // Mixes the frames due after `seconds` more of sound time (loopback, silent); frame counts are
    // rounded on the running total, so 60 calls of 1/60 s give exactly one second of frames.
    // Returns the number of frames mixed.
    std::size_t render(double seconds);
    std::size_t renderFrames(std::size_t frames);
    // Sound time mixed so far, in frames and seconds (loopback and silent).
    std::size_t framesRendered() const { return framesRendered_; }
    double secondsRendered() const;

    // Capture of what a loopback device mixed, interleaved, -1..1. On by default for loopback.
    void setCapture(bool on);
    bool capturing() const { return capture_; }
    const std::vector<float>& captured() const { return captured_; }
    std::vector<float> takeCaptured();
    void clearCaptured() { captured_.clear(); }

    // Streams everything a loopback device mixes from now on into a WAV file in its format.
    bool startWavOutput(const std::filesystem::path& path);
    bool stopWavOutput();

    // Freezes every sound that plays now; resumeAll() lets them go on where they were.
    void pauseAll();
    void resumeAll();
    bool paused() const;
    // A system device stops its mixer within a second of the last sound
    // ending (checked by render()) and starts it again for the next one.
    bool mixerAsleep() const;
    static constexpr double kSleepAfterSeconds = 1.0;

    // Scales everything that is heard (OpenAL's listener gain).
    void setMasterVolume(float volume);
    float masterVolume() const { return masterVolume_; }

    // For AudioClip and SoundPlayer.
    const std::shared_ptr<audio_detail::Context>& context() const { return ctx_; }

  private:
    AudioDevice(Mode mode, AudioFormat format, std::shared_ptr<audio_detail::Context> ctx);
    std::size_t mix(std::size_t frames);

    Mode mode_;
    AudioFormat format_;
    std::shared_ptr<audio_detail::Context> ctx_;
    std::size_t framesRendered_ = 0;
    double secondsRequested_ = 0.0;
    double quietSeconds_ = 0.0;
    bool capture_ = false;
    std::vector<float> captured_;
    std::vector<float> scratch_;
    std::unique_ptr<WavWriter> wavOut_;
    float masterVolume_ = 1.0f;
    PeakLimiter limiter_;
};

} // namespace engine
