#pragma once
// Fields the stream carries that no model of this program keeps: reserved
// and spare words, the records of chips a board does not have (the MPU4
// writes an ACIA block), and the sound chips' records until the board's
// sound chips hold them. A state's values are kept here and written back by
// the next save, so a loaded stream saves again byte for byte.

#include <array>
#include <cstdint>

#include "chips/acia6850/acia_6850.h"
#include "chips/ay8910/ay8910_state.h"
#include "chips/okim6376/oki_state.h"
#include "chips/ptm6840/ptm_state.h"
#include "chips/upd7759/nec_state.h"
#include "chips/ymz280b/ymz280b_state.h"
#include "cpu6809/registers.h"
#include "savestate/sound_chip_state.h"

namespace orvex::savestate {

// Spare words of the layout and options blocks that no record of this
// program has a place for: a state's values stay until the next save.
struct SpareWords {
    std::array<int32_t, 256> LampSpareB{};
    std::array<int32_t, 16> DecalSpare{};
    std::array<int32_t, 8> StrobeSpare{};
    std::array<int32_t, 4> Seg7SpareA{};
    // The second half of the tail's last 64 words; the first half carries
    // the meter pulse timers.
    std::array<int32_t, 32> Seg7SpareTail{};
};

struct CarriedWords {
    chips::ACIAState ACIA{};
    SpareWords Spares;

    // Coins block.
    int32_t CoinInputBit = 0;
    int16_t IOSelection = 0;

    // Coins block of the boards without the MPU4's coin records.
    int32_t CoinSelected = 0;
    std::array<int32_t, 3> S10Timer{};
    std::array<int16_t, 3> S10State{};

    // MPU3 options block: words of the MPU4's loop the MPU3 does not keep.
    int32_t MPU3OptionSpare = 0;  // no layout key; only a state sets it
    int32_t MPU3HoldTimer = 0;
    int32_t MPU3Hz50 = 0, MPU3SpareA = 0, MPU3CycleNow = 0;
    int32_t MPU3PrizeHold = 0, MPU3PrizeHoldActive = 0, MPU3Seg7ExtenderLast = 0;
    // The board-state spares, the word after the oscillators, and the
    // tone timer's spare and bookkeeping words (six for the timer, four
    // for each of its counters).
    std::array<int32_t, 2> MPU3BoardSpares{};
    int32_t MPU3OscSpare = 0;
    std::array<int32_t, 6> MPU3ToneSpares{};
    std::array<std::array<int32_t, 4>, 3> MPU3ToneWords{};

    // Inline-sound block.
    int32_t CoinReject = 0;
    int32_t SpareC = 0, SpareD = 0, SpareE = 0;

    chips::OKISound OKI{};
    chips::NECSound NEC{};
    chips::YMZ280BSound YMZ{};
    chips::AY8910State AY{};
    DecoderSlots Slots{};

    // MPU4 options block.
    int32_t OptionBankLock = 0;
    int32_t MPU4SpareA = 0, MPU4SpareB = 0;
    int32_t ViewOffsetX = 0;
    int32_t MPU4MuxVal = 0;

    // Scorpion blocks: the coin mechanism words the boards have no
    // mechanism for, the options blocks' spare and board words.
    int32_t ScorpCoinKind = 0;
    std::array<int32_t, 3> ScorpMechTimer{};
    std::array<int32_t, 3> ScorpMechState{};
    int32_t ScorpMuxVal = 0, ScorpTriac = 0, ScorpPort38 = 0, ScorpControl = 0;
    int32_t ScorpHz50 = 0, ScorpLoopSpareA = 0, ScorpPrizeTimer = 0, ScorpPrizeActive = 0;
    int32_t ScorpSynth = 0, ScorpSeg7ExtenderLast = 0;
    int32_t ScorpBoardSpare = 0, ScorpLatchSpare = 0, ScorpSpareB = 0;
    // The dot-matrix options block's spare words and the dots past the
    // board's 21 rows of 65.
    int32_t DMDSpare = 0;
    std::array<int32_t, 4> DMDSpares{};
    std::array<int32_t, 43> DMDDotsTail{};
    // The receive ring's entry 500 and the frame's byte 189: carried,
    // though the board's ring wraps at 500 and its frame holds 189 bytes.
    int32_t DMDReadBufTail = 0, DMDFrameBufTail = 0;

    // The common tail of the options blocks.
    int32_t LoopCastleA = 0, LoopCastleB = 0, LoopSpareD = 0;

    // The M1 and System 85 streams: the coin-mechanism sequences and the
    // loop words of other boards' loops, the chips the boards do not have,
    // and the boards' unused and reserved words.
    int32_t Hz50Cycles = 0;
    int32_t LoopSpareA = 0, LoopSpareB = 0, LoopSpareC = 0;
    int32_t WindowEnd = 0;
    int32_t PrizeTimer = 0, PrizeTimerActive = 0;
    int32_t Seg7ExtenderLast = 0;
    int32_t M1MuxValue = 0;
    int32_t M1IRQRequest = 0;
    std::array<chips::PTMState, 2> PTMs{};
    std::array<int32_t, 5> SYS85Reserved{};
    int32_t SYS85MuxMode = 0;
    int32_t SYS85HoldTimer = 0;
};

}  // namespace orvex::savestate
