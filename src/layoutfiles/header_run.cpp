/*
 * Lays out and walks a run of numbered entries in which each header overlaps the last byte of the
 * stream before it. WriteHeaderRun merges a sorted element list with the ids 0 to count-1,
 * compressing as it goes. ReadHeaderRunEntry reads one entry and hands back where the next begins,
 * so the caller carries the position from call to call. StatedHeaderRun makes the same walk over
 * the headers alone, and its steps must stay in line with the other two.
 */
#include "layoutfiles/header_run.h"

#include <algorithm>

#include "core/common/status_log.h"

namespace orvex::layoutfiles {

void WriteHeaderRun(std::vector<uint8_t>& out, size_t position, int32_t count,
                    std::span<const PackElement> elements, const HeaderRunNames& names) {
    const auto named = [&](int32_t id) { return std::string(names.noun) + " " + std::to_string(id); };
    auto next = elements.begin();
    for (int32_t id = 0; id < count; ++id) {
        PackEntryHeader header;
        // The ids and the sorted elements are walked together. With elements 2 and 5, ids 0, 1, 3
        // and 4 get a blank header. An element id below the current one was passed already, so a
        // repeated id ends here too: a second 2 is met at id 3.
        if (next == elements.end() || next->id != id) {
            if (next != elements.end() && next->id < id) {
                throw core::OrvexError(core::ErrorNumber::SubscriptOutOfRange,
                                       named(next->id) + " out of order");
            }
            header.Write(out, position);
            position += PackEntryHeader::kSize;
            continue;
        }
        // An empty file cannot be told from a damaged entry; refuse it here.
        if (next->data.empty() && names.emptyFileName != nullptr) {
            throw core::OrvexError(core::ErrorNumber::InvalidCall,
                                   named(id) + " (" + names.emptyFileName(id) +
                                       ") is an empty file");
        }
        const CompressedElement packed = CompressElement(next->data);
        header.PresentFlag = 255;
        header.UncompressedSize = static_cast<int32_t>(next->data.size());
        header.ReservedA = packed.dataCrc;
        header.CompressedSize = static_cast<int32_t>(packed.stream.size());
        header.ReservedB = packed.streamCrc;
        header.Write(out, position);
        const size_t streamStart = position + PackEntryHeader::kSize;
        out.resize(streamStart + packed.stream.size());
        std::copy(packed.stream.begin(), packed.stream.end(), out.begin() + streamStart);
        // The next header begins on the stream's last byte, as stored packs do.
        position = streamStart + packed.stream.size() - 1;
        ++next;
    }
    // Whatever is left over was never reached by the ids, such as element 13 in a run of 13.
    if (next != elements.end()) {
        throw core::OrvexError(core::ErrorNumber::SubscriptOutOfRange,
                               named(next->id) + " out of range");
    }
}

HeaderRunEntry ReadHeaderRunEntry(std::span<const uint8_t> bytes, size_t position,
                                  TrailerCheck trailer, bool inflate) {
    HeaderRunEntry entry;
    // The first test keeps the unsigned subtraction in the second from wrapping round when the
    // position lies past the end.
    if (position > bytes.size() || bytes.size() - position < PackEntryHeader::kSize) {
        entry.cutShort = "the pack ends before its header";
        return entry;
    }
    entry.header = PackEntryHeader::Read(bytes, position);
    const size_t streamStart = position + PackEntryHeader::kSize;
    entry.next = streamStart;
    if (entry.header.PresentFlag == 0) return entry;
    entry.present = true;
    // The sign is tested before the cast, as a negative size would turn into a huge unsigned one.
    // It also makes the stream at least one byte long, which the step back by one below relies on.
    if (entry.header.CompressedSize <= 0 ||
        static_cast<uint64_t>(entry.header.CompressedSize) > bytes.size() - streamStart) {
        entry.cutShort = "its stream runs past the end of the pack";
        return entry;
    }
    const auto stream = bytes.subspan(streamStart, entry.header.CompressedSize);
    entry.next = streamStart + stream.size() - 1;
    if (!inflate) return entry;
    const InflateStatus status =
        InflateElement(stream, entry.header.UncompressedSize, trailer, entry.data);
    // Damage does not stop the walk: next is already set from the stated size, so a caller may go
    // on to later entries.
    if (status != InflateStatus::Ok) entry.damaged = std::string(InflateStatusText(status));
    return entry;
}

std::vector<StatedStream> StatedHeaderRun(std::span<const uint8_t> bytes, size_t position,
                                          int32_t count) {
    std::vector<StatedStream> streams;
    for (int32_t id = 0; id < count; ++id) {
        if (position > bytes.size() || bytes.size() - position < PackEntryHeader::kSize) break;
        const PackEntryHeader header = PackEntryHeader::Read(bytes, position);
        const size_t streamStart = position + PackEntryHeader::kSize;
        // An absent entry is its header alone, so the next header follows directly.
        position = streamStart;
        if (header.PresentFlag == 0) continue;
        if (header.CompressedSize <= 0 ||
            static_cast<uint64_t>(header.CompressedSize) > bytes.size() - streamStart) {
            break;
        }
        streams.push_back(
            {static_cast<int64_t>(streamStart), header.CompressedSize, header.UncompressedSize});
        position = streamStart + static_cast<size_t>(header.CompressedSize) - 1;
    }
    return streams;
}

}  // namespace orvex::layoutfiles
