/*
 * Holds the choices offered by the wizard's lists and the small lookups that map a ROM kind to its
 * paths or boxes. An answer is kept as an index into these lists, so the order of the entries is
 * part of their meaning.
 */
#include "wizard/wizard_lists.h"

#include "core/common/vb_numbers.h"

namespace orvex::wizard {

const std::array<std::string_view, 20> ManufacturerList = {
    "Barcrest", "BWB",   "Coinworld", "Concept", "Empire",      "MDM",   "Crystal",
    "Global",   "VFS",   "JPM",       "Maygay",  "BFM",         "Vivid", "Red",
    "Castle",   "spACE", "PCP",       "Gemini",  "Union Games", "BGT"};

// WizardForm::Ok() tests positions 3, 7 and 8 by number, so entries cannot be moved without
// changing it.
const std::array<std::string_view, 10> WizardTechList = {
    "MPU4",       "MPU3",         "System 83",    "Scorpion 2", "Maygay M1",
    "Scorpion 1", "Castle Rev1E", "Castle Rev2A", "spACE",      "System 85"};

const std::array<std::string_view, 7> StakeKeyList = {"None", "5p",  "10p", "20p",
                                                      "25p",  "30p", "50p"};

// The pound sign in UTF-8, as the windows draw it; the layout stores the index.
const std::array<std::string_view, 13> PrizeKeyList = {
    "None", "£3", "£4", "£5", "£6", "£6Tok", "£8", "£8Tok", "£10", "£15", "£25", "£25LBO", "£35"};

// Built on the first call and shared afterwards: 52 entries, index 0 being "1960" and index 51
// "2011".
const std::vector<std::string>& YearList() {
    static const std::vector<std::string> years = [] {
        std::vector<std::string> list;
        for (int year = 1960; year <= 2011; ++year) list.push_back(std::to_string(year));
        return list;
    }();
    return years;
}

const std::vector<std::string>& PercentKeyList() {
    static const std::vector<std::string> percents = [] {
        std::vector<std::string> list{"None"};
        // Index n holds 68 + 2n percent: 1 gives "70%", 15 gives "98%".
        for (int n = 1; n <= 15; ++n) list.push_back(std::to_string(68 + 2 * n) + "%");
        return list;
    }();
    return percents;
}

// Returns a reference, so callers assign through it.
std::array<std::string, kRomSlots>& WizardRomPaths::Of(RomKind kind) {
    switch (kind) {
        case RomKind::Sound: return WizardSoundROMPaths;
        case RomKind::DotMatrix: return WizardDotMatrixROMPaths;
        default: return WizardProgramROMPaths;
    }
}

std::array<std::string, kRomBoxes>& WizardAnswers::Boxes(RomKind kind) {
    switch (kind) {
        case RomKind::Sound: return SROM;
        case RomKind::DotMatrix: return DMROM;
        default: return TRom;
    }
}

const std::array<std::string, kRomBoxes>& WizardAnswers::Boxes(RomKind kind) const {
    // The cast relies on the other overload only selecting an array; it must never modify
    // anything.
    return const_cast<WizardAnswers*>(this)->Boxes(kind);
}

int32_t LeadingNumber(std::string_view text) {
    // "2.5" gives 2 and "0.5" gives 0, which the wizard's checks treat as missing.
    return core::RoundTo<int32_t>(core::Val(text)).value_or(0);
}

}  // namespace orvex::wizard
