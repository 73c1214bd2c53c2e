#pragma once
// The capture device: the mix recorded in memory instead of (or beside) being
// heard. In manual output the owner advances it by emulated time, so a
// headless run records exactly what a listener would have heard; beside a
// real device it drains the mixer's copy of every frame played. Either way
// the recording can be written as a 16-bit stereo WAV file.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/audio/mixer.h"

namespace orvex::platform::audio {

class CaptureDevice {
  public:
    explicit CaptureDevice(Mixer& mixer) : mixer_(mixer) {}

    // Manual output: mixes `frames` more frames into the recording.
    void Advance(size_t frames);
    // Manual output: mixes the frames of `seconds` more.
    void AdvanceSeconds(double seconds);
    // Beside a device: takes the frames the device played since the last call.
    void Drain() { mixer_.DrainCapture(frames_); }

    // Interleaved left, right (empty while the recording streams to a file).
    const std::vector<int16_t>& Frames() const { return frames_; }
    uint32_t Rate() const { return mixer_.MixRate(); }
    bool WriteWav(const std::filesystem::path& file) const;

    // From now on the recording goes to `file` as a WAV as it is made, so a
    // long recording costs no memory; false when the file cannot be made.
    bool StreamTo(const std::filesystem::path& file);
    // Completes the streamed file's header; false when any write failed.
    bool FinishStream();

  private:
    // The streamed bytes not yet written, to the file.
    void WritePending();

    Mixer& mixer_;
    std::vector<int16_t> frames_;
    double owed_ = 0.0;
    std::ofstream stream_;
    std::vector<int16_t> block_;
    // While streaming: the bytes made since the last write.
    std::vector<char> bytes_;
    uint64_t streamed_ = 0;
};

// Streams the frames a device plays into a WAV file as they come, so that a
// script can look at the file while the program runs. Frames are gathered
// and appended a tenth of a second at a time, each append one write that
// brings the header's sizes up to date; the rest is written on destruction.
class CaptureFile {
  public:
    CaptureFile(Mixer& mixer, const std::filesystem::path& file);
    ~CaptureFile();
    CaptureFile(const CaptureFile&) = delete;
    CaptureFile& operator=(const CaptureFile&) = delete;
    bool Open() const { return static_cast<bool>(out_); }
    void Drain();

  private:
    void Append();

    Mixer& mixer_;
    std::ofstream out_;
    std::vector<int16_t> block_;
    std::vector<char> bytes_;
    std::vector<char> pending_;
    uint64_t dataBytes_ = 0;
};

}  // namespace orvex::platform::audio
