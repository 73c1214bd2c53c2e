/*
 * Lays out the memory viewer's text and picks the memory a viewer box shows. MemoryDump asks
 * byteAt for one address at a time, writes the hex pairs straight into the text and holds the
 * matching characters back until their row ends. RouteMemoryView works apart from it, on the
 * board's block bounds alone.
 */
#include "debugger/windows/memory_view.h"

#include <algorithm>

#include "core/common/helpers.h"

namespace orvex::debugger {

namespace {

char DumpChar(int32_t byte) {
    return byte >= 33 && byte <= 126 && byte != 34 ? static_cast<char>(byte) : ' ';
}

std::string Hex2(int32_t v) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return {kDigits[(v >> 4) & 15], kDigits[v & 15]};
}

}  // namespace

std::string MemoryDump(const DumpRequest& r, const std::function<int32_t(int32_t)>& byteAt) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const int32_t w = r.width;
    std::string text(10, ' ');
    for (int32_t c = 0; c < w; ++c) text.append(1, 'x').append(1, kDigits[c]).append(1, ' ');
    text.append(kDigits, static_cast<size_t>(w));
    const int64_t count = std::min(r.count, kMaxDumpCount);
    if (count <= 0) return text;
    std::string chars;
    int32_t k = 0;
    bool partialOpen = false;
    // A start inside a row keeps its own address, then gets three blanks for each place skipped:
    // 0x12 at width 16 gives k = 2 and six blanks.
    if (r.start % w != 0) {
        k = r.start % w;
        partialOpen = true;
        text +=
            "\r\n" + core::DoDecHex32(r.start) + ":" + std::string(static_cast<size_t>(3 * k), ' ');
    }
    for (int64_t n = 0; n < count; ++n) {
        const int64_t address64 = static_cast<int64_t>(r.start) + n;
        if (address64 > r.limit) continue;
        const int32_t address = static_cast<int32_t>(address64);
        const int32_t byte = byteAt(address) & 0xFF;
        if (address % w == 0) {
            // The k blanks stand for the skipped characters, so this row's character column lines
            // up with the rows below.
            if (partialOpen) {
                text.append(static_cast<size_t>(k), ' ');
                partialOpen = false;
            }
            text += " " + chars;
            text += "\r\n" + core::DoDecHex32(address) + ": " + Hex2(byte);
            chars.assign(1, DumpChar(byte));
        } else {
            text += " " + Hex2(byte);
            chars.push_back(DumpChar(byte));
        }
        // The FF that stops the dump is already written, so it is the last byte shown.
        if (r.haltFF && byte == 0xFF) break;
    }
    text += " " + chars;
    return text;
}

MemorySource RouteMemoryView(const boards::MemoryBlocks& blocks, MemoryBox box, int32_t address) {
    // RAM below the first bound, ROM from the second; between them nothing.
    const bool size = box == MemoryBox::Size;
    // RAM is tested first and wins where the bounds overlap.
    if (address >= 0 && address < (size ? blocks.RAMBelowSizeBox : blocks.RAMBelow))
        return MemorySource::RAM;
    if (address >= (size ? blocks.ROMFromSizeBox : blocks.ROMFrom)) return MemorySource::ROM;
    return MemorySource::None;
}

}  // namespace orvex::debugger
