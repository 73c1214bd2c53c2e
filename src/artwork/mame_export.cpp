/*
 * Exports a layout for MAME as a .lay file together with the backdrop and lamp pictures it refers
 * to. MameLayoutText builds the whole XML in memory, and SaveMAMELayout writes it and then cuts
 * out the pictures. The two are tied by the file names and by the LampDrawType test, so a change
 * to either must be made in both. SaveCmd_Click settles the target folder first and passes OutBox
 * down as the status line.
 */
#include "artwork/mame_export.h"

#include <charconv>

#include "core/common/paths.h"
#include "core/common/status_log.h"
#include "platform/message_box.h"

namespace orvex::artwork {

namespace {

constexpr double kOneOver255 = 0.00392156862745098;

// x and y arrive as text because they are already formatted floats, while the sizes are whole
// numbers.
std::string Bounds(const std::string& x, const std::string& y, int32_t w, int32_t h) {
    return "<bounds x=\"" + x + "\" y=\"" + y + "\" width=\"" + std::to_string(w) + "\" height=\"" +
           std::to_string(h) + "\" />";
}

void Line(std::string& out, int indent, const std::string& text) {
    out.append(size_t(indent), ' ');
    out += text;
    out += "\r\n";
}

// Scales a component from 0-255 to 0-1: 255 gives "1" and 128 gives "0.5019608".
std::string Colour(float component) {
    return MameNumber(static_cast<float>(double(component) * kOneOver255));
}

}  // namespace

std::string MameNumber(float value) {
    // Only NaN differs from itself; it is written as 0 so that the XML always gets a number here.
    if (value != value) return "0";
    // Room enough for seven significant digits with sign, point and exponent. The general format
    // drops trailing zeros, so 12.50 comes out as "12.5".
    char buffer[32];
    // to_chars never follows the locale: the point is always ".".
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7);
    if (ec != std::errc()) return "0";
    std::string text(buffer, end);
    // Negative zero would otherwise print with its sign.
    return text == "-0" ? "0" : text;
}

std::string MameLayoutText(const render::LayoutModel& layout) {
    std::string out;
    const int32_t W = layout.Settings.LayoutMachineW, H = layout.Settings.LayoutMachineH;
    Line(out, 0, "<?xml version=\"1.0\"?>");
    Line(out, 0, "<mamelayout version=\"2\">");
    Line(out, 4, "<element name=\"BACKDROP\">");
    Line(out, 8, "<image file=\"Backdrop.png\"/>");
    Line(out, 4, "</element>");
    // Elements are defined here and placed by name in the view further down. Both loops skip the
    // lamps with LampDrawType 0, so no placement names an undefined element.
    for (int32_t n = 0; n < render::kLampCount; ++n) {
        const render::LampRecord& l = layout.Lamps[size_t(n)];
        if (l.LampDrawType == 0) continue;
        const std::string num = std::to_string(n);
        Line(out, 4, "<element name=\"LAMP" + num + "\" defstate=\"0\">");
        Line(out, 8, "<image state=\"1\" file=\"Lamp" + num + ".png\"/>");
        Line(out, 8,
             "<color red=\"" + Colour(l.LampColR) + "\" green=\"" + Colour(l.LampColG) +
                 "\" blue=\"" + Colour(l.LampColb) + "\" alpha=\"1.0\"/>");
        Line(out, 4, "</element>");
    }
    Line(out, 4, "<element name=\"LEDSET\" defstate=\"0\">");
    Line(out, 8, "<image state=\"1\" file=\"LEDBack.png\"/>");
    Line(out, 4, "</element>");
    for (int32_t i = 0; i < 8; ++i) {
        const std::string num = std::to_string(i);
        Line(out, 4, "<element name=\"LED" + num + "\" defstate=\"0\">");
        Line(out, 8, "<image state=\"1\" file=\"LED" + num + ".png\"/>");
        Line(out, 4, "</element>");
    }
    Line(out, 4, "<view name = \"AWP Simulated Video\" >");
    Line(out, 8, "<screen index=\"0\">");
    // Screen and backdrop both cover the machine area from 0, 0, so lamp and LED positions can be
    // written in layout pixels without scaling.
    Line(out, 12, Bounds("0", "0", W, H));
    Line(out, 8, "</screen>");
    Line(out, 8, "<backdrop element=\"BACKDROP\">");
    Line(out, 12, Bounds("0", "0", W, H));
    Line(out, 8, "</backdrop>");
    for (int32_t n = 0; n < render::kLampCount; ++n) {
        const render::LampRecord& l = layout.Lamps[size_t(n)];
        if (l.LampDrawType == 0) continue;
        const std::string num = std::to_string(n);
        Line(out, 8, "<backdrop name=\"lamp" + num + "\" element=\"LAMP" + num + "\" state=\"0\">");
        Line(out, 12, Bounds(MameNumber(l.LampX), MameNumber(l.LampY), l.LampW, l.LampH));
        Line(out, 8, "</backdrop>");
    }
    // Record 0 is the rectangle of the whole LED set and digit i uses record i + 1, so LED0 reads
    // record 1 and LED7 record 8. Segs7 must hold at least nine records.
    auto segBounds = [&](size_t record) {
        const render::Segs7Record& s = layout.Segs7[record];
        return Bounds(MameNumber(s.Segs7X), MameNumber(s.Segs7Y), s.Segs7W, s.Segs7H);
    };
    Line(out, 8, "<backdrop name=\"LEDSET\" element=\"LEDSET\" state=\"0\">");
    Line(out, 12, segBounds(0));
    Line(out, 8, "</backdrop>");
    for (size_t i = 0; i < 8; ++i) {
        const std::string num = std::to_string(i);
        Line(out, 8, "<backdrop name=\"LED" + num + "\" element=\"LED" + num + "\" state=\"0\">");
        Line(out, 12, segBounds(i + 1));
        Line(out, 8, "</backdrop>");
    }
    Line(out, 4, "</view>");
    Line(out, 0, "</mamelayout>");
    return out;
}

bool SaveMAMELayout(const ArtworkContext& ctx, const render::LayoutModel& layout,
                    const std::string& layoutFileName, const std::filesystem::path& folder,
                    std::string& outBox) {
    constexpr std::string_view kName = "SaveMAMELayout";
    // Both name checks come before any output, so a refused name leaves the folder untouched.
    if (layoutFileName.empty()) {
        outBox = "Layout File Name Empty";
        return false;
    }
    // The name comes from the layout package: one bare name inside the folder.
    if (!core::IsBareFileName(layoutFileName + ".lay")) {
        ctx.Log(kName, "The layout's name cannot be a file name: " + layoutFileName);
        return false;
    }
    outBox = "Creating Lay File";
    const std::string text = MameLayoutText(layout);
    // A layout file that cannot be written is reported; the pictures are
    // still made.
    const bool written =
        WriteWholeFile(folder / (layoutFileName + ".lay"),
                       std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    if (!written)
        ctx.Log(kName, "Could not write " + (folder / (layoutFileName + ".lay")).string());
    for (int32_t n = 0; n < render::kLampCount; ++n) {
        const render::LampRecord& l = layout.Lamps[size_t(n)];
        // The same test as in MameLayoutText, so a picture is cut out for exactly the lamps that
        // the text names.
        if (l.LampDrawType == 0) continue;
        outBox = "Extracting Lamp " + std::to_string(n) + " graphics.";
        // LampBGSelect tells which Back On picture holds this lamp's art.
        ExtractAndSaveBmp(ctx, folder / ("Lamp" + std::to_string(n) + ".png"), l, l.LampBGSelect);
    }
    outBox = "Extracting Background";
    ExtractBackForMAME(ctx, folder / "Backdrop.png", layout.Settings.LayoutMachineW,
                       layout.Settings.LayoutMachineH);
    // Tells only whether the .lay file was written; the outcome of the pictures is not part of it.
    return written;
}

void MameLayoutModel::Load(const std::filesystem::path& programFolder,
                           const std::string& layoutFileName) {
    // The trailing slash matters: SaveCmd_Click joins the folder and the name as plain text.
    FolderTxt = programFolder.string() + "/";
    NameTxt = layoutFileName;
    OutBox = "Label3";
}

bool MameLayoutModel::SaveCmd_Click(const ArtworkContext& ctx, const render::LayoutModel& layout,
                                    const std::string& layoutFileName) {
    // False means that nothing was exported; once the export has run the answer is true, whatever
    // it reported.
    if (FolderTxt.empty() || NameTxt.empty()) return false;
    const std::filesystem::path folder = FolderTxt + NameTxt;
    std::error_code error;
    // The error_code overload does not throw, so a path that cannot be examined counts as a
    // missing folder.
    if (!std::filesystem::is_directory(folder, error)) {
        // With no message boxes to ask through, the answer counts as No.
        const bool create =
            ctx.boxes != nullptr &&
            ctx.boxes->Show("The requested folder doesn't exist, would you like to create it now?",
                            platform::MsgBoxButtons::YesNo,
                            kMessageTitle) == platform::MsgBoxResult::Yes;
        // Without the folder (the answer was No) the export still runs and
        // reports each file it cannot write.
        if (create) {
            std::filesystem::create_directories(folder, error);
            // Success is judged by looking for the folder again, not by the error code of the
            // creation.
            if (!std::filesystem::is_directory(folder, error)) {
                ctx.Log("SaveMAMELayout", "No folder " + folder.string());
                // The folder asked for cannot be made: keep the window open
                // so the user can choose another place.
                OutBox = "The folder " + folder.string() + " does not exist.";
                return false;
            }
        }
    }
    // NameTxt only chose the folder. The .lay file is named after layoutFileName, so editing the
    // box does not rename it.
    SaveMAMELayout(ctx, layout, layoutFileName, folder, OutBox);
    return true;
}

}  // namespace orvex::artwork
