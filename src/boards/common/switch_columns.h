#pragma once
// The eight switch columns of the current profile as bytes. The switches
// change only between slices or through the board itself, so a slice takes
// the columns once and the program's reads cost a byte each; the board's
// own changes (a test switch's release, a status line it drives) go through
// SetSwitchState, which keeps the taken byte up to date. Outside a slice a
// read composes the column from the switch records.

#include <array>
#include <cstddef>
#include <cstdint>

#include "machine/io_records.h"

namespace orvex::boards {

class SwitchColumns {
  public:
    // How a board composes column 0-7 from the records: boards differ in
    // what a switch state other than 0 or 1 makes of its bit.
    using ComposeColumn = int32_t (*)(const machine::SwitchMatrix& switches, int32_t profile,
                                      int32_t column);

    // A column whose bit n is set by any state of switch 8c + n but 0.
    static int32_t ComposeAnyOn(const machine::SwitchMatrix& switches, int32_t profile,
                                int32_t column) {
        int32_t bits = 0;
        for (int32_t n = 0; n < 8; ++n)
            if (switches.At(column * 8 + n, profile).State != 0) bits |= 1 << n;
        return bits;
    }

    SwitchColumns(machine::SwitchMatrix& switches, const int32_t& profile, ComposeColumn compose)
        : switches_(switches), profile_(profile), compose_(compose) {}

    // The columns taken for as long as the slice lives.
    class Slice {
      public:
        explicit Slice(SwitchColumns& columns) : columns_(columns) { columns_.Take(); }
        Slice(const Slice&) = delete;
        Slice& operator=(const Slice&) = delete;
        ~Slice() { columns_.taken_ = false; }

      private:
        SwitchColumns& columns_;
    };

    // Column 0-7 as the program reads it.
    uint8_t Column(int32_t column) const {
        return taken_ ? bytes_[static_cast<size_t>(column)] : Compose(column);
    }
    // The eight taken bytes, for a reader that takes them inline while the
    // slice lives.
    const uint8_t* Bytes() const { return bytes_.data(); }
    // Column 0-7 from the records, whether a slice runs or not.
    uint8_t Compose(int32_t column) const {
        return static_cast<uint8_t>(compose_(switches_, profile_, column));
    }
    void SetSwitchState(int32_t number, int32_t state) {
        int32_t& cell = switches_.At(number, profile_).State;
        if (cell == state) return;
        cell = state;
        bytes_[static_cast<size_t>(number / 8)] = Compose(number / 8);
    }

  private:
    void Take() {
        for (size_t c = 0; c < bytes_.size(); ++c) bytes_[c] = Compose(static_cast<int32_t>(c));
        taken_ = true;
    }

    machine::SwitchMatrix& switches_;
    const int32_t& profile_;
    ComposeColumn compose_;
    std::array<uint8_t, 8> bytes_{};
    bool taken_ = false;
};

}  // namespace orvex::boards
