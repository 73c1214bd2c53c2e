#pragma once
// What the Scorpion boards reach of their sound: the NEC uPD7759, the
// YMZ280B and YM2413 of the Scorpion 2, the AY-3-8910 and OKI MSM6376 of
// the Scorpion 1, the channel refill and the meter clicks. The program wires
// the chips (emulator/scorpion_sound.h); tests and silent runs record.

#include <cstdint>
#include <string>
#include <vector>

#include "boards/common/board_sound.h"
#include "chips/services.h"

namespace orvex::scorpion {

class ScorpSoundChips : public boards::BoardSound {
  public:
    // The board resetting takes the sample channels' end-of-sample signals
    // for its chips.
    virtual void ClaimChannels() {}
    // 0 none, 1 OKI, 2 NEC, 4 YMZ280B: what the sound ROMs held.
    virtual int32_t SoundSystemType() const = 0;

    virtual void NecResetChip() = 0;
    virtual void NecResetLine() = 0;
    virtual void NecTick(int32_t cycles) = 0;
    // 1 while the chip is idle, 0 while a sample plays.
    virtual int32_t NecBusy() const = 0;
    // Scorpion 2: the bank bits of the control latch (value AND 2).
    virtual void NecBankBits(int32_t bits) = 0;
    // Scorpion 2: the data byte, then a start of the sample it names.
    virtual void NecStartLatched(int32_t value) = 0;
    // Scorpion 1: a sample of bank 0 started on the idle chip, or the stop.
    virtual void NecStartSample(int32_t sample) = 0;
    virtual void NecStop() = 0;

    virtual void YmzReset() = 0;
    virtual void YmzSelectRegister(int32_t value) = 0;
    virtual void YmzWriteRegister(int32_t value) = 0;
    virtual int32_t YmzReadMemory() = 0;
    virtual int32_t YmzReadStatus() = 0;

    virtual void YMInitialize(int32_t clockHz, int32_t rateHz) = 0;
    virtual void YMReset() = 0;
    virtual void YMWriteReg(int32_t value) = 0;
    virtual void YMWriteData(int32_t value) = 0;
    virtual void YMUpdate() = 0;

    virtual void AYInit() = 0;
    virtual void AYReset() = 0;
    // addressFlag 1 latches a register number, 0 writes the latched one.
    virtual void AYWrite(int32_t value, int32_t addressFlag) = 0;
    virtual void AYUpdate() = 0;

    virtual void OkiReset() = 0;
    virtual void OkiTick(int32_t cycles) = 0;
    virtual void OkiLatchSample(int32_t value) = 0;
    virtual void OkiWriteStart(int32_t value) = 0;
    virtual int32_t OkiBusy() const = 0;

    virtual void SetRefillLevel(int32_t level) = 0;
    virtual void RefillChannel(int32_t channel) = 0;
    virtual void PlayMeterClick(int32_t sample, float volume, int32_t frequencyHz, float pan) = 0;
};

// Records every write: the boards' tests and silent runs use it.
class RecordingScorpSound : public ScorpSoundChips {
  public:
    struct Write {
        std::string chip;
        int32_t a = 0;
        int32_t b = 0;
    };

    int32_t SoundSystemType() const override { return soundSystemType; }

    void NecResetChip() override { Record("NEC reset chip"); }
    void NecResetLine() override { Record("NEC reset line"); }
    void NecTick(int32_t) override {}
    int32_t NecBusy() const override { return necBusy; }
    void NecBankBits(int32_t bits) override { Record("NEC bank", bits); }
    void NecStartLatched(int32_t value) override { Record("NEC start", value); }
    void NecStartSample(int32_t sample) override {
        Record("NEC sample", sample);
        necBusy = 0;
    }
    void NecStop() override {
        Record("NEC stop");
        necBusy = 1;
    }

    void YmzReset() override { Record("YMZ reset"); }
    void YmzSelectRegister(int32_t value) override { Record("YMZ select", value); }
    void YmzWriteRegister(int32_t value) override { Record("YMZ write", value); }
    int32_t YmzReadMemory() override { return 0; }
    int32_t YmzReadStatus() override { return 0; }

    void YMInitialize(int32_t clockHz, int32_t rateHz) override {
        Record("YM init", clockHz, rateHz);
    }
    void YMReset() override { Record("YM reset"); }
    void YMWriteReg(int32_t value) override { Record("YM reg", value); }
    void YMWriteData(int32_t value) override { Record("YM data", value); }
    void YMUpdate() override {}

    void AYInit() override { Record("AY init"); }
    void AYReset() override { Record("AY reset"); }
    void AYWrite(int32_t value, int32_t addressFlag) override { Record("AY", value, addressFlag); }
    void AYUpdate() override {}

    void OkiReset() override { Record("OKI reset"); }
    void OkiTick(int32_t) override {}
    void OkiLatchSample(int32_t value) override { Record("OKI latch", value); }
    void OkiWriteStart(int32_t value) override { Record("OKI start", value); }
    int32_t OkiBusy() const override { return okiBusy; }

    void SetRefillLevel(int32_t level) override { refillLevel = level; }
    void RefillChannel(int32_t) override {}
    void PlayMeterClick(int32_t sample, float, int32_t frequencyHz, float) override {
        Record("click", sample, frequencyHz);
    }

    // The writes of one chip, in order.
    std::vector<Write> Of(const std::string& chip) const {
        std::vector<Write> out;
        for (const Write& w : writes)
            if (w.chip == chip) out.push_back(w);
        return out;
    }

    int32_t soundSystemType = 0;
    int32_t necBusy = 1;
    int32_t okiBusy = 0;
    int32_t refillLevel = 0;
    // Bounded: a program writing a chip every instruction must not exhaust
    // memory in a long headless run.
    static constexpr size_t kMaxWrites = 4096;
    std::vector<Write> writes;

  private:
    void Record(const char* chip, int32_t a = 0, int32_t b = 0) {
        if (writes.size() < kMaxWrites) writes.push_back({chip, a, b});
    }
};

}  // namespace orvex::scorpion
