#pragma once
// The sound tool window's model: the sound ROM load command with its status
// lines, the grid of samples, the ROM map's boxes, the hex view of the sound
// memory, and playing a sample on channel 0. Its load is the sound side's
// start-up: the Export folder, the play-on-click settings and the streams.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/common/control.h"
#include "sound/sound_system.h"

namespace orvex::platform {
class MessageBoxes;
}

namespace orvex::sound {

struct SampleBox {
    bool visible = false;
    int32_t left = 0;   // map units; the map's back starts at 120
    int32_t width = 0;
    uint32_t colour = 0;  // red + 256 * green + 65536 * blue
};

class SoundTool {
  public:
    static constexpr int32_t kBoxes = 225;
    static constexpr int32_t kMapWidth = 600;
    static constexpr int32_t kGridColumns = 11;
    static constexpr std::array<std::string_view, kGridColumns> kHeaders = {
        "", "Start", "End", "Samples", "Bytes", "Wav", "Rate", "Bank", "Index", "Seconds", "Dummy"};
    static constexpr std::array<int32_t, kGridColumns> kColumnWidths = {450, 800, 800, 820, 800, 600,
                                                                       700, 580, 650, 850, 600};

    SoundTool(SoundSystem& sound, platform::MessageBoxes& boxes);

    bool Loaded() const { return loaded_; }
    // The first use loads the window.
    void EnsureLoaded() {
        if (!loaded_) Form_Load();
    }
    // `readSetting` gives a per-user setting's text.
    std::function<std::string(std::string_view)> readSetting;
    void Form_Load();

    void MenuLoadSound_Click();
    void InitialiseGrid();
    void MemoryView();
    void DisplayRomMap(int32_t selected);
    void PlaySample(int32_t channel);
    void SampleInfo_Click(int32_t row);
    void SoundOutMSG(const std::string& line) { OutPutList.push_back(line); }

    std::string Caption{kSoundToolCaption};
    bool Enabled = true;
    std::vector<std::string> OutPutList;
    // Rows below the header, each the decoder's tab-separated cells.
    std::vector<std::vector<std::string>> Grid;
    int32_t CurrentRow = 0;
    std::array<SampleBox, kBoxes> SampleBoxes{};
    core::Control<int32_t> ROMHexChk;
    core::Control<std::string> MemFill{"0"};
    core::Control<std::string> MemSizeText{"160"};
    std::string MemViewer;
    int32_t Height = 8340;  // twips

  private:
    SoundSystem& s_;
    platform::MessageBoxes& boxes_;
    bool loaded_ = false;
};

}  // namespace orvex::sound
