/*
 * Supplies the texts for a reel's style and lighting style, picked by reel type. The lists are
 * constants with static storage, so a returned span stays valid after the call. Their order
 * matters: a text's position is the number RenderReel_2D tests in the record, so for a standard
 * reel lighting 2 is "Dual Colour".
 */
#include "render/model/reel_record.h"

namespace orvex::render {
namespace {

// The designer's texts, spelt as the designer shows them.
constexpr std::array<std::string_view, 2> kBandStyles = {"Vertical", "Horizontal"};
constexpr std::array<std::string_view, 2> kBeltStyles = {"Vertical", "Horzontal"};
constexpr std::array<std::string_view, 1> kNoOption = {"No Option"};
constexpr std::array<std::string_view, 4> kBandLighting = {"Disabled", "Normal", "Dual Colour",
                                                           "Flourescent"};
constexpr std::array<std::string_view, 3> kDiscLighting = {"Disabled", "Single Ring",
                                                           "Double Ring"};
constexpr std::array<std::string_view, 2> kBeltLighting = {"Disabled", "Normal"};

}  // namespace

std::span<const std::string_view> ReelStyleNames(int32_t reelType) {
    // The enum has a fixed int32_t base, so casting any stored number is well defined and an
    // unknown one reaches the default.
    switch (static_cast<ReelType>(reelType)) {
        case ReelType::StandardReel: return kBandStyles;
        case ReelType::BeltReel: return kBeltStyles;
        case ReelType::DiscReel:
        case ReelType::DiceUnit: return kNoOption;
        default: return {};
    }
}

std::span<const std::string_view> ReelLightingStyleNames(int32_t reelType) {
    switch (static_cast<ReelType>(reelType)) {
        case ReelType::StandardReel: return kBandLighting;
        case ReelType::DiscReel: return kDiscLighting;
        case ReelType::BeltReel: return kBeltLighting;
        case ReelType::DiceUnit: return kNoOption;
        // The span is empty here, so check its size before indexing with a stored style.
        default: return {};
    }
}

}  // namespace orvex::render
