#pragma once
// What the option records of the MPU3, System 83, M1, System 85 and the two
// Scorpions have in common: the hopper, door and coin-mechanism entries and
// the speed and lamp-timing tail. Each board's record derives from
// SharedOptions and adds its own fields; its descriptor table is built from
// the runs below under the board's own key prefix ("M1Option" ...), so the
// cell numbers and keys the layout file and the saved states use stay the
// board's own.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "machine/record_fields.h"

namespace orvex::boards {

struct SharedOptions {
    int32_t HopperEnable = 0;
    int32_t HopperType = 0;
    int32_t CoinDelay = 0;  // stored only; the window's own box times the coins
    int32_t BackDoor = 0;
    int32_t Refill = 0;
    int32_t CashToken = 0;
    int32_t Token1 = 0;
    int32_t Token2 = 0;
    int32_t Level100 = 0;
    int32_t Level20 = 0;
    int32_t Level1002 = 0;
    int32_t Level10 = 0;
    int32_t Tuppence = 0;
    int32_t CashTokenVal = 0;
    int32_t Token1Val = 0;
    int32_t Token2Val = 0;
    int32_t Level100Val = 0;
    int32_t Level20Val = 0;
    int32_t Level1002Val = 0;
    int32_t Level10Val = 0;
    int32_t TuppenceVal = 0;
    int32_t AutoSpeed = 0;
    int32_t RS232 = 0;
    int32_t FadeTime = 0;
    int32_t GlowTime = 0;
    int32_t FPSDefault = 0;
    int32_t MinDimLevel = 0;
};

// A string literal usable as a template argument, so that a key can be put
// together from a prefix and a name at compile time.
template <size_t N>
struct FixedText {
    std::array<char, N> chars{};
    constexpr FixedText(const char (&text)[N]) { std::copy_n(text, N, chars.begin()); }
    constexpr std::string_view View() const { return {chars.data(), N - 1}; }
};

// Prefix + Name, kept in static storage for the descriptor tables to point at.
template <FixedText Prefix, FixedText Name>
struct JoinedText {
    static constexpr auto kChars = [] {
        std::array<char, Prefix.View().size() + Name.View().size()> out{};
        std::copy_n(Prefix.View().begin(), Prefix.View().size(), out.begin());
        std::copy_n(Name.View().begin(), Name.View().size(), out.begin() + Prefix.View().size());
        return out;
    }();
    static constexpr std::string_view kView{kChars.data(), kChars.size()};
};

// The arrays one after another: a table from its runs, a write order from
// the shared names and a board's own.
template <class T, size_t... N>
constexpr auto JoinArrays(const std::array<T, N>&... parts) {
    std::array<T, (N + ... + 0)> out{};
    size_t at = 0;
    ((std::copy(parts.begin(), parts.end(), out.begin() + static_cast<std::ptrdiff_t>(at)),
      at += N),
     ...);
    return out;
}

namespace detail {

template <class C, class M>
M MemberType(M C::*);

// Element `index` of `Member`, which may belong to a base of Rec.
template <class Rec, auto Member>
machine::FieldRef MemberElement(Rec& record, int32_t index) {
    auto& field = record.*Member;
    if constexpr (requires { field.size(); }) {
        return machine::FieldRef{&field[static_cast<size_t>(index)]};
    } else {
        (void)index;
        return machine::FieldRef{&field};
    }
}

}  // namespace detail

// The rows every option table shares: kName, kKeyIndexing, and fields keyed
// Prefix + their name. A board's RecordTraits derives from this and adds
// kCellCount and kFields.
template <class Rec, FixedText RecordName, FixedText Prefix>
struct OptionTable {
    static constexpr std::string_view kName = RecordName.View();
    static constexpr machine::KeyIndexing kKeyIndexing = machine::KeyIndexing::None;

    // A stored field whose key is the prefix and its name.
    template <FixedText Name, auto Member>
    static constexpr machine::FieldDescriptor<Rec> Keyed(int32_t cell) {
        using Info = machine::detail::ElementInfo<decltype(detail::MemberType(Member))>;
        return {cell,
                Info::count,
                Info::type,
                Name.View(),
                JoinedText<Prefix, Name>::kView,
                machine::FieldFlag::Stored,
                &detail::MemberElement<Rec, Member>};
    }

    // Every shared field in the order the runs below take them from.
    static constexpr std::array kShared = {
        Keyed<"HopperEnable", &Rec::HopperEnable>(0),
        Keyed<"HopperType", &Rec::HopperType>(0),
        Keyed<"BackDoor", &Rec::BackDoor>(0),
        Keyed<"Refill", &Rec::Refill>(0),
        Keyed<"CashToken", &Rec::CashToken>(0),
        Keyed<"Token1", &Rec::Token1>(0),
        Keyed<"Token2", &Rec::Token2>(0),
        Keyed<"Level100", &Rec::Level100>(0),
        Keyed<"Level20", &Rec::Level20>(0),
        Keyed<"Level1002", &Rec::Level1002>(0),
        Keyed<"Level10", &Rec::Level10>(0),
        Keyed<"Tuppence", &Rec::Tuppence>(0),
        Keyed<"CashTokenVal", &Rec::CashTokenVal>(0),
        Keyed<"Token1Val", &Rec::Token1Val>(0),
        Keyed<"Token2Val", &Rec::Token2Val>(0),
        Keyed<"Level100Val", &Rec::Level100Val>(0),
        Keyed<"Level20Val", &Rec::Level20Val>(0),
        Keyed<"Level1002Val", &Rec::Level1002Val>(0),
        Keyed<"Level10Val", &Rec::Level10Val>(0),
        Keyed<"TuppenceVal", &Rec::TuppenceVal>(0),
        Keyed<"AutoSpeed", &Rec::AutoSpeed>(0),
        Keyed<"RS232", &Rec::RS232>(0),
        Keyed<"FadeTime", &Rec::FadeTime>(0),
        Keyed<"GlowTime", &Rec::GlowTime>(0),
        Keyed<"FPSDefault", &Rec::FPSDefault>(0),
        Keyed<"MinDimLevel", &Rec::MinDimLevel>(0),
    };

    // kShared[From] onwards, Count fields, numbered from cell `first`.
    template <size_t From, size_t Count>
    static constexpr auto Run(int32_t first) {
        std::array<machine::FieldDescriptor<Rec>, Count> out{};
        for (size_t i = 0; i < Count; ++i) {
            out[i] = kShared[From + i];
            out[i].cell = first + static_cast<int32_t>(i);
        }
        return out;
    }

    // HopperEnable, HopperType.
    static constexpr auto Hopper(int32_t first) { return Run<0, 2>(first); }
    // BackDoor, Refill.
    static constexpr auto Doors(int32_t first) { return Run<2, 2>(first); }
    // The coin mechanisms' switches and then their values, CashToken first.
    static constexpr auto CoinMechs(int32_t first) { return Run<4, 16>(first); }
    // AutoSpeed, RS232, FadeTime, GlowTime.
    static constexpr auto Timing(int32_t first) { return Run<20, 4>(first); }
    // FPSDefault, MinDimLevel.
    static constexpr auto Dimming(int32_t first) { return Run<24, 2>(first); }
    // Timing and Dimming back to back, as most boards keep them.
    static constexpr auto Tail(int32_t first) { return Run<20, 6>(first); }
};

// The order in which the layout writer writes the shared fields: every
// board's order starts with these (CashDoor after BackDoor on the boards
// that have one), then adds its own.
template <bool WithCashDoor>
constexpr auto SharedOptionWriteOrder() {
    constexpr std::array<std::string_view, 25> kShared = {
        "FPSDefault",   "MinDimLevel", "AutoSpeed",  "BackDoor",   "CoinDelay",
        "FadeTime",     "GlowTime",    "CashToken",  "Tuppence",   "Level10",
        "Level20",      "Level100",    "Level1002",  "Token1",     "Token2",
        "CashTokenVal", "TuppenceVal", "Level10Val", "Level20Val", "Level100Val",
        "Level1002Val", "Token1Val",   "Token2Val",  "Refill",     "RS232"};
    if constexpr (!WithCashDoor) {
        return kShared;
    } else {
        std::array<std::string_view, 26> out{};
        std::copy_n(kShared.begin(), 4, out.begin());
        out[4] = "CashDoor";
        std::copy(kShared.begin() + 4, kShared.end(), out.begin() + 5);
        return out;
    }
}

}  // namespace orvex::boards
