/*
 * Turns sound state into caption and text pairs for the OKI, NEC and YMZ debug windows. Update
 * drops the old Frames and rebuilds them, taking channel values from the sound system and chip
 * values from the records last given to SetChips. ChannelFrame supplies the channel frames, and
 * the chip's own frame follows them. ChipDebugFollow compares a board's refresh mark with the last
 * one seen and passes a change on to Refresh, which rebuilds only a window whose box is ticked.
 * The sound system and the flags are held by reference, so both must outlive the window.
 */
#include "sound/windows/chip_debug.h"

#include "core/common/helpers.h"
#include "sound/sound_system.h"

namespace orvex::sound {

namespace {
std::string Dec(int32_t v) {
    return std::to_string(v);
}
}  // namespace

// Fills Frames at once, so the boxes exist before "Enable" is first ticked; Refresh alone would
// leave the window empty until then.
ChipDebugWindow::ChipDebugWindow(Kind k, const SoundSystem& sound, SoundDebugFlags& flags)
    : kind(k), sound_(sound), flags_(flags) {
    Update();
}

std::string_view ChipDebugWindow::NameOf(Kind k) {
    switch (k) {
        case Kind::OKI: return "OKI6376Debug";
        case Kind::NEC: return "NEC7759Debug";
        case Kind::YMZ: return "YMZ280Debug";
    }
    return {};
}

std::string_view ChipDebugWindow::Name() const {
    return NameOf(kind);
}

std::string_view ChipDebugWindow::Caption() const {
    switch (kind) {
        case Kind::OKI: return "OKI 6376 Debug";
        case Kind::NEC: return "NEC 7759 Debug";
        case Kind::YMZ: return "YMZ280B Debug Form";
    }
    return {};
}

// Returns a reference, not a value, so that EnableFormChk_Click can write the switch through it.
int32_t& ChipDebugWindow::Flag() {
    switch (kind) {
        case Kind::OKI: return flags_.OKIDebugEnable;
        case Kind::NEC: return flags_.NECDebugEnable;
        case Kind::YMZ: return flags_.YMZDebugEnable;
    }
    // Reached only by a Kind value outside the three. A reference must bind to something, so the
    // OKI switch is used.
    return flags_.OKIDebugEnable;
}

// Keeps two copies in step: enabled_, which Refresh tests, and the shared flag. Ticking rebuilds
// nothing by itself; the boxes change at the next Refresh or Update.
void ChipDebugWindow::EnableFormChk_Click(bool ticked) {
    enabled_ = ticked;
    Flag() = ticked ? 1 : 0;
}

// The channel number indexes each array unchecked, so it must be a valid channel; Update passes 0,
// 1 or a loop index below kSampleChannels. The last box differs by chip: the caller gives its
// caption and value, a rate for OKI and a tune for NEC and YMZ.
DebugFrame ChipDebugWindow::ChannelFrame(int32_t c, std::string caption, std::string extraCaption,
                                         int32_t extra) const {
    const InlineSound& in = sound_.Channels.Inline;
    const auto i = static_cast<size_t>(c);
    // Signal and Step come from the YMZ part of the ADPCM state, so the OKI and NEC windows show 0
    // there.
    const bool ymz = kind == Kind::YMZ;
    using core::DecToHex;
    DebugFrame f{std::move(caption), {}};
    f.boxes = {
        {"Playing", Dec(in.Playing[i])},
        {"Stopped", Dec(in.Stopped[i])},
        {"Looping", Dec(in.Looping[i])},
        {"Position L", DecToHex(in.PositionL[i])},
        {"Position R", DecToHex(in.PositionR[i])},
        {"End of Sample", Dec(in.EndOfSample[i])},
        {"Restarted", Dec(in.Restarted[i])},
        {"Rate", Dec(in.Rate[i])},
        {"Start Addr", DecToHex(in.StartAddr[i])},
        {"Start Loop", DecToHex(in.StartLoop[i])},
        {"End Loop", DecToHex(in.EndLoop[i])},
        {"End Addr", DecToHex(in.EndAddr[i])},
        {"Mode", Dec(in.Mode[i])},
        {"Key On", Dec(in.KeyOn[i])},
        {"Pan", Dec(in.Pan[i])},
        {"Stereo Enable", Dec(in.StereoEnable[i])},
        {"Stereo Delay", Dec(in.StereoDelay[i])},
        {"Stereo C Delay", Dec(in.StereoCurrentDelay[i])},
        {"Echo Enable", Dec(in.EchoEnable[i])},
        {"Echo Depth", Dec(in.EchoDepth[i])},
        {"Echo Delay", Dec(in.EchoDelay[i])},
        {"Echo Delay L", Dec(in.EchoDelayL[i])},
        {"Echo Delay R", Dec(in.EchoDelayR[i])},
        {"Signal", Dec(ymz ? sound_.Adpcm.YMZSignal[i] : 0)},
        {"Step", Dec(ymz ? sound_.Adpcm.YMZStep[i] : 0)},
        {std::move(extraCaption), Dec(extra)},
    };
    return f;
}

void ChipDebugWindow::Update() {
    // Without this, each refresh would append a further set of frames behind the old ones.
    Frames.clear();
    using core::DecToHex;
    switch (kind) {
        case Kind::OKI: {
            // With no chip record set, a default record is used, so the window keeps the same
            // frames and boxes either way.
            const chips::OKISound o = chips_.oki ? *chips_.oki : chips::OKISound{};
            auto rate = [&](int32_t latch) {
                // The sample table holds the banks one after another, so latch 3 in bank 2 is row
                // 2 * kOKISamplesPerBank + 3. Bank and latch are live chip values and can point
                // outside the table, in which case the rate shows as 0.
                const int32_t row = o.Bank * kOKISamplesPerBank + latch;
                return row >= 0 && row < kSampleRows
                           ? sound_.Tables.OKISampleTable[static_cast<size_t>(row)].Rate
                           : 0;
            };
            Frames.push_back(ChannelFrame(0, "Channel 1", "Freqency", rate(o.Latch1)));
            Frames.push_back(ChannelFrame(1, "Channel 2", "Freqency", rate(o.Latch2)));
            Frames.push_back({"OKI",
                              {{"Busy", Dec(o.Busy)},
                               {"NAR Timer", Dec(o.NARTimer)},
                               {"NAR", Dec(o.NAR)},
                               {"ST", Dec(o.ST)},
                               {"PrevST", Dec(o.PrevST)},
                               {"Latch 1", Dec(o.Latch1)},
                               {"Queue Tune 1", Dec(o.QueueTune1)},
                               {"Latch 2", Dec(o.Latch2)},
                               {"Queue Tune 2", Dec(o.QueueTune2)},
                               {"Start Enable", Dec(o.StartEnable)},
                               {"CH2", Dec(o.CH2)},
                               {"Dir", Dec(o.Dir)},
                               {"Queue Flag 1", Dec(o.Queue1)},
                               {"Queue Flag 2", Dec(o.Queue2)},
                               {"Pulse Enable", Dec(o.PulseEnable)},
                               {"Pulses", Dec(o.Pulses)},
                               {"C1 Playing", Dec(o.C1Playing)},
                               {"C2 Playing", Dec(o.C2Playing)},
                               {"C2 Volume", Dec(o.C2Vol)},
                               {"Prev CH2", Dec(o.PrevCH2)},
                               {"Vol Clock", Dec(o.Clk)},
                               {"Busy Timer", Dec(o.BusyTimer)},
                               {"Prev Clock", Dec(o.PrevClk)},
                               {"Prev Dir", Dec(o.PrevDir)},
                               {"Main Volume", Dec(o.MainVol)},
                               {"Buffer Data", Dec(o.Buf)},
                               {"Wait For Finish", Dec(o.Wait1)},
                               {"Wait For Finis2", Dec(o.Wait2)}}});
            return;
        }
        case Kind::NEC: {
            const chips::NECSound n = chips_.nec ? *chips_.nec : chips::NECSound{};
            Frames.push_back(ChannelFrame(0, "Channel", "Tune", n.Tune));
            // "Busy Counter" is never filled: it keeps its first "0".
            Frames.push_back({"NEC",
                              {{"Busy", Dec(n.Busy)},
                               {"ST", Dec(n.ST)},
                               {"PrevST", Dec(n.PrevST)},
                               {"Reset", Dec(n.Reset)},
                               {"PrevReset", Dec(n.PrevReset)},
                               {"Busy Counter", "0"}}});
            return;
        }
        case Kind::YMZ: {
            const chips::YMZ280BSound y = chips_.ymz ? *chips_.ymz : chips::YMZ280BSound{};
            // Channel frames go in first, one for each sample channel, which puts the chip's frame
            // at index kSampleChannels.
            for (int32_t c = 0; c < kSampleChannels; ++c)
                Frames.push_back(
                    ChannelFrame(c, "Channel", "Tune", y.Tune[static_cast<size_t>(c)]));
            // "Num Samples" is read from the decoded sample tables; the other boxes here come from
            // the chip record.
            Frames.push_back({"YMZ",
                              {{"Status", DecToHex(y.Status)},
                               {"IRQ Mask", DecToHex(y.IRQMask)},
                               {"Current Reg", DecToHex(y.CurrentReg)},
                               {"Address", DecToHex(y.Address)},
                               {"Key On Enable", Dec(y.KeyOnEnable)},
                               {"Num Samples", Dec(sound_.Tables.NumSamples)}}});
            return;
        }
    }
}

void ChipDebugFollow::Take(int64_t mark, const std::array<bool, 3>& driven,
                           const std::array<ChipDebugWindow*, 3>& windows) {
    // An empty seen_ equals no mark, so the first call goes through even with mark 0. Only a
    // difference counts, not its size: marks 0, 0, 3 give one refresh, none, then one.
    if (seen_ == mark) return;
    seen_ = mark;
    // The position in both arrays is the Kind order, so they must be filled alike. A null window
    // is skipped, and the mark counts as seen even when no window was refreshed.
    for (size_t i = 0; i < windows.size(); ++i)
        if (driven[i] && windows[i] != nullptr) windows[i]->Refresh();
}

}  // namespace orvex::sound
