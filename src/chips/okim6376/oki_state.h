#pragma once
// The OKI MSM6376's lines, queues and volume logic. The visit walks the
// chip's fields in the order the OKI saved-state block stores them; the
// block's two sound ROM values among them and the decoder tables and sample
// rows after them live with the sound ROMs and sample tables.

#include <cstdint>
#include <string_view>

#include "core/common/state_visit.h"

namespace orvex::chips {

// Cycles from a start or an end until NAR and BUSY rise.
inline constexpr int32_t kOKILineDelay = 645;

struct OKISound {
    int32_t Bank = 0;
    int32_t NARTimer = 0;
    int32_t NAR = 0;
    int32_t ST = 0, PrevST = 0;
    int32_t CH2 = 0, PrevCH2 = 0;
    int32_t Clk = 0, PrevClk = 0;
    int32_t Dir = 0, PrevDir = 0;
    int32_t MainVol = 0;
    int32_t Pulses = 0;
    int32_t PulseEnable = 0;
    int32_t StartEnable = 0;
    int32_t Latch1 = 0, Latch2 = 0;
    int32_t Queue1 = 0, Queue2 = 0;
    int32_t QueueTune1 = 0, QueueTune2 = 0;
    int32_t C1Playing = 0, C2Playing = 0;
    int32_t C2Copy = 0;
    int32_t C2Vol = 0;
    int32_t Busy = 0;
    int32_t BusyTimer = 0;
    int32_t OKISpare1 = 0, OKISpare2 = 0;
    int32_t Wait1 = 0, Wait2 = 0;
    int32_t Buf = 0;

    template <class Visitor>
    constexpr void Visit(Visitor&& v) {
        v(0, "Bank", Bank);
        v(1, "Busy", Busy);
        v(2, "BusyTimer", BusyTimer);
        v(3, "Buf", Buf);
        v(4, "C1Playing", C1Playing);
        v(5, "C2Playing", C2Playing);
        v(6, "CH2", CH2);
        v(7, "Clk", Clk);
        v(8, "Dir", Dir);
        v(9, "C2Copy", C2Copy);
        v(10, "Wait1", Wait1);
        v(11, "Wait2", Wait2);
        v(12, "OKISpare1", OKISpare1);
        v(13, "OKISpare2", OKISpare2);
        v(14, "Latch1", Latch1);
        v(15, "Latch2", Latch2);
        v(16, "C2Vol", C2Vol);
        v(17, "NAR", NAR);
        v(18, "NARTimer", NARTimer);
        v(19, "PrevCH2", PrevCH2);
        v(20, "PrevClk", PrevClk);
        v(21, "PrevDir", PrevDir);
        v(22, "PrevST", PrevST);
        v(23, "PulseEnable", PulseEnable);
        v(24, "Pulses", Pulses);
        v(25, "QueueTune1", QueueTune1);
        v(26, "QueueTune2", QueueTune2);
        v(27, "Queue1", Queue1);
        v(28, "Queue2", Queue2);
        v(29, "ST", ST);
        v(30, "StartEnable", StartEnable);
        v(31, "MainVol", MainVol);
    }
};

inline constexpr int32_t kOKICellCount = 32;
static_assert(core::CheckedCells<OKISound>() == kOKICellCount);

// The 34 fields that open the OKI saved-state block: the chip's cells with
// the sound ROMs' bank switch flag first and their bank count after NARTimer.
template <class Visitor>
constexpr void VisitOKIBlockHead(OKISound& s, int32_t& alternateBankswitch, int32_t& bankCount,
                                 Visitor&& v) {
    v(0, "OKIAlternateBankswitch", alternateBankswitch);
    s.Visit([&](int32_t cell, std::string_view name, auto& field) {
        v(cell < 19 ? cell + 1 : cell + 2, name, field);
        if (cell == 18) v(20, "OKIBankCount", bankCount);
    });
}

}  // namespace orvex::chips
