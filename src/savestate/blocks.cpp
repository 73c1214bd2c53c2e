#include "savestate/blocks.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <type_traits>
#include <vector>

#include "cpu6809/m6809.h"
#include "sound/windows/chip_debug.h"

namespace orvex::savestate {
namespace {

// A record's 32-bit cells by cell number, as its Visit numbers them.
template <size_t N, class Rec>
std::array<int32_t*, N> CellsOf(Rec& record) {
    std::array<int32_t*, N> cells{};
    record.Visit([&](int32_t cell, std::string_view, auto& field) {
        if constexpr (std::is_same_v<std::decay_t<decltype(field)>, int32_t>)
            cells[static_cast<size_t>(cell)] = &field;
    });
    return cells;
}

// Fields given by word number, in stream order.
template <size_t N, size_t M>
void Words(StateStream& s, const std::array<int32_t*, N>& cells,
           const std::array<int32_t, M>& order) {
    for (int32_t word : order) s.Four(*cells[static_cast<size_t>(word)]);
}

constexpr int32_t kByte = 0xFF;
constexpr int32_t kWord = 0xFFFF;
constexpr int32_t kNECUpperLimit = 32767;
constexpr int32_t kNECLowerLimit = -32768;
constexpr int32_t kPrescalerWord = 67;
constexpr int32_t kHighCountWord = 11;

}  // namespace

void RAMBlock(StateStream& s, std::span<uint8_t> ram) {
    s.Block("RAM");
    s.Bytes(ram);
}

void CPU6809Block(StateStream& s, cpu6809::M6809Registers& r) {
    s.Block("CPU");
    // The accumulators take what they hold: every use masks them or cuts
    // them to a bus address. The direct page and the address registers do
    // not: a jump takes dp:n or an index register into pc unmasked, and the
    // boards fetch opcodes straight from their images at pc.
    s.Fours(r.A, r.B);
    s.Four(r.dp, 0, kByte, "dp");
    s.Four(r.X, 0, kWord, "X");
    s.Four(r.Y, 0, kWord, "Y");
    s.Four(r.S, 0, kWord, "S");
    s.Four(r.U, 0, kWord, "U");
    s.Four(r.pc, 0, kWord, "pc");
    // The flags take their bits of whatever CC holds; the wait and run
    // flags are only ever tested for nonzero, so any value of theirs loads.
    int32_t cc = r.ComposeCC();
    s.Four(cc);
    if (s.Storing()) r.DecomposeCC(cc);
    s.Fours(r.ExtraCycles, r.CwaiWait, r.InstrCycles, r.Reserved2, r.Reserved3, r.Reserved1,
            r.Running, r.Reserved4, r.Reserved5, r.Reserved6, r.SyncWait, r.SliceCycles);
    s.Four(r.TotalCycles, 0, cpu6809::kTotalCyclesWrap, "TotalCycles");
}

void PIAsBlock(StateStream& s, std::span<chips::PIAState> pias) {
    s.Block("PIAs");
    // Words 0-7 are the chip's registers and port latches: bytes.
    // Every use of a register or latch tests its bits, so a restored word
    // wider than a byte is taken as it comes.
    static constexpr std::array<int32_t, 36> kOrder = {
        8, 29, 23, 12, 16, 27, 30, 33, 9, 31, 24, 13, 17, 28, 32, 34, 0,  1,
        2, 3,  20, 18, 21, 19, 26, 4,  6, 35, 25, 5,  7,  36, 10, 14, 11, 15};
    for (chips::PIAState& pia : pias) Words(s, CellsOf<chips::kPIACellCount>(pia), kOrder);
}

void PTMsBlock(StateStream& s, std::span<chips::PTMState> ptms) {
    s.Block("PTMs");
    static constexpr std::array<int32_t, 19> kChip = {68, 42, 0,  69, 70, 71, 7,  43, 67, 66,
                                                      78, 65, 72, 75, 73, 76, 74, 77, 41};
    static constexpr std::array<int32_t, 20> kCounter = {14, 8, 11, 32, 29, 26, 35, 38, 23, 59,
                                                         62, 1, 4,  50, 56, 44, 20, 17, 53, 47};
    for (chips::PTMState& ptm : ptms) {
        const auto cells = CellsOf<chips::kPTMCellCount>(ptm);
        for (int32_t word : kChip) {
            int32_t& cell = *cells[static_cast<size_t>(word)];
            // The clock takes the cycles it runs from the divide-by-8 count
            // and catches up every eighth cycle it went below 0: a negative
            // count overflows or sends the timer through that many time-outs.
            if (word == kPrescalerWord)
                s.Four(cell, 0, std::numeric_limits<int32_t>::max(), "Prescaler");
            else
                s.Four(cell);
        }
        for (int32_t n = 0; n < 3; ++n) {
            for (int32_t base : kCounter) {
                int32_t& cell = *cells[static_cast<size_t>(base + n)];
                // Counters and latches are 16-bit: the clock counts a counter
                // down and adds the latch back until it is not negative, so a
                // negative latch never ends that loop. The dual 8-bit high
                // count is lowered at each low-byte underflow: any value but
                // the lowest can be.
                if (base == 8 || base == 4)
                    s.Four(cell, 0, kWord, "PTM counter");
                else if (base == kHighCountWord)
                    s.Four(cell, std::numeric_limits<int32_t>::min() + 1,
                           std::numeric_limits<int32_t>::max(), "PTM high count");
                else
                    s.Four(cell);
            }
        }
    }
}

void ACIABlock(StateStream& s, chips::ACIAState& acia) {
    s.Block("ACIA");
    chips::VisitACIACells(acia, [&](int32_t, int32_t& cell) { s.Four(cell); });
}

void MPU4DuartBlock(StateStream& s, chips::MPU4HopperLines& lines) {
    s.Block("DUART");
    std::array<int32_t*, 17> cells{};
    chips::VisitMPU4HopperLines(
        lines, [&](int32_t word, int32_t& cell) { cells[static_cast<size_t>(word)] = &cell; });
    static constexpr std::array<int32_t, 17> kOrder = {0, 1, 12, 15, 11, 14, 10, 9, 3,
                                                       6, 8, 4,  7,  13, 16, 2,  5};
    Words(s, cells, kOrder);
}

void HoppersBlock(StateStream& s, chips::HopperState& h) {
    s.Block("Hoppers");
    s.Fours(h.HopperOpto, h.HopperCoinPulse, h.HopperRestartDelay, h.HopperPulseTime,
            h.HopperMotorOn, h.HopperOptoInverted, h.HopperStartDelay, h.HopperPhase,
            h.HopperTimer);
}

void RS232Block(StateStream& s, chips::DataPortState& p) {
    s.Block("RS232");
    s.Two(p.AckByte);
    s.Fours(p.HalfBit, p.RxTimer, p.BitTime, p.Baud);
    int16_t rxShift = static_cast<int16_t>(p.RxShift);
    s.Two(rxShift);
    if (s.Storing()) p.RxShift = static_cast<uint16_t>(rxShift);
    s.Two(p.RxBitCount);
    s.Four(p.TxTimer);
    s.Two(p.TxShift);
    s.Two(p.TxShifting);
    s.Two(p.SpareA);
    s.Two(p.TxCount);
    s.Two(p.SpareB);
    s.Two(p.TxParity);
    s.Two(p.TxActive);
    s.Two(p.RxActive);
    s.Two(p.ReceivedByte);
    s.Two(p.PendingType);
    // The message body is not in the stream; its length and what is left of
    // it size the buffer the next body byte goes into.
    s.Two(p.Remaining, 0, kByte, "Remaining");
    s.Two(p.RxParity);
    s.Four(p.SpareE);
    s.Two(p.SpareC);
    s.Two(p.LineLevelLast);
    s.Two(p.SpareD);
    s.Two(p.BodyLength, 0, kByte, "BodyLength");
    s.Two(p.Response);
    s.Two(p.RxInFrame);
    s.Two(p.LineLevel);
    if (s.Storing()) {
        const auto needed = static_cast<size_t>(std::max(p.Remaining, p.BodyLength)) + 1;
        if (p.Body.size() < needed) p.Body.resize(needed, 0);
    }
}

void SwitchesBlock(StateStream& s, machine::SwitchMatrix& switches) {
    s.Block("Switches");
    for (int32_t profile = 0; profile < machine::kProfileCount; ++profile) {
        for (int32_t sw = 0; sw < machine::kSwitchCount; ++sw) {
            machine::SwitchRecord& r = switches.At(sw, profile);
            s.Fours(r.Strobe, r.Bit, r.State);
        }
    }
}

void InlineSoundBlock(StateStream& s, SoundParts& sound, CarriedWords& carry, int32_t* coinReject) {
    s.Block("Inline sound");
    sound::InlineSound& in = sound.Channels.Inline;
    for (size_t c = 0; c < static_cast<size_t>(sound::kSampleChannels); ++c) {
        s.Fours(in.EchoDelayL[c], in.EchoDelayR[c], in.EchoDelay[c], in.EchoDepth[c],
                in.EchoEnable[c], in.SpareB[c], in.EndAddr[c], in.EndOfSample[c], in.KeyOn[c],
                in.LoopCount[c], in.EndLoop[c], in.Looping[c], in.StartLoop[c], in.Mode[c],
                in.Pan[c], in.Playing[c], in.PositionL[c], in.PositionR[c], in.Rate[c],
                in.Restarted[c], in.LoopSignal[c], in.StartAddr[c], in.LoopStep[c],
                in.StereoCurrentDelay[c], in.StereoDelay[c], in.StereoEnable[c], in.Stopped[c],
                in.SpareA[c], in.Level[c]);
    }
    s.Four(in.PlayOnClick);
    s.Two(in.PlayChannelOnClick);
    sound::SoundROMState& roms = sound.Roms;
    s.Fours(coinReject != nullptr ? *coinReject : carry.CoinReject, roms.SoundSystemType,
            sound.SoundSynthType, carry.SpareC, roms.SoundROMCount, roms.SoundROMTotalSize,
            sound.Tables.NECPageCount, sound.Tables.SampleTableCount, carry.SpareD, carry.SpareE);
    // The sound settings travel with the machine: a restored state brings
    // the saver's volumes, as the whole numbers the stream holds, with its
    // mute, stereo and debug-window switches, so that a state saved muted
    // is silent as well as shown muted.
    sound::SoundSettings& user = sound.Settings;
    s.Fours(user.MachineVol, user.MachineMute, user.ExtraVol, user.ExtraMute, user.StereoEnable,
            user.StereoDelay);
    sound::SoundDebugFlags none;
    sound::SoundDebugFlags& debug = sound.DebugFlags != nullptr ? *sound.DebugFlags : none;
    s.Fours(debug.NECDebugEnable, debug.OKIDebugEnable, debug.YMZDebugEnable);
    for (size_t i = 0; i < static_cast<size_t>(sound::kSoundROMSlots); ++i)
        s.Fours(roms.SoundROMSizes[i], roms.SoundROMFormats[i]);
    for (int32_t& sample : sound.Channels.CurrentSample) s.Four(sample);
}

namespace {

// A field the stream carries and the program keeps as a constant: written
// from it, decoded and dropped on reading.
void Constant2(StateStream& s, int32_t value) {
    s.Two(value);
}

// Each field of a chip record's visit as a 4-byte field.
auto FourEach(StateStream& s) {
    return [&s](int32_t, std::string_view, auto& field) { s.Four(field); };
}

}  // namespace

void OKIBlock(StateStream& s, chips::OKISound& oki, SoundParts& sound, DecoderSlots& slots) {
    s.Block("OKI");
    chips::VisitOKIBlockHead(oki, sound.Roms.OKIAlternateBankswitch, sound.Roms.OKIBankCount,
                             FourEach(s));
    for (int32_t i = 0; i < 49; ++i) Constant2(s, sound::OKIStepSize(i));
    for (int16_t& difference : slots.OKILastDifference) s.Two(difference);
    for (int32_t& count : sound.Tables.OKISamplesPerBank) s.Four(count);
    std::vector<int32_t>& starts = sound.Roms.OKIBankStarts;
    for (size_t slot = 0; slot < 4; ++slot) {
        if (slot == 0) {
            // The signal is held to its range at the next decode step; the
            // step index indexes the step table.
            s.Two(sound.Adpcm.OKISignal);
            const int32_t index = s.Two(sound.Adpcm.OKIIndex, 0, 48, "OKIIndex");
            Constant2(s, sound::OKIStepSize(std::clamp(index, 0, 48)));
        } else {
            s.Two(slots.OKISignal[slot]);
            s.Two(slots.OKIStepIndex[slot]);
            s.Two(slots.OKIStepSize[slot]);
        }
        // Bank starts beyond the loaded ROMs' banks are carried.
        s.Four(slot < starts.size() ? starts[slot] : slots.OKIBankStarts[slot]);
    }
    for (sound::SampleRow& row : sound.Tables.OKISampleTable)
        s.Fours(row.Bank, row.End, row.Index, row.Bytes, row.Samples, row.Rate, row.Divider,
                row.Seconds, row.Start, row.Dummy);
}

void NECBlock(StateStream& s, chips::NECSound& nec, SoundParts& sound, DecoderSlots& slots) {
    s.Block("NEC");
    // The two words after the board's option are the output limits, always
    // the same: written as such, dropped on reading whatever they hold.
    int32_t upperLimit = kNECUpperLimit, lowerLimit = kNECLowerLimit;
    chips::VisitNECBlockHead(nec, sound.SoundAlternate, upperLimit, lowerLimit, FourEach(s));
    for (sound::SampleRow& row : sound.Tables.NECSampleTable)
        s.Fours(row.Bank, row.End, row.Index, row.Bytes, row.Samples, row.Rate, row.Seconds,
                row.Start);
    for (int32_t& count : sound.Tables.NECPageSamples) s.Four(count);
    // Slot 0 is the decoder's own: its state indexes the delta table; the
    // step clamps the sample it adds to.
    sound::AdpcmState& adpcm = sound.Adpcm;
    s.Four(adpcm.NECOutput);
    s.Four(adpcm.NECSample);
    s.Four(adpcm.NECState, 0, 15, "NECState");
    for (size_t slot = 1; slot < 4; ++slot)
        s.Fours(slots.NECOutput[slot], slots.NECSample[slot], slots.NECState[slot]);
    for (int32_t state = 0; state < 16; ++state) {
        Constant2(s, sound::NECStateChange(state));
        for (int32_t nibble = 0; nibble < 16; ++nibble)
            Constant2(s, sound::NECDelta(state, nibble));
    }
    chips::VisitNECSerial(nec, FourEach(s));
}

void YMZ280BBlock(StateStream& s, chips::YMZ280BSound& ymz, SoundParts& sound) {
    s.Block("YMZ280B");
    for (size_t c = 0; c < 8; ++c) {
        s.Two(sound.Adpcm.YMZSignal[c]);
        s.Two(sound.Adpcm.YMZStep[c]);
        Constant2(s, sound::YMZStepScale(static_cast<int32_t>(c)));
        s.Four(ymz.Tune[c]);
    }
    for (int32_t nibble = 0; nibble < 16; ++nibble) Constant2(s, sound::YMZDifference(nibble));
    for (sound::SampleRow& row : sound.Tables.YMZSampleTable)
        s.Fours(row.Dummy, row.Index, row.Start, row.End, row.Rate, row.Bytes, row.Samples,
                row.Seconds);
    s.Fours(sound.Tables.NumSamples, ymz.Status, ymz.IRQMask, ymz.CurrentReg, ymz.Address,
            ymz.KeyOnEnable);
}

void AY8910Block(StateStream& s, chips::AY8910State& ay) {
    s.Block("AY8910");
    ay.Visit(FourEach(s));
}

void ReelsBlock(StateStream& s, render::LayoutModel& layout,
                std::span<chips::ReelDriveState> drives) {
    s.Block("Reels");
    for (size_t i = 0; i < static_cast<size_t>(render::kReelCount); ++i) {
        render::ReelRecord& r = layout.Reels[i];
        chips::ReelDriveState& d = drives[i];
        // Whether the reel is bouncing does not travel: a loaded reel keeps
        // the running machine's flag beside the restored bounce targets.
        s.Fours(r.ReelBackBright, d.ReelBounceTimer, d.ReelBounceAmplitude, r.ReelBounceMax,
                r.ReelBounceMaxOffset, r.ReelBounceMin, d.ReelBounceOffset, r.ReelBounceEnable,
                r.ReelBounceSpeed, r.ReelSpareC, d.ReelBounceTrigger);
        s.Four(d.ReelBounceIndex, 0, 15, "ReelBounceIndex");
        s.Fours(d.ReelCoilPattern, d.ReelSinceStep, d.ReelStepInterval, d.ReelDirection,
                r.ReelFloAbove, r.ReelFloBelow, r.ReelH, r.ReelInertia);
        s.Fours(r.ReelLampA, r.ReelLampB, r.ReelLampC, r.ReelLampsEnable, r.ReelLightingStyle,
                r.ReelMaskSeg, r.ReelMaxOnBright, r.ReelMinOnBright, r.ReelOffset, d.ReelOpto,
                r.ReelOptoE, r.ReelOptoInv, r.ReelOptoS);
        // The mouse-drag words, two spare ones among them.
        s.Fours(r.ReelDragActive, r.ReelSpareB, r.ReelDragMouseX, r.ReelDragMouseY,
                r.ReelDragPosition, r.ReelSpareA, r.ReelDragStart, r.ReelDragGrabX,
                r.ReelDragGrabY);
        s.Four(d.ReelPhase, 0, 7, "ReelPhase");
        s.Fours(d.ReelPosition, d.ReelPrevStepInterval, r.ReelPreviewLampMask);
        s.Four(d.ReelPrevPhase, 0, 7, "ReelPrevPhase");
        s.Fours(d.ReelPrevSpeedCount, r.ReelReverse, d.ReelSpeedCount);
        const int32_t position = s.Four(d.ReelPositionWrapped);
        const int32_t steps = s.Four(r.ReelSteps, 0, 100000, "ReelSteps");
        s.Require(position >= 0 && (position < steps || position < render::kDefaultReelSteps));
        s.Fours(d.ReelStopped, r.ReelStyle, r.ReelSymbolBright, r.ReelType, d.ReelRestOffset,
                r.ReelVisSeg, r.ReelW, r.ReelX, r.ReelY, r.ReelDualColB1, r.ReelDualColG1,
                r.ReelDualColR1, r.ReelDualColB2, r.ReelDualColG2, r.ReelDualColR2);
        s.Four(d.ReelPrevCoilPattern);
        for (int32_t& pattern : d.ReelCoilHistory) s.Four(pattern);
        for (int32_t& target : d.ReelBounceTargets) s.Four(target);
    }
}

void Segs7Block(StateStream& s, render::LayoutModel& layout) {
    s.Block("7-segs");
    for (render::Segs7Record& d : layout.Segs7) {
        s.Fours(d.Segs7BackBright, d.Segs7GlassBright, d.Segs7GlassExtN, d.Segs7GlassExtE,
                d.Segs7GlassExtS, d.Segs7GlassExtW, d.Segs7Visible, d.Segs7H, d.Segs7W, d.Segs7X,
                d.Segs7Y);
        for (size_t k = 0; k < static_cast<size_t>(render::kSegs7Slots); ++k) {
            // The stored level travels in the fade-level word, the held
            // on-time in the peak-on-time word.
            s.Fours(d.Segs7BG[k], d.Segs7SegBright[k], d.Segs7H2[k], d.Segs7SpareB[k],
                    d.Segs7SpareA[k], d.Segs7SegStoredLevel[k], d.Segs7SegOnTimeHeld[k],
                    d.Segs7SegPrevLevel[k], d.Segs7AsLamp[k], d.Segs7SegOffTime[k],
                    d.Segs7SegOnTime[k], d.Segs7SegLit[k]);
            s.Four(d.Segs7SegLevel[k]);
            s.Fours(d.Segs7W2[k], d.Segs7X2[k], d.Segs7Y2[k], d.Segs7Transparency[k],
                    d.Segs7Blendable[k]);
        }
    }
}

void AlphaBlock(StateStream& s, render::LayoutModel& layout) {
    s.Block("Alpha");
    for (render::AlphaRecord& a : layout.Alphas) {
        s.Fours(a.AlphaBackBright, a.AlphaColourB, a.AlphaColourG, a.AlphaColourR);
        // The brightness code, the picture type and the bit count are tested
        // where they are used; the digit count, the cursor and the
        // characters index.
        s.Four(a.AlphaBrightness);
        s.Fours(a.AlphaByte, a.AlphaSpareA, a.AlphaSpareB, a.AlphaClock, a.AlphaColour);
        s.Four(a.AlphaDigitCount, 0, render::kAlphaPositions, "AlphaDigitCount");
        s.Fours(a.FontPicH, a.FontPicW);
        s.Four(a.AlphaGfxType);
        s.Fours(a.AlphaGlassBright, a.AlphaGlassExtH, a.AlphaGlassExtW, a.AlphaH);
        s.Four(a.AlphaBitCount);
        s.Four(a.AlphaCursor, 0, render::kAlphaPositions - 1, "AlphaCursor");
        s.Fours(a.AlphaClockPrev, a.AlphaReverse, a.AlphaVisible, a.AlphaW, a.AlphaX, a.AlphaY);
        for (int32_t& bit : a.AlphaBits) s.Four(bit);
        for (size_t k = 0; k < static_cast<size_t>(render::kAlphaPositions); ++k) {
            s.Four(a.AlphaChars[k], 0, 63, "AlphaChars");
            s.Fours(a.AlphaPunct[k], a.AlphaSpareChars[k]);
        }
    }
}

void LampsBlock(StateStream& s, render::LayoutModel& layout, SpareWords& spares) {
    s.Block("Lamps");
    for (size_t i = 0; i < layout.Lamps.size(); ++i) {
        render::LampRecord& l = layout.Lamps[i];
        s.Fours(l.LampBlendable, l.LampBrightness, l.LampButtonEnable, l.LampButtonValue,
                l.LampClassicBorderColour, l.LampClassicBorderEnable, l.LampClassicColourOff,
                l.LampClassicColourOffLIndex, l.LampClassicColourOn, l.LampClassicColourOnLIndex,
                l.LampClassicShape, l.LampCoinEnable, l.LampCoinValue, l.LampColb, l.LampColG,
                l.LampColR, l.LampFadeTime, l.LampGlowTime, l.LampH, l.LampInGroup, l.LampBGSelect,
                l.LampDrawType);
        // The peak on-time word carries the held on-time.
        s.Fours(spares.LampSpareB[i], l.LampLastOnTime, l.LampSpare, l.LampOnTimeHeld,
                l.LampFadeStep, l.LampGlowStep, l.LampOffTime, l.LampLit, l.LampOnTime,
                l.LampPrevLevel, l.LampShortCutEnable, l.LampShortCutCode);
        s.Four(l.LampLevel);
        s.Fours(l.LampTransparent, l.LampTS, l.LampW, l.LampX, l.LampY);
        for (size_t k = 0; k < static_cast<size_t>(render::kLampSlots); ++k)
            s.Fours(l.LampClassicFontBold[k], l.LampClassicFontColour[k],
                    l.LampClassicFontColourLIndex[k], l.LampClassicFontItalic[k],
                    l.LampClassicFontSize[k], l.LampClassicFontSizeLIndex[k],
                    l.LampClassicFontStrikeThru[k], l.LampClassicFontUnderline[k], l.LampLabelH[k],
                    l.LampLabelW[k], l.LampLabelX[k], l.LampLabelY[k]);
    }
}

void DecalsBlock(StateStream& s, DecalParts d) {
    s.Block("Decals");
    for (size_t p = 0; p < 16; ++p) {
        s.Fours(d.Stake[p], d.Prize[p], d.Percent[p], d.Spare[p]);
    }
    for (int32_t p = 0; p < machine::kProfileCount; ++p)
        for (int32_t m = 0; m < machine::kMeterCount; ++m) {
            machine::MeterRecord& r = d.Meters.At(m, p);
            s.Fours(r.MeterEnable, r.MeterSelect, r.MeterValue, r.MeterMulti, r.MeterLevel,
                    r.MeterPrevLevel);
        }
    for (int32_t p = 0; p < machine::kProfileCount; ++p)
        for (int32_t c = 0; c < machine::kSolenoidCount; ++c) {
            machine::CoinRecord& r = d.Solenoids.At(c, p);
            s.Fours(r.CoinsPaid, r.CoinActive, r.CoinEnabled, r.CoinPayValue, r.CoinLevel,
                    r.CoinPrevLevel, r.CoinSelect);
        }
}

void CommonTail(StateStream& s, machine::LampStrobe& st, LoopTimingParts t,
                int32_t& seg7ExtenderLast, machine::MeterPulseTimers& pulses, SpareWords& spares) {
    for (int32_t& cycles : st.StrobeCycles) s.Four(cycles);
    for (size_t j = 0; j < 32; ++j) s.Fours(st.DriveByte[j], st.LatchedByte[j]);
    for (size_t j = 0; j < 8; ++j)
        s.Fours(spares.StrobeSpare[j], st.StrobeOnTime[j], st.StrobeLit[j]);
    s.Four(st.CurrentStrobe, 0, 7, "CurrentStrobe");
    s.Four(st.PreviousStrobe, 0, 7, "PreviousStrobe");
    s.Fours(st.LastStrobeChange, st.ThisStrobeChange);
    // The spare strobe word carries the first lamp of the strobe last
    // driven; every lamping step sets it before it reads it, so whatever a
    // stream holds there loads.
    s.Fours(st.StrobeBase, st.StrobeSpan, st.LastLitOnTime, st.ExtenderClock, st.PrevExtenderClock);
    // The loops add each step's cycles to the frame's count and take it from
    // the frame's length; any count a frame's length away from the ends of
    // 32 bits can be.
    constexpr int32_t kFrameCountEnd = std::numeric_limits<int32_t>::max() - machine::kLongestFrame;
    s.Four(t.FrameCycles, -kFrameCountEnd, kFrameCountEnd, "FrameCycles");
    // A negative length adds itself to the frame's count at every step
    // until it overflows, and the frame pacer multiplies it into a time.
    s.Four(t.CyclesPerFrame, 0, machine::kLongestFrame, "CyclesPerFrame");
    s.Fours(t.Hz50Cycles, t.LoopSpareA, t.LoopSpareB, t.LoopSpareC);
    s.Fours(t.AutoSpeed, t.LoopCastleA, t.LoopCastleB, t.LoopSpareD, t.SpeedWindowStart,
            t.SpeedWindowEnd, t.SpeedMHz, t.FrameCount, t.InstructionCount, t.PrizeTimer,
            t.PrizeTimerActive, t.SynthCycles);
    s.Four(seg7ExtenderLast);
    for (int32_t& spare : spares.Seg7SpareA) s.Four(spare);
    for (size_t j = 0; j < 16; ++j) s.Fours(pulses.MeterPulseActive[j], pulses.MeterPulseTimer[j]);
    for (int32_t& spare : spares.Seg7SpareTail) s.Four(spare);
}

}  // namespace orvex::savestate
