#pragma once
#include "engine/core/Math.h"

namespace engine {

// Accelerometers (the browser's devicemotion with gravity, Android's, SDL's
// sensors) read the force that holds the device up against gravity, in g:
// held upright y is +1, and with the right edge lowered x is negative. The
// game's tilt is gravity's own pull along x, so lowering the right edge reads
// positive and steers right. Some platforms report every axis the other way;
// a device held clearly upright (or upside down) tells which from y's sign.
class TiltSense {
  public:
    // How clearly y must lean before it decides the platform's sign.
    static constexpr float kUpright = 0.5f;

    // The game's tilt in g for one reading in g.
    float tilt(Vec3 reading) {
        if (reading.y >= kUpright) reversed_ = false;
        if (reading.y <= -kUpright) reversed_ = true;
        return reversed_ ? reading.x : -reading.x;
    }
    bool reversed() const { return reversed_; }

  private:
    bool reversed_ = false;
};

} // namespace engine
