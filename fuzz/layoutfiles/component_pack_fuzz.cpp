// Feeds arbitrary bytes to the component pack reader.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/common/status_log.h"
#include "layoutfiles/component_pack.h"

// Takes the whole input as one pack, then reads its version and each element id in turn; an
// OrvexError is an accepted outcome.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace orvex::layoutfiles;
    try {
        const ComponentPackReader reader(std::vector<uint8_t>(data, data + size));
        reader.Version();
        for (int32_t id = 0; id < kComponentElementCount; ++id) {
            // Caught per id, so one refused element does not keep the later ones from being read.
            try {
                reader.ReadElement(id);
            } catch (const orvex::core::OrvexError&) {
            }
        }
    } catch (const orvex::core::OrvexError&) {
    }
    return 0;
}
