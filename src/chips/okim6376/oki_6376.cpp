/*
 * Turns a sound program's port writes into playback on two sample channels and keeps the NAR and
 * Busy lines the program polls. Data writes latch a sample number, and control edges then start
 * it, queue it or stop playback. StartChannel sets volume, rate and position for the mixer; when a
 * sample finishes, ChannelEnded starts the queued one or marks the channel idle. Both lines go low
 * in the course of starts and return high through timers in TickTimers. WriteStart is the simple
 * one-channel control, WriteOkiControl the full two-channel one.
 */
#include "chips/okim6376/oki_6376.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "core/common/status_log.h"
#include "sound/sound_system.h"

namespace orvex::chips {

namespace {
// Rounds to nearest, with exact halves going to the even number in the default rounding mode, so
// 2.5 gives 2.
int32_t Rnd(double x) {
    return static_cast<int32_t>(std::nearbyint(x));
}

// The chip's clock on the M1 and the Scorpion 1, whose sound ROM tables give
// 16,000 Hz for a divider of 8.
constexpr double kFixedClock = 128000.0;
}  // namespace

// Timer 3 is split into its low byte L and high byte M. With L = 3, M = 4 and T = 1 the inner
// value is floor(17 / 4 + 0.5) = 4, and the clock is 4 * 1720000 / 20 = 344000. Adding 1 to L and
// M keeps the divisor above zero.
int32_t OKIClockFromPTM(int32_t timer3Latch, int32_t timer1Latch) {
    const double L = timer3Latch & 0xFF;
    const double M = (timer3Latch >> 8) & 0xFF;
    const double T = timer1Latch;
    const double inner = std::floor(((L + 1) * M + 1) / (2 * T + 2) + 0.5);
    return Rnd(inner * 1720000.0 / ((L + 1) * (M + 1)));
}

void OKI6376::Message(const std::string& text) {
    if (log_) log_->OutMSG(text, 0);
}

// Clears the state except the fields copied back below, so a sample number latched before the
// reset survives it. Loading both timers makes NAR and Busy go high after the line delay.
void OKI6376::Reset() {
    OKISound& s = State;
    const OKISound kept = s;
    s = OKISound{};
    s.Bank = kept.Bank;
    s.Buf = kept.Buf;
    s.Wait1 = kept.Wait1;
    s.Wait2 = kept.Wait2;
    s.OKISpare1 = kept.OKISpare1;
    s.OKISpare2 = kept.OKISpare2;
    s.NARTimer = kOKILineDelay;
    s.BusyTimer = kOKILineDelay;
}

void OKI6376::TickTimers(int32_t cycles) {
    OKISound& s = State;
    const int32_t narBefore = s.NAR;
    if (s.NARTimer > 0) {
        s.NARTimer -= cycles;
        if (s.NARTimer <= 0) s.NAR = 1;
    }
    if (s.BusyTimer > 0) {
        s.BusyTimer -= cycles;
        if (s.BusyTimer <= 0) s.Busy = 1;
    }
    // Called last, and only when NAR goes from 0 to 1, so the callback finds both lines up to
    // date.
    if (narBefore == 0 && s.NAR == 1 && ready_) ready_();
}

// Tells how many cycles can pass before a line timer runs out. Stopped timers count as INT32_MAX,
// so they never win the minimum: 300 and 0 give 300.
int32_t OKI6376::QuietCycles() const {
    const OKISound& s = State;
    return std::min(s.NARTimer > 0 ? s.NARTimer : INT32_MAX,
                    s.BusyTimer > 0 ? s.BusyTimer : INT32_MAX);
}

// With alternate bank switching, bit 7 set selects bank 0 and bit 7 clear selects bank 1: 0x85 is
// sample 5 of bank 0, 0x05 is sample 5 of bank 1.
void OKI6376::WriteData(int32_t byte) {
    State.Bank = sound_.Roms.OKIAlternateBankswitch ? ((byte & 0x80) ? 0 : 1) : 0;
    State.Buf = byte & 0x7F;
}

void OKI6376::LatchSample(int32_t byte) {
    State.Buf = byte & 0x7F;
}

void OKI6376::WriteStart(int32_t byte) {
    OKISound& s = State;
    s.ST = byte & 1;
    // Acts on the falling edge only. Sample 0 is the stop command, and any other number is ignored
    // while Busy is 0.
    if (s.ST == 0 && s.PrevST == 1) {
        if (s.Buf == 0) {
            StopChannel(0);
            s.BusyTimer = kOKILineDelay;
            // The early return must record the level too, or the next low write would look like
            // another edge.
            s.PrevST = s.ST;
            return;
        }
        if (s.Busy == 1) {
            StartChannel(0, s.Buf, 0, 0);
            s.Busy = 0;
            // Cancels a pending rise, so Busy cannot go high while the new sample plays.
            s.BusyTimer = 0;
        }
    }
    s.PrevST = s.ST;
}

void OKI6376::Start1() {
    OKISound& s = State;
    s.Latch1 = s.Buf;
    s.C1Playing = 1;
    s.NAR = 0;
    s.NARTimer = kOKILineDelay;
    StartChannel(0, s.Latch1, sound_.Settings.StereoEnable, 0);
    s.Busy = 0;
    s.BusyTimer = 0;
}

// Latch2 must be set before the call, and so must any new C2Vol, because StartChannel reads it for
// the volume.
void OKI6376::StartLatch2() {
    StartChannel(1, State.Latch2, sound_.Settings.StereoEnable, 0);
    State.Busy = 0;
    State.BusyTimer = 0;
}

void OKI6376::WriteOkiControl(int32_t st, int32_t ch2, int32_t clk, int32_t dir) {
    OKISound& s = State;
    s.ST = st & 1;
    s.CH2 = ch2 & 1;
    s.Clk = clk & 1;
    s.Dir = dir & 1;
    // Each way out of this method runs this, since the next call finds its edges by comparing with
    // these values.
    auto keep = [&s] {
        s.PrevST = s.ST;
        s.PrevCH2 = s.CH2;
        s.PrevClk = s.Clk;
        s.PrevDir = s.Dir;
    };
    const bool stChanged = s.ST != s.PrevST;
    const bool ch2Changed = s.CH2 != s.PrevCH2;
    const bool stRose = stChanged && s.ST == 1;
    const bool stFell = stChanged && s.ST == 0;
    // The volume moves one step per falling clock, between 0 and 31. It is handled ahead of the
    // early return so that it works with ST and CH2 unchanged.
    if (s.Clk != s.PrevClk && s.Clk == 0) {
        if (s.Dir == 1 && s.MainVol < 31) ++s.MainVol;
        if (s.Dir == 0 && s.MainVol > 0) --s.MainVol;
    }
    if (!stChanged && !ch2Changed) return keep();
    if (stChanged && ch2Changed) {
        keep();
        return Message(core::StatusLine(core::LogLevel::Warning, "OKI Double Change"));
    }
    // A pulse counts only if ST also fell after CH2 went low, so a rise left over from before the
    // change is not counted.
    if (ch2Changed) s.PulseEnable = 0;
    if (stRose && s.Buf == 0 && (s.C1Playing || s.C2Playing)) {
        StopChannel(0);
        StopChannel(1);
        // The queues must be empty before ChannelEnded runs, or it would start the queued samples
        // instead of going idle.
        s.QueueTune1 = s.QueueTune2 = s.Queue1 = s.Queue2 = 0;
        ChannelEnded(0);
        ChannelEnded(1);
        s.Wait1 = s.Wait2 = 0;
        return keep();
    }
    // The ST pulses counted while CH2 was low choose the action. None repeats a sample on channel
    // 2; one to three play the latched number there.
    if (ch2Changed && s.CH2 == 1) {
        const int32_t pulses = s.Pulses;
        s.Pulses = 0;
        if (pulses == 0) {
            if (s.C1Playing) {
                // Channel 1's sample is doubled on channel 2 at half volume, as C2Vol 1 halves it.
                s.C2Copy = 1;
                s.Latch2 = s.Latch1;
                s.C2Playing = 1;
                s.C2Vol = 1;
                StartLatch2();
            } else if (s.C2Playing) {
                s.Queue2 = 1;
                s.QueueTune2 = s.Latch2;
            } else {
                s.C2Playing = 1;
                StartLatch2();
            }
        } else if (pulses <= 3) {
            s.Latch2 = s.Buf;
            if (s.C2Playing) {
                s.Queue2 = 1;
                s.QueueTune2 = s.Latch2;
            } else {
                s.C2Playing = 1;
                // One pulse gives full volume, two give half and three give a quarter.
                s.C2Vol = pulses - 1;
                StartLatch2();
            }
        } else {
            Message("ERROR: " + std::to_string(pulses) + " pulses were sent to the OKI6376");
        }
    }
    if (s.CH2 == 1) {
        if (stFell) s.StartEnable = 1;
        if (stRose) {
            if (!s.C1Playing) {
                Start1();
            } else {
                s.Queue1 = 1;
                s.Latch1 = s.Buf;
                s.QueueTune1 = s.Latch1;
                // The queue slot is now taken. NAR stays low with its timer stopped until
                // ChannelEnded empties the slot and starts the timer.
                s.NAR = 0;
                s.NARTimer = 0;
            }
        }
    } else {
        if (stFell) s.PulseEnable = 1;
        if (stRose && s.PulseEnable) ++s.Pulses;
    }
    keep();
}

// On the Scorpion 1 the latched sample repeats for as long as ST is held low, whichever channel
// ended. The other boards play the queued sample if there is one.
void OKI6376::ChannelEnded(int32_t c) {
    OKISound& s = State;
    sound::InlineSound& in = sound_.Channels.Inline;
    if (board_ == OKIBoard::Scorpion1) {
        if (s.ST == 0) {
            StartChannel(0, s.Buf, 0, 0);
            s.Busy = 0;
        } else {
            s.BusyTimer = kOKILineDelay;
        }
        return;
    }
    if (c == 0) {
        if (s.Queue1) {
            StartChannel(0, s.QueueTune1, sound_.Settings.StereoEnable, 0);
            s.C1Playing = 1;
            in.Playing[0] = 1;
            s.Queue1 = 0;
            // The queue slot is free again, so NAR may rise after the line delay.
            s.NARTimer = kOKILineDelay;
            s.Busy = 0;
            s.BusyTimer = 0;
        } else {
            s.C1Playing = 0;
            in.Playing[0] = 0;
            s.NARTimer = kOKILineDelay;
        }
    } else if (c == 1) {
        if (s.Queue2) {
            StartChannel(1, s.QueueTune2, sound_.Settings.StereoEnable, 0);
            s.C2Playing = 1;
            in.Playing[1] = 1;
            s.Queue2 = 0;
            s.Busy = 0;
            s.BusyTimer = 0;
        } else {
            s.C2Playing = 0;
            in.Playing[1] = 0;
        }
    }
    // Busy covers both channels, so its timer starts only when neither is playing.
    if (!s.C1Playing && !s.C2Playing) s.BusyTimer = kOKILineDelay;
}

void OKI6376::StartChannel(int32_t c, int32_t sample, int32_t stereo, int32_t echo) {
    if (c < 0 || c > 1) return;
    OKISound& s = State;
    (c == 0 ? s.Wait1 : s.Wait2) = 0;
    // A program's sample number past the table plays nothing.
    const int32_t row = s.Bank * sound::kOKISamplesPerBank + sample;
    // The separate test of sample matters in bank 1, where a negative number could still give a
    // valid row in bank 0.
    const bool valid = row >= 0 && row < sound::kSampleRows && sample >= 0;
    float volume = sound_.Settings.MachineVol;
    if (board_ == OKIBoard::MPU4) {
        // On the MPU4 a MainVol of 0 is taken as full volume and stored as 31. A value of 15
        // scales the machine volume by 15/31.
        if (s.MainVol == 0) s.MainVol = 31;
        volume = volume / 31.0f * static_cast<float>(s.MainVol);
    }
    if (c == 1 && s.C2Vol == 1) volume /= 2.0f;
    if (c == 1 && s.C2Vol == 2) volume /= 4.0f;
    sound::InlineSound& in = sound_.Channels.Inline;
    const auto i = static_cast<size_t>(c);
    platform::audio::AudioLibrary& audio = sound_.Output.Audio();
    audio.ChannelSetAttribute(in.StreamL[i], platform::audio::Attribute::Volume, volume);
    audio.ChannelSetAttribute(in.StreamR[i], platform::audio::Attribute::Volume, volume);
    int32_t rate = 0;
    if (valid) {
        sound::SampleRow& r = sound_.Tables.OKISampleTable[static_cast<size_t>(row)];
        // Prevents a division by zero below. The divider and rate are written back to the table,
        // and the MPU4 and M1 rates are worked out afresh at each start, so a changed PTM clock
        // takes effect with the next sample.
        if (r.Divider == 0) r.Divider = 8;
        if (board_ == OKIBoard::MPU4) r.Rate = Rnd(static_cast<double>(PTMClock()) / r.Divider);
        if (board_ == OKIBoard::M1) r.Rate = Rnd(kFixedClock / r.Divider);
        // The Scorpion 1 keeps the rate its sound ROM's table gives a sample;
        // a row no table reached plays at the chip's clock over its divider,
        // not at a rate of 0 that would all but stop the channel's streams.
        if (board_ == OKIBoard::Scorpion1 && r.Rate <= 0) r.Rate = Rnd(kFixedClock / r.Divider);
        rate = r.Rate;
    }
    in.StereoEnable[i] = stereo;
    in.EchoEnable[i] = echo;
    in.PositionL[i] = in.PositionR[i] = 0;
    in.SpareA[i] = 0;
    in.EndOfSample[i] = 0;
    in.Playing[i] = 1;
    // Out of the table: the channel plays an empty sample and ends at once.
    sound_.Channels.CurrentSample[i] = valid ? row : -1;
    // Needs the rate found above, because the stereo delay is counted from it.
    in.StereoCurrentDelay[i] =
        stereo ? sound::StereoDelayCount(rate, sound_.Settings.StereoDelay) : 0;
    in.EchoDelayL[i] = in.EchoDelayR[i] = echo ? in.EchoDelay[i] : 0;
}

// Changes only the mixer's side. The playing flags and Busy are left to the caller, which runs
// ChannelEnded or loads BusyTimer.
void OKI6376::StopChannel(int32_t c) {
    if (c < 0 || c > 1) return;
    sound::InlineSound& in = sound_.Channels.Inline;
    const auto i = static_cast<size_t>(c);
    in.PositionL[i] = in.PositionR[i] = 0;
    in.EndOfSample[i] = 255;
    in.Playing[i] = 0;
}

}  // namespace orvex::chips
