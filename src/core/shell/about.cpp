#include "core/shell/about.h"

#include "core/common/vb_numbers.h"
#include "core/shell/versions.h"

namespace orvex::shell {

void AboutBox::Load(int32_t instanceNumber, int32_t layoutPackageVersion, float designerVersion) {
    VersionOut = VersionText(EmulatorVersion);
    InstanceOut = std::to_string(instanceNumber);
    ReqComOut = VersionText(RequiredComponentPackVersion);
    ReqSndOut = VersionText(RequiredSoundPackVersion);
    LayForVer = VersionText(LayoutFormatVersion);
    LayVer = VersionText(layoutPackageVersion);
    // The designer's version is a plain number, not a five-digit version.
    LayVer2 = core::SingleText(designerVersion);
}

}  // namespace orvex::shell
