/*
 * Turns SIGTERM and SIGINT into a flag that the run can poll.
 */
#include "engine/platform/StopSignals.h"

namespace engine {
namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnStop(int) {
    g_stop = 1;
}

} // namespace

StopSignals::StopSignals() {
    // Cleared before the handlers go in, so a stop caught by an earlier instance does not end this
    // run.
    g_stop = 0;
    struct sigaction a {};
    a.sa_handler = OnStop;
    sigemptyset(&a.sa_mask);
    a.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &a, &previousTerm_);
    sigaction(SIGINT, &a, &previousInt_);
}

StopSignals::~StopSignals() {
    sigaction(SIGTERM, &previousTerm_, nullptr);
    sigaction(SIGINT, &previousInt_, nullptr);
}

bool StopSignals::received() {
    return g_stop != 0;
}

} // namespace engine
