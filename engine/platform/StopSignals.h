#pragma once

#include <csignal>

namespace engine {

// Catches SIGTERM and SIGINT while it lives, so a run that polls no window
// events can still be ended by them: at its next frame, as a quit. The
// handlers it replaced come back when it goes.
class StopSignals {
  public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    static bool received();

  private:
    struct sigaction previousTerm_ {};
    struct sigaction previousInt_ {};
};

} // namespace engine
