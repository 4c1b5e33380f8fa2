#pragma once

namespace engine {

class World;
class GameObject;
class Component;

// A part of the engine (input, physics, drawing, sound) that takes a turn in
// the frame. The world calls the hooks in the frame's order.
class Module {
  public:
    virtual ~Module() = default;
    virtual void beginFrame(World&) {}              // input
    virtual void fixedStep(World&, float /*dt*/) {} // physics and its contact events
    virtual void draw(World&) {}
    virtual void endFrame(World&) {}
    virtual void componentAdded(Component&) {}
    virtual void componentRemoved(Component&) {}
    virtual void activationChanged(GameObject&) {}
    virtual void sceneUnloaded(World&) {}
};

} // namespace engine
