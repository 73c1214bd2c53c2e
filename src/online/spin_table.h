#pragma once
// The prize wheel's outcomes. The client draws a result 0 to 19 and a side,
// and the wheel comes to rest in the segment the table gives; the server
// holds a reported win against the same table, so a client cannot claim a
// prize the wheel does not carry.

#include <array>
#include <cstdint>

#include "online/message_buffer.h"

namespace orvex::online {

inline constexpr int32_t kSpinResults = 20;
// Added to the win kind on a jackpot spin (the flag shifted left by 7).
inline constexpr int32_t kJackpotSpinBit = 128;
inline constexpr int32_t kFixedPrize = 0;
inline constexpr int32_t kSingleJackpotPrize = 1;
inline constexpr int32_t kCommunityJackpotPrize = 2;

struct SpinOutcome {
    float angle = 0;   // degrees where the wheel comes to rest
    Currency win;      // pounds
    int32_t kind = 0;  // kFixedPrize, kSingleJackpotPrize or kCommunityJackpotPrize, plus the bit
};

struct SpinRow {
    int32_t lastResult;
    float angleSide0;
    float angleSide1;
    int32_t kind;
    int32_t pounds;  // for a fixed prize
};

inline constexpr std::array<SpinRow, 5> kJackpotSpinRows{{
    {1, 202.5f, 202.5f, kSingleJackpotPrize, 0},
    {2, 22.5f, 22.5f, kCommunityJackpotPrize, 0},
    {6, 157.5f, 337.5f, kFixedPrize, 50},
    {10, 67.5f, 247.5f, kFixedPrize, 30},
    {19, 112.5f, 292.5f, kFixedPrize, 20},
}};
inline constexpr std::array<SpinRow, 4> kLuckySpinRows{{
    {4, 202.5f, 22.5f, kFixedPrize, 10},
    {9, 157.5f, 337.5f, kFixedPrize, 5},
    {14, 67.5f, 247.5f, kFixedPrize, 3},
    {19, 112.5f, 292.5f, kFixedPrize, 2},
}};

// `jackpotFlag` as message 110 carries it; `result` 0 to 19, `side` 0 or 1.
constexpr SpinOutcome SpinOutcomeFor(int32_t jackpotFlag, int32_t result, int32_t side,
                                     Currency communityJackpot, Currency singleJackpot) {
    const bool jackpot = jackpotFlag != 0;
    const SpinRow* rows = jackpot ? kJackpotSpinRows.data() : kLuckySpinRows.data();
    const size_t count = jackpot ? kJackpotSpinRows.size() : kLuckySpinRows.size();
    const SpinRow* row = &rows[count - 1];
    for (size_t i = 0; i < count; ++i)
        if (result <= rows[i].lastResult) {
            row = &rows[i];
            break;
        }
    SpinOutcome out;
    out.angle = side == 0 ? row->angleSide0 : row->angleSide1;
    out.kind = row->kind | ((jackpotFlag << 7) & 0xFFFFFF80);
    out.win = row->kind == kSingleJackpotPrize      ? singleJackpot
              : row->kind == kCommunityJackpotPrize ? communityJackpot
                                                    : Currency::FromPounds(row->pounds);
    return out;
}

// Whether a reported win and kind are an outcome of this spin.
constexpr bool SpinClaimFits(int32_t jackpotFlag, Currency communityJackpot, Currency singleJackpot,
                             Currency win, int32_t kind) {
    for (int32_t result = 0; result < kSpinResults; ++result) {
        const SpinOutcome o =
            SpinOutcomeFor(jackpotFlag, result, 0, communityJackpot, singleJackpot);
        if (o.win == win && o.kind == kind) return true;
    }
    return false;
}

}  // namespace orvex::online
