#pragma once
// The model of the data capture window ("Electronic Data Capture"): the two
// "Enable" boxes, the three "Clear" buttons and the "Ack Byte" box over the
// capture lists that the data-port decoder and the serial line fill.

#include <string>

#include "chips/dataport/data_capture_model.h"
#include "chips/dataport/data_port_state.h"
#include "core/common/control.h"

namespace orvex::mpu4 {

class EDCFormModel {
  public:
    // Loading the window: the Ack Byte box shows "6", which sets the
    // acknowledge byte, unless the decoder loaded the window already.
    EDCFormModel(chips::DataCaptureModel& capture, chips::DataPortState& port);
    EDCFormModel(const EDCFormModel&) = delete;
    EDCFormModel& operator=(const EDCFormModel&) = delete;

    void ClearCmd_Click() { capture_.LogList.Clear(); }
    void Clear2Cmd_Click() { capture_.MessagesList.Clear(); }
    void ClearReturnCmd_Click() { capture_.ReturnList.Clear(); }

    core::Control<int32_t> EnableRawChk;
    core::Control<int32_t> EnableReturnChk;
    // Read as hexadecimal by HexToDec, whatever the text (empty text reads
    // 0); a value beyond the field's 16 bits leaves the acknowledge byte as
    // it was and sets AckByteError.
    core::Control<std::string> AckByteTxt{"6"};
    bool AckByteError = false;

    const chips::DataCaptureModel& Capture() const { return capture_; }

  private:
    chips::DataCaptureModel& capture_;
    chips::DataPortState& port_;
};

}  // namespace orvex::mpu4
