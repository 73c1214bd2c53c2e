/*
 * Checks how the graphics page is filled from the adapter's capabilities and the stored settings,
 * and how its choices reach the shell's Display record. Fake capabilities and stored keys are set
 * before Form_Load, which reads them into the lists and boxes. CMDApplyLaunch_Click then carries
 * the boxes into Display and back into the store, so the load tests stop after the first step and
 * the launch tests go through both.
 */
#include "shell_fixture.h"

namespace orvex::test {
namespace {

using platform::gfx::DeviceType;
using ::testing::ElementsAre;

TEST(DisplaySettings, AdapterWithoutHardwareDeviceListsOnlyTheReference) {
    Machine m;
    Copy c(m);
    c.graphics.halAvailable = false;
    c.graphics.samples = {};
    c.shell.Launch.Form_Load("");
    const auto& gfx = c.shell.Launch.Gfx;
    EXPECT_THAT(gfx.AccelerationCombo.Items, ElementsAre("Reference Rasterizer (REF)"));
    EXPECT_EQ(c.shell.Display.HALAvailable, 0);
    // The last capability query went to the reference device, so the listed lines describe that
    // one and not the absent hardware device.
    EXPECT_EQ(c.graphics.capsAsked.back(), DeviceType::REF);
    EXPECT_EQ(gfx.List1.back(), "Device does not support Anti Aliasing");
    EXPECT_EQ(c.shell.Display.MaxMultiSample, 0);
    // The description keeps all 512 bytes, zeros shown as blanks.
    ASSERT_EQ(gfx.AdapterCombo.Items.size(), 1u);
    EXPECT_EQ(gfx.AdapterCombo.Items[0].size(), 512u);
    // "Test GL" has seven characters, so the two blanks compared here are the first of the
    // padding.
    EXPECT_EQ(gfx.AdapterCombo.Items[0].substr(0, 9), "Test GL  ");
}

TEST(DisplaySettings, CapabilityLinesAndFields) {
    Machine m;
    Copy c(m);
    namespace caps = platform::gfx::Caps;
    // A light count of -1 is listed as "Unlimited" instead of as a number.
    c.graphics.caps.MaxActiveLights = -1;
    c.graphics.caps.DevCaps = caps::DevPureDevice | caps::DevHWRasterization;
    c.graphics.caps.RasterCaps = caps::RasterAnisotropy;
    c.shell.Launch.Form_Load("");
    const auto& list = c.shell.Launch.Gfx.List1;
    EXPECT_EQ(list[0], "Maximum Active Lights: Unlimited");
    EXPECT_EQ(list[1], "Maximum Point Vertex size: 64");
    EXPECT_EQ(list[2], "Maximum Texture Size: 4096x4096");
    // Lines are found by fixed position, so a line added or removed before index 17 shifts the
    // later checks.
    EXPECT_EQ(list[7], "Device Supports Pure Device Option");
    EXPECT_EQ(list[9], "Device can use Hardware Rasterization");
    EXPECT_EQ(list[14], "Device supports Anisotropic Filtering");
    EXPECT_EQ(list[16], "Device requires a Z-Buffer/Depth Buffer");
    EXPECT_THAT(std::vector<std::string>(list.begin() + 17, list.end()),
                ElementsAre("Device Supports 2 Sample Anti Aliasing",
                            "Device Supports 4 Sample Anti Aliasing",
                            "Device Supports 8 Sample Anti Aliasing"));
    const shell::DisplaySettings& d = c.shell.Display;
    EXPECT_EQ(d.HALAvailable, 255);
    EXPECT_EQ(d.PureDeviceCapable, 255);
    EXPECT_EQ(d.HardwareRasterization, 255);
    EXPECT_EQ(d.MaxAnisotropy, 16);
    // The largest of the listed sample counts 2, 4 and 8 becomes the maximum.
    EXPECT_EQ(d.MaxMultiSample, 8);
    EXPECT_EQ(d.TextureLoadFilter, 2);
    EXPECT_EQ(c.graphics.capsAsked.back(), DeviceType::HAL);
}

TEST(DisplaySettings, StoredChoicesComeBackAndGoOutAtLaunch) {
    Machine m;
    // Only the leading number counts: the box shows "1280", and the launch writes that back over
    // "1280abc".
    m.Set("ResX", "1280abc");
    m.Set("ResY", "720");
    m.Set("Device", "1");
    m.Set("Processing", "2");
    m.Set("SwapEffect", "4");
    m.Set("Scaling", "1");
    m.Set("AA", "17");
    m.Set("FullScreen", "1");
    Copy c(m);
    c.shell.Launch.Form_Load("");
    auto& gfx = c.shell.Launch.Gfx;
    EXPECT_EQ(gfx.XResTxt, "1280");
    EXPECT_EQ(gfx.ProcessingCombo.Text(), "Hardware");
    EXPECT_EQ(gfx.AntiAliasCombo.Text(), "Default");
    EXPECT_EQ(c.shell.Launch.LoginLabel, "Play mode only when full screen.");
    c.shell.Launch.CMDApplyLaunch_Click();
    const shell::DisplaySettings& d = c.shell.Display;
    EXPECT_EQ(d.ResX, 1280.0f);
    EXPECT_EQ(d.ResY, 720.0f);
    EXPECT_EQ(d.DeviceChoice, 1);
    EXPECT_EQ(d.Processing, 2);
    EXPECT_EQ(d.SwapEffect, 4);
    EXPECT_EQ(d.MultiSample, 17);
    // The one stored anti-alias choice, 17, lands in both MultiSample and AntiAlias.
    EXPECT_EQ(d.AntiAlias, 17);
    EXPECT_EQ(d.Scaling, 1);
    EXPECT_EQ(d.FullScreen, 1);
    EXPECT_EQ(m.Get("ResX"), "1280");
    EXPECT_EQ(m.Get("SwapEffect"), "4");
}

TEST(DisplaySettings, SizesBelowOneAreRestoredAsStoredAndLaunchAsTheDefault) {
    Machine m;
    m.Set("ResX", "-5");
    m.Set("ResY", "0.5");
    Copy c(m);
    c.shell.Launch.Form_Load("");
    const std::vector<std::string> lines = c.shell.DebugList.Lines();
    // A seventh line would mean that the sizes had been refused at load; -5 and 0.5 pass that
    // check.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Settings cleaned"), 6)
        << "the six missing volume keys only";
    EXPECT_EQ(c.shell.Launch.Gfx.XResTxt, "-5");
    EXPECT_EQ(c.shell.Launch.Gfx.YResTxt, "0.5");
    c.shell.Launch.CMDApplyLaunch_Click();
    // The launch replaces a size below one, so -5 becomes 1024 and 0.5 becomes 768, in the record
    // only.
    EXPECT_EQ(c.shell.Display.ResX, 1024.0f);
    EXPECT_EQ(c.shell.Display.ResY, 768.0f);
    EXPECT_EQ(m.Get("ResX"), "-5");
}

TEST(DisplaySettings, ShowGraphicsOptionsToggles) {
    Machine m;
    Copy c(m);
    auto& gfx = c.shell.Launch.Gfx;
    // The click returns the height to use. The options start hidden, and the caption names what
    // the next click will do.
    EXPECT_EQ(gfx.ShowGfx_Click(), shell::kGfxShownHeight);
    EXPECT_EQ(gfx.ShowGfxCaption, "Hide Graphics Options");
    EXPECT_EQ(gfx.ShowGfx_Click(), shell::kGfxHiddenHeight);
    EXPECT_EQ(gfx.ShowGfxCaption, "Show Graphics Options");
}

}  // namespace
}  // namespace orvex::test
