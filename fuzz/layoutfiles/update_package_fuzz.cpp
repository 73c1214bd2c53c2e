// Feeds arbitrary bytes to the auto-update package reader.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/common/status_log.h"
#include "layoutfiles/update_package.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        orvex::layoutfiles::DecodeAutoUpdate(std::vector<uint8_t>(data, data + size));
    } catch (const orvex::core::OrvexError&) {
    }
    return 0;
}
