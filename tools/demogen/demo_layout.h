#pragma once
// The Orvex Demo layout package: the layout text for our demo game
// (assets/demo/demo_game.asm) and its artwork, all painted here, packed into
// "Orvex Demo.oxd". The same inputs always give the same bytes.

#include <filesystem>
#include <string>

namespace orvex::demogen {

inline constexpr std::string_view kDemoPackageName = "Orvex Demo.oxd";
inline constexpr std::string_view kDemoLayoutName = "Orvex Demo";
inline constexpr std::string_view kDemoRomName = "orvex_demo.bin";

// What the game drives, as the layout wires it.
inline constexpr int kDemoReels = 3;
inline constexpr int kDemoReelSteps = 96;
inline constexpr int kDemoSymbols = 8;
inline constexpr int kDemoStartSwitch = 40;
inline constexpr int kDemoStartLamp = 0;
inline constexpr int kDemoWinLamp = 1;
inline constexpr int kDemoSpinLamp = 2;
inline constexpr int kDemoCreditLamp = 3;
inline constexpr int kDemoCoinLamp = 7;

// Writes the package into outFolder, painting the labels with the font file.
// Returns an empty string on success, else why it failed.
std::string WriteDemoPackage(const std::filesystem::path& outFolder,
                             const std::filesystem::path& fontFile);

}  // namespace orvex::demogen
