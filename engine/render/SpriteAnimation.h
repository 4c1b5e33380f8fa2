#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine {

// Flips through sprite names on the object's SpriteRenderer, in game time.
class SpriteAnimation final : public Component {
  public:
    std::vector<std::string> frames;
    float fps = 12;
    bool loop = false;
    bool destroyOnEnd = false; // remove the object after the last frame of a one-shot

    static void Describe(Fields<SpriteAnimation>& f);
    void Play(); // from the first frame
    bool finished() const { return finished_; }
    int frameIndex() const { return index_; }

    void Start() override;
    void Update() override;

  private:
    void show();
    float elapsed_ = 0;
    int index_ = 0;
    bool finished_ = false;
};

} // namespace engine
