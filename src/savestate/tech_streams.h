#pragma once

#include <algorithm>
// The block order of each tech type's stream.
//
// The contract every board's stream follows:
//  - A stream is the 12-byte header (tech type, format number 1, profile;
//    three 4-byte fields) and then that tech type's blocks, back to back,
//    with no tags, lengths or checksums. Its length is fixed by the tech
//    type alone; each board's stream has a test of its exact size.
//  - Each block is one function over a StateStream (blocks.h) naming its
//    fields in stream order, used for writing, checking and reading alike.
//    Writer and reader never have separate code.
//  - A field the machine indexes arrays or selects memory with is given with
//    its bounds (or tied to another field with Require), so the check pass
//    refuses a stream that could not run before anything is stored.
//  - A field the stream carries that the board does not keep goes into
//    CarriedWords, and a live value the board keeps that has no field of its
//    own may travel in a spare or reserved word of its record, said where the
//    block names it.
//  - Before a save the board settles every deferred part (PreSave); after a
//    load it marks what it derives from the state stale (PostLoad).
//  - A board adds its sequence here as one function and a row in the
//    stream table (stream_table.cpp).

#include <cstdint>
#include <span>

#include "chips/services.h"
#include "core/common/tech_type.h"
#include "savestate/blocks.h"

namespace orvex::emulator {
class Emulator;
}
namespace orvex::cpu6800 {
struct M6800Registers;
}

namespace orvex::savestate {

// Everything a tech type's blocks walk.
struct MachineParts {
    emulator::Emulator& Emu;
    SoundParts Sound;
    CarriedWords& Carry;
    // The sound chips' records the stream walks: the board's chips where
    // its sound keeps them, else the carried ones.
    chips::SoundChipRecords Chips{&Carry.OKI, &Carry.NEC, &Carry.YMZ, &Carry.AY};
};

// RAM (2048), CPU, PIAs, PTMs, ACIA, DUART, Hoppers, Coins, RS232, Inline
// sound, OKI, NEC, AY8910, Reels, 7-segs, Alpha, Lamps, Switches, MPU4
// options, Decals: 176,632 bytes with the header.
void MPU4Stream(StateStream& s, MachineParts& parts);
inline constexpr size_t kMPU4StreamBytes = 176632;

// RAM (8192), CPU, M1 IRQ, M1 options, I8279, PIAs, ACIA, NewDuart, Coins,
// Inline sound, OKI, NEC, AY8910, Reels, 7-segs, Alpha, Lamps, Switches,
// RS232, Decals: 183,364 bytes with the header.
void M1Stream(StateStream& s, MachineParts& parts);
inline constexpr size_t kM1StreamBytes = 183364;

// RAM (2048), CPU, SYS85 IRQ, PTMs, ACIA, Coins, Inline sound, AY8910,
// Reels, 7-segs, Alpha, Lamps, Switches, SYS85 options, RS232, Decals:
// 161,494 bytes with the header. The rest of the board's RAM, 0800-1FFF,
// follows as a block of 6,144 bytes that a reader of the older layout never
// reaches; a stream without it leaves that RAM as it is.
void SYS85Stream(StateStream& s, MachineParts& parts);
inline constexpr size_t kSYS85StreamBytes = 161494;
inline constexpr size_t kSYS85StreamRAM = 2048;
inline constexpr size_t kSYS85RAMTrailerBytes = 6144;

// RAM (2048), CPU (6800), MPU3 IRQ, PIAs, PTMs, ACIA, Coins, RS232, Inline
// sound, AY8910, Reels, 7-segs, Alpha, Lamps, Switches, MPU3 options,
// Decals: 162,718 bytes with the header.
void MPU3Stream(StateStream& s, MachineParts& parts);
inline constexpr size_t kMPU3StreamBytes = 162718;

// RAM (8192), CPU, Scorp2 IRQ, ACIA, Scorp2 options, the dot-matrix
// board's RAM, CPU, IRQ and options, Coins, Inline sound, OKI, NEC,
// YMZ280B, AY8910, Reels, 7-segs, Alpha, Lamps, Switches, RS232, Decals.
void Scorp2Stream(StateStream& s, MachineParts& parts);
inline constexpr size_t kScorp2StreamBytes = 205580;
// The same without the dot-matrix board, with the Scorpion 1's own IRQ
// and options blocks.
void Scorp1Stream(StateStream& s, MachineParts& parts);
inline constexpr size_t kScorp1StreamBytes = 188736;

// RAM (2048), CPU (6800), SYS83 IRQ, PTMs, ACIA, Coins, Inline sound,
// AY8910, Reels, 7-segs, Alpha, Lamps, Switches, SYS83 options, RS232,
// Decals: 161,522 bytes with the header. The interrupt block carries the
// System 83's own four interrupt words; the options block carries all
// eleven plug K latches and, in its two reserved words, output latches 5-12.
void SYS83Stream(StateStream& s, MachineParts& parts);
inline constexpr size_t kSYS83StreamBytes = 161522;

// The 6800 register block both 6800 boards write.
void CPU6800Block(StateStream& s, cpu6800::M6800Registers& r);
// The longest stream of any tech type, which bounds a state received from
// the online server before its machine is known.
inline constexpr size_t kLargestStreamBytes =
    std::max({kMPU4StreamBytes, kM1StreamBytes, kSYS85StreamBytes + kSYS85RAMTrailerBytes,
              kMPU3StreamBytes, kScorp2StreamBytes, kScorp1StreamBytes, kSYS83StreamBytes});

using StreamFunction = void (*)(StateStream&, MachineParts&);
// The blocks of a tech type this program runs; nullptr for the others.
StreamFunction StreamFor(core::TechType tech);

}  // namespace orvex::savestate
