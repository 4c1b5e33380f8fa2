#include "engine/audio/AudioSystem.h"

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

AudioSystem::AudioSystem(AudioDevice device) : device_(std::move(device)), cache_(device_) {}

AudioSystem* AudioSystem::current() {
    return World::hasCurrent() ? World::current().module<AudioSystem>() : nullptr;
}

std::shared_ptr<const AudioClip> AudioSystem::clip(const std::string& name) {
    if (name.empty()) return nullptr;
    std::filesystem::path dir = clipDir_.empty() ? World::current().assets().dataDir() / "clips" : clipDir_;
    // Which file a name stands for is looked up on the disk once: sounds start
    // every few frames, and in the browser each look costs far more than here.
    if (dir != filesDir_) {
        files_.clear();
        filesDir_ = dir;
    }
    auto known = files_.find(name);
    if (known == files_.end()) {
        // The game's clips are packed; a folder of plain WAV files works too.
        std::filesystem::path file = dir / (name + ".clip");
        std::error_code ec;
        if (!std::filesystem::exists(file, ec)) file = dir / (name + ".wav");
        known = files_.emplace(name, std::move(file)).first;
    }
    auto c = cache_.get(known->second);
    if (!c) Log("sound: clip '" + name + "' could not be loaded from " + dir.string());
    return c;
}

void AudioSystem::endFrame(World& w) {
    // Offline mixing follows the frame clock, so a capture lines up with game
    // frames and a silent device still lets sounds end.
    device_.render(w.time().unscaledDeltaTime);
}

} // namespace engine
