#pragma once
// One board's share of loading and saving a layout, and the directory of the
// boards built so far. The layout loader drives these; each board's set-up
// lives beside the Emulator that owns the board.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/tech_type.h"
#include "machine/option_text.h"

namespace orvex::emulator {

// The program ROM files of the current profile and the folder they lie in.
struct ProgramRoms {
    std::filesystem::path Folder;
    std::array<std::string, 4> Names{};  // empty = free slot
};

// A board's RAM file as a save writes it.
struct RAMFile {
    std::filesystem::path Path;
    std::vector<uint8_t> Bytes;
};

class BoardSetup {
  public:
    virtual ~BoardSetup() = default;
    // Unloads the configuration window (when the board does so) and loads it
    // afresh, filling its controls from the board's option record.
    virtual void ReloadConfigWindow() = 0;
    // Ticks the window's "Auto Speed" box, which switches automatic speed on.
    virtual void TickAutoSpeed() = 0;
    virtual void LoadROMs(const ProgramRoms& roms) = 0;
    // RAM<profile>.ram of the folder: read when it exists. On save the board
    // gives the file's path and bytes, and the saver writes them once the
    // save can go ahead. Throws OrvexError.
    virtual void LoadRAM(const std::filesystem::path& folder, int32_t profile) = 0;
    virtual RAMFile SaveRAM(const std::filesystem::path& folder, int32_t profile) = 0;
    virtual void Reset() = 0;
    // Sets the board running; the top-level loop runs its slices.
    virtual void Run() = 0;
    // One "NAME=VALUE" of the board's option record, as a tool's command
    // line gives it.
    virtual machine::OptionTextError SetOption(std::string_view text) = 0;
};

class BoardDirectory {
  public:
    virtual ~BoardDirectory() = default;
    virtual BoardSetup* Find(core::TechType tech) = 0;
};

}  // namespace orvex::emulator
