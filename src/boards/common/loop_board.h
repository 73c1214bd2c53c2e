#pragma once
// The Board calls that every board with a program ROM folder and a loop
// record answers the same way. A board derives from LoopBoard<itself> and
// befriends it; the calls then read the board's Machine record (m_) and
// loop counters (loop_) directly, so nothing is forwarded at run time.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "boards/board.h"

namespace orvex::boards {

// Where LoadROMs looks for the ROM files and the names it reads (the
// current profile's four program ROM names, empty = none), and the
// save-state handler the frame work serves requests with.
class ProgramBoard : public Board {
  public:
    void SetRomFolder(std::filesystem::path folder) { romFolder_ = std::move(folder); }
    void SetProgramRomNames(std::array<std::string, 4> names) { romNames_ = std::move(names); }
    void SetSaveStateHandler(std::function<void(bool toFile)> handler) override {
        saveState_ = std::move(handler);
    }
    int32_t ROMSizeKB() const { return romSizeKB_; }

  protected:
    std::function<void(bool toFile)> saveState_;
    std::filesystem::path romFolder_;
    std::array<std::string, 4> romNames_{};
    int32_t romSizeKB_ = 0;
    bool programLoaded_ = false;
};

// Stop, Running, Speed and RequestSaveState from the board's run flags and
// loop counters (ShownSpeed, FramesPerEmuSecond, SaveStateRequest). A board
// whose loop keeps no save request serves none.
template <class Derived>
class LoopBoard : public ProgramBoard {
  public:
    void Stop() override { Self().m_.Running.Stop(); }
    bool Running() const override { return Self().m_.Running.Running(); }
    SpeedReading Speed() const override {
        return {Self().loop_.ShownSpeed, Self().loop_.FramesPerEmuSecond};
    }
    void RequestSaveState() override {
        if constexpr (requires(Derived& d) { d.loop_.SaveStateRequest; })
            Self().loop_.SaveStateRequest = 1;
    }

  private:
    Derived& Self() { return static_cast<Derived&>(*this); }
    const Derived& Self() const { return static_cast<const Derived&>(*this); }
};

}  // namespace orvex::boards
