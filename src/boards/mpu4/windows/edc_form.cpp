#include "boards/mpu4/windows/edc_form.h"

#include <cstdint>

#include "core/common/helpers.h"

namespace orvex::mpu4 {

EDCFormModel::EDCFormModel(chips::DataCaptureModel& capture, chips::DataPortState& port)
    : EnableRawChk(capture.EDCRawEnabled ? 1 : 0),
      EnableReturnChk(capture.EDCReturnEnabled ? 1 : 0),
      capture_(capture),
      port_(port) {
    capture_.EnsureLoaded(port_);
    EnableRawChk.SetHandler([this] { capture_.EDCRawEnabled = EnableRawChk.Value(); });
    EnableReturnChk.SetHandler([this] { capture_.EDCReturnEnabled = EnableReturnChk.Value(); });
    AckByteTxt.SetHandler([this] {
        // Any text is read as hexadecimal, as the helper reads it; only a
        // value the 16-bit field cannot hold leaves it as it was.
        const int32_t value = core::HexToDec(AckByteTxt.Value());
        AckByteError = value < INT16_MIN || value > INT16_MAX;
        if (!AckByteError) port_.AckByte = static_cast<int16_t>(value);
    });
}

}  // namespace orvex::mpu4
