#include "boards/mpu4/windows/edc_form.h"

#include "core/common/helpers.h"

namespace orvex::mpu4 {

namespace {

bool IsByteHex(const std::string& text) {
    if (text.size() > 2) return false;
    for (char c : text) {
        const bool digit =
            (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
        if (!digit) return false;
    }
    return true;
}

}  // namespace

EDCFormModel::EDCFormModel(chips::DataCaptureModel& capture, chips::DataPortState& port)
    : EnableRawChk(capture.EDCRawEnabled ? 1 : 0),
      EnableReturnChk(capture.EDCReturnEnabled ? 1 : 0),
      capture_(capture),
      port_(port) {
    capture_.EnsureLoaded(port_);
    EnableRawChk.SetHandler([this] { capture_.EDCRawEnabled = EnableRawChk.Value(); });
    EnableReturnChk.SetHandler([this] { capture_.EDCReturnEnabled = EnableReturnChk.Value(); });
    AckByteTxt.SetHandler([this] {
        AckByteError = !IsByteHex(AckByteTxt.Value());
        if (!AckByteError) port_.AckByte = static_cast<int16_t>(core::HexToDec(AckByteTxt.Value()));
    });
}

}  // namespace orvex::mpu4
