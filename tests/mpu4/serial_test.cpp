/*
 * Bit-bangs serial frames into the board's RS232 emulation and checks the byte it decodes, the
 * answer it picks and the answer's waveform. Frame shapes a byte through Drive, which steps the
 * receiver and records the line coming back; AnswerBits then decodes that recording. Bit timing is
 * set at reset, so the fixture resets the board before each test.
 */
#include "mpu4_fixture.h"

namespace orvex::mpu4::test {
namespace {

class DataPort : public Mpu4Fixture {
  protected:
    DataPort() { Board().Reset(); }

    // Holds the machine's transmit line at a level for a number of cycles,
    // ten cycles per instruction, recording the receive line each step.
    void Drive(int32_t level, int32_t cycles) {
        Pia(3).CA2Out = level;
        Board().CPU().regs.InstrCycles = 10;
        // The step count rounds up: 1433 cycles take 144 steps, or 1440 cycles, a drift of about 7
        // per bit that stays far below half a bit over a frame.
        for (int32_t c = 0; c < cycles; c += 10) {
            Board().RunMPU4RS232();
            received.push_back((Pia(2).IRB >> 7) & 1);
        }
    }
    void Frame(int32_t byte, int32_t parity, int32_t stop) {
        // Idle high first, so that the start bit makes a falling edge.
        Drive(1, 3000);
        Drive(0, 1433);
        for (int32_t b = 0; b < 8; ++b) Drive((byte >> b) & 1, 1433);
        Drive(parity, 1433);
        Drive(stop, 1433);
        // Leaves room for the whole answer, as eleven bits take about 15767 cycles.
        Drive(1, 20000);
    }
    // The answer's eleven bits, sampled mid-bit from its start edge.
    std::vector<int32_t> AnswerBits() const {
        std::vector<int32_t> bits;
        size_t start = 0;
        while (start < received.size() && received[start] == 1) ++start;
        for (int32_t k = 0; k < 11; ++k) {
            // One sample per ten cycles: bit 0 is read at start + 71, bit 1 at start + 214. A bit
            // past the recording gives -1.
            const size_t at = start + static_cast<size_t>((k * 1433.33 + 716) / 10);
            bits.push_back(at < received.size() ? received[at] : -1);
        }
        return bits;
    }

    std::vector<int32_t> received;
};

TEST_F(DataPort, LineIdlesHighAfterReset) {
    EXPECT_EQ(Pia(2).IRB & 0x80, 0x80);
    EXPECT_EQ(Pia(2).CB1, 1);
    EXPECT_FLOAT_EQ(Board().DataPort().BitTime, 1720000.0f / 1200.0f);
    EXPECT_EQ(Board().DataPort().HalfBit, 717);
}

TEST_F(DataPort, FramesAndAnswers) {
    struct Case {
        int32_t byte, parity, stop, answer;
    };
    const Case cases[] = {
        {0x41, 1, 1, 6},   // good frame
        {0x41, 0, 1, 21},  // parity error
        {250, 1, 0, 88},   // stop error, but the byte's own rule comes first
        {0x75, 0, 1, 6},   // 112-118 always acknowledged
        {0x18, 1, 1, 88},  // 24
    };
    for (const Case& c : cases) {
        received.clear();
        Frame(c.byte, c.parity, c.stop);
        EXPECT_EQ(Board().DataPort().ReceivedByte, c.byte);
        EXPECT_EQ(Board().DataPort().Response, c.answer) << c.byte;
    }
}

TEST_F(DataPort, AcknowledgeGoesOutWithOddParity) {
    Board().DataCapture().EDCReturnEnabled = 1;
    Frame(0x41, 1, 1);
    // Start 0, then 0x06 lowest bit first, parity 1 because two ones need a third, stop 1.
    const std::vector<int32_t> expected = {0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 1};
    EXPECT_EQ(AnswerBits(), expected);
    ASSERT_EQ(Board().DataCapture().ReturnList.Lines().size(), 1u);
    EXPECT_EQ(Board().DataCapture().ReturnList.Lines()[0], "Sending Byte 06");
}

TEST_F(DataPort, Mpu3TimingUsesItsOwnClock) {
    emu->CurrentTech = core::TechType::MPU3;
    Board().ResetMPU4RS232();
    EXPECT_NEAR(Board().DataPort().BitTime, 833.33f, 0.01f);
    EXPECT_EQ(Board().DataPort().HalfBit, 417);
}

}  // namespace
}  // namespace orvex::mpu4::test
