/*
 * Decodes the chip's register writes into the play state of the shared sample channels.
 * WriteRegister acts on the register in State.CurrentReg: those below 0x80 set up a channel, the
 * higher ones the memory address, the interrupt mask and the key-on enable. Key changes and the
 * enable both lead to StartChannel or StopSampleChannel, so the two must agree on KeyOn, Looping
 * and KeyOnEnable. ReadMemory and ReadStatus change the state they read.
 */
#include "chips/ymz280b/ymz_280b.h"

#include "chips/upd7759/nec_7759.h"
#include "sound/sound_system.h"

namespace orvex::chips {

void YMZ280B::Reset() {
    sound::InlineSound& in = sound_.Channels.Inline;
    // The list holds pointers of one deduced type, so an array added here must have the same type
    // as the others.
    for (auto* field :
         {&in.Playing, &in.Stopped, &in.Looping, &in.PositionL, &in.PositionR, &in.EndOfSample,
          &in.Restarted, &in.Rate, &in.StartAddr, &in.StartLoop, &in.EndLoop, &in.EndAddr, &in.Mode,
          &in.Pan, &in.LoopCount, &in.LoopStep, &in.LoopSignal})
        field->fill(0);
    sound_.Adpcm.YMZSignal.fill(0);
    sound_.Adpcm.YMZStep.fill(0);
    State.Status = State.IRQMask = State.CurrentReg = State.Address = State.KeyOnEnable = 0;
}

int32_t YMZ280B::ReadMemory() {
    // The address only counts on: a read past the sound memory gives 0 and
    // the registers set it again.
    const int32_t a = State.Address;
    // The byte returned is the one at the old address. Adding as unsigned lets the largest address
    // wrap without signed overflow.
    State.Address = static_cast<int32_t>(static_cast<uint32_t>(a) + 1u);
    return sound_.Roms.B(a);
}

int32_t YMZ280B::ReadStatus() {
    // Reading clears every status bit, the masked ones too: status 5 under mask 1 returns 1 and
    // leaves 0.
    const int32_t value = State.Status & State.IRQMask;
    State.Status = 0;
    return value;
}

void YMZ280B::WriteRegister(int32_t v) {
    v &= 0xFF;
    const int32_t r = State.CurrentReg;
    sound::InlineSound& in = sound_.Channels.Inline;
    if (r < 0x80) {
        // Bits 2-4 are the channel and the remaining bits the function. Register 0x2D is channel
        // 3, function 0x21: the high byte of its loop start.
        const int32_t n = (r >> 2) & 7;
        const auto i = static_cast<size_t>(n);
        const int32_t f = r & 0xE3;
        auto setByte = [v](int32_t& address, int32_t shift) {
            address = (address & ~(0xFF << shift)) | (v << shift);
        };
        switch (f) {
            case 0x00: in.Rate[i] = (in.Rate[i] & 0x100) | v; break;
            case 0x01: {
                in.Rate[i] = (in.Rate[i] & 0xFF) | ((v & 1) << 8);
                in.Looping[i] = (v >> 4) & 1;
                in.Mode[i] = (v >> 5) & 2;
                const int32_t k = in.KeyOn[i];
                const int32_t key = (v >> 7) & 1;
                // Only a change from up to down starts the sample, so rewriting the register with
                // the key held does not restart it.
                if (k == 0 && key && State.KeyOnEnable) StartChannel(n, 0, 0);
                // Looping already holds this write's value, so clearing loop and key together
                // stops the channel, while a key released with loop set does not stop it here.
                if (k == 1 && !key && in.Looping[i] == 0) StopSampleChannel(sound_, n);
                // The key is stored even while key-on is disabled, because register 0xFF looks at
                // it later.
                in.KeyOn[i] = key;
                break;
            }
            case 0x02: {
                in.Level[i] = v;
                platform::audio::AudioLibrary& audio = sound_.Output.Audio();
                // The level scales the user's machine volume rather than
                // replacing it, so a muted machine stays silent whatever
                // level its program sets.
                const float volume = static_cast<float>(v) / 255.0f * sound_.Settings.MachineVol;
                audio.ChannelSetAttribute(in.StreamL[i], platform::audio::Attribute::Volume,
                                          volume);
                audio.ChannelSetAttribute(in.StreamR[i], platform::audio::Attribute::Volume,
                                          volume);
                break;
            }
            case 0x03: in.Pan[i] = v & 0x0F; break;
            // Each 24-bit address arrives as three writes, at 0x20, 0x40 and 0x60 from high byte
            // to low. Each replaces its own byte at once, so between writes the address mixes old
            // and new.
            case 0x20: setByte(in.StartAddr[i], 16); break;
            case 0x21: setByte(in.StartLoop[i], 16); break;
            case 0x22: setByte(in.EndLoop[i], 16); break;
            case 0x23: setByte(in.EndAddr[i], 16); break;
            case 0x40: setByte(in.StartAddr[i], 8); break;
            case 0x41: setByte(in.StartLoop[i], 8); break;
            case 0x42: setByte(in.EndLoop[i], 8); break;
            case 0x43: setByte(in.EndAddr[i], 8); break;
            case 0x60: setByte(in.StartAddr[i], 0); break;
            case 0x61: setByte(in.StartLoop[i], 0); break;
            case 0x62: setByte(in.EndLoop[i], 0); break;
            case 0x63: setByte(in.EndAddr[i], 0); break;
            default: break;
        }
        return;
    }
    switch (r) {
        case 0x84: State.Address = (State.Address & ~0xFF0000) | (v << 16); break;
        case 0x85: State.Address = (State.Address & ~0x00FF00) | (v << 8); break;
        case 0x86: State.Address = (State.Address & ~0x0000FF) | v; break;
        case 0xFE: State.IRQMask = v; break;
        case 0xFF: {
            const int32_t enable = (v >> 7) & 1;
            // Both tests need the old enable, which is why it is stored last. Switching off stops
            // all channels; switching on starts only those with key down and loop set.
            if (State.KeyOnEnable && !enable)
                for (int32_t n = 0; n < sound::kSampleChannels; ++n) StopSampleChannel(sound_, n);
            if (!State.KeyOnEnable && enable)
                for (int32_t n = 0; n < sound::kSampleChannels; ++n) {
                    const auto i = static_cast<size_t>(n);
                    if (in.KeyOn[i] && in.Looping[i]) StartChannel(n, 0, 0);
                }
            State.KeyOnEnable = enable;
            break;
        }
        default: break;
    }
}

// Starts a channel from its start address, even if it is already playing. Rate, mode and loop
// points are left as they are, so they must be set by the registers; the key-on enable is for the
// caller to check.
void YMZ280B::StartChannel(int32_t n, int32_t, int32_t echo) {
    if (n < 0 || n >= sound::kSampleChannels) return;
    sound::InlineSound& in = sound_.Channels.Inline;
    const auto i = static_cast<size_t>(n);
    in.StereoEnable[i] = 0;
    in.EchoEnable[i] = echo;
    sound_.Channels.CurrentSample[i] = 0;
    // Both sides take a copy of the start address, so writing that register afterwards does not
    // itself move the position.
    in.PositionL[i] = in.PositionR[i] = in.StartAddr[i];
    in.LoopCount[i] = 0;
    in.SpareA[i] = 0;
    in.EndOfSample[i] = 0;
    in.Playing[i] = 1;
    in.StereoCurrentDelay[i] = 0;
    in.EchoDelayL[i] = in.EchoDelayR[i] = 0;
}

}  // namespace orvex::chips
