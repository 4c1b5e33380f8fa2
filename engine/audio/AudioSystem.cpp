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
    auto c = cache_.get(dir / (name + ".wav"));
    if (!c) Log("sound: clip '" + name + "' could not be loaded from " + dir.string());
    return c;
}

void AudioSystem::endFrame(World& w) {
    // Offline mixing follows the frame clock, so a capture lines up with game
    // frames and a silent device still lets sounds end.
    device_.render(w.time().unscaledDeltaTime);
}

} // namespace engine
