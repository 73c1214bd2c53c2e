#pragma once
// A drop-down list of a form: its entries and the chosen position (-1 while
// nothing is chosen, shown as "Select"). Choosing a position outside the list
// fails as the forms' lists did, with "Invalid property value".

#include <cstdint>
#include <string>
#include <vector>

#include "core/common/status_log.h"

namespace orvex::shell {

inline constexpr int32_t kInvalidPropertyValue = 380;

struct ListControl {
    std::vector<std::string> Items;
    int32_t ListIndex = -1;

    int32_t Count() const { return static_cast<int32_t>(Items.size()); }
    void Clear() {
        Items.clear();
        ListIndex = -1;
    }
    void Select(int64_t index) {
        if (index < -1 || index >= Count())
            throw core::OrvexError(kInvalidPropertyValue, "Invalid property value");
        ListIndex = static_cast<int32_t>(index);
    }
    // The chosen entry's text; empty while nothing is chosen.
    std::string Text() const {
        return ListIndex >= 0 && ListIndex < Count() ? Items[static_cast<size_t>(ListIndex)]
                                                     : std::string();
    }
};

}  // namespace orvex::shell
