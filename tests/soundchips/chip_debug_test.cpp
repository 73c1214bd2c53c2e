// The sound chip debug windows' models: the enable box drives its flag and
// the refresh, the boxes show the chip and channel state in their bases.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "emulator/board_registry.h"
#include "emulator/emulator.h"
#include "emulator/mpu4_sound.h"
#include "sound/windows/chip_debug.h"
#include "soundchips_fixture.h"

namespace orvex::sound {
namespace {

// The box of the `nth` frame (0 first) of that caption.
const std::string& Box(const ChipDebugWindow& w, const std::string& frame,
                       const std::string& caption, int nth = 0) {
    for (const DebugFrame& f : w.Frames)
        if (f.caption == frame && nth-- == 0)
            for (const DebugBox& b : f.boxes)
                if (b.caption == caption) return b.text;
    static const std::string kMissing = "(missing)";
    return kMissing;
}

class ChipDebug : public soundchips::test::SoundChipsFixture {
  protected:
    ChipDebug() {
        sound.Roms.SoundSystemType = 1;
        sound.Output.InitBassSound();
        for (auto* w : {&oki, &nec, &ymz})
            w->SetChips({&board.OKI().State, &board.NEC().State, &board.YMZ().State});
    }
    emulator::MPU4SoundBoard board{sound};
    ChipDebugWindow oki{ChipDebugWindow::Kind::OKI, sound, sound.DebugFlags};
    ChipDebugWindow nec{ChipDebugWindow::Kind::NEC, sound, sound.DebugFlags};
    ChipDebugWindow ymz{ChipDebugWindow::Kind::YMZ, sound, sound.DebugFlags};
};

TEST_F(ChipDebug, EnableBoxGatesTheRefresh) {
    EXPECT_EQ(oki.Caption(), "OKI 6376 Debug");
    EXPECT_EQ(nec.Caption(), "NEC 7759 Debug");
    EXPECT_EQ(ymz.Caption(), "YMZ280B Debug Form");
    board.ResetOki();
    oki.Refresh();
    EXPECT_EQ(Box(oki, "OKI", "NAR Timer"), "0");  // not enabled: the first values stay
    oki.EnableFormChk_Click(true);
    EXPECT_EQ(sound.DebugFlags.OKIDebugEnable, 1);
    oki.Refresh();
    EXPECT_EQ(Box(oki, "OKI", "NAR Timer"), "645");
    oki.EnableFormChk_Click(false);
    board.TickOki(645);
    oki.Refresh();
    EXPECT_EQ(Box(oki, "OKI", "NAR"), "0");
    oki.Clear();
    EXPECT_EQ(sound.DebugFlags.OKIDebugEnable, 0);
}

TEST_F(ChipDebug, BoxesShowChannelsAndChipsInTheirBases) {
    // Channel 1 on bank 1: the frequency of row 111 + Latch1.
    sound.Roms.OKIAlternateBankswitch = 1;
    sound.Tables.OKISampleTable[111 + 4].Rate = 7777;
    sound.Tables.OKISampleTable[111 + 4].Divider = 8;
    board.OKI().SetPTMClock([] { return 62216; });
    board.OkiWriteData(0x04);
    board.OkiWriteControl(0, 1, 0, 0);
    board.OkiWriteControl(1, 1, 0, 0);
    oki.Update();
    EXPECT_EQ(Box(oki, "Channel 1", "Freqency"), "7777");
    EXPECT_EQ(Box(oki, "Channel 1", "Playing"), "1");
    EXPECT_EQ(Box(oki, "OKI", "Latch 1"), "4");

    sound.Channels.Inline.StartAddr[3] = 0x1234;
    board.YMZ().State.Status = 0x0A;
    board.YMZ().State.Tune[3] = 6;
    ymz.Update();
    ASSERT_EQ(ymz.Frames.size(), 9u);
    // Eight frames captioned "Channel", channels 0 to 7 in order.
    for (size_t c = 0; c < 8; ++c) EXPECT_EQ(ymz.Frames[c].caption, "Channel") << c;
    EXPECT_EQ(Box(ymz, "Channel", "Start Addr", 3), "1234");
    EXPECT_EQ(Box(ymz, "Channel", "Tune", 3), "6");
    EXPECT_EQ(Box(ymz, "YMZ", "Status"), "0A");

    board.NEC().State.Tune = 12;
    nec.Update();
    EXPECT_EQ(Box(nec, "Channel", "Tune"), "12");
    EXPECT_EQ(Box(nec, "NEC", "Busy Counter"), "0");
}

// The windows read the loaded board's sample chips as its kit answers: the
// chips of the sound the kit made on the sound side, whose records the
// board's saved state walks. A chip the board lacks is none, never another
// board's.
TEST_F(ChipDebug, EveryBoardNamesTheSampleChipsItPlaysThrough) {
    emulator::Emulator emu(boxes);
    emu.InstallBoardServices({.sound = &sound});
    struct Chips {
        core::TechType tech;
        bool oki, nec, ymz;
    };
    const Chips withChips[] = {
        {core::TechType::MPU4, true, true, true},
        {core::TechType::Scorpion2, true, true, true},
        {core::TechType::Scorpion1, true, true, true},
        {core::TechType::M1, true, true, false},
    };
    std::vector<const chips::OKISound*> okis;
    for (const emulator::BoardEntry& entry : emulator::BoardEntries()) {
        SCOPED_TRACE(core::PlatformName(int(entry.Tech)));
        emulator::BoardKit& kit = *emu.KitFor(entry.Tech);
        const DebugChips shown = kit.SampleChips();
        const chips::SoundChipRecords saved = kit.SavedSoundChips();
        Chips has{entry.Tech, false, false, false};
        for (const Chips& c : withChips)
            if (c.tech == entry.Tech) has = c;
        EXPECT_EQ(shown.oki != nullptr, has.oki);
        EXPECT_EQ(shown.nec != nullptr, has.nec);
        EXPECT_EQ(shown.ymz != nullptr, has.ymz);
        EXPECT_EQ(shown.oki, saved.OKI);
        EXPECT_EQ(shown.nec, saved.NEC);
        EXPECT_EQ(shown.ymz, saved.YMZ);
        if (shown.oki) okis.push_back(shown.oki);
    }
    std::sort(okis.begin(), okis.end());
    EXPECT_EQ(std::adjacent_find(okis.begin(), okis.end()), okis.end())
        << "two boards show one chip";
}

// The windows follow the loaded board's frame refresh: each board updates
// the windows its refresh names, once per refresh, and no other.
TEST_F(ChipDebug, ABoardsFrameRefreshUpdatesOnlyTheWindowsItNames) {
    board.ResetOki();
    board.NEC().State.Tune = 12;
    board.YMZ().State.Status = 0x0A;
    const DebugChips real{&board.OKI().State, &board.NEC().State, &board.YMZ().State};
    const std::array<ChipDebugWindow*, 3> windows{&oki, &nec, &ymz};
    emulator::Emulator emu(boxes);
    emu.InstallBoardServices({.sound = &sound});
    struct Driven {
        core::TechType tech;
        bool oki, nec, ymz;
    };
    const Driven driven[] = {
        {core::TechType::MPU4, true, true, false},
        {core::TechType::Scorpion2, false, true, true},
        {core::TechType::Scorpion1, true, true, false},
        {core::TechType::M1, true, true, false},
    };
    for (const emulator::BoardEntry& entry : emulator::BoardEntries()) {
        SCOPED_TRACE(core::PlatformName(int(entry.Tech)));
        Driven want{entry.Tech, false, false, false};
        for (const Driven& d : driven)
            if (d.tech == entry.Tech) want = d;
        for (ChipDebugWindow* w : windows) {
            w->EnableFormChk_Click(true);
            w->SetChips({});
            w->Update();
            w->SetChips(real);
        }
        const boards::ChipDebugWindows& names = emu.KitFor(entry.Tech)->Facts().ChipDebug;
        ChipDebugFollow follow;
        follow.Take(7, {names.OKI, names.NEC, names.YMZ}, windows);
        EXPECT_EQ(Box(oki, "OKI", "NAR Timer") == "645", want.oki);
        EXPECT_EQ(Box(nec, "Channel", "Tune") == "12", want.nec);
        EXPECT_EQ(Box(ymz, "YMZ", "Status") == "0A", want.ymz);
    }

    ChipDebugFollow follow;
    follow.Take(1, {true, true, true}, windows);
    board.NEC().State.Tune = 13;
    follow.Take(1, {true, true, true}, windows);  // no new refresh: the boxes stay
    EXPECT_EQ(Box(nec, "Channel", "Tune"), "12");
    follow.Take(2, {true, true, true}, windows);
    EXPECT_EQ(Box(nec, "Channel", "Tune"), "13");
}

}  // namespace
}  // namespace orvex::sound
