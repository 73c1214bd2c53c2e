// The MAME layout export: its text, its numbers whatever the locale, and the
// export of the demo layout read back by an XML parser.

#include <clocale>

#include "artwork/mame_export.h"
#include "artwork_fixture.h"
#include "emulator/emulator.h"
#include "layoutfiles/layout_data.h"
#include "layoutfiles/layout_file.h"
#include "layoutfiles/package.h"

namespace orvex::artwork::test {
namespace {

TEST(ArtworkMameNumberTest, SinglesAreWrittenInTheirShortGeneralForm) {
    // A locale with a decimal comma must not change the point.
    const char* old = std::setlocale(LC_ALL, nullptr);
    // The pointer from setlocale may be overwritten by the next setlocale call, so the name is
    // copied before the locale is switched.
    const std::string saved = old != nullptr ? old : "C";
    // On a system without this locale, setlocale returns null and changes nothing; the
    // expectations then run under the locale already in force.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    EXPECT_EQ(MameNumber(100.5f), "100.5");
    EXPECT_EQ(MameNumber(100.0f), "100");
    // A full channel of 255 gives a double next to 1, and narrowing it to a single rounds it to
    // exactly 1, so no run of nines appears in the text.
    EXPECT_EQ(MameNumber(float(255 * 0.00392156862745098)), "1");
    // 128 / 255 is 0.50196078..., which is cut to seven significant digits: 0.5019608.
    EXPECT_EQ(MameNumber(float(128 * 0.00392156862745098)), "0.5019608");
    EXPECT_EQ(MameNumber(0.0f), "0");
    EXPECT_EQ(MameNumber(-3.25f), "-3.25");
    std::setlocale(LC_ALL, saved.c_str());
}

// Lamps 5 and 9 get different non-zero draw types, so the export must treat any non-zero value
// here as drawn; the other lamps keep their default.
TEST(ArtworkMameTextTest, OnlyDrawnLampsAreExportedInLampOrder) {
    render::LayoutModel layout;
    layout.Settings.LayoutMachineW = 800;
    layout.Settings.LayoutMachineH = 600;
    layout.Lamps[9].LampDrawType = 2;
    layout.Lamps[5].LampDrawType = 1;
    layout.Lamps[5].LampX = 100.5f;
    layout.Lamps[5].LampY = 20;
    layout.Lamps[5].LampW = 30;
    layout.Lamps[5].LampH = 40;
    layout.Lamps[5].LampColR = 255;
    const std::string text = MameLayoutText(layout);
    // The 53 characters are 21 for the XML declaration, 24 for the root tag, two line ends of 2
    // each and 4 spaces of indent.
    EXPECT_EQ(text.substr(0, 53), "<?xml version=\"1.0\"?>\r\n<mamelayout version=\"2\">\r\n    ");
    const size_t five = text.find("<element name=\"LAMP5\" defstate=\"0\">");
    const size_t nine = text.find("<element name=\"LAMP9\"");
    ASSERT_NE(five, std::string::npos);
    EXPECT_LT(five, nine);
    // The closing quote limits the search to the name LAMP0 itself.
    EXPECT_EQ(text.find("LAMP0\""), std::string::npos);
    // The red channel of 255 is scaled to 1. Alpha reads "1.0", not the "1" that MameNumber gives,
    // so it is not in that number form.
    EXPECT_NE(text.find("        <color red=\"1\" green=\"0\" blue=\"0\" alpha=\"1.0\"/>\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("            <bounds x=\"100.5\" y=\"20\" width=\"30\" height=\"40\" />"),
              std::string::npos);
    // The machine size of the settings, 800 by 600, becomes a rectangle at the origin.
    EXPECT_NE(text.find("<bounds x=\"0\" y=\"0\" width=\"800\" height=\"600\" />"),
              std::string::npos);
    // LED entries are expected even though this layout sets up nothing but lamps and the machine
    // size.
    EXPECT_NE(text.find("<backdrop name=\"LED7\" element=\"LED7\" state=\"0\">"),
              std::string::npos);
    // The closing tag takes 13 characters and its line end 2, so nothing may follow them.
    EXPECT_EQ(text.substr(text.size() - 15), "</mamelayout>\r\n");
}

using ArtworkMameExportTest = ArtworkFixture;

TEST_F(ArtworkMameExportTest, TheDemoLayoutExportsAsXmlWithEveryPictureItNames) {
    const fs::path package = fs::path(ORVEX_BINARY_DIR) / "demo" / "Orvex Demo.oxd";
    emulator::Emulator emu(boxes);
    layoutfiles::LayoutFileData data;
    layoutfiles::LayoutPackage reader(errors);
    // A result of 0 means failure. The package must be unpacked first, because ReadLayoutFile then
    // reads from the same work folder.
    ASSERT_NE(reader.ExtractPackageToCurrent(package, ctx.workFolder), 0);
    layoutfiles::LayoutTargets targets = layoutfiles::TargetsOf(emu, data, 0);
    layoutfiles::ReadLayoutFile(ctx.workFolder, targets, errors);
    const render::LayoutModel& layout = emu.Layout;
    ASSERT_GT(layout.Settings.LayoutMachineW, 0);

    MameLayoutModel window;
    window.Load(root, "Orvex Demo");
    // The folder text ends in a slash and the name is a folder below it, so the files land in
    // export/demo.
    window.FolderTxt = (root / "export").string() + "/";
    window.NameTxt = "demo";
    // The answer is queued before the click, since the export folder does not exist yet and the
    // window will ask about it.
    boxes.answers.push_back(platform::MsgBoxResult::Yes);  // create the folder
    ASSERT_TRUE(window.SaveCmd_Click(ctx, layout, "Orvex Demo"));
    const fs::path out = root / "export" / "demo";
    const fs::path lay = out / "Orvex Demo.lay";
    ASSERT_TRUE(fs::exists(lay));

    // The script parses the .lay file, asserts the root tag and version, and prints the file name
    // of each image into names.txt. The single quotes keep the space in "Orvex Demo.lay" from
    // splitting the argument.
    const std::string check =
        "python3 -c 'import sys, xml.etree.ElementTree as ET\n"
        "root = ET.parse(sys.argv[1]).getroot()\n"
        "assert root.tag == \"mamelayout\" and root.get(\"version\") == \"2\"\n"
        "print(\"\\n\".join(i.get(\"file\") for i in root.iter(\"image\")))' '" +
        lay.string() + "' > '" + (root / "names.txt").string() + "'";
    // A parse error or a failed assert in Python ends with a non-zero status, which stops the test
    // before the names are read.
    ASSERT_EQ(std::system(check.c_str()), 0);
    std::ifstream names(root / "names.txt");
    int32_t lamps = 0;
    for (std::string name; std::getline(names, name);) {
        if (name.rfind("LED", 0) == 0) continue;  // the LED pictures are not made by the export
        EXPECT_TRUE(fs::exists(out / name)) << name;
        lamps += name.rfind("Lamp", 0) == 0 ? 1 : 0;
    }
    int32_t drawn = 0;
    for (const render::LampRecord& l : layout.Lamps) drawn += l.LampDrawType != 0 ? 1 : 0;
    // The lamp pictures named in the XML must match in number the lamps drawn in the model, so
    // neither a missing nor an extra one passes.
    EXPECT_EQ(lamps, drawn);

    // Black of the background is transparent in the backdrop, the rest opaque.
    const Picture off = Load(ctx.BackOff());
    const Picture backdrop = Load(out / "Backdrop.png");
    ASSERT_EQ(backdrop.Width(), layout.Settings.LayoutMachineW);
    int32_t checked = 0;
    for (int32_t x = 0; x < backdrop.Width(); x += 7)
        for (int32_t r = 0; r < backdrop.Height(); r += 7) {
            const Argb c = off.AtTop(x, r);
            // A non-black pixel keeps its colour bits and gets alpha FF, while black becomes 0,
            // with both colour and alpha cleared.
            EXPECT_EQ(backdrop.AtTop(x, r), IsBlack(c) ? 0u : (0xFF000000u | RgbOf(c)));
            ++checked;
        }
    // This keeps the test from passing on a picture so small that the loops compare almost
    // nothing.
    EXPECT_GT(checked, 100);
}

// Answering No to the new folder runs the export all the same: each file it
// cannot write is reported, and the window closes.
TEST_F(ArtworkMameExportTest, NoToTheNewFolderStillRunsTheExport) {
    render::LayoutModel layout;
    layout.Lamps[3].LampDrawType = 2;
    MameLayoutModel window;
    window.Load(root, "Game");
    window.FolderTxt = (root / "absent").string() + "/";
    window.NameTxt = "x";
    boxes.answers.push_back(platform::MsgBoxResult::No);
    // The click returns true although nothing could be written; failures go to the error log,
    // which is why only one message box is expected.
    EXPECT_TRUE(window.SaveCmd_Click(ctx, layout, "Game"));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text,
              "The requested folder doesn't exist, would you like to create it now?");
    EXPECT_FALSE(fs::exists(root / "absent"));
    EXPECT_EQ(window.OutBox, "Extracting Background");
    ASSERT_FALSE(errors.Lines().empty());
    EXPECT_NE(errors.Lines()[0].find("SaveMAMELayout"), std::string::npos) << errors.Lines()[0];
}

// Each step of the export is tried on its own: a layout file that cannot be
// written still leaves the pictures.
TEST_F(ArtworkMameExportTest, PicturesAreMadeWhenTheLayFileCannotBeWritten) {
    const fs::path package = fs::path(ORVEX_BINARY_DIR) / "demo" / "Orvex Demo.oxd";
    emulator::Emulator emu(boxes);
    layoutfiles::LayoutFileData data;
    layoutfiles::LayoutPackage reader(errors);
    ASSERT_NE(reader.ExtractPackageToCurrent(package, ctx.workFolder), 0);
    layoutfiles::LayoutTargets targets = layoutfiles::TargetsOf(emu, data, 0);
    layoutfiles::ReadLayoutFile(ctx.workFolder, targets, errors);
    // Loading may have logged lines of its own, so the count marks where the export's lines begin.
    const size_t before = errors.Lines().size();

    const fs::path out = root / "out";
    // A directory that already has the file's name makes opening that file for writing fail, while
    // the pictures beside it can still be created.
    fs::create_directories(out / "Orvex Demo.lay");  // a folder where the file would go
    std::string outBox;
    EXPECT_FALSE(SaveMAMELayout(ctx, emu.Layout, "Orvex Demo", out, outBox));
    EXPECT_EQ(outBox, "Extracting Background");
    EXPECT_TRUE(fs::exists(out / "Backdrop.png"));
    // The loop stops at the first lamp with a draw type; -1 remains if there is none and fails the
    // assert below.
    int32_t firstDrawn = -1;
    for (int32_t n = 0; n < render::kLampCount && firstDrawn < 0; ++n)
        if (emu.Layout.Lamps[size_t(n)].LampDrawType != 0) firstDrawn = n;
    ASSERT_GE(firstDrawn, 0);
    EXPECT_TRUE(fs::exists(out / ("Lamp" + std::to_string(firstDrawn) + ".png")));
    ASSERT_GT(errors.Lines().size(), before);
    EXPECT_NE(errors.Lines()[before].find("SaveMAMELayout"), std::string::npos)
        << errors.Lines()[before];
}

}  // namespace
}  // namespace orvex::artwork::test
