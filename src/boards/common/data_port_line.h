#pragma once
// The machine's data port as the boards wire it: a 1200-baud line out of a
// PIA control line (start bit, eight data bits, odd parity, stop bit) and
// the answer to each character sent back on a PIA input half a bit after
// its stop bit. The board says which pin the machine drives and which input
// the answer arrives on; the framing, the answers and the decoder are the
// same on every board.

#include <cstdint>

#include "chips/dataport/data_capture_model.h"
#include "chips/dataport/data_port_decoder.h"
#include "chips/dataport/data_port_state.h"

namespace orvex::core {
class ErrorList;
class Random;
}  // namespace orvex::core

namespace orvex::boards {

// The answer to a received byte: 6 (taken), 88 (busy) or 21 (refused, for a
// byte with a stop or parity error); 119 and 247, the coin bytes, get 6 or
// 88 by `coin` (true for 6).
int16_t DataPortReply(int32_t byte, bool frameError, bool coin);

class DataPortLine {
  public:
    static constexpr int32_t kBaud = 1200;

    DataPortLine(chips::OnlineMoney& online, core::ErrorList& errors, core::Random& random);
    DataPortLine(const DataPortLine&) = delete;
    DataPortLine& operator=(const DataPortLine&) = delete;

    // An idle line at the board's clock; the board then drives its answer
    // input high.
    void Reset(int32_t cyclesPerSecond);

    // `line` is the machine's output for the `cycles` of one instruction;
    // `drive(level)` sets the board's answer input.
    template <class Drive>
    void Run(int32_t cycles, int32_t line, Drive&& drive);

    // Nothing being received or sent and the line where it stood: a run of
    // instructions that leaves `line` alone changes nothing here.
    bool Idle(int32_t line) const {
        return !state_.RxActive && !state_.TxActive && state_.LineLevel == state_.LineLevelLast &&
               state_.LineLevel == (line ? 1 : 0);
    }

    chips::DataPortState& State() { return state_; }
    const chips::DataPortState& State() const { return state_; }
    chips::DataCaptureModel& Capture() { return capture_; }

  private:
    void CompleteFrame();
    // The answer's frame with its parity and stop bits; logs it.
    int16_t AnswerFrame();

    chips::DataPortState state_;
    chips::DataCaptureModel capture_;
    chips::DataPortDecoder decoder_;
    core::Random& random_;
};

template <class Drive>
void DataPortLine::Run(int32_t cycles, int32_t line, Drive&& drive) {
    chips::DataPortState& d = state_;
    const auto level = static_cast<int16_t>(line ? 1 : 0);
    if (level == d.LineLevelLast && !d.RxActive && !d.TxActive) {
        d.LineLevel = level;
        return;
    }
    d.LineLevel = level;
    if (d.LineLevel != d.LineLevelLast && d.LineLevel == 0 && !d.RxActive) {
        d.RxActive = 1;
        d.RxTimer = static_cast<float>(d.HalfBit) / 2.0f;
    }
    if (d.RxActive) {
        d.RxTimer += static_cast<float>(cycles);
        if (d.RxTimer > d.BitTime) {
            d.RxTimer -= d.BitTime;
            if (!d.RxInFrame) {
                d.RxShift = 0;
                d.RxBitCount = 0;
                d.RxInFrame = 1;
            } else {
                if (d.LineLevel) d.RxShift |= 1 << d.RxBitCount;
                if (++d.RxBitCount >= 10) CompleteFrame();
            }
        }
    }
    if (d.TxActive) {
        d.TxTimer += static_cast<float>(cycles);
        if (d.TxTimer >= d.BitTime) {
            d.TxTimer -= d.BitTime;
            if (d.TxShifting) {
                ++d.TxCount;
                drive((d.TxShift >> d.TxCount) & 1);
                if (d.TxCount >= 10) {
                    d.TxActive = 0;
                    d.TxShifting = 0;
                }
            } else {
                d.TxShift = AnswerFrame();
                d.TxShifting = 1;
                d.TxCount = 0;
                drive(0);
            }
        }
    }
    d.LineLevelLast = d.LineLevel;
}

}  // namespace orvex::boards
