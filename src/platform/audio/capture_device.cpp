#include "platform/audio/capture_device.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/sample_decode.h"

namespace orvex::platform::audio {

void CaptureDevice::Advance(size_t frames) {
    mixer_.Pump();
    const size_t at = frames_.size();
    frames_.resize(at + frames * 2);
    mixer_.Render(frames_.data() + at, frames);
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
    for (int16_t v : block_) {
        pending_.push_back(static_cast<char>(v & 0xFF));
        pending_.push_back(static_cast<char>((v >> 8) & 0xFF));
    }
    // A tenth of a second of 16-bit stereo.
    if (pending_.size() >= size_t{mixer_.MixRate()} * 4 / 10) Append();
}

void CaptureFile::Append() {
    if (!out_ || pending_.empty()) return;
    out_.seekp(0, std::ios::end);
    out_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
    dataBytes_ += pending_.size();
    pending_.clear();
    const auto data = static_cast<uint32_t>(std::min<uint64_t>(dataBytes_, 0xFFFFFFF0u));
    const uint32_t riff = data + 36;
    auto put32 = [this](std::streamoff at, uint32_t v) {
        const char bytes[4] = {static_cast<char>(v), static_cast<char>(v >> 8),
                               static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
        out_.seekp(at);
        out_.write(bytes, 4);
    };
    put32(4, riff);
    put32(40, data);
    out_.flush();
}

}  // namespace orvex::platform::audio
