// Feeds arbitrary bytes to the layout package reader: every element is read,
// and a damaged one must end in OrvexError, never in a crash or a stray read.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/common/status_log.h"
#include "layoutfiles/package.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace orvex::layoutfiles;
    try {
        const LayoutPackageReader reader(std::vector<uint8_t>(data, data + size));
        reader.Version();
        for (int32_t id = 0; id < kLayoutElementCount; ++id) {
            try {
                reader.ReadElement(id);
            } catch (const orvex::core::OrvexError&) {
            }
        }
    } catch (const orvex::core::OrvexError&) {
    }
    return 0;
}
