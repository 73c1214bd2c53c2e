#pragma once
// Money statistics of play in four scopes, counted in meter units of 10p,
// and the "Statistics" window's model: its boxes, the refresh and "Clear
// Selected". Play times are days, as date-time values used as durations.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "core/shell/shell_state.h"

namespace orvex::emulator {
class Emulator;
}
namespace orvex::platform {
class MessageBoxes;
}

namespace orvex::shell {

struct ScopeValues {
    float CashIn = 0;
    float CashOut = 0;
    float TokenIn = 0;
    float TokenOut = 0;
    float CashProfit = 0;
    float TokenProfit = 0;
    float TotalIn = 0;
    float TotalOut = 0;
    float TotalProfit = 0;
    float Percent = 0;
    float Spins = 0;
};

struct ShortTermScope : ScopeValues {
    float Drift = 0;
    double Start = 0;
    double Elapsed = 0;
};

struct LongTermScope : ScopeValues {
    float Drift = 0;
    double StoredTime = 0;
};

struct SessionScope : ScopeValues {
    double Start = 0;
    double Elapsed = 0;
    float SpinsBase = 0;
};

struct ForeverScope : ScopeValues {
    float StoredCashIn = 0;
    float StoredCashOut = 0;
    float StoredTokenIn = 0;
    float StoredTokenOut = 0;
    float StoredSpins = 0;
    double StoredTime = 0;
    double Time = 0;
};

struct MoneyStatistics {
    int32_t PricePerPlay = 0;
    int32_t Jackpot = 0;
    int32_t PayoutPercent = 0;
    ShortTermScope ShortTerm;
    LongTermScope LongTerm;
    SessionScope Session;
    ForeverScope Forever;
    float RefillMeter = 0;
    float VTPMeter = 0;

    // The forever totals from the stored values and the current scopes; the
    // shut-down stores them whether or not the window refreshed.
    void UpdateForever();
    // Pulses of kind 1 cash in, 2 cash out, 3 token in, 4 token out.
    void AddMeterPulse(int32_t kind);
};

// Box formats: pounds from meter units, drift in pounds, percent, whole
// spins, and hh:mm:ss of a duration in days (whole days not shown).
std::string MoneyText(float pounds);
std::string PercentText(float fraction);
std::string SpinsText(float spins);
std::string DurationText(double days);

class StatisticsWindow {
  public:
    enum ClearBox { CurrentSession = 0, Forever = 1, ShortTermMachine = 2, LongTermMachine = 3 };

    StatisticsWindow(MoneyStatistics& stats, ShellState& state, emulator::Emulator& emu,
                     platform::MessageBoxes& boxes, const ShellHooks& hooks,
                     std::function<double()> nowDays);

    // Box texts by control name ("MSCashInTxt", "SLSpinsPlayedTxt", ...).
    std::map<std::string, std::string> Boxes;
    std::array<int32_t, 4> ClearChk{};
    bool Loaded() const { return loaded_; }

    // Load: the refresh runs from then on (every 100 ms), and the settings
    // boxes show the machine's settings.
    void Load();
    void Unload();
    // Change of the settings boxes: the number at the start of the text.
    void SetSettingBox(const std::string& box, const std::string& text);

    void UpdateDisplay();
    void ClearCMD_Click();

    // A layout was loaded: the short-term scope starts now, with no money.
    void StartShortTerm();

    // The long-term clear's machine restart, served between slices.
    bool LongTermRestartPending() const { return restartPending_; }
    void ServeLongTermRestart();

  private:
    void Show(const std::string& name, const std::string& text) { Boxes[name] = text; }
    void ShowMoneyColumn(const std::string& prefix, ScopeValues& v);
    void ComputePercent(const std::string& prefix, ScopeValues& v);

    MoneyStatistics& stats_;
    ShellState& state_;
    emulator::Emulator& emu_;
    platform::MessageBoxes& boxes_;
    const ShellHooks& hooks_;
    std::function<double()> nowDays_;
    bool loaded_ = false;
    bool restartPending_ = false;
};

}  // namespace orvex::shell
