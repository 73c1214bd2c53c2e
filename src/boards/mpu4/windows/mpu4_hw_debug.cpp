/*
 * Shows the board's registers and chips as text in the debug window and writes edited registers
 * back. Run requests wait in a queue until ServeRunRequests carries them out, and it redraws if
 * the machine is then stopped. Otherwise Poll redraws when the view's refresh count has changed.
 * Both paths end in UpdateDisplay and share seenRefreshes_, while RegisterApply_Click goes the
 * other way, from the boxes to the CPU and bank latches.
 */
#include "boards/mpu4/windows/mpu4_hw_debug.h"

#include <array>
#include <iterator>
#include <optional>
#include <string_view>

#include "core/common/helpers.h"
#include "core/common/status_log.h"
#include "emulator/emulator.h"
#include "emulator/mpu4_kit.h"

namespace orvex::mpu4 {

namespace {

using core::DoDecHex16;
using core::DoDecHex8;
using core::MakeBin8;

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// A register box: up to `digits` hexadecimal digits, empty text reading 0.
std::optional<int32_t> HexBox(std::string_view text, size_t digits) {
    // The length limit also bounds the value: two digits reach 0xFF and four reach 0xFFFF, so no
    // range check is needed later.
    if (text.size() > digits) return std::nullopt;
    // HexToDec gives a number for any text, so a bad character has to be turned away before the
    // call.
    for (char c : text)
        if (!IsHexDigit(c)) return std::nullopt;
    return core::HexToDec(text);
}

// A bank-latch box: the latches hold two bits, written in decimal.
std::optional<int32_t> LatchBox(std::string_view text) {
    if (text.empty()) return 0;
    if (text.size() != 1 || text[0] < '0' || text[0] > '3') return std::nullopt;
    return text[0] - '0';
}

// The CC box: eight binary digits, E first.
std::optional<int32_t> CCBox(std::string_view text) {
    if (text.size() != 8) return std::nullopt;
    int32_t cc = 0;
    for (char c : text) {
        if (c != '0' && c != '1') return std::nullopt;
        // Each digit moves the earlier ones up a place, so 10000001 gives 129 (0x81), with E and C
        // set.
        cc = cc * 2 + (c - '0');
    }
    return cc;
}

// The editable register boxes, each with the register record's name of the
// register it sets, in the order their errors are reported.
struct RegisterBox {
    std::string RegisterBoxes::*text;
    size_t digits;
    std::string_view label;
    // This must match the name that Visit passes, letter case included; an unmatched name would
    // leave its register unchanged with no error shown.
    std::string_view field;
};
constexpr RegisterBox kRegisterBoxes[] = {
    {&RegisterBoxes::RegA, 2, "A", "A"},    {&RegisterBoxes::RegB, 2, "B", "B"},
    {&RegisterBoxes::RegX, 4, "X", "X"},    {&RegisterBoxes::RegY, 4, "Y", "Y"},
    {&RegisterBoxes::RegU, 4, "U", "U"},    {&RegisterBoxes::RegS, 4, "S", "S"},
    {&RegisterBoxes::RegPC, 4, "PC", "pc"}, {&RegisterBoxes::RegDP, 2, "DP", "dp"},
};

}  // namespace

MPU4HWDebugModel::MPU4HWDebugModel(emulator::Emulator& emu)
    : DisableDbugChk(emu.Debug.DebugDisabled[0] != 0 ? 1 : 0), emu_(emu) {
    DisableDbugChk.SetHandler([this] {
        emu_.Debug.DebugDisabled[0] = DisableDbugChk.Value() ? 1 : 0;
        MPU4KitOf(emu_).Board().RefreshDebugSwitches();
    });
    RegUnlock.SetHandler([this] {
        const bool unlocked = RegUnlock.Value() != 0;
        RegistersEditable = unlocked;
        ApplyVisible = unlocked;
        UnlockColour = unlocked ? kUnlockedColour : kLockedColour;
    });
}

void MPU4HWDebugModel::ServeRunRequests() {
    // Taken first, so that a request queued while these are served waits
    // for the next turn.
    const std::vector<MPU4RunRequest> requests = std::move(requests_);
    requests_.clear();
    MPU4Board& board = MPU4KitOf(emu_).Board();
    // A stopped slice runs the loop's stop pass at once, so the views and
    // the log see the machine stopped before the next frame.
    auto pause = [&board] {
        board.Stop();
        board.RunSlice();
    };
    for (MPU4RunRequest request : requests) {
        switch (request) {
            case MPU4RunRequest::Go:
                if (!board.Running()) board.Start();
                break;
            case MPU4RunRequest::Step:
                // A step asked of a running machine first brings it to a stop. The step then gets
                // a slice of its own here, so that its result can be shown in the same turn.
                if (board.Running()) pause();
                board.SingleStep();
                if (board.Running()) board.RunSlice();
                break;
            case MPU4RunRequest::Reset:
                emu_.Log.OutMSG(core::StatusLine(core::LogLevel::Mode, "\tMPU4 Tech Start..."), 0);
                board.Reset();
                break;
            case MPU4RunRequest::Pause: pause(); break;
        }
    }
    // Only a turn that served a request redraws here; a machine left running is left to Poll.
    if (!requests.empty() && !board.Running()) ShowMachineNow();
}

void MPU4HWDebugModel::ShowMachineNow() {
    MPU4Board& board = MPU4KitOf(emu_).Board();
    // The disable flag is lowered around UpdateDebug so that a stopped machine is shown even when
    // the box has turned updates off. This is a reference to the shared setting, so the kept value
    // must be put back.
    int32_t& disabled = emu_.Debug.DebugDisabled[0];
    const int32_t kept = disabled;
    disabled = 0;
    board.UpdateDebug();
    disabled = kept;
    // Taking the new count here keeps Poll from drawing the same refresh again.
    seenRefreshes_ = board.HardwareView().Refreshes;
    UpdateDisplay();
}

bool MPU4HWDebugModel::RegisterApply_Click() {
    const RegisterBoxes& r = Registers;
    std::array<int32_t, std::size(kRegisterBoxes)> values{};
    // Values are only gathered in this loop and written after the last check, so a bad box leaves
    // the machine untouched. The first bad box ends the check, and ApplyError names that one
    // alone.
    for (size_t i = 0; i < values.size(); ++i) {
        const RegisterBox& box = kRegisterBoxes[i];
        const std::optional<int32_t> value = HexBox(r.*box.text, box.digits);
        if (!value) {
            ApplyError = std::string(box.label) + " takes up to " + std::to_string(box.digits) +
                         " hexadecimal digits; nothing was applied.";
            return false;
        }
        values[i] = *value;
    }
    // The boxes count from 1 and the latches from 0: BankSw1 sets BS0 and BankSw2 sets BS1.
    const std::optional<int32_t> bs0 = LatchBox(r.BankSw1);
    const std::optional<int32_t> bs1 = LatchBox(r.BankSw2);
    if (!bs0 || !bs1) {
        ApplyError = "A bank switch takes 0 to 3; nothing was applied.";
        return false;
    }
    const std::optional<int32_t> cc = CCBox(r.DBugCC);
    if (!cc) {
        ApplyError = "CC takes eight binary digits (EFHINZVC); nothing was applied.";
        return false;
    }
    ApplyError.clear();
    MPU4Board& board = MPU4KitOf(emu_).Board();
    cpu6809::M6809Registers& regs = board.CPU().regs;
    regs.Visit([&](int32_t, std::string_view name, int32_t& field) {
        for (size_t i = 0; i < values.size(); ++i) {
            if (kRegisterBoxes[i].field == name) field = values[i];
        }
    });
    // The latches change alone: the program's next latch write selects the
    // bank, as on the board.
    board.Bank().BS0 = *bs0;
    board.Bank().BS1 = *bs1;
    regs.DecomposeCC(*cc);
    return true;
}

void MPU4HWDebugModel::Poll() {
    const MPU4Board& board = MPU4KitOf(emu_).Board();
    const int64_t refreshes = board.HardwareView().Refreshes;
    if (refreshes == seenRefreshes_) return;
    // The count is taken before the disable test, so a refresh that passes while updates are off
    // is not drawn when they are turned on again; the next new one is.
    seenRefreshes_ = refreshes;
    if (emu_.Debug.DebugDisabled[0] != 0) return;
    UpdateDisplay();
}

void MPU4HWDebugModel::UpdateDisplay() {
    MPU4Board& board = MPU4KitOf(emu_).Board();
    const MPU4HardwareView& v = board.HardwareView();
    TotalCyclesOut = std::to_string(v.TotalCyclesOut);
    InstructionCyclesOut = std::to_string(v.InstructionCyclesOut);
    // These boxes serve both display and entry, so a redraw replaces any text not yet applied.
    Registers.RegA = DoDecHex8(v.RegA);
    Registers.RegB = DoDecHex8(v.RegB);
    Registers.RegDP = DoDecHex8(v.RegDP);
    Registers.RegPC = DoDecHex16(v.RegPC);
    Registers.RegX = DoDecHex16(v.RegX);
    Registers.RegY = DoDecHex16(v.RegY);
    Registers.RegU = DoDecHex16(v.RegU);
    Registers.RegS = DoDecHex16(v.RegS);
    Registers.DBugCC = MakeBin8(v.CC);
    Registers.BankSw1 = std::to_string(v.BankSw1);
    Registers.BankSw2 = std::to_string(v.BankSw2);
    BankVal = std::to_string(v.BankVal);
    MuXVal = std::to_string(v.MuXVal);
    PointerValue = std::to_string(v.PointerValue);
    DigitCount = std::to_string(v.DigitCount);
    SerialCounter = std::to_string(v.SerialCounter);
    Character = std::to_string(v.Character);
    BrightLevel = std::to_string(v.BrightLevel);
    // Timer and PIA states are read from the board at the moment of drawing, whereas the registers
    // and counters come from the view as last refreshed.
    for (size_t i = 0; i < PTMs.size(); ++i) boards::ShowPTM(PTMs[i], board.PTM().PTMs[i]);
    for (size_t i = 0; i < PIAs.size(); ++i) boards::ShowPIA(PIAs[i], board.PIA().PIAs[i]);
    Hz50Current = std::to_string(v.Hz50Current);
    NECSByte = DoDecHex8(v.NECSByte);
    NECSReset = std::to_string(v.NECSReset);
    NECSData = std::to_string(v.NECSData);
    NECSClock = std::to_string(v.NECSClock);
}

}  // namespace orvex::mpu4
