#pragma once
// orvex-headless: loads and resets a board from ROM files, runs it for a
// number of emulated frames without a window and without pacing, and prints
// the machine's state as one JSON object.
//
//   orvex-headless --tech 0 --rom FILE [--rom FILE ...] [--option NAME=VALUE ...]
//                  [--switch N=1 ...] [--meter N=KIND ...] [--coin KIND]
//                  --frames N [--json]
//
// NAME is an MPU4Options field; an array field takes NAME[i]=VALUE. --meter
// assigns meter output N a kind 1-6 (Cash In to VTP) in profile 0, so that
// its pulses are counted; --coin inserts one coin of the panel's kinds 0-8
// after the reset.

#include <iosfwd>
#include <string>
#include <vector>

namespace orvex::tools {

// Exit status: 0 ran, 1 the machine could not be loaded, 2 bad arguments.
int RunHeadless(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace orvex::tools
