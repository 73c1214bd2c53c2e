/*
 * Maps the ids of the program's packed pictures to file names and texture slots, builds a pack
 * from elements and reads elements back. ComponentPackReader complements the stored bytes once, on
 * construction, and checks the stated sizes of the present entries together before a stream is
 * unpacked. ComponentPack opens the file on the first read that finds it, keeps the reader in
 * held_, and serves both texture loading and unpacking to disk through its private ReadElement.
 * The encoder and the reader report trouble by throwing, while the public operations of
 * ComponentPack that read from the pack log it and return a plain result.
 */
#include "layoutfiles/component_pack.h"

#include <algorithm>
#include <array>

#include "core/common/status_log.h"
#include "layoutfiles/package_files.h"
#include "platform/message_box.h"

namespace orvex::layoutfiles {

namespace fs = std::filesystem;

namespace {

// Ids 278 to 301 have no row here, because ComponentElementName builds the names of the default
// reel pictures before it consults this table.
constexpr NameRun kComponentNames[] = {
    {0, 0, -1, "INFO", ""},
    {1, 1, -1, "Alpha.png", ""},
    {2, 21, 1, "IntroScreen", ".png"},
    {22, 277, 0, "", ".png"},
    {302, 310, 0, "Default7Seg", ".png"},
    {311, 311, -1, "AlphaGlassAlpha.png", ""},
    {312, 328, 0, "AlphaSeg", ".png"},
    {329, 329, -1, "DefaultMaskOff.png", ""},
    {330, 330, -1, "NULLPICTURE.png", ""},
    {331, 331, -1, "Default7SegGlass.png", ""},
    {332, 332, -1, "Alpha2GlassAlpha.png", ""},
    {333, 349, 0, "Alpha2Seg", ".png"},
    {350, 350, -1, "Alpha3GlassAlpha.png", ""},
    {351, 367, 0, "Alpha3Seg", ".png"},
    {368, 368, -1, "Alpha4GlassAlpha.png", ""},
    {369, 385, 0, "Alpha4Seg", ".png"},
    {386, 386, -1, "AlphaSquare.png", ""},
    {387, 396, 0, "DefaultReelLampMask", ".png"},
    {397, 524, 0, "GamesBack", ".png"},
    {525, 652, 0, "FontMap", ".png"},
    {653, 780, 0, "NewIntro", ".png"},
};

// The default reel pictures come in these symbol counts, in id order.
constexpr std::array<int32_t, 8> kDefaultReelSizes = {4, 8, 12, 16, 20, 24, 25, 28};
// The first of 24 consecutive ids, three groups of the eight sizes above. They end at 301, right
// before the row that starts at 302, so another size would run into it.
constexpr int32_t kDefaultReelFirst = 278;

// A run of consecutive ids that fill consecutive slots of one table and set, starting at
// slotAtFirst.
struct SlotRun {
    int32_t first;
    int32_t last;
    ComponentTable table;
    int32_t set;
    int32_t slotAtFirst;
};

// Ids without a row have a name but no texture slot: 0, 278 to 301, 329, 330 and 386.
// ReelLampMasksAndFonts has two rows, and the second starts at slot 10, behind the ten slots of
// ids 387 to 396.
constexpr SlotRun kSlots[] = {
    {1, 1, ComponentTable::AlphaPicture, 0, 0},
    {2, 21, ComponentTable::IntroScreens, 0, 0},
    {22, 277, ComponentTable::NumberedPictures, 0, 0},
    {302, 310, ComponentTable::SevenSegTextures, 0, 0},
    {311, 311, ComponentTable::AlphaGlassTextures, 1, 0},
    {312, 328, ComponentTable::AlphaSegTextures, 1, 0},
    {331, 331, ComponentTable::SevenSegGlassTexture, 0, 0},
    {332, 332, ComponentTable::AlphaGlassTextures, 2, 0},
    {333, 349, ComponentTable::AlphaSegTextures, 2, 0},
    {350, 350, ComponentTable::AlphaGlassTextures, 3, 0},
    {351, 367, ComponentTable::AlphaSegTextures, 3, 0},
    {368, 368, ComponentTable::AlphaGlassTextures, 4, 0},
    {369, 385, ComponentTable::AlphaSegTextures, 4, 0},
    {387, 396, ComponentTable::ReelLampMasksAndFonts, 0, 0},
    {397, 524, ComponentTable::GameBackgrounds, 0, 0},
    {525, 652, ComponentTable::ReelLampMasksAndFonts, 0, 10},
    {653, 780, ComponentTable::FrontEndPictures, 0, 0},
};

[[noreturn]] void ThrowDamaged(int32_t id, std::string_view why) {
    throw core::OrvexError(core::ErrorNumber::InputPastEnd,
                           "Component " + std::to_string(id) + " (" + ComponentElementName(id) +
                               ") is damaged: " + std::string(why));
}

}  // namespace

// A default reel id splits into a group, which gives the kind, and a remainder, which gives the
// size. Id 287 has index 9, so group 1 and size entry 1, and becomes "DefaultReel8SymbolMask.png";
// id 301 becomes "DefaultReel28.png".
std::string ComponentElementName(int32_t elementId) {
    const int32_t reelIndex = elementId - kDefaultReelFirst;
    if (reelIndex >= 0 && reelIndex < 3 * static_cast<int32_t>(kDefaultReelSizes.size())) {
        static constexpr std::string_view kKinds[] = {"BackMask", "SymbolMask", ""};
        const auto group = static_cast<size_t>(reelIndex) / kDefaultReelSizes.size();
        const auto n = kDefaultReelSizes[static_cast<size_t>(reelIndex) % kDefaultReelSizes.size()];
        return "DefaultReel" + std::to_string(n) + std::string(kKinds[group]) + ".png";
    }
    return NameFromRuns(kComponentNames, elementId);
}

std::optional<ComponentSlot> ComponentSlotOf(int32_t elementId) {
    for (const SlotRun& run : kSlots) {
        if (elementId >= run.first && elementId <= run.last) {
            // Id 527 lies two past the start of its run, so it gets slot 10 + 2 = 12.
            return ComponentSlot{run.table, run.set, run.slotAtFirst + (elementId - run.first)};
        }
    }
    return std::nullopt;
}

// Ids that are not given keep a zeroed directory entry, whose PresentFlag of 0 marks them as
// absent to the reader.
std::vector<uint8_t> EncodeComponentPack(int32_t version, std::span<const PackElement> elements) {
    std::vector<uint8_t> out;
    PutVersion(out, 0, version);
    // Makes room for the whole directory first, so that out.size() is already the final file
    // offset of the next stream.
    out.resize(kComponentStreamStart, 0);
    int32_t previousId = -1;
    for (const PackElement& element : elements) {
        // Starting from -1, this refuses negative ids, duplicates and descending order as well as
        // ids past the directory.
        if (element.id <= previousId || element.id >= kComponentElementCount) {
            throw core::OrvexError(core::ErrorNumber::SubscriptOutOfRange,
                                   "Component " + std::to_string(element.id) + " out of order");
        }
        previousId = element.id;
        const CompressedElement packed = CompressElement(element.data);
        PackDirectoryEntry entry;
        entry.PresentFlag = 255;
        entry.UncompressedSize = static_cast<int32_t>(element.data.size());
        entry.DataCrc = packed.dataCrc;
        entry.CompressedSize = static_cast<int32_t>(packed.stream.size());
        entry.StreamCrc = packed.streamCrc;
        // Taken before the stream is appended. The first element gets 16403, the end of the
        // directory.
        entry.DataOffset = static_cast<int32_t>(out.size());
        if (out.size() + packed.stream.size() > kMaxPackFileSize) {
            throw core::OrvexError(core::ErrorNumber::Overflow, "Component pack too large");
        }
        out.insert(out.end(), packed.stream.begin(), packed.stream.end());
        entry.Write(out, kComponentDirectoryOffset + PackDirectoryEntry::kSize * element.id);
    }
    // Comes last because the version, the entries and the streams are all written as plain bytes
    // above.
    InvertBytes(out);
    return out;
}

ComponentPackReader::ComponentPackReader(std::vector<uint8_t> stored) : bytes_(std::move(stored)) {
    // Must come before the directory is read below; a file of exactly 16403 bytes passes.
    if (bytes_.size() < kComponentStreamStart) {
        throw core::OrvexError(core::ErrorNumber::InputPastEnd,
                               "Not a component pack: " + std::to_string(bytes_.size()) +
                                   " bytes is shorter than its directory");
    }
    InvertBytes(bytes_);
    std::vector<StatedStream> streams;
    for (int32_t id = 0; id < kComponentElementCount; ++id) {
        const PackDirectoryEntry entry = Entry(id);
        // Absent entries stay out of the bounds check, so whatever their other fields hold cannot
        // refuse the pack.
        if (entry.PresentFlag != 0)
            streams.push_back({entry.DataOffset, entry.CompressedSize, entry.UncompressedSize});
    }
    CheckUnpackBounds(streams, bytes_.size(), "components", "pack");
}

PackDirectoryEntry ComponentPackReader::Entry(int32_t elementId) const {
    // Keeps the record inside the directory: the last id, 780, starts at 2 + 21 * 780 = 16382 and
    // ends right at 16403.
    if (elementId < 0 || elementId >= kComponentElementCount) {
        throw core::OrvexError(core::ErrorNumber::SubscriptOutOfRange,
                               "No component " + std::to_string(elementId));
    }
    return PackDirectoryEntry::Read(
        bytes_, kComponentDirectoryOffset + PackDirectoryEntry::kSize * elementId);
}

std::optional<std::vector<uint8_t>> ComponentPackReader::ReadElement(int32_t elementId) const {
    const PackDirectoryEntry entry = Entry(elementId);
    if (entry.PresentFlag == 0) return std::nullopt;
    std::vector<uint8_t> data;
    if (const auto damage = ReadEntryStream(bytes_, entry, data)) ThrowDamaged(elementId, *damage);
    return data;
}

// A pack file that is not found is looked for again on each call, so one put in place later is
// picked up. One that was found but refused is remembered, and later calls return nullopt without
// reading it again.
std::optional<std::vector<uint8_t>> ComponentPack::ReadElement(int32_t elementId) {
    if (!held_) {
        // A refused pack is said once; the many reads that follow find nothing.
        if (refused_) return std::nullopt;
        const auto path = FindElementFile(componentsFolder_, "Components.cpf");
        if (!path) return std::nullopt;
        try {
            // If reading or checking throws, held_ stays empty.
            held_.emplace(ReadWholeFile(*path, kMaxPackFileSize));
        } catch (const core::OrvexError& e) {
            refused_ = true;
            throw core::OrvexError(e.Number(), path->string() + ": " + e.what());
        }
    }
    componentPackVersion_ = held_->Version();
    // Every load would repeat the same warning; once a run is enough.
    if (componentPackVersion_ < RequiredComponentPackVersion && !tooOldShown_) {
        // Set before the box is shown. An old pack is still used: the element is read from it
        // below.
        tooOldShown_ = true;
        boxes_.Show("The component pack installed (v" + std::to_string(componentPackVersion_) +
                        "is too old, please upgrade it to v" +
                        std::to_string(RequiredComponentPackVersion) + ".",
                    platform::MsgBoxButtons::OK, "Orvex");
    }
    return held_->ReadElement(elementId);
}

// An absent element, an id without a slot or an error leaves the slot's current texture in place.
// Errors end in the log and do not reach the caller.
void ComponentPack::LoadComponentElementInGfxMemory(int32_t elementId,
                                                    ComponentTextureSink& textures) {
    try {
        const auto data = ReadElement(elementId);
        if (!data) return;
        if (const auto slot = ComponentSlotOf(elementId)) textures.LoadSlot(*slot, *data);
    } catch (...) {
        errors_.LogCurrentException("LoadComponentElementInGfxMemory");
    }
}

void ComponentPack::UnloadComponentElement(int32_t elementId, ComponentTextureSink& textures) {
    if (const auto slot = ComponentSlotOf(elementId)) textures.ReleaseSlot(*slot);
}

// False means either an absent element or a failure; only the failure is logged.
bool ComponentPack::UnpackComponent(int32_t elementId) {
    try {
        const auto data = ReadElement(elementId);
        if (!data) return false;
        WriteElementFile(componentsFolder_, ComponentElementName(elementId), *data);
        return true;
    } catch (...) {
        errors_.LogCurrentException("UnpackComponent");
        return false;
    }
}

// Does not open the pack itself, so an earlier element read must have filled held_. A result of 0
// can be a stored value or a failure.
int32_t ComponentPack::Get4ByteFromCpf(size_t position) {
    try {
        if (!held_) {
            throw core::OrvexError(core::ErrorNumber::InputPastEnd, "No component pack is held");
        }
        return Get4Byte(held_->Bytes(), position);
    } catch (...) {
        errors_.LogCurrentException("Get4ByteFromCpf");
        return 0;
    }
}

}  // namespace orvex::layoutfiles
