/*
 * Builds both boards' option write orders at compile time: the shared names with MDM last, and
 * UseDisplayPort in front on the Scorpion 2. The returned spans point at static arrays and stay
 * valid after the call.
 */
#include "boards/scorpion/scorpion_options.h"

namespace orvex::scorpion {

std::span<const std::string_view> Scorp2OptionWriteOrder() {
    static constexpr auto kOrder = boards::JoinArrays(
        std::array<std::string_view, 1>{"UseDisplayPort"}, boards::SharedOptionWriteOrder<true>(),
        std::array<std::string_view, 1>{"MDM"});
    return kOrder;
}

std::span<const std::string_view> Scorp1OptionWriteOrder() {
    static constexpr auto kOrder = boards::JoinArrays(boards::SharedOptionWriteOrder<true>(),
                                                      std::array<std::string_view, 1>{"MDM"});
    return kOrder;
}

}  // namespace orvex::scorpion
