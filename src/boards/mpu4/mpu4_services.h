#pragma once
// What the MPU4 board reaches of its sound board: the sample chips, the
// AY-3-8910 or YM2413 add-on, the channel refill and the meter clicks. The
// program wires the real chips (emulator/mpu4_sound.h); tests and silent
// runs use the recording stand-in.

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "boards/common/board_services.h"
#include "boards/common/board_sound.h"
#include "chips/services.h"

namespace orvex::core {
class MessageLog;
}
namespace orvex::chips {
struct PTMState;
}

namespace orvex::mpu4 {

// The sound board's chips as the memory map and the main loop drive them.
class MPU4SoundChips : public boards::BoardSound {
  public:
    // 0 none, 1 OKI MSM6376, 2 NEC uPD7759: what the sound ROMs held.
    virtual int32_t SoundSystemType() const = 0;

    // The board that drives the chips: its sound PTM (the OKI's sample
    // clock) and its status log. The last board made attaches; the chips
    // outlive no board they serve, since only a board drives them.
    virtual void AttachBoard(const chips::PTMState* /*soundPTM*/, core::MessageLog* /*log*/) {}
    // The board resetting takes the sample channels' end-of-sample signals
    // for these chips (another board's chips may have had them).
    virtual void ClaimChannels() {}

    virtual void ResetOki() = 0;
    virtual void TickOki(int32_t cycles) = 0;
    // Any total of cycles below this, handed to TickOki in one go, changes
    // what the chip's lines show no more than handing it over pass by pass.
    virtual int32_t OkiQuietCycles() const = 0;
    virtual void OkiWriteData(int32_t value) = 0;
    virtual void OkiWriteControl(int32_t st, int32_t ch2, int32_t volClock, int32_t volDir) = 0;
    // Line levels NAR, BUSY, ST and CH2, each 0 or 1.
    virtual int32_t OkiNAR() const = 0;
    virtual int32_t OkiBusy() const = 0;
    virtual int32_t OkiST() const = 0;
    virtual int32_t OkiCH2() const = 0;

    virtual void ResetNec() = 0;
    virtual void TickNec(int32_t cycles) = 0;
    // The same for TickNec.
    virtual int32_t NecQuietCycles() const = 0;
    virtual void NecWritePort(int32_t value) = 0;
    virtual void NecWriteControl(int32_t resetLine, int32_t startLine) = 0;
    virtual void NecSerialClock(int32_t value) = 0;
    virtual int32_t NecReady() const = 0;
    // The NEC's serial receiver as the hardware window shows it: the last
    // byte taken and the reset, data and clock lines; all 0 without the chip.
    struct NecSerialLines {
        int32_t Byte = 0, Reset = 0, Data = 0, Clock = 0;
    };
    virtual NecSerialLines NecSerial() const { return {}; }

    virtual void InitAY() = 0;
    virtual void AYWriteRegister(int32_t reg, int32_t value) = 0;
    virtual int32_t AYReadRegister(int32_t reg) const = 0;
    virtual void AYUpdate() = 0;

    virtual void YMInitialize(int32_t clockHz, int32_t rateHz) = 0;
    virtual void YMReset() = 0;
    virtual void YMWriteReg(int32_t value) = 0;
    virtual void YMWriteData(int32_t value) = 0;
    virtual void YMUpdate() = 0;

    virtual void SetRefillLevel(int32_t level) = 0;
    virtual void RefillChannel(int32_t channel) = 0;

    // A meter's click: an extra-sound sample at its own frequency.
    virtual void PlayMeterClick(int32_t sample, float volume, int32_t frequencyHz, float pan) = 0;
};

// Records every write and answers reads with settable line levels: the
// board's tests and silent runs use it in place of the chips.
class RecordingSoundChips final : public MPU4SoundChips {
  public:
    struct Write {
        std::string chip;
        int32_t a = 0;
        int32_t b = 0;
    };

    int32_t SoundSystemType() const override { return soundSystemType; }

    void ResetOki() override { Record("OKI reset"); }
    void TickOki(int32_t) override {}
    int32_t OkiQuietCycles() const override { return INT32_MAX; }
    void OkiWriteData(int32_t value) override { Record("OKI data", value); }
    void OkiWriteControl(int32_t st, int32_t ch2, int32_t volClock, int32_t volDir) override {
        okiST = st;
        okiCH2 = ch2;
        Record("OKI control", st | ch2 << 1 | volClock << 2 | volDir << 3);
    }
    int32_t OkiNAR() const override { return okiNAR; }
    int32_t OkiBusy() const override { return okiBusy; }
    int32_t OkiST() const override { return okiST; }
    int32_t OkiCH2() const override { return okiCH2; }

    void ResetNec() override { Record("NEC reset"); }
    void TickNec(int32_t) override {}
    int32_t NecQuietCycles() const override { return INT32_MAX; }
    void NecWritePort(int32_t value) override { Record("NEC port", value); }
    void NecWriteControl(int32_t resetLine, int32_t startLine) override {
        Record("NEC control", resetLine, startLine);
    }
    void NecSerialClock(int32_t value) override { Record("NEC serial", value); }
    int32_t NecReady() const override { return necReady; }
    NecSerialLines NecSerial() const override { return necSerial; }

    void InitAY() override { Record("AY init"); }
    void AYWriteRegister(int32_t reg, int32_t value) override { Record("AY reg", reg, value); }
    int32_t AYReadRegister(int32_t) const override { return 0; }
    void AYUpdate() override {}

    void YMInitialize(int32_t clockHz, int32_t rateHz) override {
        Record("YM init", clockHz, rateHz);
    }
    void YMReset() override { Record("YM reset"); }
    void YMWriteReg(int32_t value) override { Record("YM reg", value); }
    void YMWriteData(int32_t value) override { Record("YM data", value); }
    void YMUpdate() override {}

    void SetRefillLevel(int32_t level) override { refillLevel = level; }
    void RefillChannel(int32_t) override {}
    void PlayMeterClick(int32_t sample, float, int32_t frequencyHz, float) override {
        Record("click", sample, frequencyHz);
    }

    int32_t soundSystemType = 0;
    int32_t okiNAR = 0, okiBusy = 0, okiST = 0, okiCH2 = 0;
    int32_t necReady = 1;
    NecSerialLines necSerial;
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

// The money kinds and the shared services' test doubles, as the MPU4's own
// code names them.
using boards::CountingFrameSink;
using boards::MoneyKind;
using boards::RecordingOnlineMoney;
using boards::RecordingSamples;
using boards::RecordingStatistics;

}  // namespace orvex::mpu4
