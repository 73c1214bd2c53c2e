#include "platform/termination.h"

#include <csignal>

namespace orvex::platform {

namespace {

volatile std::sig_atomic_t requested = 0;

extern "C" void NoteTermination(int) {
    requested = 1;
}

}  // namespace

void InstallTerminationHandlers() {
    struct sigaction action {};
    action.sa_handler = NoteTermination;
    sigemptyset(&action.sa_mask);
    // A slow call the signal interrupts is restarted; the loop sees the
    // request at its next turn.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool TerminationRequested() {
    return requested != 0;
}

}  // namespace orvex::platform
