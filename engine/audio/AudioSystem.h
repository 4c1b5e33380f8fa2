#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Module.h"

namespace engine {

// The world's sound output: the device, the clips by name (data/clips/NAME.clip, or NAME.wav)
// and, for loopback output, mixing exactly one frame's worth of sound a frame.
class AudioSystem : public Module {
  public:
    explicit AudioSystem(AudioDevice device);
    static AudioSystem* current(); // the current world's, if it has one

    AudioDevice& device() { return device_; }
    // Null (with one log line per name) for a clip that does not load.
    std::shared_ptr<const AudioClip> clip(const std::string& name);
    void setClipFolder(std::filesystem::path dir) { clipDir_ = std::move(dir); }
    size_t unloadUnused() { return cache_.unloadUnused(); }

    void endFrame(World&) override;

  private:
    AudioDevice device_;
    ClipCache cache_;
    std::filesystem::path clipDir_;
    std::filesystem::path filesDir_;                               // the folder files_ was found in
    std::unordered_map<std::string, std::filesystem::path> files_; // a clip's file by its name
};

} // namespace engine
