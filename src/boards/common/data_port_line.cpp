/*
 * Checks each character the machine sends, picks the answer and builds the frame that carries it
 * back. Run gathers the incoming bits in RxShift and calls CompleteFrame on the tenth, which sets
 * Response and starts the transmit timer; when that runs out, Run fetches the frame from
 * AnswerFrame. The steps meet only in the state record, whose bit times Reset must have set first.
 */
#include "boards/common/data_port_line.h"

#include <bit>
#include <cmath>
#include <string>

#include "core/common/helpers.h"
#include "core/common/random.h"

namespace orvex::boards {

// The byte ranges are tested before frameError, so a framing error counts only for bytes outside
// them: 112 with a wrong parity bit still gets 6, while 65 gets 21.
int16_t DataPortReply(int32_t byte, bool frameError, bool coin) {
    constexpr int16_t kAck = 6, kNak = 21, kBusy = 88;
    if ((byte >= 112 && byte <= 118) || (byte >= 120 && byte <= 127)) return kAck;
    if (byte == 119 || byte == 247) return coin ? kAck : kBusy;
    if (byte == 24 || (byte >= 208 && byte <= 246) || byte >= 248) return kBusy;
    return frameError ? kNak : kAck;
}

DataPortLine::DataPortLine(chips::OnlineMoney& online, core::ErrorList& errors,
                           core::Random& random)
    : decoder_(state_, capture_, online, errors), random_(random) {}

void DataPortLine::Reset(int32_t cyclesPerSecond) {
    chips::DataPortState& d = state_;
    d = chips::DataPortState{};
    d.Baud = kBaud;
    // At 1,000,000 cycles a second a bit lasts 833.33 cycles and HalfBit rounds to 417.
    d.BitTime = static_cast<float>(cyclesPerSecond) / static_cast<float>(kBaud);
    d.HalfBit = static_cast<int32_t>(std::lround(d.BitTime / 2.0f));
}

void DataPortLine::CompleteFrame() {
    chips::DataPortState& d = state_;
    bool frameError = false;
    auto raw = [&](std::string line) {
        if (capture_.EDCRawEnabled) capture_.LogList.Add(std::move(line));
    };
    if (!(d.RxShift & (1 << 9))) {
        frameError = true;
        raw("Error: Stop Bit Expected");
    }
    d.RxParity = static_cast<int16_t>((d.RxShift >> 8) & 1);
    // Under odd parity 0x41, with two ones, needs a parity bit of 1.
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
    // Whether a coin byte is taken is the toss of a coin, drawn only for one.
    const int32_t b = d.ReceivedByte;
    const bool coin = (b == 119 || b == 247) && static_cast<int32_t>(random_.Rnd() * 2.0f) == 1;
    d.Response = DataPortReply(b, frameError, coin);
    d.TxActive = 1;
    // The timer starts half a bit in, so only the other half passes before the start bit goes out.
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

int16_t DataPortLine::AnswerFrame() {
    chips::DataPortState& d = state_;
    int32_t frame = d.Response << 1;
    if (capture_.EDCReturnEnabled) {
        capture_.ReturnList.Add("Sending Byte " + core::DoDecHex8(d.Response));
        capture_.ReturnList.SelectLast();
    }
    // Bits 1 to 8 hold the data above a start bit of 0. Answer 6 has two ones, so bit 9 is set
    // and, with stop bit 10, the frame is 1548.
    if (std::popcount(static_cast<uint32_t>(frame & 0x1FE)) % 2 == 0) {
        frame |= 1 << 9;
        d.TxParity = 1;
    } else {
        d.TxParity = 0;
    }
    frame |= 1 << 10;
    return static_cast<int16_t>(frame);
}

}  // namespace orvex::boards
