#pragma once
// The sample channels' refill: at the board's sound tick each fed channel's
// streams are topped up to the queue target with the next stretch of its
// sample. OKI and NEC channels copy the PCM decoded at load; YMZ280B
// channels decode the sound memory live with their loop points. The chips
// hear of a sample's end through ChannelChips; without chips installed (the
// sound tool alone) the refill runs on its own.

#include <cstdint>

#include "sound/inline_sound.h"
#include "sound/sample_tables.h"
#include "sound/sound_roms.h"
#include "sound/sound_settings.h"

namespace orvex::sound {

class SoundOutput;

// What the sample-playing chips learn from the channel decode.
class ChannelChips {
  public:
    virtual ~ChannelChips() = default;
    // An OKI channel (0 or 1) reached its sample's end.
    virtual void ChannelEnded(int32_t channel) = 0;
    // The NEC sample ended: the chip's busy line falls after its timer.
    virtual void NECSampleEnded() = 0;
    // A YMZ280B channel reached its end address: its status bit is set.
    virtual void YMZChannelEnded(int32_t channel) = 0;
};

class SampleChannels {
  public:
    SampleChannels(SampleChannelState& state, const SoundROMState& roms, const SampleTables& tables,
                   AdpcmState& adpcm, const SoundSettings& settings, SoundOutput& output)
        : s_(state),
          roms_(roms),
          tables_(tables),
          adpcm_(adpcm),
          settings_(settings),
          output_(output) {}

    void SetChips(ChannelChips* chips) { chips_ = chips; }
    // Chips going away give up the signals, unless another board's chips
    // have taken them since.
    void ReleaseChips(const ChannelChips* chips) {
        if (chips_ == chips) chips_ = nullptr;
    }

    void RefillChannel(int32_t channel);
    void UpdateSound(int32_t channel, int32_t steps);

  private:
    void DecodeTable(int32_t c, int32_t n, bool oki);
    void DecodeYMZ(int32_t c, int32_t n);
    void SetRate(int32_t c, float hz);

    SampleChannelState& s_;
    const SoundROMState& roms_;
    const SampleTables& tables_;
    AdpcmState& adpcm_;
    const SoundSettings& settings_;
    SoundOutput& output_;
    ChannelChips* chips_ = nullptr;
};

}  // namespace orvex::sound
