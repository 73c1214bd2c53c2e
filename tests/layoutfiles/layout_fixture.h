/*
 * Joins an emulator, layout data and recorded message boxes, so that a test can read layout text
 * into them, write them out as text again and search the emulator's error list.
 */
#pragma once
// A fresh emulator with the layout data beside it, for the Layout.gam tests.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/common/status_log.h"
#include "emulator/emulator.h"
#include "layoutfiles/layout_data.h"
#include "layoutfiles/layout_file.h"
#include "platform/message_box.h"

namespace orvex::layoutfiles {

struct LayoutWorld {
    // Declared before emu, whose constructor takes it: members are built in declaration order.
    platform::RecordingMessageBoxes boxes;
    emulator::Emulator emu{boxes};
    LayoutFileData data;
    int32_t forcedTech = 0;

    LayoutTargets Targets() { return TargetsOf(emu, data, forcedTech); }
    void Read(std::string_view text) {
        LayoutTargets t = Targets();
        ReadLayoutText(text, t, emu.Errors);
    }
    std::string Write(DateTime playing = 0.0) {
        LayoutTargets t = Targets();
        return WriteLayoutText(t, playing);
    }
    // Matches part of a line, so a test need not know the whole message.
    bool Logged(std::string_view part) const {
        for (const std::string& line : emu.Errors.Lines())
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
};

}  // namespace orvex::layoutfiles
