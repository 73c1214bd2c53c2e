/*
 * Builds each board's list of option names for the layout writer at compile time, shared names
 * first and the board's own last; the returned spans view static arrays.
 */
#include "boards/m1sys85/m1sys85_options.h"

namespace orvex::m1sys85 {

std::span<const std::string_view> M1OptionWriteOrder() {
    static constexpr auto kOrder = boards::JoinArrays(
        boards::SharedOptionWriteOrder<true>(), std::array<std::string_view, 1>{"HopperEnable"});
    return kOrder;
}

std::span<const std::string_view> SYS85OptionWriteOrder() {
    static constexpr auto kOrder = boards::JoinArrays(boards::SharedOptionWriteOrder<false>(),
                                                      std::array<std::string_view, 1>{"DIPs"});
    return kOrder;
}

}  // namespace orvex::m1sys85
