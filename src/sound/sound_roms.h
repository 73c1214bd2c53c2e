#pragma once
// The sound memory and what the sound ROM load leaves in it: the ROM files of
// the layout's four slots placed one after another from address 0, the
// detected sound system, the OKI bank starts and the ROM-order check. Every
// step reports a status line through the sink it is given. The files are
// outside input: names are bare file names resolved inside the ROM folder,
// and a set larger than the sound memory fails whole, never cut short.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::sound {

inline constexpr int32_t kSoundROMSize = 4194304;
inline constexpr int32_t kSoundROMSlots = 4;
inline constexpr int32_t kNoSlotNamed = 255;
inline constexpr int32_t kNotExamined = 255;
inline constexpr int32_t kLoadAborted = 127;

// The sound tool's status lines: a level word, tabs, the text.
using SoundLog = std::function<void(const std::string&)>;
std::string SoundLine(std::string_view level, int32_t tabs, std::string_view text);

struct SoundROMState {
    SoundROMState() : SoundROM(kSoundROMSize) {}

    std::vector<uint8_t> SoundROM;
    std::array<std::string, kSoundROMSlots> SoundROMNames;
    std::array<int32_t, kSoundROMSlots> SoundROMSizes{};
    int32_t SoundROMCount = kNoSlotNamed;
    int32_t SoundROMTotalSize = 0;
    std::array<int32_t, kSoundROMSlots> SoundROMFormats{kNotExamined, kNotExamined, kNotExamined,
                                                        kNotExamined};
    std::vector<int32_t> OKIBankStarts;
    int32_t OKIBankCount = 0;
    int32_t OKIAlternateBankswitch = 0;
    int32_t SoundSystemType = 0;

    // The byte at a sound-memory address; 0 outside the memory.
    uint8_t B(int64_t address) const {
        return address >= 0 && address < kSoundROMSize ? SoundROM[static_cast<size_t>(address)] : 0;
    }
    int32_t SlotStart(int32_t slot) const;
};

class SoundROMLoader {
  public:
    SoundROMLoader(SoundROMState& state, std::filesystem::path romFolder, SoundLog log)
        : s_(state), romFolder_(std::move(romFolder)), log_(std::move(log)) {}

    int32_t LoadSoundROMs();
    std::string SoundLoadResultText(int32_t result) const;
    int32_t DetectSoundSystem();
    // Stores `SoundSystemType` for the code.
    std::string SoundSystemText(int32_t code);
    int32_t DetectROMFormat(int32_t slot);
    int32_t SwapSoundROMs(int32_t pairs);
    static std::string SwapResultText(int32_t result);
    // The OKI ROM-order check; `askSwap` puts the question to the user.
    void CheckROMOrder(const std::function<bool()>& askSwap);

  private:
    void Log(const std::string& line) {
        if (log_) log_(line);
    }

    SoundROMState& s_;
    std::filesystem::path romFolder_;
    SoundLog log_;
};

// Sizes in kilobytes as the status lines print them: 128, 1.5.
std::string KiloText(int64_t bytes);

}  // namespace orvex::sound
