/*
 * Joins a Scorpion board to five chip emulations that share one sound system. The board's port
 * values, cycle counts and ticks are handed to the chip object concerned. ClaimChannels registers
 * this object with the channel refill, and the refill's end signals then come back through the
 * ChannelChips methods to the chip whose sample ended. The AY and YM2413 objects are built without
 * the sound system, so their update calls pass the audio output, a stream and the left channel
 * buffer each time.
 */
#pragma once
// The Scorpion boards' sound as the program has it: the NEC uPD7759, the
// YMZ280B and YM2413 of the Scorpion 2 and the AY-3-8910 and OKI MSM6376
// of the Scorpion 1, playing into the sound side's channels and streams,
// the channel refill at the board's sound tick and the meter clicks. The
// board that resets claims the sample channels' end signals.

#include "boards/scorpion/scorpion_services.h"
#include "chips/ay8910/ay_8910.h"
#include "chips/okim6376/oki_6376.h"
#include "chips/upd7759/nec_7759.h"
#include "chips/ym2413/ym_2413.h"
#include "chips/ymz280b/ymz_280b.h"
#include "sound/sound_system.h"

namespace orvex::emulator {

class ScorpSoundBoard final : public scorpion::ScorpSoundChips, public sound::ChannelChips {
  public:
    explicit ScorpSoundBoard(sound::SoundSystem& sound)
        : sound_(sound), oki_(chips::OKIBoard::Scorpion1, sound), nec_(sound), ymz_(sound) {}
    // The refill was given this object's address by ClaimChannels, so it is handed back before the
    // chips go. The sound system must therefore outlive this object.
    ~ScorpSoundBoard() override { sound_.Refill.ReleaseChips(this); }
    // A copy would have chips of its own while the refill still pointed at the first object's, so
    // copying is ruled out.
    ScorpSoundBoard(const ScorpSoundBoard&) = delete;
    ScorpSoundBoard& operator=(const ScorpSoundBoard&) = delete;

    void ClaimChannels() override { sound_.Refill.SetChips(this); }
    int32_t SoundSystemType() const override { return sound_.Roms.SoundSystemType; }
    // The pointers lead into the member chips and hold only as long as this object lives.
    chips::SampleChipStates ChipStates() const override {
        return {&oki_.State, &nec_.State, &ymz_.State};
    }
    chips::SoundChipRecords Records() override {
        return {&oki_.State, &nec_.State, &ymz_.State, &ay_.State};
    }

    void NecResetChip() override { nec_.ResetChip(); }
    void NecResetLine() override { nec_.ResetLine(); }
    void NecTick(int32_t cycles) override { nec_.Tick(cycles); }
    int32_t NecBusy() const override { return nec_.State.Busy; }
    // Bit 0 of the bank is kept and bit 1 is taken from the argument: bank 1 with bits 2 gives 3,
    // and bank 3 with bits 0 gives 1.
    void NecBankBits(int32_t bits) override {
        nec_.State.Bank = (nec_.State.Bank & 1) | (bits & 2);
    }
    void NecStartLatched(int32_t value) override {
        // The value is latched first, because the start that follows takes no argument and plays
        // the latched sample.
        nec_.WritePort(value);
        nec_.StartLatchedSample();
    }
    // Sample 0-63 of bank 0: the lookup's row, on channel 0.
    void NecStartSample(int32_t sample) override {
        chips::NECSound& s = nec_.State;
        // The mask keeps the row inside the 64-entry lookup: 64 wraps to row 0.
        const auto row = static_cast<size_t>(sample & 0x3F);
        s.Tune = sound_.Tables.NECSampleLookup[row][0];
        s.PortByte = 0;
        nec_.StartChannel(0, sound_.Settings.StereoEnable, 0);
        // Busy is active low here: 0 while a sample plays, and NecStop puts it back to 1.
        s.Busy = 0;
    }
    void NecStop() override {
        nec_.State.Tune = 0;
        nec_.State.Busy = 1;
        nec_.StopChannel(0);
    }

    void YmzReset() override { ymz_.Reset(); }
    void YmzSelectRegister(int32_t value) override { ymz_.SelectRegister(value); }
    void YmzWriteRegister(int32_t value) override { ymz_.WriteRegister(value); }
    int32_t YmzReadMemory() override { return ymz_.ReadMemory(); }
    int32_t YmzReadStatus() override { return ymz_.ReadStatus(); }

    void YMInitialize(int32_t clockHz, int32_t rateHz) override {
        ym_.YMInitialize(clockHz, rateHz);
    }
    void YMReset() override { ym_.YMReset(); }
    void YMWriteReg(int32_t value) override { ym_.YMWriteReg(value); }
    void YMWriteData(int32_t value) override { ym_.YMWriteData(value); }
    void YMUpdate() override {
        ym_.YM2413Update(sound_.Output.Audio(), sound_.Output.SynthStream,
                         sound_.Channels.ChannelBufferL);
    }

    void AYInit() override { ay_.AY8912_init(chips::kAYOnScorpion1); }
    void AYReset() override { ay_.Reset(); }
    void AYWrite(int32_t value, int32_t addressFlag) override {
        ay_.WriteAddressOrData(value, addressFlag);
    }
    void AYUpdate() override {
        ay_.AY8912Update(sound_.Output.Audio(), sound_.Output.PSGStream, 32000,
                         sound_.Channels.ChannelBufferL);
    }

    void OkiReset() override { oki_.Reset(); }
    void OkiTick(int32_t cycles) override { oki_.Tick(cycles); }
    void OkiLatchSample(int32_t value) override { oki_.LatchSample(value); }
    void OkiWriteStart(int32_t value) override { oki_.WriteStart(value); }
    int32_t OkiBusy() const override { return oki_.State.Busy; }

    // Stores the target only; nothing is queued until a refill runs.
    void SetRefillLevel(int32_t level) override { sound_.Channels.ChannelQueueTarget = level; }
    void RefillChannel(int32_t channel) override { sound_.Refill.RefillChannel(channel); }
    void PlayMeterClick(int32_t sample, float volume, int32_t frequencyHz, float pan) override {
        sound_.Output.PlayExtraSampleAt(sample, volume, frequencyHz, pan);
    }

    // sound::ChannelChips
    void ChannelEnded(int32_t channel) override { oki_.ChannelEnded(channel); }
    void NECSampleEnded() override { nec_.SampleEnded(); }
    void YMZChannelEnded(int32_t channel) override { ymz_.ChannelEnded(channel); }

    chips::AY8910& AY() { return ay_; }
    chips::OKI6376& OKI() { return oki_; }
    chips::NEC7759& NEC() { return nec_; }
    chips::YMZ280B& YMZ() { return ymz_; }

  private:
    sound::SoundSystem& sound_;
    chips::AY8910 ay_;
    chips::YM2413 ym_;
    chips::OKI6376 oki_;
    chips::NEC7759 nec_;
    chips::YMZ280B ymz_;
};

}  // namespace orvex::emulator
