#pragma once
// A sound player: one clip of its own with loop, volume and pitch, plus one-shots mixed over it.

#include <cstddef>
#include <memory>

namespace engine {

class AudioClip;
class AudioDevice;

class SoundPlayer {
  public:
    static constexpr std::size_t kDefaultOneShotVoices = 8;

    // Up to `oneShotVoices` one-shots sound at once; one more cuts the oldest.
    explicit SoundPlayer(AudioDevice& device, std::size_t oneShotVoices = kDefaultOneShotVoices);
    ~SoundPlayer();
    SoundPlayer(SoundPlayer&&) noexcept;
    SoundPlayer& operator=(SoundPlayer&&) noexcept;
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // Changing the clip stops the player's own sound; one-shots go on. A clip made on another
    // device counts as none.
    void setClip(std::shared_ptr<const AudioClip> clip);
    const std::shared_ptr<const AudioClip>& clip() const;

    // Takes effect at once, also while playing.
    void setLoop(bool loop);
    bool loop() const;
    // 0..1; scales the player's own clip and its one-shots, the ones sounding included.
    void setVolume(float volume);
    float volume() const;
    // 1 is the clip's own speed; clamped to 0.01..10. Changes glide on without a restart, and
    // one-shots follow the player's pitch.
    void setPitch(float pitch);
    float pitch() const;

    // Starts the player's clip from its beginning (also when it plays already). No clip: nothing.
    void play();
    // Stops the player's clip and cuts its one-shots.
    void stop();
    // The player's own clip sounds (or is held by AudioDevice::pauseAll); one-shots do not count.
    bool isPlaying() const;

    // Plays `clip` once at volume × volumeScale, over whatever the player plays, leaving the
    // player's own clip and state as they are.
    void playOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1.0f);
    std::size_t oneShotsPlaying() const;

  private:
    struct State;
    std::unique_ptr<State> s_;
};

} // namespace engine
