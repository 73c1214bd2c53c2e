/*
 * Starts and stops samples on channel 0 for a chip driven through its port, control lines or
 * serial input. The start paths turn a sample number and bank into a table row through Lookup,
 * keep it in State.Tune and call StartChannel, which reads it from there. Busy is 1 when the chip
 * is ready: starts are refused at 0, and Tick sets it back to 1 when BusyTimer runs out.
 */
#include "chips/upd7759/nec_7759.h"

#include "sound/sound_system.h"

namespace orvex::chips {

void StopSampleChannel(sound::SoundSystem& sound, int32_t c) {
    if (c < 0 || c >= sound::kSampleChannels) return;
    sound::InlineSound& in = sound.Channels.Inline;
    const auto i = static_cast<size_t>(c);
    in.PositionL[i] = in.PositionR[i] = 0;
    in.Playing[i] = 0;
    in.EndOfSample[i] = 255;
}

int32_t NEC7759::Lookup(int32_t sample, int32_t bank) const {
    if (sample < 0 || sample >= sound::kNECRows || bank < 0 || bank >= sound::kBanks) return 0;
    return sound_.Tables.NECSampleLookup[static_cast<size_t>(sample)][static_cast<size_t>(bank)];
}

void NEC7759::ResetChip() {
    sound::InlineSound& in = sound_.Channels.Inline;
    for (auto* field : {&in.Playing, &in.Stopped, &in.Looping, &in.PositionL, &in.PositionR,
                        &in.EndOfSample, &in.Restarted, &in.Rate, &in.StartAddr, &in.StartLoop,
                        &in.EndLoop, &in.EndAddr, &in.Mode, &in.Pan})
        field->fill(0);
    NECSound& s = State;
    s.Tune = s.PortByte = s.Bank = s.Busy = s.ST = s.PrevST = s.PrevReset = 0;
    s.SampleNumber = s.NECSpare3 = s.NECSpare4 = 0;
    s.BusyTimer = kNECBusyDelay;
    sound_.Adpcm.NECOutput = sound_.Adpcm.NECSample = sound_.Adpcm.NECState = 0;
}

void NEC7759::ResetLine() {
    State.BusyTimer = kNECBusyDelay;
    State.Busy = 0;
    StopChannel(0);
}

void NEC7759::WriteControl(int32_t reset, int32_t start) {
    NECSound& s = State;
    if (reset != s.PrevReset && reset == 0) {
        ResetLine();
        s.PrevReset = 0;
        return;
    }
    s.PrevReset = reset;
    // PrevST is left alone while Busy is 0, so a refused start still counts as a change on a later
    // write.
    if (start == s.PrevST || s.Busy == 0) return;
    if (start == 0) {
        s.SampleNumber = s.PortByte & 0x1F;
        // The ROM size decides how the top port bits choose the bank. Port byte 0x45 is sample 5,
        // in bank 3 with a total of 0x40000 and in bank 2 with 0x80000.
        const int32_t total = sound_.Roms.SoundROMTotalSize;
        if (total == 0x40000)
            s.Bank = ((s.PortByte ^ 0x20) >> 5) & 3;
        else if (total == 0x80000)
            s.Bank = (s.PortByte >> 5) & 3;
        else
            s.Bank = (s.PortByte >> 5) & 7;
        s.Tune = Lookup(s.SampleNumber, s.Bank);
        StartChannel(0, sound_.Settings.StereoEnable, 0);
        // A zero timer keeps Tick from raising Busy during play; SampleEnded sets the timer again.
        s.BusyTimer = 0;
        s.Busy = 0;
    }
    s.PrevST = start;
}

void NEC7759::StartLatchedSample() {
    NECSound& s = State;
    // Bit 1 of the bank is kept from before and bit 0 is the port's top bit: Bank 2 with port byte
    // 0x85 gives bank 3, sample 5.
    s.Bank = (s.Bank & 2) | ((s.PortByte >> 7) & 1);
    s.SampleNumber = s.PortByte & 0x7F;
    s.Tune = Lookup(s.SampleNumber, s.Bank);
    if (s.Busy == 1 && s.Tune != 0) {
        StartChannel(0, sound_.Settings.StereoEnable, 0);
        s.Busy = 0;
    }
}

void NEC7759::SerialClock(int32_t byte) {
    NECSound& s = State;
    s.SerialResetBit = byte & 4;
    s.SerialClk = byte & 2;
    s.SerialData = byte & 1;
    if (s.SerialClk != 0 && s.SerialClk != s.PrevSerialClk) {
        // The first bit received becomes bit 0, so 1 0 0 0 0 0 1 0 gives 0x41.
        s.SerialShift |= s.SerialData << s.SerialCount;
        if (++s.SerialCount == 8) {
            s.SerialCount = 0;
            s.SerialByte = s.SerialShift;
            s.SerialShift = 0;
            DoNECSerial(s.SerialByte);
        }
    }
    s.PrevSerialClk = s.SerialClk;
    if (s.SerialResetBit) SerialReset();
}

void NEC7759::SerialReset() {
    NECSound& s = State;
    s.SerialShift = s.SerialClk = s.SerialCount = s.SerialData = 0;
    s.PrevSerialClk = s.SerialResetBit = 0;
}

void NEC7759::DoNECSerial(int32_t byte) {
    NECSound& s = State;
    // Bits 7 to 3 hold the sample number in reverse order: 0xC0 gives 3. Bit 2 is the bank, bit 1
    // start and bit 0 reset.
    s.PortByte = ((byte >> 7) & 1) | ((byte >> 5) & 2) | ((byte >> 3) & 4) | ((byte >> 1) & 8) |
                 ((byte << 1) & 16);
    s.Bank = (byte >> 2) & 1;
    const int32_t reset = byte & 1;
    if (reset != s.PrevReset && reset == 0) {
        ResetLine();
        s.PrevReset = 0;
        return;
    }
    s.PrevReset = reset;
    if ((byte & 2) == s.PrevST || s.Busy == 0) return;
    // Here the start bit acts when it rises, where WriteControl starts on a fall.
    if (byte & 2) {
        s.SampleNumber = s.PortByte;
        s.Tune = Lookup(s.PortByte, s.Bank);
        StartChannel(0, sound_.Settings.StereoEnable, 0);
        s.Busy = 0;
    }
    s.PrevST = byte & 2;
}

void NEC7759::StartChannel(int32_t c, int32_t stereo, int32_t echo) {
    if (c < 0 || c >= sound::kSampleChannels) return;
    sound::InlineSound& in = sound_.Channels.Inline;
    const auto i = static_cast<size_t>(c);
    const int32_t tune = State.Tune;
    // An out-of-range row must not index NECSampleTable; the channel then gets CurrentSample -1
    // and a rate of 0.
    const bool valid = tune >= 0 && tune < sound::kNECRows;
    in.StereoEnable[i] = stereo;
    in.EchoEnable[i] = echo;
    sound_.Channels.CurrentSample[i] = valid ? tune : -1;
    in.PositionL[i] = in.PositionR[i] = 0;
    in.SpareA[i] = 0;
    in.EndOfSample[i] = 0;
    in.Playing[i] = 1;
    const int32_t rate = valid ? sound_.Tables.NECSampleTable[static_cast<size_t>(tune)].Rate : 0;
    in.StereoCurrentDelay[i] =
        stereo ? sound::StereoDelayCount(rate, sound_.Settings.StereoDelay) : 0;
    in.EchoDelayL[i] = in.EchoDelayR[i] = 0;
}

void NEC7759::StopChannel(int32_t c) {
    StopSampleChannel(sound_, c);
}

}  // namespace orvex::chips
