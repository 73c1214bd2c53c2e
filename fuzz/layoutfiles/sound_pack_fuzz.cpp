// Feeds arbitrary bytes to the sound pack reader, walking every entry.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/common/status_log.h"
#include "layoutfiles/sound_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace orvex::layoutfiles;
    try {
        SoundPackReader reader(std::vector<uint8_t>(data, data + size));
        reader.Version();
        while (reader.Next()) {
        }
    } catch (const orvex::core::OrvexError&) {
    }
    return 0;
}
