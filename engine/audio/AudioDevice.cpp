#include "engine/audio/AudioDevice.h"

#include "engine/audio/AlContext.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <utility>
#include <vector>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <unistd.h>
#define KESTRUN_QUIET_STDERR 1
#endif

namespace engine {
namespace {

using audio_detail::Context;

// A game plays a few dozen sounds at once at most; OpenAL's default of 256
// sources, each with effect sends, reserves megabytes of voices for nothing.
constexpr ALCint kMonoSources = 48, kStereoSources = 16;
#ifndef ALC_MAX_AUXILIARY_SENDS
#define ALC_MAX_AUXILIARY_SENDS 0x20003
#endif

// Opening a missing device makes OpenAL and the sound system below it print a screenful of their own
// errors; our one line says all a player needs. Setting ALSOFT_LOGLEVEL brings theirs back.
class QuietStderr {
  public:
    // Points descriptor 2 at /dev/null for the whole process while this object lives. The flush
    // first sends text that is already buffered to the real stderr. When the variable is set,
    // saved_ stays -1 and the destructor does nothing.
    QuietStderr() {
#ifdef KESTRUN_QUIET_STDERR
        if (std::getenv("ALSOFT_LOGLEVEL")) return;
        std::fflush(stderr);
        saved_ = dup(2);
        const int null = open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && null >= 0) dup2(null, 2);
        if (null >= 0) close(null);
#endif
    }
    ~QuietStderr() {
#ifdef KESTRUN_QUIET_STDERR
        if (saved_ < 0) return;
        // Flushed before the descriptor is restored, so that text buffered during the quiet time
        // goes to /dev/null and does not appear afterwards.
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
#endif
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    [[maybe_unused]] int saved_ = -1;
};

// OpenAL clears room for hundreds of voices at once when it makes a context,
// whatever the source limits asked for: megabytes of pages that hold only
// zeros until a voice plays, handed back here until one does. A system
// device's mixer runs from then on, so it is stopped for the look: no page
// can be written between its check and its hand-back.
ALCcontext* CreateContext(ALCdevice* device, const ALCint* attrs, bool system) {
    const audio_detail::Mappings before = audio_detail::CurrentMappings();
    ALCcontext* c = alcCreateContext(device, attrs);
    if (!c || !audio_detail::kReleasesZeroPages) return c;
    LPALCDEVICEPAUSESOFT pause = nullptr;
    LPALCDEVICERESUMESOFT resume = nullptr;
    if (system && alcIsExtensionPresent(device, "ALC_SOFT_pause_device")) {
        pause = reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(device, "alcDevicePauseSOFT"));
        resume = reinterpret_cast<LPALCDEVICERESUMESOFT>(alcGetProcAddress(device, "alcDeviceResumeSOFT"));
    }
    // Without a way to stop its mixer the pages stay as they are.
    if (system && (!pause || !resume)) return c;
    if (pause) pause(device);
    audio_detail::ReleaseZeroPages(before);
    if (resume) resume(device);
    return c;
}

// Players are not positioned: no distance fall-off, whatever the listener does.
void setUpContext(Context& c) {
    c.bind();
    alDistanceModel(AL_NONE);
}

// A context's attributes: its own, then the voice limits above and no effect
// sends, ended by the closing 0.
std::vector<ALCint> ContextAttributes(std::initializer_list<ALCint> own) {
    // The list is made of name and value pairs up to the first 0 in a name's place. own must
    // therefore not bring its own closing 0, or the voice limits after it would be ignored.
    std::vector<ALCint> a(own);
    a.insert(a.end(), {ALC_MONO_SOURCES, kMonoSources, ALC_STEREO_SOURCES, kStereoSources,
                       ALC_MAX_AUXILIARY_SENDS, 0, 0});
    return a;
}

std::shared_ptr<Context> openLoopbackContext(const AudioFormat& f) {
    auto c = std::make_shared<Context>();
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return c;
    auto openDevice = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    if (!openDevice) return c;
    c->device = openDevice(nullptr);
    if (!c->device) return c;
    auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(c->device, "alcIsRenderFormatSupportedSOFT"));
    c->renderSamples =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(c->device, "alcRenderSamplesSOFT"));
    const ALCint channels = f.channels == 2 ? ALC_STEREO_SOFT : ALC_MONO_SOFT;
    // Mixed in floats whatever the file holds, so the limit comes before
    // the samples are rounded.
    const ALCint type = ALC_FLOAT_SOFT;
    if (!supported || !c->renderSamples || !supported(c->device, f.sampleRate, channels, type)) {
        c->renderSamples = nullptr;
        return c;
    }
    const std::vector<ALCint> attrs =
        ContextAttributes({ALC_FREQUENCY, f.sampleRate, ALC_FORMAT_CHANNELS_SOFT, channels,
                           ALC_FORMAT_TYPE_SOFT, type, ALC_HRTF_SOFT, ALC_FALSE});
    c->context = CreateContext(c->device, attrs.data(), false);
    if (!c->context) {
        c->renderSamples = nullptr;
        return c;
    }
    setUpContext(*c);
    return c;
}

// Any channel count other than 2 becomes mono, and a rate of 500 becomes 8000.
AudioFormat checkedFormat(AudioFormat f) {
    f.channels = f.channels == 2 ? 2 : 1;
    f.sampleRate = std::clamp(f.sampleRate, 8000, 192000);
    return f;
}

} // namespace

AudioDevice::AudioDevice(Mode mode, AudioFormat format, std::shared_ptr<audio_detail::Context> ctx)
    : mode_(mode), format_(format), ctx_(std::move(ctx)), capture_(mode == Mode::Loopback),
      limiter_(format.sampleRate) {}

AudioDevice::AudioDevice(AudioDevice&&) noexcept = default;
AudioDevice& AudioDevice::operator=(AudioDevice&&) noexcept = default;
AudioDevice::~AudioDevice() = default;

AudioDevice AudioDevice::openSystem(const char* deviceName) {
    auto c = std::make_shared<Context>();
    {
        QuietStderr quiet;
        c->device = alcOpenDevice(deviceName);
        // Overlapping one-shots over the loops can sum past full scale; limit rather than clip.
        const std::vector<ALCint> attrs = ContextAttributes({ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE});
        if (c->device) c->context = CreateContext(c->device, attrs.data(), true);
        // Some OpenALs refuse attributes they do not know rather than ignore them.
        if (c->device && !c->context) c->context = CreateContext(c->device, nullptr, true);
    }
    if (c->context) {
        setUpContext(*c);
#ifndef __EMSCRIPTEN__
        // (The browser mixes outside the game, and its audio may only start again on a tap.)
        if (alcIsExtensionPresent(c->device, "ALC_SOFT_pause_device")) {
            c->pauseDevice =
                reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(c->device, "alcDevicePauseSOFT"));
            c->resumeDevice =
                reinterpret_cast<LPALCDEVICERESUMESOFT>(alcGetProcAddress(c->device, "alcDeviceResumeSOFT"));
            if (!c->resumeDevice) c->pauseDevice = nullptr;
        }
#endif
        AudioFormat f;
        ALCint rate = 0;
        alcGetIntegerv(c->device, ALC_FREQUENCY, 1, &rate);
        if (rate > 0) f.sampleRate = rate;
        f.channels = 2;
        return AudioDevice(Mode::System, f, std::move(c));
    }
    if (deviceName)
        Log(std::string("sound: the output device \"") + deviceName +
            "\" could not be opened; running without sound");
    else
        Log("sound: no output device could be opened; running without sound");
    c.reset();
    return openSilent();
}

AudioDevice AudioDevice::openLoopback(const AudioFormat& format, bool quiet) {
    const AudioFormat f = checkedFormat(format);
    auto c = openLoopbackContext(f);
    if (!c->context && !quiet)
        Log("sound: the loopback mixer could not be opened at " + std::to_string(f.sampleRate) +
            " Hz; capturing silence");
    return AudioDevice(Mode::Loopback, f, std::move(c));
}

AudioDevice AudioDevice::openSilent() {
    // A loopback mixer nobody listens to: cheap at this rate, and players behave as they would aloud.
    const AudioFormat f{.sampleRate = 11025, .channels = 1, .sample = SampleType::Float32};
    return AudioDevice(Mode::Silent, f, openLoopbackContext(f));
}

double AudioDevice::secondsRendered() const {
    return static_cast<double>(framesRendered_) / static_cast<double>(format_.sampleRate);
}

// Written as a negated comparison so that NaN returns 0 as well as zero and negative times.
std::size_t AudioDevice::render(double seconds) {
    if (!(seconds > 0.0)) return 0;
    if (mode_ == Mode::System) {
        // A silent menu or pause panel should not keep a mixer thread waking
        // dozens of times a second; playing anything wakes it.
        quietSeconds_ += seconds;
        // quietSeconds_ measures the time since the last check, not the length of a silence;
        // sleepIfQuiet() then looks at the sources themselves. This keeps the walk over all
        // sources out of most frames.
        if (quietSeconds_ >= kSleepAfterSeconds) {
            quietSeconds_ = 0.0;
            if (ctx_) ctx_->sleepIfQuiet();
        }
        return 0;
    }
    secondsRequested_ += seconds;
    // Rounds the running total instead of each step, so fractions are not lost. At 44100 Hz a step
    // of 1/144 s is 306.25 frames: the first call gives 306, and after four the total is 1225,
    // where rounding each step alone would reach only 1224.
    const auto due = static_cast<std::size_t>(std::llround(secondsRequested_ * format_.sampleRate));
    // The comparison also keeps the unsigned subtraction from wrapping when nothing is due yet.
    return due > framesRendered_ ? mix(due - framesRendered_) : 0;
}

std::size_t AudioDevice::renderFrames(std::size_t frames) {
    if (mode_ == Mode::System) return 0;
    // Moves the requested time along with the frames, so that a later render() does not see them
    // as surplus and skip its own.
    secondsRequested_ += static_cast<double>(frames) / format_.sampleRate;
    return mix(frames);
}

std::size_t AudioDevice::mix(std::size_t frames) {
    if (frames == 0) return 0;
    const std::size_t n = frames * static_cast<std::size_t>(format_.channels);
    // The mixer writes every sample it is asked for: only silence needs zeros.
    scratch_.resize(n);
    if (ctx_ && ctx_->renderSamples) {
        ctx_->renderSamples(ctx_->device, scratch_.data(), static_cast<ALCsizei>(frames));
        limiter_.process(scratch_, format_.channels);
    } else {
        std::fill(scratch_.begin(), scratch_.end(), 0.0f);
    }
    framesRendered_ += frames;
    if (mode_ == Mode::Loopback) {
        if (capture_) captured_.insert(captured_.end(), scratch_.begin(), scratch_.end());
        if (wavOut_) wavOut_->write(scratch_);
    }
    return frames;
}

// Switching capture off keeps the samples collected so far until takeCaptured() is called.
void AudioDevice::setCapture(bool on) {
    capture_ = on && mode_ == Mode::Loopback;
}

std::vector<float> AudioDevice::takeCaptured() {
    return std::exchange(captured_, {});
}

bool AudioDevice::startWavOutput(const std::filesystem::path& path) {
    if (mode_ != Mode::Loopback) return false;
    // An output already running is closed first, and stays closed even if the new file cannot be
    // opened.
    stopWavOutput();
    auto w = std::make_unique<WavWriter>();
    if (!w->open(path, format_.sampleRate, format_.channels, format_.sample)) return false;
    wavOut_ = std::move(w);
    return true;
}

// Having nothing open counts as success; otherwise the result is that of closing the file.
bool AudioDevice::stopWavOutput() {
    if (!wavOut_) return true;
    const bool ok = wavOut_->close();
    wavOut_.reset();
    return ok;
}

void AudioDevice::pauseAll() {
    // A second call must stop here. By then the sources are paused, so a new walk would find none
    // playing and would replace the list with an empty one.
    if (!ctx_ || ctx_->paused) return;
    ctx_->paused = true;
    if (!ctx_->bind()) return;
    ctx_->pausedSources.clear();
    for (ALuint s : ctx_->sources) {
        ALint state = 0;
        alGetSourcei(s, AL_SOURCE_STATE, &state);
        // Only sources that are playing now are noted, so one that was paused on its own before
        // this stays paused after resumeAll().
        if (state == AL_PLAYING) ctx_->pausedSources.push_back(s);
    }
    if (!ctx_->pausedSources.empty())
        alSourcePausev(static_cast<ALsizei>(ctx_->pausedSources.size()), ctx_->pausedSources.data());
}

void AudioDevice::resumeAll() {
    if (!ctx_ || !ctx_->paused) return;
    ctx_->paused = false;
    if (!ctx_->bind()) return;
    // While everything is paused no source counts as playing, so the mixer may have gone to sleep;
    // it has to run again before the sources are played.
    if (!ctx_->pausedSources.empty()) ctx_->wake();
    for (ALuint s : ctx_->pausedSources) {
        ALint state = 0;
        alGetSourcei(s, AL_SOURCE_STATE, &state);
        if (state == AL_PAUSED) alSourcePlay(s); // a source stopped meanwhile stays stopped
    }
    ctx_->pausedSources.clear();
}

bool AudioDevice::mixerAsleep() const {
    return ctx_ && ctx_->asleep;
}

bool AudioDevice::paused() const {
    return ctx_ && ctx_->paused;
}

void AudioDevice::setMasterVolume(float volume) {
    // Negative values become 0, and there is no upper limit. The value is kept even when there is
    // no mixer to receive it.
    masterVolume_ = std::max(0.0f, volume);
    if (ctx_ && ctx_->bind()) alListenerf(AL_GAIN, masterVolume_);
}

} // namespace engine
