#pragma once
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine {

class AudioClip;
class SoundPlayer;

// A clip named in data, loaded on first use.
struct AudioClipRef {
    std::string name;
    explicit operator bool() const { return !name.empty(); }
    std::shared_ptr<const AudioClip> get() const;
};
template <> struct FieldCodec<AudioClipRef> {
    static void read(const Json& j, AudioClipRef& v, LoadContext& ctx) {
        if (j.is_null()) {
            v.name.clear();
            return;
        }
        FieldCodec<std::string>::read(j, v.name, ctx);
    }
};

// A sound player on an object: its own clip, loop, volume and pitch, and
// one-shots mixed over what it plays. Without a sound system it keeps its
// state only, so game logic runs the same.
class AudioSource : public Component {
  public:
    AudioSource();
    ~AudioSource() override;

    AudioClipRef clip;
    bool loop = false;
    float volume = 1;
    float pitch = 1;
    bool playOnAwake = false;

    static void Describe(Fields<AudioSource>& f);
    void Awake() override;
    void OnDestroy() override;

    void Play();
    void Stop();
    bool isPlaying() const;
    void PlayOneShot(const AudioClipRef& c, float volumeScale = 1);
    void setPitch(float p);
    void setVolume(float v);
    void setClip(const AudioClipRef& c);

  private:
    SoundPlayer* player();
    std::unique_ptr<SoundPlayer> player_;
    bool playing_ = false; // for worlds without sound
};

void RegisterAudioComponents();

} // namespace engine
