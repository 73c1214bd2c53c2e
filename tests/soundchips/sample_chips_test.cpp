// The sample-playing chips' lines and registers: the OKI MSM6376's NAR and
// BUSY timing, pulses, queues and volume; the NEC uPD7759's busy line, bank
// selection and serial receiver; the YMZ280B's register file, key on and
// off, loops and its status; and the channel play they start.

#include <gtest/gtest.h>

#include "emulator/mpu4_sound.h"
#include "soundchips_fixture.h"

namespace orvex::chips {
namespace {

class SampleChips : public soundchips::test::SoundChipsFixture {
  protected:
    SampleChips() {
        board.AttachBoard(&ptm, &log);
        // The YMZ280B's system: streams for all eight channels.
        sound.Roms.SoundSystemType = 4;
        sound.Output.InitBassSound();
    }
    OKI6376& Oki() { return board.OKI(); }
    NEC7759& Nec() { return board.NEC(); }
    YMZ280B& Ymz() { return board.YMZ(); }
    sound::InlineSound& In() { return sound.Channels.Inline; }
    float Volume(int c) {
        return fake.streams[In().StreamL[static_cast<size_t>(c)]]
            .attributes[platform::audio::Attribute::Volume];
    }
    // OKI port B as the MPU4 writes it: ST bit 0, CH2 bit 1.
    void Control(int st, int ch2, int clk = 0, int dir = 0) {
        Oki().WriteOkiControl(st, ch2, clk, dir);
    }
    bool Logged(std::string_view text) const {
        const auto& list = log.OutPutList();
        return std::find(list.begin(), list.end(), text) != list.end();
    }

    core::TechType tech = core::TechType::MPU4;
    core::MessageLog log{tech};
    PTMState ptm;
    emulator::MPU4SoundBoard board{sound};
};

TEST_F(SampleChips, OkiLinesRise645CyclesAfterReset) {
    Oki().Reset();
    EXPECT_EQ(Oki().State.NAR, 0);
    EXPECT_EQ(Oki().State.Busy, 0);
    Oki().Tick(600);
    Oki().Tick(44);
    EXPECT_EQ(Oki().State.Busy, 0);
    Oki().Tick(1);
    EXPECT_EQ(Oki().State.NAR, 1);
    EXPECT_EQ(Oki().State.Busy, 1);
}

TEST_F(SampleChips, OkiDataByteSelectsBankAndSample) {
    struct Case {
        int alternate, byte, bank, buf;
    };
    for (const Case& c : {Case{1, 0x85, 0, 5}, Case{1, 0x05, 1, 5}, Case{0, 0x05, 0, 5}}) {
        sound.Roms.OKIAlternateBankswitch = c.alternate;
        Oki().WriteData(c.byte);
        EXPECT_EQ(Oki().State.Bank, c.bank);
        EXPECT_EQ(Oki().State.Buf, c.buf);
    }
}

TEST_F(SampleChips, OkiPulsesPickChannelTwoVolume) {
    Oki().Reset();
    Oki().WriteData(9);
    Control(1, 0);
    Control(0, 0);  // the fall arms the pulse count
    for (int i = 0; i < 3; ++i) {
        Control(1, 0);
        Control(0, 0);
    }
    EXPECT_EQ(Oki().State.Pulses, 3);
    Control(0, 1);
    EXPECT_EQ(Oki().State.Pulses, 0);
    EXPECT_EQ(Oki().State.C2Playing, 1);
    EXPECT_EQ(Oki().State.C2Vol, 2);
    EXPECT_EQ(Oki().State.Latch2, 9);
    EXPECT_EQ(sound.Channels.CurrentSample[1], 9);
    EXPECT_EQ(In().Playing[1], 1);
    EXPECT_EQ(Oki().State.MainVol, 31);  // a start with volume 0 takes the top
    EXPECT_FLOAT_EQ(Volume(1), 0.25f);

    // Four pulses are an error and start nothing.
    Oki().Reset();
    Control(0, 1);
    Control(0, 0);
    Control(1, 0);
    Control(0, 0);
    for (int i = 0; i < 4; ++i) {
        Control(1, 0);
        Control(0, 0);
    }
    In().Playing[1] = 0;
    Control(0, 1);
    EXPECT_TRUE(Logged("ERROR: 4 pulses were sent to the OKI6376")) << log.LastLine();
    EXPECT_EQ(In().Playing[1], 0);

    // ST and CH2 changing together are logged and stored.
    Control(1, 0);
    EXPECT_TRUE(Logged("WARNING: \tOKI Double Change"));
    EXPECT_EQ(Oki().State.PrevST, 1);
    EXPECT_EQ(Oki().State.PrevCH2, 0);
}

TEST_F(SampleChips, OkiQueuesAndStops) {
    Oki().Reset();
    Oki().Tick(645);
    Control(0, 1);
    Oki().WriteData(4);
    Control(1, 1);
    EXPECT_EQ(Oki().State.C1Playing, 1);
    EXPECT_EQ(Oki().State.Busy, 0);
    EXPECT_EQ(Oki().State.NAR, 0);
    Control(0, 1);
    Oki().WriteData(7);
    Control(1, 1);  // channel 1 plays: the sample waits
    EXPECT_EQ(Oki().State.Queue1, 1);
    EXPECT_EQ(Oki().State.QueueTune1, 7);
    EXPECT_EQ(Oki().State.NARTimer, 0);
    board.ChannelEnded(0);
    EXPECT_EQ(Oki().State.Queue1, 0);
    EXPECT_EQ(sound.Channels.CurrentSample[0], 7);
    Oki().Tick(644);
    EXPECT_EQ(Oki().State.NAR, 0);
    Oki().Tick(1);
    EXPECT_EQ(Oki().State.NAR, 1);

    // ST rising with sample 0 stops both channels and clears the queues.
    Control(0, 1);
    Oki().WriteData(8);
    Control(1, 1);
    Control(0, 1);
    Oki().WriteData(0);
    Control(1, 1);
    EXPECT_EQ(In().Playing[0], 0);
    EXPECT_EQ(Oki().State.Queue1, 0);
    EXPECT_EQ(Oki().State.C1Playing, 0);
    EXPECT_EQ(Oki().State.BusyTimer, 645);
}

TEST_F(SampleChips, OkiVolumeClockAndRates) {
    Oki().Reset();
    for (int i = 0; i < 32; ++i) {
        Control(0, 0, 1, 1);
        Control(0, 0, 0, 1);
    }
    EXPECT_EQ(Oki().State.MainVol, 31);
    Control(0, 0, 1, 0);
    Control(0, 0, 0, 0);
    EXPECT_EQ(Oki().State.MainVol, 30);

    // M1: 128 kHz over the divider; MPU4: the PTM's clock over it.
    OKI6376 m1(OKIBoard::M1, sound);
    sound.Tables.OKISampleTable[3].Divider = 10;
    m1.StartChannel(0, 3, 0, 0);
    EXPECT_EQ(sound.Tables.OKISampleTable[3].Rate, 12800);
    EXPECT_EQ(OKIClockFromPTM(0x0101, 0), 860000);
    EXPECT_EQ(OKIClockFromPTM(0x0F07, 3), 201562);  // 201562.5, the half to even
    // A sample number past the table plays nothing and reads nothing.
    m1.StartChannel(0, 300, 0, 0);
    EXPECT_EQ(sound.Channels.CurrentSample[0], -1);

    // Scorpion 1: the sound ROM table's rate stays; a row it never reached
    // plays at the chip's clock over the divider, never at a rate of 0.
    OKI6376 scorp1(OKIBoard::Scorpion1, sound);
    sound::SampleRow& decoded = sound.Tables.OKISampleTable[4];
    decoded.Divider = 10;
    decoded.Rate = 12000;
    scorp1.StartChannel(0, 4, 0, 0);
    EXPECT_EQ(decoded.Rate, 12000);
    sound::SampleRow& unreached = sound.Tables.OKISampleTable[5];
    unreached = sound::SampleRow{};
    scorp1.StartChannel(1, 5, 0, 0);
    EXPECT_EQ(unreached.Divider, 8);
    EXPECT_EQ(unreached.Rate, 16000);
}

TEST_F(SampleChips, NecBusyAndBankSelection) {
    Nec().ResetChip();
    EXPECT_EQ(Nec().State.Busy, 0);
    Nec().Tick(14);
    EXPECT_EQ(Nec().State.Busy, 0);
    Nec().Tick(1);
    EXPECT_EQ(Nec().State.Busy, 1);

    struct Case {
        int32_t total, port, sample, bank;
    };
    for (const Case& c : {Case{0x80000, 0x65, 5, 3}, Case{0x40000, 0x25, 5, 0},
                          Case{0x40000, 0x05, 5, 1}, Case{0x100000, 0xE5, 5, 7}}) {
        sound.Roms.SoundROMTotalSize = c.total;
        sound.Tables.NECSampleLookup[static_cast<size_t>(c.sample)][static_cast<size_t>(c.bank)] =
            9;
        Nec().ResetChip();
        Nec().Tick(15);
        Nec().WritePort(c.port);
        Nec().WriteControl(1, 1);
        Nec().WriteControl(1, 0);
        EXPECT_EQ(Nec().State.SampleNumber, c.sample);
        EXPECT_EQ(Nec().State.Bank, c.bank);
        EXPECT_EQ(Nec().State.Tune, 9);
        EXPECT_EQ(In().Playing[0], 1);
        EXPECT_EQ(Nec().State.Busy, 0);
        sound.Tables.NECSampleLookup[static_cast<size_t>(c.sample)][static_cast<size_t>(c.bank)] =
            0;
    }
}

TEST_F(SampleChips, NecStartWhileBusyWaitsAndResetLineStops) {
    sound.Roms.SoundROMTotalSize = 0x80000;
    Nec().ResetChip();
    Nec().Tick(15);
    Nec().WritePort(0x03);
    Nec().WriteControl(1, 1);
    Nec().ResetLine();
    Nec().WriteControl(1, 0);  // start falls while busy: nothing plays
    EXPECT_EQ(In().Playing[0], 0);
    EXPECT_EQ(Nec().State.PrevST, 1);
    Nec().Tick(15);
    Nec().WriteControl(1, 0);  // ready: the latched edge is taken now
    EXPECT_EQ(In().Playing[0], 1);
    EXPECT_EQ(Nec().State.SampleNumber, 3);
    // The reset line going low stops the channel; ready 15 cycles later.
    Nec().WriteControl(0, 0);
    EXPECT_EQ(In().Playing[0], 0);
    EXPECT_EQ(In().EndOfSample[0], 255);
    Nec().Tick(15);
    EXPECT_EQ(Nec().State.Busy, 1);
}

TEST_F(SampleChips, NecSerialReceiverAndScorpionLatch) {
    Nec().ResetChip();
    for (int bit : {1, 0, 1, 1, 0, 1, 0, 0}) {
        Nec().SerialClock(bit);
        Nec().SerialClock(2 | bit);
    }
    EXPECT_EQ(Nec().State.SerialByte, 0x2D);
    EXPECT_EQ(Nec().State.PortByte, 20);
    EXPECT_EQ(Nec().State.Bank, 1);
    EXPECT_EQ(Nec().State.PrevReset, 1);
    // A reset bit clears a part-received byte.
    Nec().SerialClock(0);
    Nec().SerialClock(3);
    EXPECT_EQ(Nec().State.SerialCount, 1);
    Nec().SerialClock(4);
    EXPECT_EQ(Nec().State.SerialCount, 0);
    EXPECT_EQ(Nec().State.SerialShift, 0);

    // Scorpion 2: bit 7 of the port gives the bank's low bit; row 0 starts nothing.
    Nec().ResetChip();
    Nec().Tick(15);
    Nec().State.Bank = 2;
    Nec().WritePort(0x83);
    Nec().StartLatchedSample();
    EXPECT_EQ(Nec().State.Bank, 3);
    EXPECT_EQ(Nec().State.SampleNumber, 3);
    EXPECT_EQ(In().Playing[0], 0);
    sound.Tables.NECSampleLookup[3][3] = 4;
    Nec().StartLatchedSample();
    EXPECT_EQ(In().Playing[0], 1);
    EXPECT_EQ(sound.Channels.CurrentSample[0], 4);
}

TEST_F(SampleChips, YmzRegisterFile) {
    Ymz().Reset();
    auto write = [&](int reg, int value) {
        Ymz().SelectRegister(reg);
        Ymz().WriteRegister(value);
    };
    write(0x01, 0x80);  // key on before key-on is enabled
    EXPECT_EQ(In().KeyOn[0], 1);
    EXPECT_EQ(In().Playing[0], 0);
    write(0xFF, 0x80);  // not looping: still silent
    EXPECT_EQ(In().Playing[0], 0);
    write(0x05, 0x91);
    EXPECT_EQ(In().Rate[1], 0x100);
    EXPECT_EQ(In().Looping[1], 1);
    EXPECT_EQ(In().Mode[1], 0);
    EXPECT_EQ(In().KeyOn[1], 1);
    EXPECT_EQ(In().Playing[1], 1);
    write(0x2E, 0x12);
    EXPECT_EQ(In().EndLoop[3], 0x120000);
    write(0x06, 255);
    EXPECT_FLOAT_EQ(Volume(1), 1.0f);
    write(0x06, 0);
    EXPECT_FLOAT_EQ(Volume(1), 0.0f);
    // The level scales the user's machine volume: muted, the program's
    // level is not heard.
    sound.Settings.MachineVol = 0.5f;
    write(0x06, 255);
    EXPECT_FLOAT_EQ(Volume(1), 0.5f);
    sound.Settings.MachineVol = 0.0f;
    write(0x06, 255);
    EXPECT_FLOAT_EQ(Volume(1), 0.0f);
    sound.Settings.MachineVol = 1.0f;
    // Key off on a looping channel leaves it playing.
    write(0x05, 0x10);
    EXPECT_EQ(In().Playing[1], 1);
    EXPECT_EQ(In().KeyOn[1], 0);

    sound.Roms.SoundROM[0x012345] = 0xAB;
    sound.Roms.SoundROM[0x012346] = 0xCD;
    write(0x84, 0x01);
    write(0x85, 0x23);
    write(0x86, 0x45);
    EXPECT_EQ(Ymz().ReadMemory(), 0xAB);
    EXPECT_EQ(Ymz().ReadMemory(), 0xCD);
    EXPECT_EQ(Ymz().State.Address, 0x012347);
    // The read address counts on past 24 bits, and an address register
    // sets its own byte only.
    write(0x84, 0xFF);
    write(0x85, 0xFF);
    write(0x86, 0xFF);
    EXPECT_EQ(Ymz().ReadMemory(), 0);
    EXPECT_EQ(Ymz().State.Address, 0x1000000);
    write(0x85, 0x12);
    EXPECT_EQ(Ymz().State.Address, 0x1001200);

    board.YMZChannelEnded(0);
    board.YMZChannelEnded(2);
    write(0xFE, 0x01);
    EXPECT_EQ(Ymz().ReadStatus(), 0x01);
    EXPECT_EQ(Ymz().State.Status, 0);
}

TEST_F(SampleChips, YmzLoopsUntilKeyOffAndEndsAtTheRomEnd) {
    sound.Roms.SoundSystemType = 4;
    sound.Output.InitBassSound();
    Ymz().Reset();
    for (int32_t a = 0x100; a < 0x200; ++a) sound.Roms.SoundROM[static_cast<size_t>(a)] = 0x17;
    auto write = [&](int reg, int value) {
        Ymz().SelectRegister(reg);
        Ymz().WriteRegister(value);
    };
    // Channel 2: start 0x100, loop 0x110-0x120, end 0x140.
    const int c = 2;
    // Which: 0 start, 1 loop start, 2 loop end, 3 end.
    auto address = [&](int which, int32_t value) {
        write(0x20 + which + 4 * c, value >> 16);
        write(0x40 + which + 4 * c, (value >> 8) & 0xFF);
        write(0x60 + which + 4 * c, value & 0xFF);
    };
    write(0xFF, 0x80);
    address(0, 0x100);
    address(1, 0x110);
    address(2, 0x120);
    address(3, 0x140);
    write(0x01 + 4 * c, 0x90);  // key on, looping
    ASSERT_EQ(In().Playing[c], 1);
    sound.Refill.UpdateSound(c, 200);
    EXPECT_GT(In().LoopCount[c], 3);
    EXPECT_EQ(In().Playing[c], 1);
    write(0x01 + 4 * c, 0x10);  // key off: plays on to the end
    sound.Refill.UpdateSound(c, 200);
    EXPECT_EQ(In().Playing[c], 0);
    EXPECT_EQ(In().PositionL[c], 0x140);
    EXPECT_EQ(Ymz().State.Status, 1 << c);

    // An end address past the sound memory ends the sample at the memory's end.
    Ymz().State.Status = 0;
    address(0, sound::kSoundROMSize - 0x10);
    address(3, 0xFFFFFF);
    write(0x01 + 4 * c, 0x80);
    ASSERT_EQ(In().Playing[c], 1);
    sound.Refill.UpdateSound(c, 100);
    EXPECT_EQ(In().Playing[c], 0);
    EXPECT_EQ(In().PositionL[c], sound::kSoundROMSize);
    EXPECT_EQ(Ymz().State.Status, 1 << c);
}

}  // namespace
}  // namespace orvex::chips
