#pragma once
// SIGTERM and SIGINT ask the program to end as closing its window does, but
// without its questions: nobody may be at the screen to answer them. The
// handlers only note the request; the top-level loop serves it between
// turns, and modal loops (message boxes, file dialogs) give way to it.

namespace orvex::platform {

// Installs the handlers of SIGTERM and SIGINT, once, before the window
// library could install its own.
void InstallTerminationHandlers();

// Whether one of them has arrived.
bool TerminationRequested();

}  // namespace orvex::platform
