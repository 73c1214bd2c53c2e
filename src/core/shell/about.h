#pragma once
// The About window's values, filled when it loads.

#include <cstdint>
#include <string>

namespace orvex::shell {

struct AboutBox {
    static constexpr const char* kCaption = "Orvex - About Box";

    std::string VersionOut;
    std::string InstanceOut;
    std::string ReqComOut;
    std::string ReqSndOut;
    std::string LayForVer;
    std::string LayVer;
    std::string LayVer2;

    // `layoutPackageVersion` is the loaded package's format word (0 when
    // none was loaded); `designerVersion` the layout's own version number.
    void Load(int32_t instanceNumber, int32_t layoutPackageVersion, float designerVersion);
};

}  // namespace orvex::shell
