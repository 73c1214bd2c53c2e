// Feeds arbitrary bytes to the install pack reader, one entry at a time as
// the unpack takes them, for a pack that states little data.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/stated_run.h"
#include "core/common/status_log.h"
#include "layoutfiles/install_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace orvex::layoutfiles;
    try {
        const InstallPackReader reader(std::vector<uint8_t>(data, data + size));
        if (orvex::fuzz::StatedRunBytes(std::span<const uint8_t>(data, size), 0,
                                        kInstallPackEntryCount) > orvex::fuzz::kMaxWalkedBytes)
            return 0;
        reader.ForEach([](int32_t, std::span<const uint8_t>) {});
    } catch (const orvex::core::OrvexError&) {
    }
    return 0;
}
