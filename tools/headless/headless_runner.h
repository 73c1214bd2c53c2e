#pragma once
// orvex-headless: loads and resets a board from ROM files, or loads a layout
// package as the layout loader does, runs it for a number of emulated frames
// without a window and without pacing, and prints the machine's state as one
// JSON object.
//
//   orvex-headless --tech N --rom FILE [--rom FILE ...] [--option NAME=VALUE ...]
//                  [--meter N=KIND ...] [MACHINE OPTIONS] --frames N [--json]
//   orvex-headless --layout PACKAGE.oxd [--home DIR] [MACHINE OPTIONS]
//                  [--screenshot FILE.png] --frames N [--json]
//   orvex-headless --help | --version
// MACHINE OPTIONS: [--switch N=S ...] [--stake KEY] [--jackpot KEY]
//                  [--percent KEY] [--coin KIND] [--audio FILE.wav]
//                  [--state FILE]
//
// Each frame moves the run's wall clock on by 1/60 s, so the boards' speed
// windows act as in the window and no result depends on the host.
// A layout package is unpacked into a temporary working folder, removed after
// the run; its ROMs come from Libraries/ROMs of the program folder (--home,
// else $ORVEX_HOME as the program resolves it) and the component pack from its
// Components folder. --screenshot draws the panel after the last frame into an
// offscreen GL back buffer of 1024 x 768 and writes it as a PNG; a build
// without the GUI libraries refuses it. --audio records what the machine
// plays as a WAV file, emulated time for emulated time; --state writes the
// saved state after the run. --help gives every option, name and JSON field.

#include <iosfwd>
#include <string>
#include <vector>

namespace orvex::tools {

// Exit status: 0 ran (or --help), 1 the machine could not be loaded or the
// screenshot not written, 2 bad arguments, 3 the machine stopped before its
// last frame.
int RunHeadless(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace orvex::tools
