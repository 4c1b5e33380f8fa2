/*
 * Lets a game object play sounds through a SoundPlayer, built when first needed on the current
 * AudioSystem's device. player() copies the public fields into it; afterwards setPitch(),
 * setVolume() and setClip() change both the field and the player. Clips are looked up by name
 * through AudioClipRef at the time of use. With no AudioSystem, player() returns null and only the
 * fields and playing_ change.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundPlayer.h"

namespace engine {

std::shared_ptr<const AudioClip> AudioClipRef::get() const {
    AudioSystem* s = AudioSystem::current();
    return s ? s->clip(name) : nullptr;
}

AudioSource::AudioSource() = default;
AudioSource::~AudioSource() = default;

void AudioSource::Describe(Fields<AudioSource>& f) {
    f("clip", &AudioSource::clip)("loop", &AudioSource::loop)("volume", &AudioSource::volume)(
        "pitch", &AudioSource::pitch)("playOnAwake", &AudioSource::playOnAwake);
}

SoundPlayer* AudioSource::player() {
    if (!player_) {
        AudioSystem* s = AudioSystem::current();
        if (!s) return nullptr;
        // The fields are copied once, when the player is made; a later direct write to one does
        // not reach it.
        player_ = std::make_unique<SoundPlayer>(s->device());
        player_->setLoop(loop);
        player_->setVolume(volume);
        player_->setPitch(pitch);
        if (clip) player_->setClip(clip.get());
    }
    return player_.get();
}

void AudioSource::Awake() {
    if (playOnAwake) Play();
}

void AudioSource::OnDestroy() {
    player_.reset();
}

void AudioSource::Play() {
    playing_ = true;
    if (SoundPlayer* p = player()) p->play();
}

void AudioSource::Stop() {
    playing_ = false;
    if (SoundPlayer* p = player()) p->stop();
}

// Without a player nothing times the clip's end, so a started loop counts as playing and a
// non-looping clip as over.
bool AudioSource::isPlaying() const {
    if (player_) return player_->isPlaying();
    return playing_ && loop;
}

void AudioSource::PlayOneShot(const AudioClipRef& c, float volumeScale) {
    if (SoundPlayer* p = player()) p->playOneShot(c.get(), volumeScale);
}

void AudioSource::setPitch(float p) {
    pitch = p;
    if (player_) player_->setPitch(p);
}

void AudioSource::setVolume(float v) {
    volume = v;
    if (player_) player_->setVolume(v);
}

void AudioSource::setClip(const AudioClipRef& c) {
    clip = c;
    if (player_) player_->setClip(c.get());
}

void RegisterAudioComponents() {
    RegisterComponent<AudioSource>("AudioSource");
}

} // namespace engine
