// Bytes on the machine's data port come from the game program, which comes
// from a ROM the user supplies: any stream must decode without a fault.

#include <cstddef>
#include <cstdint>

#include "chips/dataport/data_capture_model.h"
#include "chips/dataport/data_port_decoder.h"
#include "chips/services.h"
#include "core/common/status_log.h"
#include "platform/message_box.h"

namespace {

class QuietOnline final : public orvex::chips::OnlineMoney {
public:
    explicit QuietOnline(bool running) : running_(running) {}
    bool OnlineGameRunning() const override { return running_; }
    int32_t OnlineMode() const override { return running_ ? 1 : 0; }
    bool ChallengeActive() const override { return running_; }
    int32_t ChallengeMode() const override { return 1; }
    void SendCoinIn(int32_t) override {}
    void SendCoinOut(int32_t) override {}
    void SendTokenIn(int32_t) override {}
    void SendTokenOut(int32_t) override {}
    void SendDataCaptureMessage(std::string_view) override {}
    void AddToRunningTotal(int32_t) override {}

private:
    bool running_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string layoutName;
    orvex::platform::RecordingMessageBoxes boxes;
    orvex::core::ErrorList errors(layoutName, boxes);
    orvex::chips::DataPortState port{};
    orvex::chips::DataCaptureModel capture;
    // The first byte picks the logging and online paths so all get explored.
    capture.EDCRawEnabled = data[0] & 1;
    capture.EDCReturnEnabled = (data[0] >> 1) & 1;
    QuietOnline online((data[0] & 4) != 0);
    orvex::chips::DataPortDecoder decoder(port, capture, online, errors);
    for (size_t i = 1; i < size; ++i) decoder.ReceiveByte(data[i]);
    return 0;
}
