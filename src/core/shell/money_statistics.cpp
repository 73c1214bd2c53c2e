/*
 * Counts money in meter units and turns the counts into the texts of the statistics boxes. Pulses
 * raise the short-term and session scopes; the refresh derives profits, totals, percentages and
 * spins from them and stores the results back in the scopes. The forever scope is rebuilt each
 * time from its stored values plus the current ones. Clearing the long-term scope also asks for a
 * machine restart, which is left pending until `ServeLongTermRestart` is called.
 */
#include "core/shell/money_statistics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/common/vb_numbers.h"
#include "emulator/emulator.h"
#include "platform/message_box.h"

namespace orvex::shell {

// Rebuilds the totals instead of adding to them, so repeated calls give the same result: 200
// stored and 30 in the session give 230 every time. Spins come from the short-term scope, whose
// figure the refresh derives, and the time needs a current `Session.Elapsed`.
void MoneyStatistics::UpdateForever() {
    ForeverScope& f = Forever;
    f.CashIn = f.StoredCashIn + Session.CashIn;
    f.CashOut = f.StoredCashOut + Session.CashOut;
    f.TokenIn = f.StoredTokenIn + Session.TokenIn;
    f.TokenOut = f.StoredTokenOut + Session.TokenOut;
    f.Spins = f.StoredSpins + ShortTerm.Spins;
    f.Time = f.StoredTime + Session.Elapsed;
}

void MoneyStatistics::AddMeterPulse(int32_t kind) {
    // The member pointer lets one pulse raise the same counter in both scopes. The forever scope
    // gets it later through the session, so it must not be raised here as well.
    auto add = [&](float ScopeValues::*field) {
        ShortTerm.*field += 1;
        Session.*field += 1;
    };
    switch (kind) {
        case 1: add(&ScopeValues::CashIn); break;
        case 2: add(&ScopeValues::CashOut); break;
        case 3: add(&ScopeValues::TokenIn); break;
        case 4: add(&ScopeValues::TokenOut); break;
        default: break;
    }
}

std::string MoneyText(float pounds) {
    // Room for the largest float, which has 39 digits before the point.
    char digits[64];
    float magnitude = std::fabs(pounds);
    // The sign is dropped when the amount rounds to zero pence, so -0.004 shows as 0.00 without a
    // minus.
    bool negative = pounds < 0 && std::round(magnitude * 100) != 0;
    std::snprintf(digits, sizeof(digits), "%.2f", static_cast<double>(magnitude));
    // The currency format groups the pounds in thousands. A stored total
    // that read as infinite has no point and is shown as it is.
    const char* const text = digits;
    const char* point = std::strchr(text, '.');
    std::string whole(text, point != nullptr ? point : text + std::strlen(text));
    // Works from the right, so earlier insertions do not shift the places still to come: 1234567
    // becomes 1234,567 and then 1,234,567.
    if (point != nullptr)
        for (size_t at = whole.size(); at > 3; at -= 3) whole.insert(at - 3, 1, ',');
    return std::string(negative ? "-" : "") + "\xC2\xA3" + whole + (point != nullptr ? point : "");
}

// Takes a fraction, not a percentage: 0.785 gives "78.50%".
std::string PercentText(float fraction) {
    char text[64];
    std::snprintf(text, sizeof(text), "%.2f%%", static_cast<double>(fraction) * 100.0);
    return text;
}

std::string SpinsText(float spins) {
    return core::FloorText(spins);
}

std::string DurationText(double days) {
    if (!std::isfinite(days)) days = 0;
    // Only the part of the day counts: 1.25 days leaves 0.25, which is 21600 seconds or
    // "06:00:00".
    double dayPart = days - std::floor(days);
    // Rounding can reach a full 86400 seconds just before midnight; the remainder turns that into
    // "00:00:00" instead of hour 24.
    auto seconds = static_cast<int64_t>(std::llround(dayPart * 86400.0)) % 86400;
    char text[16];
    std::snprintf(text, sizeof(text), "%02lld:%02lld:%02lld",
                  static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                  static_cast<long long>(seconds % 60));
    return text;
}

StatisticsWindow::StatisticsWindow(MoneyStatistics& stats, ShellState& state,
                                   emulator::Emulator& emu, platform::MessageBoxes& boxes,
                                   const ShellHooks& hooks, std::function<double()> nowDays)
    : stats_(stats),
      state_(state),
      emu_(emu),
      boxes_(boxes),
      hooks_(hooks),
      nowDays_(std::move(nowDays)) {}

// The guard keeps a repeated call from overwriting the setting boxes; they are filled again only
// after `Unload`.
void StatisticsWindow::Load() {
    if (loaded_) return;
    loaded_ = true;
    Show("POPInTxt", std::to_string(stats_.PricePerPlay));
    Show("JPInTxt", std::to_string(stats_.Jackpot));
    Show("PayoutInTxt", std::to_string(stats_.PayoutPercent));
}

void StatisticsWindow::Unload() {
    loaded_ = false;
}

void StatisticsWindow::SetSettingBox(const std::string& box, const std::string& text) {
    // Loading fills the setting boxes, so it has to come before the new text is put in or it would
    // replace it.
    Load();
    Show(box, text);
    // A number that cannot be converted counts as 0.
    int32_t value = core::RoundTo<int32_t>(core::Val(text)).value_or(0);
    if (box == "POPInTxt") stats_.PricePerPlay = value;
    if (box == "JPInTxt") stats_.Jackpot = value;
    if (box == "PayoutInTxt") stats_.PayoutPercent = value;
}

void StatisticsWindow::StartShortTerm() {
    ShortTermScope& st = stats_.ShortTerm;
    st.Start = nowDays_();
    st.Elapsed = 0;
    st.CashIn = st.CashOut = st.TokenIn = st.TokenOut = 0;
}

// Dividing by 10 turns units into pounds, so 25 units show as 2.50. Profit is out minus in and is
// therefore positive when more was paid out than put in. The totals left in `v` are what
// `ComputePercent` and the spin count work from, so this runs before them.
void StatisticsWindow::ShowMoneyColumn(const std::string& p, ScopeValues& v) {
    Show(p + "CashInTxt", MoneyText(v.CashIn / 10));
    Show(p + "CashOutTxt", MoneyText(v.CashOut / 10));
    v.CashProfit = v.CashOut - v.CashIn;
    Show(p + "CashProfitTxt", MoneyText(v.CashProfit / 10));
    Show(p + "TokenInTxt", MoneyText(v.TokenIn / 10));
    Show(p + "TokenOutTXt", MoneyText(v.TokenOut / 10));
    v.TokenProfit = v.TokenOut - v.TokenIn;
    Show(p + "TokenProfitTxt", MoneyText(v.TokenProfit / 10));
    v.TotalIn = v.TokenIn + v.CashIn;
    Show(p + "TotalInTxt", MoneyText(v.TotalIn / 10));
    v.TotalOut = v.TokenOut + v.CashOut;
    Show(p + "TotalOutTxt", MoneyText(v.TotalOut / 10));
    v.TotalProfit = v.TotalOut - v.TotalIn;
    Show(p + "TotalProfitTxt", MoneyText(v.TotalProfit / 10));
}

// Gives the share paid back: 40 units in and 30 out make 0.75, shown as "75.00%". With nothing put
// in, the box is emptied rather than dividing by zero.
void StatisticsWindow::ComputePercent(const std::string& p, ScopeValues& v) {
    if (v.TotalIn != 0) {
        v.Percent = 100.0f / v.TotalIn * v.TotalOut / 100.0f;
        Show(p + "PercentTxt", PercentText(v.Percent));
    } else {
        Show(p + "PercentTxt", "");
    }
}

void StatisticsWindow::UpdateDisplay() {
    MoneyStatistics& s = stats_;
    auto machineColumn = [&](const std::string& p, ScopeValues& v, float& drift) {
        ShowMoneyColumn(p, v);
        // Target payout less actual payout, in pounds. At 80 percent, 100 units in and 70 out give
        // 8 - 7 = 1, so a positive drift means the machine has paid less than its target.
        drift =
            static_cast<float>(s.PayoutPercent) / 100.0f * (v.TotalIn / 10.0f) - v.TotalOut / 10.0f;
        Show(p + "TotalDriftTxt", MoneyText(drift));
        ComputePercent(p, v);
        // Keeps the division below from meeting a zero price; the 10 stays in the settings.
        if (s.PricePerPlay == 0) s.PricePerPlay = 10;
        // Units times 10 are pence: 30 units are 300p, which at 25p a play makes 12 spins.
        v.Spins = v.TotalIn * 10.0f / static_cast<float>(s.PricePerPlay);
        Show(p + "SpinsPlayedTxt", SpinsText(v.Spins));
    };
    double now = nowDays_();

    // The short-term column goes first, because the long-term time and the session and forever
    // spins below use its results.
    machineColumn("MS", s.ShortTerm, s.ShortTerm.Drift);
    s.ShortTerm.Elapsed = now - s.ShortTerm.Start;
    Show("MSSessionTimeTxt", DurationText(s.ShortTerm.Elapsed));

    machineColumn("ML", s.LongTerm, s.LongTerm.Drift);
    Show("MLSessionTimeTxt", DurationText(s.LongTerm.StoredTime + s.ShortTerm.Elapsed));

    Show("MetersRefillTxt", MoneyText(s.RefillMeter / 10));
    Show("MetersVTPTxt", MoneyText(s.VTPMeter / 10));

    ShowMoneyColumn("SS", s.Session);
    ComputePercent("SS", s.Session);
    s.Session.Spins = s.Session.SpinsBase + s.ShortTerm.Spins;
    Show("SSSpinsPlayedTxt", SpinsText(s.Session.Spins));
    s.Session.Elapsed = now - s.Session.Start;
    Show("SSSessionTimeTxt", DurationText(s.Session.Elapsed));

    // Needs the session time and short-term spins worked out above, and must precede the column
    // that shows them.
    s.UpdateForever();
    ShowMoneyColumn("SL", s.Forever);
    ComputePercent("SL", s.Forever);
    Show("SLSpinsPlayedTxt", SpinsText(s.Forever.Spins));
    Show("SLSessionTimeTxt", DurationText(s.Forever.Time));
}

void StatisticsWindow::ClearCMD_Click() {
    using platform::MsgBoxButtons;
    using platform::MsgBoxResult;
    bool longTerm = ClearChk[LongTermMachine] != 0;
    // Refuses the whole request, so other ticked scopes are not cleared either.
    if (longTerm && !state_.GameRunning) {
        boxes_.Show(
            "You must have a layout loaded to clear the long term meters, no changes have been "
            "made",
            MsgBoxButtons::OK, "Orvex");
        return;
    }
    const char* question = longTerm
                               ? "This will clear selected statistics and Clear the machine RAM, "
                                 "are you sure?"
                               : "This will clear selected statistics, are you sure?";
    if (boxes_.Show(question, MsgBoxButtons::YesNo, "Orvex") != MsgBoxResult::Yes) return;

    double now = nowDays_();
    if (ClearChk[CurrentSession]) {
        // The cast resets just the fields shared by the scopes; the session's own fields are set
        // one by one, with its start moved to now.
        static_cast<ScopeValues&>(stats_.Session) = ScopeValues{};
        stats_.Session.SpinsBase = 0;
        stats_.Session.Start = now;
        stats_.Session.Elapsed = 0;
        ClearChk[CurrentSession] = 0;
    }
    if (ClearChk[Forever]) {
        // The stored values go too, so the next refresh counts up from the session's money and
        // time and the short-term spins alone.
        stats_.Forever = ForeverScope{};
        ClearChk[Forever] = 0;
    }
    if (ClearChk[ShortTermMachine]) {
        ShortTermScope& st = stats_.ShortTerm;
        st.CashIn = st.CashOut = st.TokenIn = st.TokenOut = 0;
        st.Start = now;
        st.Elapsed = 0;
        ClearChk[ShortTermMachine] = 0;
    }
    if (longTerm) {
        LongTermScope& lt = stats_.LongTerm;
        lt.CashIn = lt.CashOut = lt.TokenIn = lt.TokenOut = 0;
        lt.StoredTime = 0;
        stats_.RefillMeter = stats_.VTPMeter = 0;
        // Zeroes the meters of the current profile only.
        for (int32_t meter = 0; meter < machine::kMeterCount; ++meter)
            emu_.Meters.At(meter, emu_.CurrentProfile).MeterValue = 0;
        ClearChk[LongTermMachine] = 0;
        restartPending_ = true;
    }
}

void StatisticsWindow::ServeLongTermRestart() {
    if (!restartPending_) return;
    // Lowered before the checks, so a request is used up even when the board turns out not to
    // restart.
    restartPending_ = false;
    // The restart clears the RAM file's cells: a board without one, or whose
    // row says it has no restart from here, keeps running as it is.
    const emulator::BoardKit* kit = emu_.KitFor(emu_.CurrentTech);
    const bool resets = kit != nullptr && kit->Facts().LongTermClearResets;
    const size_t ramBytes = resets ? kit->Facts().RAMBytes : 0;
    if (ramBytes == 0) return;
    Call(hooks_.stopBoard, emu_.CurrentTech);
    Call(hooks_.resetBoard, emu_.CurrentTech);
    auto& ram = emu_.Memory().RAMSpace;
    // Cleared after the reset and before the run, so the board starts on zeroed cells. The smaller
    // of the two sizes keeps the fill inside the buffer when the board's stated size is larger.
    std::fill(ram.begin(),
              ram.begin() + static_cast<std::ptrdiff_t>(std::min(ramBytes, ram.size())),
              uint8_t{0});
    Call(hooks_.runBoard, emu_.CurrentTech);
}

}  // namespace orvex::shell
