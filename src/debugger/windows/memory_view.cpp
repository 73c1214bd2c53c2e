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
        if (r.haltFF && byte == 0xFF) break;
    }
    text += " " + chars;
    return text;
}

int32_t RAMViewLimit(core::TechType tech) {
    switch (tech) {
        case core::TechType::MPU4:
        case core::TechType::MPU3:
        case core::TechType::System83:
        case core::TechType::CastleRev1E: return 0x7FF;
        case core::TechType::Scorpion2:
        case core::TechType::M1:
        case core::TechType::Scorpion1:
        case core::TechType::System85: return 0x1FFF;
        default: return 0xFFFF;
    }
}

MemorySource RouteMemoryView(core::TechType tech, MemoryBox box, int32_t address) {
    // RAM below the first bound, ROM from the second; between them nothing.
    struct Bounds {
        int32_t ramBelow;
        int32_t romFrom;
    };
    Bounds b{0, 0x10000};
    switch (tech) {
        case core::TechType::MPU4: b = {0x800, 0x1000}; break;
        case core::TechType::MPU3: b = {0x800, box == MemoryBox::Size ? 0x2000 : 0x4000}; break;
        case core::TechType::System83: b = {0x800, 0x4000}; break;
        case core::TechType::Scorpion2:
        case core::TechType::Scorpion1:
        case core::TechType::System85: b = {0x2000, 0x4000}; break;
        case core::TechType::M1: b = {0x2000, 0x2800}; break;
        case core::TechType::CastleRev1E:
            b = {box == MemoryBox::Size ? 0x2000 : 0x800, 0x4000};
            break;
        default: return MemorySource::None;
    }
    if (address >= 0 && address < b.ramBelow) return MemorySource::RAM;
    if (address >= b.romFrom) return MemorySource::ROM;
    return MemorySource::None;
}

}  // namespace orvex::debugger
