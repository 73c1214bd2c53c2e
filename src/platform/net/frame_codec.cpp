/*
 * Turns payloads into length-prefixed frames and cuts a received byte stream back into payloads.
 * Feed appends bytes to one buffer and Next takes whole frames from it, moving start_ past each;
 * call Next until it returns nothing, since one Feed may complete several frames. A bad length
 * sets broken_, after which both calls refuse for good.
 */
#include "platform/net/frame_codec.h"

namespace orvex::platform::net {

std::vector<uint8_t> EncodeFrame(std::span<const uint8_t> payload) {
    std::vector<uint8_t> out;
    out.reserve(kFrameHeaderBytes + payload.size());
    auto n = static_cast<uint32_t>(payload.size());
    // Lowest byte first: a payload of 300 bytes gets the header 2C 01 00 00.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(n >> (8 * i)));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

bool FrameDecoder::CheckHeader() {
    if (pending_.size() - start_ < kFrameHeaderBytes) return true;
    uint32_t n = 0;
    for (int i = 0; i < 4; ++i) n |= static_cast<uint32_t>(pending_[start_ + i]) << (8 * i);
    if (n == 0 || n > cap_) broken_ = true;
    return !broken_;
}

size_t FrameDecoder::Announced() const {
    if (broken_ || pending_.size() - start_ < kFrameHeaderBytes) return 0;
    uint32_t n = 0;
    for (int i = 0; i < 4; ++i) n |= static_cast<uint32_t>(pending_[start_ + i]) << (8 * i);
    return n;
}

bool FrameDecoder::Feed(std::span<const uint8_t> bytes) {
    if (broken_) return false;
    // Drop consumed frames before growing, so the buffer holds at most one
    // frame and a part of the next.
    if (start_ > 0) {
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
    }
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    return CheckHeader();
}

std::optional<std::vector<uint8_t>> FrameDecoder::Next() {
    // Feed checked just the header at the front of the buffer, so each later frame's length is
    // checked here once it becomes the front.
    if (broken_ || !CheckHeader()) return std::nullopt;
    size_t have = pending_.size() - start_;
    if (have < kFrameHeaderBytes) return std::nullopt;
    uint32_t n = 0;
    for (int i = 0; i < 4; ++i) n |= static_cast<uint32_t>(pending_[start_ + i]) << (8 * i);
    // Subtracting the header from have, known to be at least 4, cannot wrap.
    if (have - kFrameHeaderBytes < n) return std::nullopt;
    auto first = pending_.begin() + static_cast<std::ptrdiff_t>(start_ + kFrameHeaderBytes);
    std::vector<uint8_t> payload(first, first + n);
    start_ += kFrameHeaderBytes + n;
    if (start_ == pending_.size()) {
        pending_.clear();
        start_ = 0;
    }
    return payload;
}

}  // namespace orvex::platform::net
