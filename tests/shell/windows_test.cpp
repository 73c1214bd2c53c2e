/*
 * Drives the shell's windows through their fields and handlers, with a Machine holding the stored
 * settings and a Copy of the program built on it. A test usually seeds the store or the
 * statistics, calls a load or click handler, then reads back the window's text, the shared state
 * and what was stored. Order matters in several tests, because some choices reach the store as
 * soon as they change and others only when the window closes. The later tests cover the money
 * statistics, the about box and the status log.
 */
#include "shell_fixture.h"

#include <limits>

namespace orvex::test {
namespace {

using platform::MsgBoxResult;
using shell::EmulatorOptions;
using ::testing::ElementsAre;

TEST(EmulatorOptions, EmptyStoreGivesDefaults) {
    Machine m;
    Copy c(m);
    EmulatorOptions& o = c.shell.Options;
    o.Form_Load();
    for (const auto& combo : o.FilterCombo) EXPECT_EQ(combo.Value(), 0);
    EXPECT_EQ(o.AlphaDisplayCombo.Value(), 0);
    EXPECT_EQ(o.ChatWindowPositionCombo.Value(), 0);
    EXPECT_EQ(o.ChatWindowWidthTxt, "0");
    EXPECT_EQ(o.ChatWindowHeightTxt, "0");
    EXPECT_EQ(o.RunningTotalChk.Value(), 0);
}

TEST(EmulatorOptions, AResetReadsTheStoredFiltersAsTheyStand) {
    Machine m;
    m.Set("DotMatrixFilter", "7");
    m.Set("Segs7Filter", "2.5");  // rounded, halves to the even one
    m.Set("BackgroundFilter", "-1");
    m.Set("ReelsFilter", "x");
    m.Set("AlphaGfx", "6");
    Copy c(m);
    EmulatorOptions& o = c.shell.Options;
    // Stored numbers pass through with no range check, so 7 and -1 survive. Text that is no number
    // and a key never stored both give 0. AlphaGfx lands in the layout's first alpha display
    // instead of in Filters.
    o.LoadFilterSettings();
    EXPECT_EQ(o.Filters.DotMatrix, 7);
    EXPECT_EQ(o.Filters.Segs7, 2);
    EXPECT_EQ(o.Filters.Background, -1);
    EXPECT_EQ(o.Filters.Reels, 0);
    EXPECT_EQ(o.Filters.Lamps, 0);
    EXPECT_EQ(c.emu.Layout.Alphas[0].AlphaGfxType, 6);
}

TEST(EmulatorOptions, ChoicesAreStoredAsTheyChange) {
    Machine m;
    m.Set("LampsFilter", "9");  // beyond the list: taken as "Disabled"
    m.Set("ReelsFilter", "2");
    Copy c(m);
    EmulatorOptions& o = c.shell.Options;
    o.Form_Load();
    EXPECT_EQ(o.Filters.Reels, 2);
    EXPECT_EQ(o.Filters.Lamps, 0);
    // Setting the combo changes the live filter at once, but the store still holds 9 until Unload.
    // The reload below relies on that.
    o.FilterCombo[EmulatorOptions::Lamps].Set(2);
    EXPECT_EQ(o.Filters.Lamps, 2);
    // A reset before the window closes draws with the stored filter again,
    // as it stands.
    o.LoadFilterSettings();
    EXPECT_EQ(o.Filters.Lamps, 9);
    o.FilterCombo[EmulatorOptions::Lamps].Set(1);
    o.Unload();
    EXPECT_EQ(m.Get("LampsFilter"), "1") << "stored when the window closes";
    // Unlike the filters, this choice and the two after it are stored on the change itself, with
    // no further Unload.
    o.AlphaDisplayCombo.Set(4);
    EXPECT_EQ(m.Get("AlphaGfx"), "4");
    o.ChatWindowPositionCombo.Set(5);
    EXPECT_EQ(m.Get("SaveHudPosition"), "5");
    o.AeroEnableChk.Set(1);
    EXPECT_EQ(m.Get("AeroEnable"), "1");
    EXPECT_EQ(c.shell.Panel.Placement.Main.Height, 860);
}

TEST(EmulatorOptions, StoredChatPlaceOutsideTheListIsKept) {
    // The values lie outside the list on both sides, and 300 would not fit in a byte, so the
    // placement has to stay signed and 16 bits wide on its way through.
    for (const char* stored : {"8", "-1", "300"}) {
        Machine m;
        m.Set("SaveHudPosition", stored);
        Copy c(m);
        EmulatorOptions& o = c.shell.Options;
        o.Form_Load();
        const int16_t want = static_cast<int16_t>(std::stoi(stored));
        EXPECT_EQ(c.shell.State.Chat.ChatPlacement, want) << stored;
        EXPECT_EQ(o.ChatWindowPositionCombo.Value(), want) << stored;
        // Loading the form must not write a corrected value back over the stored one.
        EXPECT_EQ(m.Get("SaveHudPosition"), stored);
    }
}

TEST(EmulatorOptions, ApplyClampsToTheResolution) {
    Machine m;
    Copy c(m);
    c.shell.Display.ResX = 1024;
    c.shell.Display.ResY = 768;
    EmulatorOptions& o = c.shell.Options;
    o.Form_Load();
    o.ChatWindowWidthTxt = "2000";
    o.ChatWindowHeightTxt = "100";
    // Only an upper limit applies: width 2000 is cut to 1024 in both the box and the store, while
    // height 100 is under 768 and stays.
    o.ChatApplyCmd_Click();
    EXPECT_EQ(o.ChatWindowWidthTxt, "1024");
    EXPECT_EQ(m.Get("SaveHudWidth"), "1024");
    EXPECT_EQ(m.Get("SaveHudHeight"), "100");
    // Below the screen's size a number is taken as it is, a negative one too.
    o.ChatWindowWidthTxt = "-40";
    o.ChatApplyCmd_Click();
    EXPECT_EQ(c.shell.State.Chat.ChatWidth, -40);
    EXPECT_EQ(m.Get("SaveHudWidth"), "-40");
}

TEST(EmulatorOptions, MiniGamesAreSentOnlyOnlineAndClassicChatDisablesTheSizes) {
    Machine m;
    Copy c(m);
    EmulatorOptions& o = c.shell.Options;
    c.shell.State.OfflineMode = 1;
    o.MiniGameEnableChk.Set(1);
    EXPECT_TRUE(c.online.miniGames.empty());
    c.shell.State.OfflineMode = 0;
    o.MiniGameEnableChk.Set(0);
    // Exactly one entry: the 1 chosen while offline was dropped, not queued for sending once
    // online.
    EXPECT_THAT(c.online.miniGames, ElementsAre(0));

    o.ClassicChatChk.Set(1);
    EXPECT_FALSE(o.ChatSizeEnabled);
    EXPECT_EQ(c.shell.State.Chat.ChatWindowShown, 0) << "Show Chat is off";
    o.ClassicChatChk.Set(0);
    EXPECT_TRUE(o.ChatSizeEnabled);
}

// Declaration order matters: c is built from m, and the two references are bound into c.
struct StatisticsFixture : ::testing::Test {
    Machine m;
    Copy c{m};
    shell::MoneyStatistics& s = c.shell.Statistics;
    shell::StatisticsWindow& w = c.shell.StatisticsForm;
    std::string Box(const std::string& name) { return w.Boxes[name]; }
};

TEST_F(StatisticsFixture, WorkedExample) {
    s.ShortTerm.CashIn = 20;
    s.ShortTerm.CashOut = 12;
    w.SetSettingBox("POPInTxt", "20");
    w.SetSettingBox("PayoutInTxt", "80");
    w.UpdateDisplay();
    // Cash counts in units of 10p: 12 out less 20 in is -8, or -£0.80. Drift is the 80% target of
    // £2.00, £1.60, less the £1.20 paid. Spins are 200p over 20p a play. The literals are split
    // after the pound sign's UTF-8 bytes because a hex escape would otherwise swallow the digits
    // after it.
    EXPECT_EQ(Box("MSCashProfitTxt"),
              "-\xC2\xA3"
              "0.80");
    EXPECT_EQ(Box("MSTotalInTxt"),
              "\xC2\xA3"
              "2.00");
    EXPECT_EQ(Box("MSTotalDriftTxt"),
              "\xC2\xA3"
              "0.40");
    EXPECT_EQ(Box("MSPercentTxt"), "60.00%");
    EXPECT_EQ(Box("MSSpinsPlayedTxt"), "10");
    // The currency format groups thousands of pounds; the sign goes before
    // the pound sign.
    const std::pair<float, std::string> money[] = {
        {999.99f, "999.99"},
        {1000.0f, "1,000.00"},
        {-123456.5f, "-123,456.50"},
        {1234567.0f, "1,234,567.00"},
    };
    for (const auto& [pounds, digits] : money) {
        const bool negative = digits.front() == '-';
        // The bool serves as an offset of 0 or 1, so substr drops the minus that is put back
        // before the pound sign.
        EXPECT_EQ(shell::MoneyText(pounds),
                  (negative ? "-" : "") + std::string("\xC2\xA3") + digits.substr(negative))
            << pounds;
    }
    // A forever total read as infinite from the settings is shown, not grouped.
    EXPECT_EQ(shell::MoneyText(std::numeric_limits<float>::infinity()),
              "\xC2\xA3"
              "inf");
}

TEST_F(StatisticsFixture, EmptyInPriceZeroAndLongDurations) {
    w.SetSettingBox("POPInTxt", "0");
    w.UpdateDisplay();
    // With nothing paid in there is no ratio to show, so the box is blank and not 0%.
    EXPECT_EQ(Box("MSPercentTxt"), "");
    EXPECT_EQ(Box("MSSpinsPlayedTxt"), "0");
    // A price of 0 does not stick; the price per play stands at 10.
    EXPECT_EQ(s.PricePerPlay, 10);
    // Times are in days. Whole days are dropped, so 25 hours read as one hour.
    EXPECT_EQ(shell::DurationText(25.0 / 24.0), "01:00:00");
    EXPECT_EQ(shell::DurationText(0.5 + 61.0 / 86400.0), "12:01:01");
}

TEST_F(StatisticsFixture, ShortTermTimeIsADurationFromTheLayoutLoad) {
    // Starting a quarter into a day tells a duration from a clock time, which would read 07:00:00
    // an hour later.
    c.now = 45000.25;
    w.StartShortTerm();
    c.now += 1.0 / 24.0;
    w.UpdateDisplay();
    EXPECT_EQ(Box("MSSessionTimeTxt"), "01:00:00");
}

TEST_F(StatisticsFixture, ForeverFollowsStoredPlusSession) {
    s.Forever.StoredCashIn = 100;
    s.Session.CashIn = 5;
    s.Session.Start = c.now;
    s.ShortTerm.Spins = 3;
    s.Forever.StoredSpins = 10;
    s.UpdateForever();
    EXPECT_EQ(s.Forever.CashIn, 105);
    // Cash adds the session's 5 to the stored 100, but spins add the short-term 3 to the stored
    // 10.
    EXPECT_EQ(s.Forever.Spins, 13);
    // One pulse counts in both scopes: short-term cash goes from 0 to 1 and session cash from 5 to
    // 6.
    s.AddMeterPulse(1);
    EXPECT_EQ(s.ShortTerm.CashIn, 1);
    EXPECT_EQ(s.Session.CashIn, 6);
}

TEST_F(StatisticsFixture, ClearSelectedQuestionsAndScopes) {
    // The last tick is the long-term one. Without a layout it stops the whole request, so the
    // first tick is not acted on either.
    w.ClearChk = {1, 0, 0, 1};
    w.ClearCMD_Click();
    ASSERT_EQ(c.boxes.shown.size(), 1u);
    EXPECT_EQ(c.boxes.shown[0].text,
              "You must have a layout loaded to clear the long term meters, no changes have "
              "been made");
    EXPECT_EQ(w.ClearChk[0], 1) << "nothing cleared";

    w.ClearChk = {1, 0, 1, 0};
    s.Session.CashIn = 4;
    s.ShortTerm.CashIn = 4;
    // This single answer is used up by the first click; the second click goes ahead and clears.
    c.boxes.answers = {MsgBoxResult::No};
    w.ClearCMD_Click();
    EXPECT_EQ(s.Session.CashIn, 4);
    EXPECT_EQ(w.ClearChk[2], 1);

    w.ClearCMD_Click();
    EXPECT_EQ(c.boxes.shown.back().text, "This will clear selected statistics, are you sure?");
    EXPECT_EQ(s.Session.CashIn, 0);
    EXPECT_EQ(s.ShortTerm.CashIn, 0);
    EXPECT_EQ(s.ShortTerm.Start, c.now);
    EXPECT_EQ(w.ClearChk, (std::array<int32_t, 4>{0, 0, 0, 0}));
}

TEST_F(StatisticsFixture, LongTermClearRestartsTheMachineBetweenSlices) {
    std::vector<std::string> steps;
    // Each hook records the RAM byte as it stands when called, which shows that the RAM is cleared
    // after the reset and before the run.
    c.shell.Hooks.resetBoard = [&](core::TechType) {
        steps.push_back("reset ram=" + std::to_string(c.emu.Memory().RAMSpace[10]));
    };
    c.shell.Hooks.runBoard = [&](core::TechType) {
        steps.push_back("run ram=" + std::to_string(c.emu.Memory().RAMSpace[10]));
    };
    c.shell.State.GameRunning = 1;
    c.emu.CurrentProfile = 2;
    // The meter's second index matches the current profile, 2, whose meters the clear must reach.
    c.emu.Meters.At(3, 2).MeterValue = 77;
    c.emu.Memory().RAMSpace[10] = 9;
    c.emu.Memory().RAMSpace[3000] = 9;
    s.RefillMeter = 5;
    w.ClearChk = {0, 0, 0, 1};
    w.ClearCMD_Click();
    EXPECT_EQ(c.boxes.shown.back().text,
              "This will clear selected statistics and Clear the machine RAM, are you sure?");
    EXPECT_EQ(c.emu.Meters.At(3, 2).MeterValue, 0);
    EXPECT_EQ(s.RefillMeter, 0);
    EXPECT_TRUE(steps.empty()) << "served between slices, not inside the click";
    // The click has already zeroed the meters; the reset, RAM clear and run wait for this turn.
    c.shell.Turn();
    EXPECT_THAT(steps, ElementsAre("reset ram=9", "run ram=0"));
    EXPECT_EQ(c.emu.Memory().RAMSpace[3000], 9) << "the MPU4 clears 2048 bytes";
}

TEST(About, ShowsVersionsAndInstance) {
    shell::AboutBox about;
    about.Load(3, 0, 2.0f);
    EXPECT_EQ(about.VersionOut, "1.0914");
    EXPECT_EQ(about.InstanceOut, "3");
    EXPECT_EQ(about.ReqComOut, "1.0032");
    EXPECT_EQ(about.ReqSndOut, "1.0003");
    EXPECT_EQ(about.LayForVer, "1.0009");
    // The layout version counts in ten-thousandths: 10009 reads 1.0009, while 0 leaves a bare "0."
    // with no decimals.
    EXPECT_EQ(about.LayVer, "0.");
    EXPECT_EQ(about.LayVer2, "2");
    about.Load(1, 10009, 1.5f);
    EXPECT_EQ(about.LayVer, "1.0009");
    EXPECT_EQ(about.LayVer2, "1.5");
}

TEST(StatusLogWindow, ShowsTheLogUnderTheBoardsCaptionAndClears) {
    Machine m;
    Copy c(m);
    shell::StatusLogWindow& log = c.shell.StatusLog;
    c.emu.Log.OutMSG(core::StatusLine(core::LogLevel::Running, "m6809 STARTED"), 0);
    c.emu.Log.OutBoxMSG("Breakpoint at C000", 0);
    EXPECT_FALSE(log.Shown()) << "writing never shows it";

    struct Case {
        std::string_view caption;
        std::string_view shown;
    };
    for (const Case k : {Case{"Barcrest MPU4 Debug Suite", "Barcrest MPU4 Debug Suite"},
                         Case{"", "Main Debug Suite"}}) {
        // The empty caption comes second, so it must bring the default title and not keep the
        // board's. There is no Hide between the two calls.
        log.Show(k.caption);
        EXPECT_TRUE(log.Shown());
        EXPECT_EQ(log.Caption(), k.shown);
    }
    // Text written before the window was first shown is kept. The box message goes to its own text
    // and adds no line here.
    EXPECT_THAT(log.Lines(), ElementsAre("RUNNING: \tm6809 STARTED"));
    EXPECT_EQ(log.MessageBoxText(), "Breakpoint at C000");
    log.ClearCMD_Click();
    EXPECT_TRUE(log.Lines().empty());
    log.Hide();
    EXPECT_FALSE(log.Shown());
}

}  // namespace
}  // namespace orvex::test
