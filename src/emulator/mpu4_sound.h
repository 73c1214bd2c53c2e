/*
 * Forwards the board's sound calls to emulated chips that play through one shared SoundSystem, and
 * takes that system's end-of-sample callbacks back to the chip concerned. The constructor
 * registers the object with the refill and the destructor releases it, so the SoundSystem must
 * outlive it. AttachBoard supplies the timer state that sets the OKI clock. The AY and YM2413
 * stand outside the refill callbacks and render when AYUpdate or YMUpdate is called.
 */
#pragma once
// The MPU4 sound board as the program has it: the OKI MSM6376 or NEC uPD7759
// sound card of the detected sound system, the AY-3-8910 or YM2413 add-on
// the configuration selects, the channel refill at the board's sound tick
// and the meter clicks. The chips play into the sound side's channels and
// streams; the channel refill tells them when a sample ends.

#include "boards/mpu4/mpu4_services.h"
#include "chips/ay8910/ay_8910.h"
#include "chips/okim6376/oki_6376.h"
#include "chips/ptm6840/ptm_state.h"
#include "chips/upd7759/nec_7759.h"
#include "chips/ym2413/ym_2413.h"
#include "chips/ymz280b/ymz_280b.h"
#include "sound/sound_system.h"

namespace orvex::emulator {

// One base is the face the board calls, the other the face the sound system's refill calls; both
// lead to the same chip objects.
class MPU4SoundBoard final : public mpu4::MPU4SoundChips, public sound::ChannelChips {
  public:
    explicit MPU4SoundBoard(sound::SoundSystem& sound)
        : sound_(sound), oki_(chips::OKIBoard::MPU4, sound), nec_(sound), ymz_(sound) {
        sound_.Refill.SetChips(this);
        // The callback reads the timer latches at each call, so a reprogrammed timer counts from
        // the next query on. Until AttachBoard supplies a timer the clock is 0.
        oki_.SetPTMClock([this] {
            if (soundPTM_ == nullptr) return 0;
            return chips::OKIClockFromPTM(soundPTM_->Latch[2], soundPTM_->Latch[0]);
        });
    }
    // Keeps the refill, which lives on in the sound system, from calling back into a destroyed
    // object.
    ~MPU4SoundBoard() override { sound_.Refill.ReleaseChips(this); }
    // A copy would carry an OKI clock callback bound to the first object's this, and the refill
    // would know nothing of it.
    MPU4SoundBoard(const MPU4SoundBoard&) = delete;
    MPU4SoundBoard& operator=(const MPU4SoundBoard&) = delete;

    int32_t SoundSystemType() const override { return sound_.Roms.SoundSystemType; }
    chips::SampleChipStates ChipStates() const override {
        return {&oki_.State, &nec_.State, &ymz_.State};
    }
    // These point at the chips' live records, so a write through them changes the chip itself. The
    // AY is included here but not in ChipStates; the YM2413 is in neither.
    chips::SoundChipRecords Records() override {
        return {&oki_.State, &nec_.State, &ymz_.State, &ay_.State};
    }
    // Repeats the constructor's registration, for when other chips have been set on the shared
    // refill since.
    void ClaimChannels() override { sound_.Refill.SetChips(this); }
    // The timer state is borrowed, not owned: it has to stay alive while attached. Passing null
    // detaches it and brings the OKI clock back to 0.
    void AttachBoard(const chips::PTMState* soundPTM, core::MessageLog* log) override {
        soundPTM_ = soundPTM;
        oki_.SetLog(log);
    }

    void ResetOki() override { oki_.Reset(); }
    void TickOki(int32_t cycles) override { oki_.Tick(cycles); }
    int32_t OkiQuietCycles() const override { return oki_.QuietCycles(); }
    void OkiWriteData(int32_t value) override { oki_.WriteData(value); }
    void OkiWriteControl(int32_t st, int32_t ch2, int32_t clk, int32_t dir) override {
        oki_.WriteOkiControl(st, ch2, clk, dir);
    }
    int32_t OkiNAR() const override { return oki_.State.NAR; }
    int32_t OkiBusy() const override { return oki_.State.Busy; }
    int32_t OkiST() const override { return oki_.State.ST; }
    int32_t OkiCH2() const override { return oki_.State.CH2; }

    void ResetNec() override { nec_.ResetChip(); }
    void TickNec(int32_t cycles) override { nec_.Tick(cycles); }
    int32_t NecQuietCycles() const override { return nec_.QuietCycles(); }
    void NecWritePort(int32_t value) override { nec_.WritePort(value); }
    void NecWriteControl(int32_t resetLine, int32_t startLine) override {
        nec_.WriteControl(resetLine, startLine);
    }
    void NecSerialClock(int32_t value) override { nec_.SerialClock(value); }
    // Hands on the chip's Busy field as it stands; nothing is inverted here.
    int32_t NecReady() const override { return nec_.State.Busy; }
    NecSerialLines NecSerial() const override {
        const chips::NECSound& s = nec_.State;
        return {s.SerialByte, s.SerialResetBit, s.SerialData, s.SerialClk};
    }

    void InitAY() override { ay_.AY8912_init(chips::kAYOnMPU4); }
    void AYWriteRegister(int32_t reg, int32_t value) override {
        // The latch is set along with the register, so the record names the register last written:
        // a write to register 7 leaves it at 7. AYReadRegister leaves the latch alone.
        ay_.State.RegisterLatch = reg;
        ay_.WriteRegister(reg, value);
    }
    int32_t AYReadRegister(int32_t reg) const override { return ay_.ReadRegister(reg); }
    void AYUpdate() override {
        // The queue target is fixed at 32000 here, where PSGSoundOutput takes it from its caller.
        // The AY and the YM2413 each have a stream of their own but are given the same channel
        // buffer.
        ay_.AY8912Update(sound_.Output.Audio(), sound_.Output.PSGStream, 32000,
                         sound_.Channels.ChannelBufferL);
    }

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

    // The level is stored in the shared sound system, not in this object, so it remains after this
    // object is gone.
    void SetRefillLevel(int32_t level) override { sound_.Channels.ChannelQueueTarget = level; }
    void RefillChannel(int32_t channel) override { sound_.Refill.RefillChannel(channel); }
    void PlayMeterClick(int32_t sample, float volume, int32_t frequencyHz, float pan) override {
        sound_.Output.PlayExtraSampleAt(sample, volume, frequencyHz, pan);
    }

    // sound::ChannelChips
    void ChannelEnded(int32_t channel) override { oki_.ChannelEnded(channel); }
    // The NEC callback carries no channel number, unlike those for the OKI and YMZ chips.
    void NECSampleEnded() override { nec_.SampleEnded(); }
    void YMZChannelEnded(int32_t channel) override { ymz_.ChannelEnded(channel); }

    chips::AY8910& AY() { return ay_; }
    chips::YM2413& YM() { return ym_; }
    chips::OKI6376& OKI() { return oki_; }
    chips::NEC7759& NEC() { return nec_; }
    // The MPU4 has no YMZ280B; its record is kept for the debug window and
    // the saved state.
    chips::YMZ280B& YMZ() { return ymz_; }

  private:
    sound::SoundSystem& sound_;
    // The AY and YM2413 are built without the sound system and get its output at each update; the
    // three sample chips below take it at construction.
    chips::AY8910 ay_;
    chips::YM2413 ym_;
    chips::OKI6376 oki_;
    chips::NEC7759 nec_;
    chips::YMZ280B ymz_;
    // Set by AttachBoard and null before that, which the OKI clock callback checks for.
    const chips::PTMState* soundPTM_ = nullptr;
};

}  // namespace orvex::emulator
