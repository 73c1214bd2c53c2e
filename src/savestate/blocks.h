#pragma once
// The blocks of the saved-state stream, each one function over a
// StateStream (state_stream.h) that walks its fields once for writing,
// checking and reading. A block names its fields in stream order; where a
// field's value lives is the block's business, not the stream's.

#include <array>
#include <cstdint>
#include <span>

#include "chips/dataport/data_port_state.h"
#include "chips/hoppers/hoppers.h"
#include "chips/pia6821/pia_state.h"
#include "chips/ptm6840/ptm_state.h"
#include "chips/reels/reel_drivers.h"
#include "cpu6809/registers.h"
#include "machine/io_records.h"
#include "render/model/layout_model.h"
#include "savestate/carried_words.h"
#include "savestate/state_stream.h"
#include "sound/inline_sound.h"
#include "sound/sample_tables.h"
#include "sound/sound_roms.h"
#include "sound/sound_settings.h"

namespace orvex::sound {
struct SoundDebugFlags;
}

namespace orvex::savestate {

// The sound side a stream carries.
struct SoundParts {
    sound::SampleChannelState& Channels;
    sound::SoundROMState& Roms;
    sound::SampleTables& Tables;
    sound::SoundSettings& Settings;
    sound::AdpcmState& Adpcm;
    int32_t& SoundSynthType;
    int32_t& SoundAlternate;  // the board's option: the NEC chip is fed serially
    // The chip debug windows' enable switches; without them (a stream walked
    // on its own) the windows count as off.
    sound::SoundDebugFlags* DebugFlags = nullptr;
};

void RAMBlock(StateStream& s, std::span<uint8_t> ram);
void CPU6809Block(StateStream& s, cpu6809::M6809Registers& r);
void PIAsBlock(StateStream& s, std::span<chips::PIAState> pias);
void PTMsBlock(StateStream& s, std::span<chips::PTMState> ptms);
void ACIABlock(StateStream& s, chips::ACIAState& acia);
void MPU4DuartBlock(StateStream& s, chips::MPU4HopperLines& lines);
void HoppersBlock(StateStream& s, chips::HopperState& hopper);
void RS232Block(StateStream& s, chips::DataPortState& port);
void SwitchesBlock(StateStream& s, machine::SwitchMatrix& switches);

// The coin-reject flag travels in this block: the board's own where it has
// one (the Scorpion boards), else the carried word.
void InlineSoundBlock(StateStream& s, SoundParts& sound, CarriedWords& carry,
                      int32_t* coinReject = nullptr);
// The chip records are the board's; the decoders, sample tables and sound
// ROM values are the sound side's (SoundParts), the decoder slots the
// program does not have are carried.
void OKIBlock(StateStream& s, chips::OKISound& oki, SoundParts& sound, DecoderSlots& slots);
void NECBlock(StateStream& s, chips::NECSound& nec, SoundParts& sound, DecoderSlots& slots);
void YMZ280BBlock(StateStream& s, chips::YMZ280BSound& ymz, SoundParts& sound);
void AY8910Block(StateStream& s, chips::AY8910State& ay);

// The reels block takes the live values from the board's reel drivers and
// the settings from the layout.
void ReelsBlock(StateStream& s, render::LayoutModel& layout,
                std::span<chips::ReelDriveState> drives);
void Segs7Block(StateStream& s, render::LayoutModel& layout);
void AlphaBlock(StateStream& s, render::LayoutModel& layout);
void LampsBlock(StateStream& s, render::LayoutModel& layout, SpareWords& spares);

// The decals block: the per-profile keys, then every profile's meters and
// coin-payout outputs.
struct DecalParts {
    std::array<int32_t, 16>& Stake;
    std::array<int32_t, 16>& Prize;
    std::array<int32_t, 16>& Percent;
    machine::MeterTable& Meters;
    machine::SolenoidTable& Solenoids;
    std::array<int32_t, 16>& Spare;
};
void DecalsBlock(StateStream& s, DecalParts parts);

// The 18 main-loop timing words every board's options block carries.
struct LoopTimingParts {
    int32_t& FrameCycles;
    int32_t& CyclesPerFrame;
    int32_t& Hz50Cycles;
    int32_t& LoopSpareA;
    int32_t& LoopSpareB;
    int32_t& LoopSpareC;
    int32_t& AutoSpeed;
    int32_t& LoopCastleA;
    int32_t& LoopCastleB;
    int32_t& LoopSpareD;
    int32_t& SpeedWindowStart;
    int32_t& SpeedWindowEnd;
    float& SpeedMHz;
    int32_t& FrameCount;
    int32_t& InstructionCount;
    int32_t& PrizeTimer;
    int32_t& PrizeTimerActive;
    int32_t& SynthCycles;
};
// The common tail of the options blocks (188 fields). The first half of its
// last 64 words carries the meter pulse timers, which the tail has no words
// of its own for.
void CommonTail(StateStream& s, machine::LampStrobe& strobe, LoopTimingParts loop,
                int32_t& seg7ExtenderLast, machine::MeterPulseTimers& pulses, SpareWords& spares);

}  // namespace orvex::savestate
