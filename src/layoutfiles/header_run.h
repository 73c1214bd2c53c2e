#pragma once
// A run of entries as the sound pack and the install pack store them: one
// PackEntryHeader per entry id in turn, a present entry's zlib stream after
// its header, and the next header starting on that stream's last byte. The
// bytes are handled here as they are after complementing.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "layoutfiles/package.h"
#include "layoutfiles/package_format.h"

namespace orvex::layoutfiles {

// What a writer calls its entries in its errors ("Sound 7 out of order").
struct HeaderRunNames {
    std::string_view noun;
    // The entry's file name, for an empty file refused; null when empty
    // files are stored.
    std::string (*emptyFileName)(int32_t id) = nullptr;
};

// Appends entries 0 to count-1 at `position` of `out`, from elements given
// in ascending id order; ids not given are stored absent. Throws OrvexError
// for an element out of order or range, an empty file refused, or a file
// too large.
void WriteHeaderRun(std::vector<uint8_t>& out, size_t position, int32_t count,
                    std::span<const PackElement> elements, const HeaderRunNames& names);

// One entry read from a run at `position`, every read bounded by the bytes.
struct HeaderRunEntry {
    bool present = false;
    // Why the run cannot be read on (the entry's header or stream lies past
    // the end); empty when it can.
    std::string cutShort;
    // Why a present entry's data is damaged; empty when it inflated whole.
    std::string damaged;
    std::vector<uint8_t> data;
    PackEntryHeader header;
    size_t next = 0;  // where the next entry's header starts
};
// With inflate false a present entry's stream is only stepped over: its
// data stays empty and is not checked.
HeaderRunEntry ReadHeaderRunEntry(std::span<const uint8_t> bytes, size_t position,
                                  TrailerCheck trailer, bool inflate = true);

// The streams that the headers of a run of count entries at `position`
// state, read without inflating anything, for CheckUnpackBounds. The walk
// stops where the run is cut short; the read of that entry says so.
std::vector<StatedStream> StatedHeaderRun(std::span<const uint8_t> bytes, size_t position,
                                          int32_t count);

}  // namespace orvex::layoutfiles
