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

// The Orvex MPU3 Demo: a small MPU3 machine (assets/demo/mpu3_demo.asm)
// with a coin lamp, a start button, a lamp chase and the alphanumeric
// display, packed into "Orvex MPU3 Demo.oxd". Like the M1, System 83,
// System 85 and Scorpion 1 demos below it counts coins, games and coins
// paid on meters 0-2 and pays a win's coin from payout output 0.
inline constexpr std::string_view kMPU3DemoPackageName = "Orvex MPU3 Demo.oxd";
inline constexpr std::string_view kMPU3DemoLayoutName = "Orvex MPU3 Demo";
inline constexpr std::string_view kMPU3DemoRomName = "orvex_mpu3_demo.bin";
inline constexpr int kMPU3DemoStartSwitch = 2;
inline constexpr int kMPU3DemoStartLamp = 0;
inline constexpr int kMPU3DemoCreditLamp = 1;
inline constexpr int kMPU3DemoWinLamp = 2;
inline constexpr int kMPU3DemoFirstChaseLamp = 8;
inline constexpr int kMPU3DemoCoinLamp = 63;

std::string WriteMPU3DemoPackage(const std::filesystem::path& outFolder,
                                 const std::filesystem::path& fontFile);

// The Orvex Scorpion 2 Demo: a small Scorpion 2 machine
// (assets/demo/scorp2_demo.asm) with a coin lamp, a start button, a lamp
// chase and a dot-matrix display, packed into "Orvex Scorpion 2
// Demo.oxd". Like the chase demos below it counts coins, games and coins
// paid on meters 0-2 and pays a win's coin from payout output 0.
inline constexpr std::string_view kScorp2DemoPackageName = "Orvex Scorpion 2 Demo.oxd";
inline constexpr std::string_view kScorp2DemoLayoutName = "Orvex Scorpion 2 Demo";
inline constexpr std::string_view kScorp2DemoRomName = "orvex_scorp2_demo.bin";
// Its dot-matrix board (assets/demo/scorp2_dmd_demo.asm) shows the text the
// game sends to its display.
inline constexpr std::string_view kScorp2DemoDotRomName = "orvex_scorp2_dmd_demo.bin";
inline constexpr int kScorp2DemoStartSwitch = 16;
inline constexpr int kScorp2DemoStartLamp = 0;
inline constexpr int kScorp2DemoCreditLamp = 1;
inline constexpr int kScorp2DemoWinLamp = 2;
inline constexpr int kScorp2DemoCoinLamp = 3;
inline constexpr int kScorp2DemoFirstChaseLamp = 8;

std::string WriteScorp2DemoPackage(const std::filesystem::path& outFolder,
                                   const std::filesystem::path& fontFile);

// The M1 and System 85 demos (assets/demo/m1_demo.asm, sys85_demo.asm): the
// MPU3 demo's cabinet and lamps (START 0, CREDIT 1, WIN 2, the chase 8-15,
// the coin slot 63) and the alphanumeric display. A package's file name is
// its layout's name, as the library shows it.
inline constexpr std::string_view kM1DemoPackageName = "Orvex M1 Demo.oxd";
inline constexpr std::string_view kM1DemoLayoutName = "Orvex M1 Demo";
inline constexpr std::string_view kM1DemoRomName = "orvex_m1_demo.bin";
inline constexpr int kM1DemoStartSwitch = 24;
inline constexpr std::string_view kSYS85DemoPackageName = "Orvex System 85 Demo.oxd";
inline constexpr std::string_view kSYS85DemoLayoutName = "Orvex System 85 Demo";
inline constexpr std::string_view kSYS85DemoRomName = "orvex_sys85_demo.bin";
inline constexpr int kSYS85DemoStartSwitch = 8;

std::string WriteM1DemoPackage(const std::filesystem::path& outFolder,
                               const std::filesystem::path& fontFile);
std::string WriteSYS85DemoPackage(const std::filesystem::path& outFolder,
                                  const std::filesystem::path& fontFile);

// The Scorpion 1 demo (assets/demo/scorp1_demo.asm): the same cabinet and
// lamps.
inline constexpr std::string_view kScorp1DemoPackageName = "Orvex Scorpion 1 Demo.oxd";
inline constexpr std::string_view kScorp1DemoLayoutName = "Orvex Scorpion 1 Demo";
inline constexpr std::string_view kScorp1DemoRomName = "orvex_scorp1_demo.bin";
inline constexpr int kScorp1DemoStartSwitch = 16;

std::string WriteScorp1DemoPackage(const std::filesystem::path& outFolder,
                                   const std::filesystem::path& fontFile);

// The System 83 demo (assets/demo/sys83_demo.asm, scrambled at build time):
// the same cabinet and lamps.
inline constexpr std::string_view kSYS83DemoPackageName = "Orvex System 83 Demo.oxd";
inline constexpr std::string_view kSYS83DemoLayoutName = "Orvex System 83 Demo";
inline constexpr std::string_view kSYS83DemoRomName = "orvex_sys83_demo.bin";
inline constexpr int kSYS83DemoStartSwitch = 16;

std::string WriteSYS83DemoPackage(const std::filesystem::path& outFolder,
                                  const std::filesystem::path& fontFile);

// The Orvex Rev 1E Castle Demo: a Castle Rev 1E machine (assets/demo/castle_demo.asm)
// whose board drives no lamps, so its panel stays at rest while the program
// runs; packed into "Orvex Rev 1E Castle Demo.oxd".
inline constexpr std::string_view kCastleDemoPackageName = "Orvex Rev 1E Castle Demo.oxd";
inline constexpr std::string_view kCastleDemoLayoutName = "Orvex Rev 1E Castle Demo";
inline constexpr std::string_view kCastleDemoRomName = "orvex_castle_demo.bin";

std::string WriteCastleDemoPackage(const std::filesystem::path& outFolder,
                                   const std::filesystem::path& fontFile);

}  // namespace orvex::demogen
