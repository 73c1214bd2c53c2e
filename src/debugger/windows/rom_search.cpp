#include "debugger/windows/rom_search.h"

#include <algorithm>
#include <cmath>

#include "core/common/helpers.h"
#include "core/common/text_encoding.h"
#include "core/common/vb_numbers.h"
#include "debugger/windows/main_debug_model.h"
#include "emulator/emulator.h"

namespace orvex::debugger {

RomSearchModel::RomSearchModel(emulator::Emulator& emu, MainDebugModel& main)
    : SearchBank{core::Control<std::string>(std::string("0")),
                 core::Control<std::string>(std::string("0"))},
      emu_(emu),
      main_(main) {
    for (size_t i = 0; i < SearchBank.size(); ++i) {
        SearchBank[i].SetHandler([this, i] {
            const double page = core::Val(SearchBank[i].Value());
            SearchBanks[i] =
                std::isfinite(page) ? static_cast<int32_t>(std::clamp(page, -1e9, 1e9)) : 0;
        });
    }
}

std::vector<uint8_t> RomSearchModel::HexPattern(std::string_view text) {
    std::string padded(text);
    if (padded.size() % 2 != 0) padded.insert(padded.begin(), '0');
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < padded.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(core::HexToDec(padded.substr(i, 2)) & 0xFF));
    return bytes;
}

void RomSearchModel::CMDGo_Click(int frame) {
    const size_t f = frame == kHex ? 1 : 0;
    Results[f].clear();
    Selected[f] = -1;
    std::vector<uint8_t> pattern;
    if (f == 0) {
        // Each character becomes the byte the memory viewer shows it for: the
        // double quote and control characters look for a blank, and one it
        // has no code for warns and looks for 0.
        for (const char c : core::Utf8ToCp1252(StringTxt.Value()))
            pattern.push_back(
                static_cast<uint8_t>(core::AsciiDecConv(std::string_view(&c, 1), main_.Boxes())));
    } else {
        pattern = HexPattern(HexTxt.Value());
    }
    if (pattern.empty()) return;
    const auto& rom = emu_.Memory().ROMSpace;
    const int64_t base = static_cast<int64_t>(SearchBanks[f]) * 0x10000;
    for (int32_t s = 0x1000; s <= 0xFFFF; ++s) {
        bool match = true;
        for (size_t j = 0; j < pattern.size() && match; ++j) {
            // A pattern running past the page reads on into the next one;
            // the end of the image ends the comparison.
            const int64_t at = base + s + static_cast<int64_t>(j);
            match = at >= 0 && at < static_cast<int64_t>(rom.size()) &&
                    rom[static_cast<size_t>(at)] == pattern[j];
        }
        if (match) Results[f].push_back({core::DecToHex(s), s});
    }
}

void RomSearchModel::CMDJump_Click(int frame) {
    const size_t f = frame == kHex ? 1 : 0;
    const int32_t selected = Selected[f];
    if (selected < 0 || static_cast<size_t>(selected) >= Results[f].size()) return;
    const int32_t address = Results[f][static_cast<size_t>(selected)].address & ~0xF;
    main_.MemViewPageSW.Set(std::to_string(SearchBanks[f]));
    main_.MemFill.Set(core::DecToHex(address));
    main_.DrawMemoryView(MemoryBox::Start);
}

}  // namespace orvex::debugger
