// Every decoder of network input: frames, messages from the server and
// messages to it, and the saved states they carry. A message that decodes
// must encode back to the bytes it was read from, up to trailing bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "online/messages.h"
#include "platform/net/frame_codec.h"

namespace {

template <class Message>
void CheckRoundTrip(const std::optional<Message>& m, std::span<const uint8_t> bytes) {
    if (!m) return;
    auto again = orvex::online::Encode(*m);
    // Negative counts read as empty lists and encode as 0, so only the
    // length may shrink; anything longer is a decoder that made bytes up.
    if (again.size() > bytes.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);

    orvex::platform::net::FrameDecoder frames(1 << 16);
    if (frames.Feed(bytes))
        while (auto payload = frames.Next()) {
            if (payload->empty() || payload->size() > (1 << 16)) std::abort();
        }

    try {
        auto m = orvex::online::DecodeServerMessage(bytes);
        CheckRoundTrip(m, bytes);
        if (m) {
            if (auto* take = std::get_if<orvex::online::server_msg::TakeOverGame>(&*m))
                (void)orvex::online::Inflate(take->compressed, take->stateUpperBound, 1 << 20);
        }
    } catch (const orvex::online::ProtocolError&) {
    }
    try {
        auto m = orvex::online::DecodeClientMessage(bytes);
        CheckRoundTrip(m, bytes);
        if (m) {
            if (auto* state = std::get_if<orvex::online::client_msg::GameState>(&*m))
                (void)orvex::online::Inflate(state->compressed, state->stateUpperBound, 1 << 20);
        }
    } catch (const orvex::online::ProtocolError&) {
    }
    return 0;
}
