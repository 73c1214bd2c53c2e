#pragma once
// "Save Layout in MAME Format": the loaded layout as a layout file of the
// peer emulator's XML format (version 2) with the pictures it names: the
// machine area of the off background and the rectangle of every drawn lamp.
// Numbers are written with a "." whatever the locale.

#include <cstdint>
#include <filesystem>
#include <string>

#include "artwork/image_toolkit.h"
#include "render/model/layout_model.h"

namespace orvex::artwork {

// The text of "<LayoutFileName>.lay".
std::string MameLayoutText(const render::LayoutModel& layout);
// A Single in its general form with at most 7 significant digits.
std::string MameNumber(float value);

// Writes the .lay and the pictures into `folder`; false when the .lay was
// not written (the pictures are still tried). Progress texts go to `outBox`.
bool SaveMAMELayout(const ArtworkContext& ctx, const render::LayoutModel& layout,
                    const std::string& layoutFileName, const std::filesystem::path& folder,
                    std::string& outBox);

class MameLayoutModel {
  public:
    // The window's load: the program folder and the layout's name.
    void Load(const std::filesystem::path& programFolder, const std::string& layoutFileName);

    std::string FolderTxt;
    std::string NameTxt;
    std::string OutBox = "Label3";

    // "Save": true when the window closes.
    bool SaveCmd_Click(const ArtworkContext& ctx, const render::LayoutModel& layout,
                       const std::string& layoutFileName);
};

}  // namespace orvex::artwork
