#pragma once
// A layout model, its edit state and the designer's windows over them.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "core/common/status_log.h"
#include "designer/layout_helpers.h"
#include "designer/layout_tools.h"
#include "designer/quick_settings.h"
#include "machine/io_records.h"
#include "platform/message_box.h"

namespace orvex::designer::test {

struct DesignerFixture : ::testing::Test {
    render::LayoutModel layout;
    render::EditState edit;
    // The layout's board names a lamp's switch by strobe and data line, on a
    // lamp's reload and (strobeOnTab) when the lamp tab is chosen.
    bool strobeSwitches = false;
    bool strobeOnTab = false;
    platform::RecordingMessageBoxes boxes;
    machine::SwitchMatrix switches;
    int32_t profile = 0;
    std::array<std::string, machine::kProfileCount> decals;
    std::string layoutName = "Designer";
    core::ErrorList errors{layoutName, boxes};

    std::function<bool()> Strobe() {
        return [this] { return strobeSwitches; };
    }
    std::function<bool(bool)> ToolsStrobe() {
        return [this](bool tabSwitch) { return tabSwitch ? strobeOnTab : strobeSwitches; };
    }
    std::string LastMessage() const { return boxes.shown.empty() ? "" : boxes.shown.back().text; }
};

}  // namespace orvex::designer::test
