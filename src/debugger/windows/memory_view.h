#pragma once
// The memory viewer's dump: a hex and character listing of `count`
// addresses from `start`, `width` bytes to a row, rows at the multiples of
// the width, and the routing of the viewer's boxes to the RAM or the ROM
// view by the board's memory blocks.

#include <cstdint>
#include <functional>
#include <string>

#include "boards/platform_facts.h"

namespace orvex::debugger {

// The dump refuses counts beyond this: a box takes any number, the window
// thread must not build a text of millions of rows.
inline constexpr int64_t kMaxDumpCount = 0x10000;

struct DumpRequest {
    int32_t start = 0;
    int64_t count = 0;
    int32_t width = 16;  // 16, 6 or 5
    bool haltFF = false;
    // Addresses above this are left out.
    int32_t limit = 0xFFFF;
};

std::string MemoryDump(const DumpRequest& request, const std::function<int32_t(int32_t)>& byteAt);

// Which view a change of the start, size or page box draws on a board.
enum class MemoryBox { Start, Size, Page };
enum class MemorySource { None, RAM, ROM };
MemorySource RouteMemoryView(const boards::MemoryBlocks& blocks, MemoryBox box, int32_t address);

}  // namespace orvex::debugger
