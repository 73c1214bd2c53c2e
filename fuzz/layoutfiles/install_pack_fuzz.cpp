// Feeds arbitrary bytes to the install pack reader, one entry at a time as
// the unpack takes them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/common/status_log.h"
#include "layoutfiles/install_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const orvex::layoutfiles::InstallPackReader reader(std::vector<uint8_t>(data, data + size));
        reader.ForEach([](int32_t, std::span<const uint8_t>) {});
    } catch (const orvex::core::OrvexError&) {
    }
    return 0;
}
