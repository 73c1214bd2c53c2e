/*
 * Draws text already formatted by the display structures, changing nothing in them. The timer pane
 * is three lines of text, and the PIA table has two rows for each chip, built from pointers into
 * its display so that no string is copied. Both functions draw into whichever ImGui window is
 * current, so the caller must have begun one.
 */
#pragma once
// How the hardware windows draw a 6840 PTM and a table of 6821 PIAs.

#include <imgui.h>

#include <array>
#include <span>
#include <string>

#include "boards/common/chip_displays.h"

namespace orvex::app::views {

inline void DrawPTMPane(const char* caption, const boards::PTMDisplay& p) {
    ImGui::TextUnformatted(caption);
    ImGui::Text("Counters  %s %s %s   Latches %s %s %s   Prescaler %s", p.PTMCounter[0].c_str(),
                p.PTMCounter[1].c_str(), p.PTMCounter[2].c_str(), p.PTMLatch[0].c_str(),
                p.PTMLatch[1].c_str(), p.PTMLatch[2].c_str(), p.PTMPrescalerOutput.c_str());
    ImGui::Text("Control Registers  %s %s %s  (%s %s %s)   Status Register %s (%s)",
                p.PTMCtrlReg[0].c_str(), p.PTMCtrlReg[1].c_str(), p.PTMCtrlReg[2].c_str(),
                p.PTMBin[0].c_str(), p.PTMBin[1].c_str(), p.PTMBin[2].c_str(), p.PTMStatus.c_str(),
                p.PTMStatusBin.c_str());
}

// One row per side of each PIA, its caption on the A row.
inline void DrawPIATable(const char* id, std::span<const char* const> captions,
                         std::span<const boards::PIADisplay> pias) {
    // The nine columns are the caption, seven values and the side letter. EndTable may be called
    // only when BeginTable returned true, hence the early return.
    if (!ImGui::BeginTable(id, 9, ImGuiTableFlags_Borders | ImGuiTableFlags_SizingFixedFit)) return;
    for (const char* heading : {"", "CR", "Out", "DDR", "In", "C1", "C2", "C2 In", ""})
        ImGui::TableSetupColumn(heading);
    ImGui::TableHeadersRow();
    for (size_t i = 0; i < pias.size(); ++i) {
        const boards::PIADisplay& p = pias[i];
        // The order within each side must match the headings from CR to C2 In, since the loop
        // below pairs them by position alone.
        const std::array<std::array<const std::string*, 7>, 2> sides = {{
            {&p.PIACRegABin, &p.PIAPerOutABin, &p.PIADDRABin, &p.PIAPerInA, &p.PIACA1, &p.PIACA2,
             &p.PIACA2In},
            {&p.PIACRegBBin, &p.PIAPerOutBBin, &p.PIADDRBBin, &p.PIAPerInB, &p.PIACB1, &p.PIACB2,
             &p.PIACB2In},
        }};
        for (size_t side = 0; side < 2; ++side) {
            ImGui::TableNextRow();
            ImGui::TableSetColumnIndex(0);
            // A chip without a matching caption gets an empty cell, so captions may be shorter
            // than pias.
            ImGui::TextUnformatted(side == 0 && i < captions.size() ? captions[i] : "");
            for (size_t c = 0; c < 7; ++c) {
                // Column 0 holds the caption, so value 0, the control register, goes in column 1
                // and value 6 in column 7.
                ImGui::TableSetColumnIndex(static_cast<int>(c) + 1);
                ImGui::TextUnformatted(sides[side][c]->c_str());
            }
            ImGui::TableSetColumnIndex(8);
            ImGui::TextUnformatted(side == 0 ? "A" : "B");
        }
    }
    ImGui::EndTable();
}

}  // namespace orvex::app::views
