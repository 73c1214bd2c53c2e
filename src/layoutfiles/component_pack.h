#pragma once
// The component pack (Components.cpf): the program's own pictures. Every byte
// is stored complemented. Byte layout after complementing:
//   0..1      version, big-endian, signed 16-bit
//   2..16402  781 PackDirectoryEntry records
//   16403..   the zlib streams, each found through its entry

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "layoutfiles/package.h"
#include "layoutfiles/package_format.h"

namespace orvex::core {
class ErrorList;
}
namespace orvex::platform {
class MessageBoxes;
}

namespace orvex::layoutfiles {

inline constexpr int32_t RequiredComponentPackVersion = 10032;
inline constexpr int32_t kComponentElementCount = 781;
inline constexpr size_t kComponentDirectoryOffset = 2;
inline constexpr size_t kComponentStreamStart =
    kComponentDirectoryOffset + PackDirectoryEntry::kSize * kComponentElementCount;

// Element id to file name; the empty name for ids outside 0 to 780.
std::string ComponentElementName(int32_t elementId);

// The texture tables that component elements fill.
enum class ComponentTable {
    AlphaPicture,
    IntroScreens,
    NumberedPictures,
    SevenSegTextures,
    AlphaGlassTextures,  // one per set 1 to 4
    AlphaSegTextures,    // 17 per set 1 to 4
    SevenSegGlassTexture,
    ReelLampMasksAndFonts,
    GameBackgrounds,
    FrontEndPictures,
};

struct ComponentSlot {
    ComponentTable table;
    int32_t set = 0;  // 1 to 4 for the alphanumeric tables, else 0
    int32_t slot = 0;

    bool operator==(const ComponentSlot&) const = default;
};

// The texture slot of an element id, or nullopt for ids without one.
std::optional<ComponentSlot> ComponentSlotOf(int32_t elementId);

// The renderer's side: it makes and releases the textures of the slots.
class ComponentTextureSink {
  public:
    virtual ~ComponentTextureSink() = default;
    // Replaces the slot's texture with one made from the picture bytes.
    virtual void LoadSlot(const ComponentSlot& slot, std::span<const uint8_t> picture) = 0;
    virtual void ReleaseSlot(const ComponentSlot& slot) = 0;
};

// Builds a pack's stored bytes from elements in ascending id order; the
// streams follow the directory end to end.
std::vector<uint8_t> EncodeComponentPack(int32_t version, std::span<const PackElement> elements);

class ComponentPackReader {
  public:
    // Throws OrvexError when the file is shorter than its directory, or when
    // its entries state more than an unpack may write or share a stream.
    explicit ComponentPackReader(std::vector<uint8_t> stored);

    int32_t Version() const { return GetSignedVersion(bytes_, 0); }
    PackDirectoryEntry Entry(int32_t elementId) const;
    // The element's bytes, or nullopt when absent; throws OrvexError for a
    // damaged one.
    std::optional<std::vector<uint8_t>> ReadElement(int32_t elementId) const;
    std::span<const uint8_t> Bytes() const { return bytes_; }

  private:
    std::vector<uint8_t> bytes_;  // complemented back
};

// The pack's operations with their program-wide state. The pack file is read
// by the first operation that finds it and held for the rest of the run.
class ComponentPack {
  public:
    ComponentPack(core::ErrorList& errors, platform::MessageBoxes& boxes,
                  std::filesystem::path componentsFolder)
        : errors_(errors), boxes_(boxes), componentsFolder_(std::move(componentsFolder)) {}

    void LoadComponentElementInGfxMemory(int32_t elementId, ComponentTextureSink& textures);
    void UnloadComponentElement(int32_t elementId, ComponentTextureSink& textures);
    // Writes the element into the components folder; true when written.
    bool UnpackComponent(int32_t elementId);

    int32_t ComponentPackVersion() const { return componentPackVersion_; }
    // Reads the held pack; logs and gives 0 past its end.
    int32_t Get4ByteFromCpf(size_t position);

  private:
    std::optional<std::vector<uint8_t>> ReadElement(int32_t elementId);

    core::ErrorList& errors_;
    platform::MessageBoxes& boxes_;
    std::filesystem::path componentsFolder_;
    std::optional<ComponentPackReader> held_;
    int32_t componentPackVersion_ = 0;
    bool tooOldShown_ = false;
    bool refused_ = false;
};

}  // namespace orvex::layoutfiles
