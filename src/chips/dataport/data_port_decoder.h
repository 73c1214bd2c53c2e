#pragma once
// The data-port message decoder: every board that receives bytes on the
// machine's data port hands them here one at a time. Completed messages
// become readable lines in the data capture model, money events go to the
// online session, and fault reports go to the server.

#include <cstdint>
#include <string>
#include <string_view>

#include "chips/dataport/data_capture_model.h"
#include "chips/dataport/data_port_state.h"

namespace orvex::core {
class ErrorList;
}

namespace orvex::chips {

class OnlineMoney;

class DataPortDecoder {
  public:
    static constexpr size_t kMessageListLimit = 400;

    DataPortDecoder(DataPortState& port, DataCaptureModel& capture, OnlineMoney& online,
                    core::ErrorList& errors);

    // Decodes `ReceivedByte` of the data port record.
    void ProcessEDC();

    // The path of a byte that arrives on a board's data-port write: stored,
    // logged in the raw list while raw logging is on, then decoded.
    void ReceiveByte(int32_t value);

  private:
    void ProcessByte(int32_t b);
    void TypeByte(int32_t b);
    void BodyByte(int32_t b);
    void Event(int32_t type);
    void CompleteMessage(int32_t type);
    void Show(std::string line);
    void ShowFault(bool critical);
    // k-th body byte in the order received (1-based); 0 where the body has none.
    int32_t B(int32_t k) const { return BodyAt(port_.BodyLength - k); }
    int32_t BodyAt(int32_t index) const;
    std::string BodyText(int32_t firstK, int32_t lastK) const;

    DataPortState& port_;
    DataCaptureModel& capture_;
    OnlineMoney& online_;
    core::ErrorList& errors_;
};

}  // namespace orvex::chips
