#pragma once
#include <string>
#include <vector>

namespace engine {

class World;
class Renderer;

// Something the renderer draws over the world each frame, such as the
// interface. Layers draw in the order they were added.
class DrawLayer {
  public:
    DrawLayer() = default;
    DrawLayer(const DrawLayer&) = delete;
    DrawLayer& operator=(const DrawLayer&) = delete;
    virtual ~DrawLayer(); // leaves its renderer
    virtual void drawLayer(World& world, Renderer& renderer) = 0;
    // Sprite names this layer draws, so that unloading keeps them.
    virtual void usedSprites(World&, std::vector<std::string>&) {}
    Renderer* renderer() const { return renderer_; }

  private:
    friend class Renderer;
    Renderer* renderer_ = nullptr;
};

} // namespace engine
