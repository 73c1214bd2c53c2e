/*
 * Keeps a sample channel's left and right streams fed. RefillChannel measures the left queue and
 * asks UpdateSound for the shortfall; that clears two scratch buffers, lets DecodeTable or
 * DecodeYMZ fill them, and pushes them. One step stands for up to two values a side, so n steps
 * push 2n values to both streams. Positions, loop state and the end flag live in the shared
 * channel state, so a call carries on where the last one stopped.
 */
#include "sound/sample_channels.h"

#include <algorithm>

#include "sound/sound_output.h"

namespace orvex::sound {

namespace audio = platform::audio;

void SampleChannels::SetRate(int32_t c, float hz) {
    const auto i = static_cast<size_t>(c);
    output_.Audio().ChannelSetAttribute(s_.Inline.StreamL[i], audio::Attribute::Frequency, hz);
    output_.Audio().ChannelSetAttribute(s_.Inline.StreamR[i], audio::Attribute::Frequency, hz);
}

void SampleChannels::RefillChannel(int32_t channel) {
    if (channel < 0 || channel >= kSampleChannels) return;
    const audio::Handle left = s_.Inline.StreamL[static_cast<size_t>(channel)];
    const int64_t queued = left != 0 ? output_.Audio().ChannelGetData(left) : -1;
    // A stream the library no longer knows is rebuilt like a missing one.
    if (left == 0 || queued < 0) {
        output_.InitBassSound();
        return;
    }
    // With a target of 4000 and 1500 queued, 1000 steps are asked for. The left stream speaks for
    // both, as they are pushed equal blocks.
    if (2 * queued > s_.ChannelQueueTarget) return;
    UpdateSound(channel, static_cast<int32_t>(s_.ChannelQueueTarget - 2 * queued));
}

void SampleChannels::UpdateSound(int32_t channel, int32_t steps) {
    if (channel < 0 || channel >= kSampleChannels || steps <= 0) return;
    const int32_t n = steps;
    const auto i = static_cast<size_t>(channel);
    audio::AudioLibrary& a = output_.Audio();
    if (s_.Inline.Playing[i] <= 0) {
        // A channel at rest pushes silence: the library counts it, with no
        // block of zeros written and read back.
        a.StreamPutSilence(s_.Inline.StreamL[i], static_cast<size_t>(2 * n));
        a.StreamPutSilence(s_.Inline.StreamR[i], static_cast<size_t>(2 * n));
        return;
    }
    // Reused between calls: the refill allocates only when a block grows.
    // The decode writes at most the 2n values pushed and leaves the rest of
    // them silent.
    s_.ChannelBufferL.assign(static_cast<size_t>(2 * n), 0);
    s_.ChannelBufferR.assign(static_cast<size_t>(2 * n), 0);
    const int32_t type = roms_.SoundSystemType;
    if (type == 1 || type == 2)
        DecodeTable(channel, n, type == 1);
    else
        DecodeYMZ(channel, n);
    const std::span<const int16_t> left(s_.ChannelBufferL.data(), static_cast<size_t>(2 * n));
    const std::span<const int16_t> right(s_.ChannelBufferR.data(), static_cast<size_t>(2 * n));
    // DecodeYMZ fills the left buffer alone, so a type 4 board sends that one to both sides, as
    // does any board with stereo off.
    a.StreamPutData(s_.Inline.StreamL[i], left);
    if (roms_.SoundSystemType == 4 || settings_.StereoEnable == 0)
        a.StreamPutData(s_.Inline.StreamR[i], left);
    else
        a.StreamPutData(s_.Inline.StreamR[i], right);
}

// Copies the left side for all n steps, then the right with its own position. A row number outside
// the table gives length 0, which counts as ended. An idle step moves k by one and a playing step
// by two, so k never passes 2n.
void SampleChannels::DecodeTable(int32_t c, int32_t n, bool oki) {
    InlineSound& in = s_.Inline;
    const auto i = static_cast<size_t>(c);
    const int32_t r = s_.CurrentSample[i];
    const SampleRow* row = nullptr;
    if (oki && r >= 0 && r < kSampleRows) row = &tables_.OKISampleTable[static_cast<size_t>(r)];
    if (!oki && r >= 0 && r < kNECRows) row = &tables_.NECSampleTable[static_cast<size_t>(r)];
    static const std::vector<int16_t> kNone;
    const std::vector<int16_t>& pcm =
        row != nullptr ? tables_.DecodedSamples[static_cast<size_t>(r)] : kNone;
    const int32_t len = row != nullptr ? row->Samples : 0;
    // A row without its PCM (skipped at load) plays as silence.
    auto value = [&pcm](int32_t position) {
        return position >= 0 && static_cast<size_t>(position) < pcm.size()
                   ? pcm[static_cast<size_t>(position)]
                   : int16_t{0};
    };
    if (in.PositionL[i] == 0 && row != nullptr) SetRate(c, static_cast<float>(row->Rate));

    for (int32_t k = 0, m = n; m != 0;) {
        if (in.PositionL[i] >= len) {
            if (in.Looping[i]) {
                in.PositionL[i] = in.EndOfSample[i] = 0;
                // An empty looping sample would go back to 0 for ever without using up a step.
                if (len <= 0) break;
                continue;
            }
            ++k;
            --m;
        } else {
            s_.ChannelBufferL[static_cast<size_t>(k)] = value(in.PositionL[i]);
            s_.ChannelBufferL[static_cast<size_t>(k + 1)] = value(in.PositionL[i] + 1);
            in.PositionL[i] += 2;
            k += 2;
            --m;
        }
    }
    for (int32_t k = 0, m = n; m != 0;) {
        // Each count of the delay uses one step and leaves one value silent before the right
        // side's first value.
        if (in.PositionR[i] == 0 && settings_.StereoEnable != 0 && in.StereoCurrentDelay[i] != 0) {
            --in.StereoCurrentDelay[i];
            ++k;
            --m;
            continue;
        }
        if (in.PositionR[i] >= len) in.EndOfSample[i] = 1;
        if (in.EndOfSample[i] != 0) {
            if (in.Looping[i]) {
                in.PositionR[i] = in.EndOfSample[i] = 0;
                if (len <= 0) break;
                continue;
            }
            ++k;
            --m;
            // The end is reported from the right pass, which finishes last under a delay, and
            // again for each step left in the block, so the chips must bear repeated calls.
            if (oki) {
                if (c <= 1 && chips_) chips_->ChannelEnded(c);
            } else {
                in.Playing[0] = 0;
                if (chips_) chips_->NECSampleEnded();
            }
            continue;
        }
        s_.ChannelBufferR[static_cast<size_t>(k)] = value(in.PositionR[i]);
        s_.ChannelBufferR[static_cast<size_t>(k + 1)] = value(in.PositionR[i] + 1);
        in.PositionR[i] += 2;
        k += 2;
        --m;
    }
}

// Turns one byte a step into two values. The loop end is tested before the end address, so when
// both are equal the sample loops while the key is on; with the key off it runs on to its end.
void SampleChannels::DecodeYMZ(int32_t c, int32_t n) {
    InlineSound& in = s_.Inline;
    const auto i = static_cast<size_t>(c);
    for (int32_t k = 0, m = n; m != 0; --m) {
        if (in.PositionL[i] == in.StartAddr[i]) {
            SetRate(c, static_cast<float>((in.Rate[i] + 1) * 44100.0 / 256.0));
            adpcm_.YMZStep[i] = 127;
            adpcm_.YMZSignal[i] = 0;
        }
        // Saved on the first pass only and put back at each jump: the loop's bytes decode the same
        // again only from the signal and step they first met.
        if (in.Looping[i] && in.PositionL[i] == in.StartLoop[i] && in.LoopCount[i] == 0) {
            in.LoopSignal[i] = adpcm_.YMZSignal[i];
            in.LoopStep[i] = adpcm_.YMZStep[i];
        }
        if (in.Looping[i] && in.PositionL[i] == in.EndLoop[i] && in.KeyOn[i]) {
            ++in.LoopCount[i];
            in.PositionL[i] = in.StartLoop[i];
            adpcm_.YMZStep[i] = in.LoopStep[i];
            adpcm_.YMZSignal[i] = in.LoopSignal[i];
        }
        // A position past the sound memory ends the sample as its end address would.
        if (in.PositionL[i] == in.EndAddr[i] || in.PositionL[i] < 0 ||
            in.PositionL[i] >= kSoundROMSize) {
            // EndOfSample and Playing are written after this call, so values the chip gives them
            // inside it do not last.
            if (chips_) chips_->YMZChannelEnded(c);
            in.EndOfSample[i] = 1;
            in.Playing[i] = 0;
            ++k;
            continue;
        }
        if (in.Playing[i] <= 0) {
            ++k;
            continue;
        }
        const int32_t b = roms_.B(in.PositionL[i]);
        s_.ChannelBufferL[static_cast<size_t>(k)] =
            static_cast<int16_t>(YMZStep(adpcm_, c, b >> 4));
        s_.ChannelBufferL[static_cast<size_t>(k + 1)] =
            static_cast<int16_t>(YMZStep(adpcm_, c, b & 15));
        k += 2;
        ++in.PositionL[i];
    }
}

}  // namespace orvex::sound
