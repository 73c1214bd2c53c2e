#pragma once
// The wizard's fixed lists, the answers its pages collect and the ROM paths
// that outlive its window.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::wizard {

inline constexpr std::string_view kTitle = "Orvex";
inline constexpr std::string_view kSelect = "Select";
inline constexpr std::string_view kMachineNotesExample =
    "Example: First machine to have Super Hold feature";

extern const std::array<std::string_view, 20> ManufacturerList;
extern const std::array<std::string_view, 10> WizardTechList;
extern const std::array<std::string_view, 7> StakeKeyList;
extern const std::array<std::string_view, 13> PrizeKeyList;
// "1960" to "2011".
const std::vector<std::string>& YearList();
// "None", then "70%" to "98%".
const std::vector<std::string>& PercentKeyList();

inline constexpr int32_t kRomSlots = 4;
// Boxes 0-3 are the wizard's steps 4 to 6, boxes 4-7 the ROM tools' pages.
inline constexpr int32_t kRomBoxes = 8;

enum class RomKind { Program, Sound, DotMatrix };

// The full paths of the files last chosen for each ROM slot, shared by the
// wizard and the ROM tools; they outlive the window.
struct WizardRomPaths {
    std::array<std::string, kRomSlots> WizardProgramROMPaths{};
    std::array<std::string, kRomSlots> WizardSoundROMPaths{};
    std::array<std::string, kRomSlots> WizardDotMatrixROMPaths{};
    // Set by step 6's OK to whether its first box is filled.
    bool WizardHasDotMatrix = false;

    std::array<std::string, kRomSlots>& Of(RomKind kind);
    const std::array<std::string, kRomSlots>& Of(RomKind kind) const {
        return const_cast<WizardRomPaths*>(this)->Of(kind);
    }
};

// The controls that hold the wizard's answers, at their initial values.
// A list's value is its picked index, -1 while it shows "Select".
struct WizardAnswers {
    std::string AuthorNameTxt;
    std::string SaveFileNameTxt;
    std::string MachineNameTxt;
    int32_t ManuCombo = -1;
    int32_t ManuYearCombo = -1;
    int32_t TechCombo = -1;
    std::string MachineNotes{kMachineNotesExample};
    std::string ThanksTxt;
    std::array<std::string, kRomBoxes> TRom{};
    std::array<std::string, kRomBoxes> SROM{};
    std::array<std::string, kRomBoxes> DMROM{};
    std::string LayHeightTxt;
    std::string LayWidthTxt;
    std::string MachineHTxt;
    std::string MachineWTxt;
    int32_t StakeKeyCombo = -1;
    int32_t JPKeyCombo = -1;
    int32_t PercentKeyCombo = -1;
    bool CustomSegsChk = false;
    bool LoadReelBandsChk = false;
    bool CustomBackChk = false;
    // 0 the digit background, 1-8 segments 0-7, 9 the glass.
    std::array<std::string, 10> Seg7Txt{};
    // 0-5 the background-masked bands, 6-11 the symbols-masked bands.
    std::array<std::string, 12> ReelTxt{};
    std::array<std::string, 12> ReelMaskedBackNumSymbolsTxt{};
    std::string OffBMPTxt;
    std::array<std::string, 4> OnBMPTxt{};
    std::string SideArtTxt;
    std::string IntroArtTxt;

    std::array<std::string, kRomBoxes>& Boxes(RomKind kind);
    const std::array<std::string, kRomBoxes>& Boxes(RomKind kind) const;
};

// A text's leading decimal number, rounded half to even; 0 when it has none
// or it lies outside the 32-bit range.
int32_t LeadingNumber(std::string_view text);

}  // namespace orvex::wizard
