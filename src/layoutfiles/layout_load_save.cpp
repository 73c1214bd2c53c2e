#include "layoutfiles/layout_load_save.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "boards/dotmatrix/dotmatrix_board.h"
#include "core/common/status_log.h"
#include "emulator/board_registry.h"
#include "emulator/emulator.h"
#include "layoutfiles/layout_file.h"
#include "layoutfiles/package.h"
#include "layoutfiles/package_files.h"

namespace orvex::layoutfiles {
namespace {

namespace fs = std::filesystem;
using core::TechType;

// The facts row of a platform with a board; nullptr for the others.
const boards::PlatformFacts* FactsOf(TechType tech) {
    const emulator::BoardEntry* entry = emulator::FindBoardEntry(tech);
    return entry != nullptr ? entry->Facts : nullptr;
}

// Runs one step; a failure is logged under `name` and the caller goes on.
template <class Step>
void Guarded(core::ErrorList& errors, std::string_view name, Step&& step) {
    try {
        step();
    } catch (...) {
        errors.LogCurrentException(name);
    }
}

constexpr std::string_view kLoadName = "LoadLayout";

// Lines of Layout.gam that playing moves: the meters' and hoppers' counts,
// the switches' states and the time played, and the alpha display's colour
// word, which the panel's first frame works out again from its red, green
// and blue. They are saved with the layout but are no edit of it.
constexpr std::array<std::string_view, 5> kPlayedKeys = {"MLPreviousTime", "MeterValue",
                                                         "CoinsPaid", "SwitchVal", "AlphaColour"};

// The layout text without the played lines.
std::string EditableText(std::string_view text) {
    std::string kept;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line =
            text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
        text.remove_prefix(line.size());
        const std::string_view key = line.substr(0, line.find(','));
        if (std::find(kPlayedKeys.begin(), kPlayedKeys.end(), key) == kPlayedKeys.end())
            kept += line;
    }
    return kept;
}
constexpr std::string_view kSaveName = "SaveLayout";

}  // namespace

LayoutTargets LayoutLoadSave::Targets() {
    return TargetsOf(s_.emulator, s_.data, ForcedTech);
}

fs::path LayoutLoadSave::WorkingFolder() const {
    const auto folder = s_.paths.Current(InstanceNumber);
    if (!folder) {
        throw core::OrvexError(
            core::ErrorNumber::BadFileName,
            "Bad file name or number: instance " + std::to_string(InstanceNumber));
    }
    return *folder;
}

void LayoutLoadSave::ReadLayoutFile(std::string_view folder) {
    LayoutTargets targets = Targets();
    layoutfiles::ReadLayoutFile(core::ResolveBareName(s_.paths.Resolve("Current"), folder), targets,
                                s_.emulator.Errors);
}

void LayoutLoadSave::ResetShortTermStats() {
    Guarded(s_.emulator.Errors, "ResetShortTermStats", [&] {
        LayoutStatistics& stats = s_.data.Stats;
        stats.ShortTermStart = s_.hooks.Now();
        stats.ShortTermSessionTime = 0.0;
        stats.ShortTermCashIn = 0.0f;
        stats.ShortTermCashOut = 0.0f;
        stats.ShortTermTokenIn = 0.0f;
        stats.ShortTermTokenOut = 0.0f;
    });
}

void LayoutLoadSave::SetUpBoard(BoardSetup* board) {
    emulator::Emulator& emu = s_.emulator;
    core::ErrorList& errors = emu.Errors;
    const boards::PlatformFacts* facts = FactsOf(emu.CurrentTech);
    const auto tech = static_cast<int32_t>(emu.CurrentTech);
    if (facts == nullptr && core::PlatformName(tech).empty()) {
        const std::string text = "The layout's TechSelect " + std::to_string(tech) +
                                 " names no platform: the layout is loaded but not started";
        emu.Log.OutMSG(core::StatusLine(core::LogLevel::WarningBang, text), 0);
        emu.View.ShowMessage(text);
        return;
    }
    if (facts == nullptr) return;
    if (board == nullptr) {
        const std::string text =
            std::string(core::PlatformName(static_cast<int32_t>(emu.CurrentTech))) +
            " layouts cannot run yet: the layout is loaded but not started";
        emu.Log.OutMSG(core::StatusLine(core::LogLevel::WarningBang, text), 0);
        emu.View.ShowMessage(text);
        return;
    }
    Guarded(errors, kLoadName, [&] { board->ReloadConfigWindow(); });
    // Only a board with a configuration window has an "Auto Speed" box.
    if (!facts->Windows.Config.empty()) Guarded(errors, kLoadName, [&] { board->TickAutoSpeed(); });
    Guarded(errors, kLoadName, [&] {
        // The current profile's program ROMs, from the library's ROM folder.
        ProgramRoms roms{RomFolder.empty() ? s_.paths.LibrariesROMs() : RomFolder, {}};
        const auto profile = static_cast<size_t>(emu.CurrentProfile);
        if (profile < s_.data.Profiles.size()) roms.Names = s_.data.Profiles[profile].ProRom;
        board->LoadROMs(roms);
    });
    if (facts->DotMatrixROM)
        Guarded(errors, kLoadName, [&] {
            // The dot-matrix board's ROMs of the current profile, beside the
            // program's; without a first name the board is not fitted.
            const auto profile = static_cast<size_t>(emu.CurrentProfile);
            std::array<std::string, 4> names{};
            if (profile < s_.data.Profiles.size()) names = s_.data.Profiles[profile].DotRom;
            emu.DotMatrix().LoadDotMatrixROM(
                RomFolder.empty() ? s_.paths.LibrariesROMs() : RomFolder, names);
            s_.hooks.LoadDotMatrixROMs();
        });
    Guarded(errors, kLoadName, [&] { s_.hooks.EnableLayoutMenus(); });

    // The door and refill switches of the current profile, with their menus.
    const emulator::BoardKit* kit = emu.KitFor(emu.CurrentTech);
    const std::optional<emulator::CabinetStart> cabinet =
        kit != nullptr ? kit->CabinetAtLoad() : std::nullopt;
    if (!cabinet) return;
    const auto setSwitches = [&](const std::vector<std::pair<int32_t, int32_t>>& switches) {
        for (const auto& entry : switches) {
            const int32_t number = entry.first;
            const int32_t state = entry.second;
            Guarded(errors, kLoadName, [&] {
                machine::SwitchRecord* sw = emu.Switches.Find(number, emu.CurrentProfile);
                if (sw == nullptr) {
                    throw core::OrvexError(core::ErrorNumber::SubscriptOutOfRange,
                                           "Switch " + std::to_string(number) + " out of range");
                }
                sw->State = state;
            });
        }
    };
    Guarded(errors, kLoadName, [&] { s_.hooks.UncheckDoorSwitchMenu(); });
    setSwitches(cabinet->Doors);
    Guarded(errors, kLoadName, [&] { s_.hooks.UncheckRefillSwitchMenu(); });
    setSwitches(cabinet->Refills);
}

void LayoutLoadSave::ClearRAMAndReset(BoardSetup* board) {
    const boards::PlatformFacts* facts = FactsOf(s_.emulator.CurrentTech);
    if (facts == nullptr || board == nullptr) return;
    core::ErrorList& errors = s_.emulator.Errors;
    // A board with a RAM file starts from it, over cleared work RAM.
    if (facts->RAMBytes > 0) {
        auto& ram = s_.emulator.Memory().RAMSpace;
        std::fill_n(ram.begin(), std::min(facts->RAMBytes, ram.size()), uint8_t{0});
        Guarded(errors, kLoadName,
                [&] { board->LoadRAM(WorkingFolder(), s_.emulator.CurrentProfile); });
    }
    Guarded(errors, kLoadName, [&] { board->Reset(); });
}

void LayoutLoadSave::LoadLayout(std::string_view folder) {
    emulator::Emulator& emu = s_.emulator;
    core::ErrorList& errors = emu.Errors;
    Guarded(errors, kLoadName, [&] {
        for (int32_t s = 0; s < machine::kSwitchCount; ++s) {
            if (machine::SwitchRecord* sw = emu.Switches.Find(s, emu.CurrentProfile)) {
                sw->State = 0;
                sw->Name.clear();
            }
        }
    });
    Guarded(errors, kLoadName, [&] { ReadLayoutFile(folder); });
    Guarded(errors, kLoadName, [&] {
        if (s_.package.InternalLayoutVersion() >= kLampColourVersion) return;
        for (render::LampRecord& lamp : emu.Layout.Lamps) {
            lamp.LampColR = lamp.LampColG = lamp.LampColb = 255.0f;
            lamp.LampBlendable = 0;
        }
    });
    Guarded(errors, kLoadName, [&] { s_.hooks.LoadTexturesFromFiles(); });
    Guarded(errors, kLoadName,
            [&] { s_.hooks.SetMainCaption("Orvex - " + emu.Layout.Settings.LayoutName); });
    Guarded(errors, kLoadName, [&] {
        // An unknown scaling mode leaves the scale and the limits as they were.
        if (emu.View.ScalingMode >= 0 && emu.View.ScalingMode <= 2)
            render::RefitView(emu.View, emu.Layout.Settings, Window);
    });
    Guarded(errors, kLoadName, [&] { s_.hooks.CreateMaps(); });
    Guarded(errors, kLoadName, [&] { s_.hooks.LoadSoundROMs(); });
    BoardSetup* board = nullptr;
    Guarded(errors, kLoadName, [&] { board = s_.boards.Find(emu.CurrentTech); });
    SetUpBoard(board);
    Guarded(errors, kLoadName, [&] { s_.package.ClearPackageBuffers(); });
    ClearRAMAndReset(board);
    GameRunning = 1;
    ResetShortTermStats();
    Guarded(errors, kLoadName, [&] {
        const LayoutStatistics& stats = s_.data.Stats;
        s_.hooks.SetStatisticsBoxes(stats.StatsPopIn, stats.StatsJackpotIn, stats.StatsPercentIn);
        s_.hooks.StartMachineStatistics(stats.MLPreviousTime);
    });
    Guarded(errors, kLoadName, [&] { s_.hooks.DisableRenderTimer(); });
    if (board != nullptr && FactsOf(emu.CurrentTech) != nullptr)
        Guarded(errors, kLoadName, [&] { board->Run(); });
    // After the start, which fills in the options a layout may leave unset.
    if (TracksEdits) Guarded(errors, kLoadName, [&] { KeepSavedText(); });
}

std::string LayoutLoadSave::CurrentEditableText() {
    LayoutTargets targets = Targets();
    return EditableText(WriteLayoutText(targets, 0.0));
}

void LayoutLoadSave::KeepSavedText() {
    emulator::Emulator& emu = s_.emulator;
    savedText_ = CurrentEditableText();
    savedNamedText_ = savedText_;
    const boards::PlatformFacts* facts = FactsOf(emu.CurrentTech);
    if (facts == nullptr || facts->Windows.NamesSwitches == nullptr) return;
    // The names are given for the text alone: the switches are put back.
    const machine::SwitchMatrix kept = emu.Switches;
    facts->Windows.NamesSwitches(emu.Switches, emu.CurrentProfile);
    try {
        savedNamedText_ = CurrentEditableText();
    } catch (...) {
        emu.Switches = kept;
        throw;
    }
    emu.Switches = kept;
}

bool LayoutLoadSave::LayoutChanged() {
    if (s_.emulator.LayoutFileName.empty()) return false;
    if (!TracksEdits) return true;
    try {
        const std::string now = CurrentEditableText();
        return now != savedText_ && now != savedNamedText_;
    } catch (...) {
        // What cannot be compared may have changed: the user is asked.
        return true;
    }
}

bool LayoutLoadSave::SaveLayout() {
    emulator::Emulator& emu = s_.emulator;
    core::ErrorList& errors = emu.Errors;
    if (emu.LayoutFileName.empty()) return false;

    // A save that cannot replace the package touches nothing in the working
    // folder, and each old file stays whole until its replacement is complete.
    fs::path folder;
    fs::path packagePath;
    try {
        folder = WorkingFolder();
        packagePath = LayoutPackagePath(s_.paths.ProgramFolder(), emu.LayoutFileName);
        CheckReplaceable(packagePath);
    } catch (...) {
        errors.LogCurrentException(kSaveName);
        return false;
    }
    // A RAM file that cannot be written is reported; the layout is saved all
    // the same.
    Guarded(errors, kSaveName, [&] {
        const boards::PlatformFacts* facts = FactsOf(emu.CurrentTech);
        if (facts == nullptr || facts->RAMBytes == 0) return;
        BoardSetup* board = s_.boards.Find(emu.CurrentTech);
        if (board == nullptr) return;
        const emulator::RAMFile ram = board->SaveRAM(folder, emu.CurrentProfile);
        CheckReplaceable(ram.Path);
        WriteFileAtomically(ram.Path, ram.Bytes);
    });
    try {
        const LayoutStatistics& stats = s_.data.Stats;
        const DateTime playing = stats.ShortTermStart != 0.0
                                     ? std::max(0.0, s_.hooks.Now() - stats.ShortTermStart)
                                     : 0.0;
        LayoutTargets targets = Targets();
        const std::string text = WriteLayoutText(targets, playing);
        const fs::path path =
            FindElementFile(folder, kLayoutFileName).value_or(folder / kLayoutFileName);
        CheckReplaceable(path);
        WriteFileAtomically(path,
                            std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    } catch (...) {
        errors.LogCurrentException(kSaveName);
        return false;
    }

    bool packed = false;
    Guarded(errors, kSaveName, [&] { packed = s_.package.SaveOxdFile(folder, packagePath); });
    if (packed) {
        emu.View.ShowMessage("Layout Saved");
        Guarded(errors, kSaveName, [&] { KeepSavedText(); });
    }
    return packed;
}

}  // namespace orvex::layoutfiles
