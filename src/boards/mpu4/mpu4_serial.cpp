#include <bit>

#include "boards/mpu4/mpu4_board.h"
#include "core/common/helpers.h"

namespace orvex::mpu4 {

namespace {

constexpr int32_t kBaud = 1200;
constexpr int32_t kMPU3CyclesPerSecond = 1000000;
constexpr int16_t kAck = 6;
constexpr int16_t kNak = 21;
constexpr int16_t kBusy = 88;

int16_t AnswerFor(int32_t byte, bool frameError, core::Random& random) {
    if ((byte >= 112 && byte <= 118) || (byte >= 120 && byte <= 127)) return kAck;
    if (byte == 119 || byte == 247) {
        return static_cast<int32_t>(random.Rnd() * 2.0f) == 1 ? kAck : kBusy;
    }
    if ((byte >= 208 && byte <= 246) || byte >= 248 || byte == 24) return kBusy;
    return frameError ? kNak : kAck;
}

}  // namespace

void MPU4Board::SetRS232Input(int32_t level) {
    chips::PIAState& p = pia_.PIAs[2];
    p.IRB = level ? (p.IRB | 0x80) : (p.IRB & 0x7F);
    p.CB1 = level ? 1 : 0;
    piaDirty_ |= 1u << 2;
}

void MPU4Board::ResetMPU4RS232() {
    chips::DataPortState& d = dataPort_;
    d = chips::DataPortState{};
    d.Baud = kBaud;
    const int32_t clock =
        m_.CurrentTech == core::TechType::MPU3 ? kMPU3CyclesPerSecond : kMPU4CyclesPerSecond;
    d.BitTime = static_cast<float>(clock) / static_cast<float>(kBaud);
    d.HalfBit = static_cast<int32_t>(std::lround(d.BitTime / 2.0f));
    SetRS232Input(1);
}

void MPU4Board::RunMPU4RS232() {
    chips::DataPortState& d = dataPort_;
    const int32_t ic = cpu_.regs.InstrCycles;
    d.LineLevel = static_cast<int16_t>(pia_.PIAs[3].CA2Out ? 1 : 0);
    if (d.LineLevel != d.LineLevelLast && d.LineLevel == 0 && !d.RxActive) {
        d.RxActive = 1;
        d.RxTimer = static_cast<float>(d.HalfBit) / 2.0f;
    }
    if (d.RxActive) {
        d.RxTimer += static_cast<float>(ic);
        if (d.RxTimer > d.BitTime) {
            d.RxTimer -= d.BitTime;
            if (!d.RxInFrame) {
                d.RxShift = 0;
                d.RxBitCount = 0;
                d.RxInFrame = 1;
            } else {
                if (d.LineLevel) d.RxShift |= 1 << d.RxBitCount;
                if (++d.RxBitCount >= 10) CompleteRS232Frame();
            }
        }
    }
    if (d.TxActive) {
        d.TxTimer += static_cast<float>(ic);
        if (d.TxTimer >= d.BitTime) {
            d.TxTimer -= d.BitTime;
            if (d.TxShifting) {
                ++d.TxCount;
                SetRS232Input((d.TxShift >> d.TxCount) & 1);
                if (d.TxCount >= 10) {
                    d.TxActive = 0;
                    d.TxShifting = 0;
                }
            } else {
                int32_t frame = d.Response << 1;
                if (capture_.EDCReturnEnabled) {
                    capture_.ReturnList.Add("Sending Byte " + core::DoDecHex8(d.Response));
                    capture_.ReturnList.SelectLast();
                }
                if (std::popcount(static_cast<uint32_t>(frame & 0x1FE)) % 2 == 0) {
                    frame |= 1 << 9;
                    d.TxParity = 1;
                } else {
                    d.TxParity = 0;
                }
                frame |= 1 << 10;
                d.TxShift = static_cast<int16_t>(frame);
                d.TxShifting = 1;
                d.TxCount = 0;
                SetRS232Input(0);
            }
        }
    }
    d.LineLevelLast = d.LineLevel;
}

void MPU4Board::CompleteRS232Frame() {
    chips::DataPortState& d = dataPort_;
    bool frameError = false;
    auto raw = [&](std::string line) {
        if (capture_.EDCRawEnabled) capture_.LogList.Add(std::move(line));
    };
    if (!(d.RxShift & (1 << 9))) {
        frameError = true;
        raw("Error: Stop Bit Expected");
    }
    d.RxParity = static_cast<int16_t>((d.RxShift >> 8) & 1);
    const bool oddData = std::popcount(static_cast<uint32_t>(d.RxShift & 0xFF)) % 2 == 1;
    if (oddData && d.RxParity) {
        frameError = true;
        raw("Error: Parity Bit should be zero");
    } else if (!oddData && !d.RxParity) {
        frameError = true;
        raw("Error: Parity Bit should NOT be zero");
    }
    d.ReceivedByte = static_cast<int16_t>(d.RxShift & 0xFF);
    decoder_.ProcessEDC();
    d.Response = AnswerFor(d.ReceivedByte, frameError, s_.Random);
    d.TxActive = 1;
    d.TxTimer = static_cast<float>(d.HalfBit);
    if (capture_.EDCRawEnabled) {
        capture_.LogList.Add("Byte:" + core::DoDecHex8(d.ReceivedByte) +
                             " Parity:" + std::to_string(d.RxParity) +
                             " Char: " + core::DecAsciiConv(d.ReceivedByte));
        capture_.LogList.SelectLast();
    }
    d.RxInFrame = 0;
    d.RxShift = 0;
    d.RxBitCount = 0;
    d.RxActive = 0;
}

}  // namespace orvex::mpu4
