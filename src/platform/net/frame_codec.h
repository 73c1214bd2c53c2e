#pragma once
// Frames on the wire: a 4-byte little-endian payload length, then the
// payload (one message). A length above the cap or of zero is a broken peer:
// the decoder stops for good and the connection is closed.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace orvex::platform::net {

inline constexpr size_t kFrameHeaderBytes = 4;
inline constexpr size_t kMaxFramePayload = 4u * 1024 * 1024;

std::vector<uint8_t> EncodeFrame(std::span<const uint8_t> payload);

class FrameDecoder {
  public:
    explicit FrameDecoder(size_t cap = kMaxFramePayload) : cap_(cap) {}

    // Appends received bytes; false once the stream is broken.
    bool Feed(std::span<const uint8_t> bytes);
    // The next whole payload, if one has arrived.
    std::optional<std::vector<uint8_t>> Next();
    bool Broken() const { return broken_; }
    // The payload length the frame begun announces; 0 while no frame has
    // begun or its length has not all come.
    size_t Announced() const;
    // A new cap for the frames not yet begun (a server lifts it once the
    // peer has signed in).
    void SetCap(size_t cap) { cap_ = cap; }

  private:
    bool CheckHeader();
    size_t cap_;
    std::vector<uint8_t> pending_;
    size_t start_ = 0;
    bool broken_ = false;
};

}  // namespace orvex::platform::net
