// The MPU3 tone: the timer copy rendered into the stream at 100,000 samples
// a second, and the two oscillators.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boards/mpu3/mpu3_tone.h"
#include "chips/ptm6840/ptm_6840.h"
#include "core/common/status_log.h"
#include "platform/message_box.h"

namespace orvex::mpu3::test {
namespace {

struct ToneRig {
    core::TechType tech = core::TechType::MPU3;
    core::MessageLog log{tech};
    std::string layoutName;
    platform::RecordingMessageBoxes boxes;
    core::ErrorList errors{layoutName, boxes};
    CapturedToneStream stream;
    MPU3Tone tone{log, errors};

    ToneRig() {
        tone.SetStream(&stream);
        tone.ResetMPU3Sound();
    }
    // Timer 1: latch 499, output enabled, internal clock, not held.
    void Timer1Square() {
        tone.WriteMPU3Snd(1, 0x01);
        tone.WriteMPU3Snd(2, 0x01);
        tone.WriteMPU3Snd(3, 0xF3);
        tone.WriteMPU3Snd(0, 0x82);
    }
    // The lengths of the runs of equal samples, the first and last left out.
    std::vector<size_t> Runs() const {
        std::vector<size_t> runs;
        size_t length = 0;
        for (size_t i = 1; i < stream.samples.size(); ++i) {
            ++length;
            if (stream.samples[i] != stream.samples[i - 1]) {
                runs.push_back(length);
                length = 0;
            }
        }
        if (!runs.empty()) runs.erase(runs.begin());
        return runs;
    }
};

TEST(Tone, Timer1MakesASquareOfFiftyAndFiftySamplesAtTheToneRate) {
    ToneRig rig;
    rig.Timer1Square();
    rig.tone.MPU3SoundUpdate(10, 0);
    EXPECT_EQ(rig.stream.rate, kToneRate);
    ASSERT_EQ(rig.stream.samples.size(), static_cast<size_t>(kToneQueueTarget + 2));
    const std::vector<size_t> runs = rig.Runs();
    ASSERT_GT(runs.size(), 100u);
    for (size_t run : runs) EXPECT_EQ(run, 50u);
    for (int16_t s : rig.stream.samples) EXPECT_TRUE(s == 0 || s == kToneHigh);
}

TEST(Tone, EqualTimersCancelAndCb2StillSounds) {
    ToneRig rig;
    rig.Timer1Square();
    rig.tone.WriteMPU3Snd(4, 0x01);
    rig.tone.WriteMPU3Snd(5, 0xF3);
    rig.tone.WriteMPU3Snd(1, 0x83);  // timer 2 the same, CR2 bit 0 kept
    rig.tone.MPU3SoundUpdate(10, 1);
    for (int16_t s : rig.stream.samples) EXPECT_EQ(s, kToneHigh);
}

TEST(Tone, HeldTimersCountNothingAndSilenceIsStillPushed) {
    ToneRig rig;
    rig.tone.MPU3SoundUpdate(10, 0);
    ASSERT_EQ(rig.stream.samples.size(), static_cast<size_t>(kToneQueueTarget + 2));
    for (int16_t s : rig.stream.samples) EXPECT_EQ(s, 0);
    EXPECT_EQ(rig.tone.MPU3Snd.Counter[0], 0xFFFF);
}

// The tone's timers leap over the cycles that only count down; the result
// must be what clocking cycle by cycle gives, in every counting mode.
TEST(Tone, ClockingManyCyclesAtOnceMatchesCycleByCycle) {
    struct Mode {
        const char* what;
        int cr1, cr2, cr3;
        int latch;
    };
    const Mode modes[] = {
        {"16-bit, outputs on", 0x82, 0x83, 0x82, 0x0005},
        {"dual 8-bit", 0x86, 0x87, 0x86, 0x0302},
        {"timer 3 through the prescaler", 0x82, 0x03, 0x83, 0x0001},
        {"long latches, the prescaler", 0x82, 0x83, 0x83, 0x01F3},
        {"interrupts enabled", 0x42, 0x43, 0x42, 0x0000},
        {"held", 0x83, 0x01, 0x00, 0x0004},
    };
    for (const Mode& mode : modes) {
        ToneRig leaping;
        ToneRig stepping;
        for (ToneRig* rig : {&leaping, &stepping}) {
            MPU3Tone& tone = rig->tone;
            tone.WriteMPU3Snd(1, mode.cr2);
            for (int reg : {2, 4, 6}) {
                tone.WriteMPU3Snd(reg, mode.latch >> 8);
                tone.WriteMPU3Snd(reg + 1, mode.latch & 0xFF);
            }
            tone.WriteMPU3Snd(0, mode.cr1);
            tone.WriteMPU3Snd(1, mode.cr2 & ~1);
            tone.WriteMPU3Snd(0, mode.cr3);
            tone.WriteMPU3Snd(1, mode.cr2);
        }
        for (int cycles : {1, 10, 3, 17, 10, 64, 2, 500, 9, 10, 7, 1000}) {
            leaping.tone.ClockMPU3Snd(cycles);
            for (int c = 0; c < cycles; ++c) stepping.tone.ClockMPU3Snd(1);
            const chips::PTMState& a = leaping.tone.MPU3Snd;
            const chips::PTMState& b = stepping.tone.MPU3Snd;
            EXPECT_EQ(a.Counter, b.Counter) << mode.what;
            EXPECT_EQ(a.HighCount, b.HighCount) << mode.what;
            EXPECT_EQ(a.Output, b.Output) << mode.what;
            EXPECT_EQ(a.Status, b.Status) << mode.what;
            EXPECT_EQ(a.Prescaler, b.Prescaler) << mode.what;
        }
    }
}

// The fill level is twice the stream's byte count, the missing stream's -1
// included; one sample more than is pushed is clocked.
TEST(Tone, TheStreamIsToppedUpToTwiceItsByteCount) {
    struct Case {
        const char* what;
        bool exists;
        size_t held;  // samples already in the stream
        size_t pushed;
    };
    for (const Case c : {Case{"no stream yet", false, 0, 25002},
                         {"empty", true, 0, 25000},
                         {"full at 12,500 bytes", true, 6250, 0},
                         {"one sample short", true, 6249, 4}}) {
        ToneRig rig;
        rig.stream.exists = c.exists;
        rig.stream.samples.assign(c.held, 0);
        rig.tone.WriteMPU3Snd(1, 0x01);
        rig.tone.WriteMPU3Snd(0, 0x02);  // timer 1 counts, unheard
        rig.tone.MPU3SoundUpdate(10, 0);
        EXPECT_EQ(rig.stream.samples.size() - c.held, c.pushed) << c.what;
        // The latch is FFFF: the counter goes round every 65,536 cycles.
        const int32_t clocked = c.pushed == 0 ? 0 : 10 * static_cast<int32_t>(c.pushed + 1);
        EXPECT_EQ(rig.tone.MPU3Snd.Counter[0], (0xFFFF - clocked) & 0xFFFF) << c.what;
    }
}

// Inside a slice nothing plays the stream, so a stream found full is not
// asked again until the next slice; a stream that played is topped up there,
// and a reset or another stream asks at once.
TEST(Tone, AStreamFoundFullIsToppedUpAgainFromTheNextSlice) {
    struct Case {
        const char* what;
        void (*between)(ToneRig&);
        size_t pushed;  // after everything was played
    };
    for (const Case c :
         {Case{"same slice", [](ToneRig&) {}, 0},
          {"next slice", [](ToneRig& r) { r.tone.NewSlice(); }, 25000},
          {"reset", [](ToneRig& r) { r.tone.ResetMPU3Sound(); }, 25000},
          {"stream set again", [](ToneRig& r) { r.tone.SetStream(&r.stream); }, 25000}}) {
        ToneRig rig;
        rig.stream.exists = true;
        rig.tone.MPU3SoundUpdate(10, 0);
        rig.tone.MPU3SoundUpdate(10, 0);  // found full
        const size_t full = rig.stream.samples.size();
        rig.stream.Drain(full);
        c.between(rig);
        rig.tone.MPU3SoundUpdate(10, 0);
        EXPECT_EQ(rig.stream.samples.size() - full, c.pushed) << c.what;
    }
}

// Each cycle writes the warnings of the timers it cannot count, timer 1
// first; a timer with neither interrupt nor output on stays quiet.
TEST(Tone, UncountedModesWarnOnceACycleInTimerOrder) {
    ToneRig rig;
    rig.tone.WriteMPU3Snd(1, 0x8B);  // timer 2: a measurement mode
    rig.tone.WriteMPU3Snd(0, 0x80);  // timer 1: external clock
    rig.log.ClearOutPutList();
    rig.tone.ClockMPU3Snd(2);
    const std::string external = "MPU3Snd is attempting to use external clock source";
    const std::string measurement = "MPU3Snd is attempting to use a measurement mode";
    EXPECT_EQ(rig.log.OutPutList(),
              (std::vector<std::string>{external, measurement, external, measurement}));
}

TEST(Tone, RegisterWritesFollowTheControlBits) {
    ToneRig rig;
    // Register 0 with CR2 bit 0 clear writes CR3.
    rig.tone.WriteMPU3Snd(0, 0x42);
    EXPECT_EQ(rig.tone.MPU3Snd.CR[2], 0x42);
    EXPECT_EQ(rig.tone.MPU3Snd.CR[0], 1);
    // A latch write with bit 4 set leaves the counter running.
    rig.tone.WriteMPU3Snd(1, 0x10);
    rig.tone.WriteMPU3Snd(4, 0x12);
    rig.tone.WriteMPU3Snd(5, 0x34);
    EXPECT_EQ(rig.tone.MPU3Snd.Latch[1], 0x1234);
    EXPECT_EQ(rig.tone.MPU3Snd.Counter[1], 0xFFFF);
}

// The stream plays at the tone's rate from the reset on, even when it was
// made before at the other boards' rate.
TEST(Tone, AnExistingStreamIsRetunedAtReset) {
    ToneRig rig;
    rig.stream.exists = true;
    rig.stream.rate = 64000;
    rig.tone.ResetMPU3Sound();
    EXPECT_EQ(rig.stream.rate, kToneRate);
}

TEST(Oscillators, PeriodsAndTheDroppedOvershoot) {
    ToneRig rig;
    rig.tone.ResetMPU3Oscillators();
    MPU3Oscillators& o = rig.tone.Oscillators;
    int toggles1 = 0;
    for (int pass = 1; pass <= 3000 + 1600; ++pass) {
        rig.tone.StepMPU3Oscillators(0);
        if (o.Osc1Toggled) {
            ++toggles1;
            EXPECT_TRUE(pass == 3000 || pass == 4600) << pass;
        }
    }
    EXPECT_EQ(toggles1, 2);
    o.Osc2Count = 3;
    rig.tone.StepMPU3Oscillators(4);
    EXPECT_EQ(o.Osc2Toggled, 1);
    EXPECT_EQ(o.Osc2Count, 1041);
    EXPECT_EQ(o.Osc2Level, 1);
}

// A restored state may hold any word in the high-byte buffer; a latch write
// takes only its byte, so the latch and the dual 8-bit high count stay on
// the timer's 16 bits.
TEST(Tone, AHighByteBufferWiderThanAByteFormsASixteenBitLatch) {
    for (const int32_t buffer : {-1, 0x1FF, -0x100}) {
        for (const int32_t dual : {0, 1}) {
            SCOPED_TRACE(std::to_string(buffer) + (dual ? " dual" : ""));
            ToneRig rig;
            chips::PTMState& p = rig.tone.MPU3Snd;
            p.CRBit2[0] = dual;
            p.MSBBuffer = buffer;
            rig.tone.WriteMPU3Snd(3, 0x34);
            EXPECT_EQ(p.Latch[0], ((buffer & 0xFF) << 8) | 0x34);
            if (dual) EXPECT_EQ(p.HighCount[0], buffer & 0xFF);
        }
    }
}

}  // namespace
}  // namespace orvex::mpu3::test

namespace orvex::mpu3::test {
namespace {

// The board's timer steps by each instruction's cycles at once; the result
// must be what stepping cycle by cycle gives, in every counting mode.
TEST(BoardTimer, WholeInstructionStepsMatchCycleByCycle) {
    struct Mode {
        const char* what;
        int cr1, cr2, cr3;
        int latch;
    };
    const Mode modes[] = {
        {"16-bit, outputs on", 0x82, 0x83, 0x82, 0x0005},
        {"dual 8-bit", 0x86, 0x87, 0x86, 0x0302},
        {"timer 3 through the prescaler", 0x82, 0x03, 0x83, 0x0001},
        {"interrupts enabled", 0x42, 0x43, 0x42, 0x0000},
        {"held", 0x83, 0x01, 0x00, 0x0004},
    };
    for (const Mode& mode : modes) {
        core::TechType tech = core::TechType::MPU3;
        core::MessageLog log{tech};
        chips::PTMm6840 whole(log);
        chips::PTMm6840 byCycle(log);
        for (chips::PTMm6840* ptm : {&whole, &byCycle}) {
            ptm->SetMPU3Wiring(true);
            ptm->ResetPTMs();
            ptm->WritePTM(0, 1, mode.cr2);
            for (int reg : {2, 4, 6}) {
                ptm->WritePTM(0, reg, mode.latch >> 8);
                ptm->WritePTM(0, reg + 1, mode.latch & 0xFF);
            }
            ptm->WritePTM(0, 0, mode.cr1);
            ptm->WritePTM(0, 1, mode.cr2 & ~1);
            ptm->WritePTM(0, 0, mode.cr3);
            ptm->WritePTM(0, 1, mode.cr2);
        }
        for (int step : {2, 3, 12, 5, 7, 9, 4, 10, 6, 2, 8, 11}) {
            whole.ClockMPU3PTM(step);
            byCycle.ClockMPU3PTMByCycle(step);
            const chips::PTMState& a = whole.PTMs[0];
            const chips::PTMState& b = byCycle.PTMs[0];
            EXPECT_EQ(a.Counter, b.Counter) << mode.what;
            EXPECT_EQ(a.HighCount, b.HighCount) << mode.what;
            EXPECT_EQ(a.Output, b.Output) << mode.what;
            EXPECT_EQ(a.Status, b.Status) << mode.what;
            EXPECT_EQ(a.Prescaler, b.Prescaler) << mode.what;
        }
    }
}

}  // namespace
}  // namespace orvex::mpu3::test
