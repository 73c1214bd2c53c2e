// Feeds arbitrary bytes to the sound pack reader, walking every entry of a
// pack that states little data.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/stated_run.h"
#include "core/common/status_log.h"
#include "layoutfiles/sound_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace orvex::layoutfiles;
    try {
        SoundPackReader reader(std::vector<uint8_t>(data, data + size));
        reader.Version();
        const std::span<const uint8_t> stored(data, size);
        if (orvex::fuzz::StatedRunBytes(stored, kSoundEntriesOffset, kSoundElementCount) >
            orvex::fuzz::kMaxWalkedBytes)
            return 0;
        while (reader.Next()) {
        }
    } catch (const orvex::core::OrvexError&) {
    }
    return 0;
}
