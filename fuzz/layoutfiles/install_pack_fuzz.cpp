// Feeds arbitrary bytes to the install pack reader.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/common/status_log.h"
#include "layoutfiles/install_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        orvex::layoutfiles::DecodeInstallPack(std::vector<uint8_t>(data, data + size));
    } catch (const orvex::core::OrvexError&) {
    }
    return 0;
}
