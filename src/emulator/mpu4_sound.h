#pragma once
// The MPU4 sound board as the program has it: the detected sound system, the
// channel refill at the board's sound tick and the meter clicks go to the
// sound side. The OKI, NEC, AY-3-8910 and YM2413 chip models come with their
// own issue; until then their writes are taken and go nowhere, and their
// lines read as an idle chip's.

#include "boards/mpu4/mpu4_services.h"
#include "sound/sound_system.h"

namespace orvex::emulator {

class MPU4SoundBoard final : public mpu4::MPU4SoundChips {
  public:
    explicit MPU4SoundBoard(sound::SoundSystem& sound) : sound_(sound) {}

    int32_t SoundSystemType() const override { return sound_.Roms.SoundSystemType; }

    void ResetOki() override {}
    void TickOki(int32_t) override {}
    void OkiWriteData(int32_t) override {}
    void OkiWriteControl(int32_t st, int32_t ch2, int32_t, int32_t) override {
        okiST_ = st;
        okiCH2_ = ch2;
    }
    int32_t OkiNAR() const override { return 0; }
    int32_t OkiBusy() const override { return 0; }
    int32_t OkiST() const override { return okiST_; }
    int32_t OkiCH2() const override { return okiCH2_; }

    void ResetNec() override {}
    void TickNec(int32_t) override {}
    void NecWritePort(int32_t) override {}
    void NecWriteControl(int32_t, int32_t) override {}
    void NecSerialClock(int32_t) override {}
    int32_t NecReady() const override { return 1; }

    void InitAY() override {}
    void AYWriteRegister(int32_t, int32_t) override {}
    int32_t AYReadRegister(int32_t) const override { return 0; }
    void AYUpdate() override {}

    void YMInitialize(int32_t, int32_t) override {}
    void YMReset() override {}
    void YMWriteReg(int32_t) override {}
    void YMWriteData(int32_t) override {}
    void YMUpdate() override {}

    void SetRefillLevel(int32_t level) override { sound_.Channels.ChannelQueueTarget = level; }
    void RefillChannel(int32_t channel) override { sound_.Refill.RefillChannel(channel); }
    void PlayMeterClick(int32_t sample, float volume, int32_t frequencyHz, float pan) override {
        sound_.Output.PlayExtraSampleAt(sample, volume, frequencyHz, pan);
    }

  private:
    sound::SoundSystem& sound_;
    int32_t okiST_ = 0;
    int32_t okiCH2_ = 0;
};

}  // namespace orvex::emulator
