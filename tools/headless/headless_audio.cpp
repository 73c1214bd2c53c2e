/*
 * Records a run's sound into a temporary file, which takes the requested name only once the stream
 * has closed without error. The constructor opens that stream, then unpacks the sound pack before
 * the sound tool loads. Finish must be called to keep the recording; destroying the object without
 * it deletes the partial file.
 */
#include "headless/headless_audio.h"

#include <system_error>

#include "core/common/paths.h"
#include "layoutfiles/sound_pack.h"

namespace orvex::tools {

namespace {

constexpr int32_t kFirstCoinSample = 11;
constexpr uint32_t kCaptureRate = 48000;

}  // namespace

HeadlessAudio::HeadlessAudio(const std::filesystem::path& components,
                             const std::filesystem::path& romFolder,
                             const std::filesystem::path& work, const std::filesystem::path& wav,
                             core::ErrorList& errors)
    : wav_(wav),
      partial_(std::filesystem::path(wav) += ".partial"),
      sound_(mixer_, settings_, {romFolder, work / "Sounds", work / "Export"}, errors),
      tool_(sound_, boxes_) {
    mixer_.Init(-1, kCaptureRate, 0);
    // A false result here makes Finish return false and leaves the destructor nothing to clean up.
    streaming_ = capture_.StreamTo(partial_);
    sound_.Output.DecodeExtrasOnFirstPlay = true;
    std::error_code error;
    std::filesystem::create_directories(work / "Sounds", error);
    try {
        layoutfiles::SoundPack(errors, boxes_)
            .LoadSndFile(core::ResolvePath(components, "Sound.spf"), work / "Sounds");
    } catch (const std::exception&) {
        // Without a sound pack the run records the machine's own sound only.
    }
    tool_.EnsureLoaded();
}

HeadlessAudio::~HeadlessAudio() {
    if (!streaming_) return;
    capture_.FinishStream();
    std::error_code error;
    std::filesystem::remove(partial_, error);
}

bool HeadlessAudio::Finish() {
    if (!streaming_) return false;
    // Cleared before closing, so the destructor cannot end the stream a second time.
    streaming_ = false;
    std::error_code error;
    if (capture_.FinishStream()) {
        std::filesystem::rename(partial_, wav_, error);
        if (!error) return true;
    }
    // Reached when either the close or the rename failed.
    std::filesystem::remove(partial_, error);
    return false;
}

void HeadlessAudio::LoadSoundROMs(const std::array<std::string, 4>& names) {
    // The click handler takes no arguments, so the names must be stored first.
    sound_.Roms.SoundROMNames = names;
    tool_.MenuLoadSound_Click();
}

void HeadlessAudio::PlayCoin() {
    sound_.Output.PlayExtraSample(kFirstCoinSample, settings_.ExtraVol, 0.5f);
}

}  // namespace orvex::tools
