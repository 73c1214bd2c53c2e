#include "platform/audio/capture_device.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/sample_decode.h"

namespace orvex::platform::audio {

namespace {

// A streamed recording goes to the file in blocks this large: a write per
// frame of emulation cost more system time than the run's own sound.
constexpr size_t kStreamBlock = size_t{1} << 18;

// 16-bit samples as a WAV holds them, little-endian whatever the host, after
// what `out` holds.
void AppendLittleEndian(const std::vector<int16_t>& samples, std::vector<char>& out) {
    const size_t at = out.size();
    out.resize(at + samples.size() * 2);
    char* p = out.data() + at;
    for (int16_t v : samples) {
        *p++ = static_cast<char>(v & 0xFF);
        *p++ = static_cast<char>((v >> 8) & 0xFF);
    }
}

// The RIFF and data sizes of a 16-bit PCM WAV whose 44-byte header is at the
// start of `out`, for `dataBytes` of frames after it.
void PatchWavSizes(std::ostream& out, uint64_t dataBytes) {
    const auto data = static_cast<uint32_t>(std::min<uint64_t>(dataBytes, 0xFFFFFFF0u));
    auto put32 = [&out](std::streamoff at, uint32_t v) {
        const char bytes[4] = {static_cast<char>(v), static_cast<char>(v >> 8),
                               static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
        out.seekp(at);
        out.write(bytes, 4);
    };
    put32(4, data + 36);
    put32(40, data);
}

}  // namespace

void CaptureDevice::Advance(size_t frames) {
    mixer_.Pump();
    if (!stream_.is_open()) {
        const size_t at = frames_.size();
        frames_.resize(at + frames * 2);
        mixer_.Render(frames_.data() + at, frames);
        return;
    }
    block_.resize(frames * 2);
    mixer_.Render(block_.data(), frames);
    AppendLittleEndian(block_, bytes_);
    if (bytes_.size() >= kStreamBlock) WritePending();
}

void CaptureDevice::WritePending() {
    stream_.write(bytes_.data(), static_cast<std::streamsize>(bytes_.size()));
    streamed_ += bytes_.size();
    bytes_.clear();
}

bool CaptureDevice::StreamTo(const std::filesystem::path& file) {
    stream_.open(file, std::ios::binary | std::ios::trunc);
    const std::vector<uint8_t> header = EncodeWav({}, 2, Rate());
    stream_.write(reinterpret_cast<const char*>(header.data()),
                  static_cast<std::streamsize>(header.size()));
    streamed_ = 0;
    bytes_.clear();
    return static_cast<bool>(stream_);
}

bool CaptureDevice::FinishStream() {
    if (!stream_.is_open()) return false;
    WritePending();
    PatchWavSizes(stream_, streamed_);
    stream_.close();
    return !stream_.fail();
}

void CaptureDevice::AdvanceSeconds(double seconds) {
    owed_ += seconds * mixer_.MixRate();
    const auto whole = static_cast<size_t>(std::floor(owed_));
    owed_ -= static_cast<double>(whole);
    // Rendering in short pieces keeps the rings fed between them.
    for (size_t done = 0; done < whole;) {
        const size_t n = std::min<size_t>(whole - done, 1024);
        Advance(n);
        done += n;
    }
}

bool CaptureDevice::WriteWav(const std::filesystem::path& file) const {
    const std::vector<uint8_t> image = EncodeWav(frames_, 2, Rate());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()),
              static_cast<std::streamsize>(image.size()));
    return static_cast<bool>(out);
}

CaptureFile::CaptureFile(Mixer& mixer, const std::filesystem::path& file)
    : mixer_(mixer), out_(file, std::ios::binary | std::ios::trunc) {
    mixer_.StartCapture(4.0);
    const std::vector<uint8_t> header = EncodeWav({}, 2, mixer_.MixRate());
    out_.write(reinterpret_cast<const char*>(header.data()),
               static_cast<std::streamsize>(header.size()));
    out_.flush();
}

CaptureFile::~CaptureFile() {
    Append();
}

void CaptureFile::Drain() {
    if (!out_) return;
    block_.clear();
    mixer_.DrainCapture(block_);
    bytes_.clear();
    AppendLittleEndian(block_, bytes_);
    pending_.insert(pending_.end(), bytes_.begin(), bytes_.end());
    // A tenth of a second of 16-bit stereo.
    if (pending_.size() >= size_t{mixer_.MixRate()} * 4 / 10) Append();
}

void CaptureFile::Append() {
    if (!out_ || pending_.empty()) return;
    out_.seekp(0, std::ios::end);
    out_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
    dataBytes_ += pending_.size();
    pending_.clear();
    PatchWavSizes(out_, dataBytes_);
    out_.flush();
}

}  // namespace orvex::platform::audio
