/*
 * Passes the M1 board's sound calls to its chip objects, which play through one borrowed
 * SoundSystem that must outlive this object. A reset of either sample chip also registers this
 * object with the system's Refill; from then on channel ends come back through the ChannelChips
 * methods to the chip they concern. The board's status queries read the same State records the
 * chips work on, and the record getters hand out their addresses.
 */
#pragma once
// The M1's sound as the program has it: its OKI MSM6376 or NEC uPD7759 (by
// the sound ROMs) and its YM2413, and the output of the AY-3-8912 the board
// keeps itself, playing into the sound side's channels and streams. The
// M1's reset claims the sample channels' end signals for its chips.

#include "boards/m1sys85/sound_services.h"
#include "chips/okim6376/oki_6376.h"
#include "chips/upd7759/nec_7759.h"
#include "chips/ym2413/ym_2413.h"
#include "emulator/psg_sound_output.h"
#include "sound/sound_system.h"

namespace orvex::emulator {

class M1SoundBoard final : public m1sys85::M1SoundChips, public sound::ChannelChips {
  public:
    explicit M1SoundBoard(sound::SoundSystem& sound)
        : sound_(sound), psg_(sound), oki_(chips::OKIBoard::M1, sound), nec_(sound) {}
    // Refill was given this object's address by Claim, so it is told to let go before the chips
    // are destroyed.
    ~M1SoundBoard() override { sound_.Refill.ReleaseChips(this); }
    // A copy would have its own chips while Refill still pointed at the first object, so copying
    // is barred.
    M1SoundBoard(const M1SoundBoard&) = delete;
    M1SoundBoard& operator=(const M1SoundBoard&) = delete;

    void AYUpdate(chips::AY8910& ay, int32_t queueTarget) override {
        psg_.AYUpdate(ay, queueTarget);
    }
    int32_t SoundSystemType() const override { return sound_.Roms.SoundSystemType; }
    // The M1 has no YMZ280B of its own.
    chips::SampleChipStates ChipStates() const override { return {&oki_.State, &nec_.State}; }
    chips::SoundChipRecords Records() override { return {&oki_.State, &nec_.State}; }
    void SetRefillLevel(int32_t bytes) override { sound_.Channels.ChannelQueueTarget = bytes; }
    void RefillChannel(int32_t channel) override { sound_.Refill.RefillChannel(channel); }

    void ResetOki() override {
        // Claimed before the chip resets, so an end raised during the reset already comes here.
        Claim();
        oki_.Reset();
    }
    void TickOki(int32_t cycles) override { oki_.Tick(cycles); }
    void OkiLatchSample(int32_t value) override { oki_.LatchSample(value); }
    void OkiWriteControl(int32_t st, int32_t ch2, int32_t clk, int32_t dir) override {
        oki_.WriteOkiControl(st, ch2, clk, dir);
    }
    int32_t OkiNAR() const override { return oki_.State.NAR; }
    int32_t OkiST() const override { return oki_.State.ST; }
    int32_t OkiCH2() const override { return oki_.State.CH2; }
    void SetOkiReady(std::function<void()> ready) override { oki_.SetSoundReady(std::move(ready)); }

    void ResetNec() override {
        Claim();
        nec_.ResetChip();
    }
    void NecResetLine() override { nec_.ResetLine(); }
    void TickNec(int32_t cycles) override { nec_.Tick(cycles); }
    // The number is a byte; rows past the lookup's 128 play nothing.
    void NecStartSample(int32_t number, int32_t bank) override {
        chips::NECSound& s = nec_.State;
        // Number 0x105 with bank 3 becomes sample 5 in bank 1, while number 200 passes the mask
        // but fails the row test below and gives tune 0.
        s.SampleNumber = number & 0xFF;
        s.Bank = bank & 1;
        const auto row = static_cast<size_t>(s.SampleNumber);
        s.Tune = row < sound_.Tables.NECSampleLookup.size()
                     ? sound_.Tables.NECSampleLookup[row][static_cast<size_t>(s.Bank)]
                     : 0;
        nec_.StartChannel(0, sound_.Settings.StereoEnable, 0);
        // Cleared after StartChannel, so NecReady returns 0 straight after a start whatever that
        // call left in Busy.
        s.Busy = 0;
    }
    int32_t NecReady() const override { return nec_.State.Busy; }
    int32_t NecCurrentSample() const override { return nec_.State.Tune; }
    bool SampleChannelPlaying(int32_t channel) const override {
        // A negative channel would turn into a huge index in the cast below, so out-of-range
        // channels answer false first.
        if (channel < 0 || channel >= sound::kSampleChannels) return false;
        return sound_.Channels.Inline.Playing[static_cast<size_t>(channel)] != 0;
    }

    void YMInitialize(int32_t clockHz, int32_t rateHz) override {
        ym_.YMInitialize(clockHz, rateHz);
    }
    void YMReset() override { ym_.YMReset(); }
    void YMWriteReg(int32_t value) override { ym_.YMWriteReg(value); }
    void YMWriteData(int32_t value) override { ym_.YMWriteData(value); }
    // ym_ is built without the sound system, so the audio layer, stream and buffer are passed in
    // on each call.
    void YMUpdate() override {
        ym_.YM2413Update(sound_.Output.Audio(), sound_.Output.SynthStream,
                         sound_.Channels.ChannelBufferL);
    }

    // sound::ChannelChips
    void ChannelEnded(int32_t channel) override { oki_.ChannelEnded(channel); }
    void NECSampleEnded() override { nec_.SampleEnded(); }
    void YMZChannelEnded(int32_t) override {}

    chips::YM2413& YM() { return ym_; }
    chips::OKI6376& OKI() { return oki_; }
    chips::NEC7759& NEC() { return nec_; }

  private:
    void Claim() { sound_.Refill.SetChips(this); }

    sound::SoundSystem& sound_;
    PSGSoundOutput psg_;
    chips::YM2413 ym_;
    chips::OKI6376 oki_;
    chips::NEC7759 nec_;
};

}  // namespace orvex::emulator
