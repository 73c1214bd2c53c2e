#pragma once
// The M1's sound chips as its map and loop drive them. The board keeps its
// AY-3-8912 itself (it is part of its state) and plays it through the PSG
// output it shares with the System 85 and System 83; the sample chips and
// the YM2413 are the sound side's. The program wires the real chips; tests
// and silent runs use the recording stand-in.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "boards/common/psg_output.h"
#include "chips/services.h"

namespace orvex::m1sys85 {

// The M1's sample chip (OKI MSM6376 or NEC uPD7759, by the sound ROMs) and
// its YM2413.
class M1SoundChips : public boards::PSGOutput {
  public:
    // 0 none, 1 OKI MSM6376, 2 NEC uPD7759.
    virtual int32_t SoundSystemType() const = 0;
    virtual void SetRefillLevel(int32_t bytes) = 0;
    virtual void RefillChannel(int32_t channel) = 0;

    virtual void ResetOki() = 0;
    virtual void TickOki(int32_t cycles) = 0;
    virtual void OkiLatchSample(int32_t value) = 0;
    virtual void OkiWriteControl(int32_t st, int32_t ch2, int32_t clk, int32_t dir) = 0;
    virtual int32_t OkiNAR() const = 0;
    virtual int32_t OkiST() const = 0;
    virtual int32_t OkiCH2() const = 0;
    // Called when a timer tick raises NAR: the M1 takes it as its sample
    // chip's FIRQ request.
    virtual void SetOkiReady(std::function<void()> ready) = 0;

    virtual void ResetNec() = 0;
    virtual void NecResetLine() = 0;
    virtual void TickNec(int32_t cycles) = 0;
    // Sample `number` of `bank` from the sample table, started on sample
    // channel 0; the chip is then not ready.
    virtual void NecStartSample(int32_t number, int32_t bank) = 0;
    virtual int32_t NecReady() const = 0;
    virtual int32_t NecCurrentSample() const = 0;
    virtual bool SampleChannelPlaying(int32_t channel) const = 0;

    virtual void YMInitialize(int32_t clockHz, int32_t rateHz) = 0;
    virtual void YMReset() = 0;
    virtual void YMWriteReg(int32_t value) = 0;
    virtual void YMWriteData(int32_t value) = 0;
    virtual void YMUpdate() = 0;
};

// Records what the board asked of the chips; line levels are settable.
class RecordingM1Sound final : public M1SoundChips {
  public:
    struct Write {
        std::string chip;
        int32_t a = 0;
        int32_t b = 0;
    };

    void AYUpdate(chips::AY8910&, int32_t queueTarget) override {
        ++ayUpdates;
        psgQueueTarget = queueTarget;
    }
    int32_t SoundSystemType() const override { return soundSystemType; }
    void SetRefillLevel(int32_t bytes) override { refillLevel = bytes; }
    void RefillChannel(int32_t) override {}

    void ResetOki() override { Record("OKI reset"); }
    void TickOki(int32_t) override {}
    void OkiLatchSample(int32_t value) override { Record("OKI sample", value); }
    void OkiWriteControl(int32_t st, int32_t ch2, int32_t clk, int32_t dir) override {
        okiST = st;
        okiCH2 = ch2;
        Record("OKI control", st | ch2 << 1 | clk << 2 | dir << 3);
    }
    int32_t OkiNAR() const override { return okiNAR; }
    int32_t OkiST() const override { return okiST; }
    int32_t OkiCH2() const override { return okiCH2; }
    void SetOkiReady(std::function<void()> ready) override { okiReady = std::move(ready); }

    void ResetNec() override { Record("NEC reset"); }
    void NecResetLine() override { Record("NEC reset line"); }
    void TickNec(int32_t) override {}
    void NecStartSample(int32_t number, int32_t bank) override {
        necCurrent = number;
        necReady = 0;
        Record("NEC start", number, bank);
    }
    int32_t NecReady() const override { return necReady; }
    int32_t NecCurrentSample() const override { return necCurrent; }
    bool SampleChannelPlaying(int32_t) const override { return channelPlaying; }

    void YMInitialize(int32_t clockHz, int32_t rateHz) override {
        Record("YM init", clockHz, rateHz);
    }
    void YMReset() override { Record("YM reset"); }
    void YMWriteReg(int32_t value) override { Record("YM reg", value); }
    void YMWriteData(int32_t value) override { Record("YM data", value); }
    void YMUpdate() override {}

    int32_t soundSystemType = 0;
    int32_t refillLevel = 0;
    int32_t okiNAR = 0, okiST = 0, okiCH2 = 0;
    std::function<void()> okiReady;
    int32_t necReady = 1, necCurrent = 0;
    bool channelPlaying = false;
    int64_t ayUpdates = 0;
    int32_t psgQueueTarget = 0;
    // Bounded: a long headless run must not grow without limit.
    static constexpr size_t kMaxWrites = 4096;
    std::vector<Write> writes;

  private:
    void Record(const char* chip, int32_t a = 0, int32_t b = 0) {
        if (writes.size() < kMaxWrites) writes.push_back({chip, a, b});
    }
};

}  // namespace orvex::m1sys85
