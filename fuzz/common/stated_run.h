#pragma once
// The pack targets walk the entries of inputs whose streams state little
// data only: an input of a few kilobytes of zlib may state megabytes, and
// inflating them made most of each run. Larger inputs still go through the
// reader's bounds, which read the headers alone.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "layoutfiles/header_run.h"
#include "layoutfiles/package_format.h"

namespace orvex::fuzz {

inline constexpr int64_t kMaxWalkedBytes = 256 * 1024;

// The data the header run at `position` of the stored (complemented) bytes
// states, summed.
inline int64_t StatedRunBytes(std::span<const uint8_t> stored, size_t position, int32_t count) {
    std::vector<uint8_t> bytes(stored.begin(), stored.end());
    layoutfiles::InvertBytes(bytes);
    int64_t total = 0;
    for (const auto& stream : layoutfiles::StatedHeaderRun(bytes, position, count))
        total += stream.size > 0 ? stream.size : 0;
    return total;
}

}  // namespace orvex::fuzz
