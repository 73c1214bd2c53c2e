#include "demogen/demo_layout.h"

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "demogen/sound_roms.h"
#include "emulator/emulator.h"
#include "emulator/m1sys85_kit.h"
#include "emulator/mpu3sys83_kit.h"
#include "emulator/mpu4_kit.h"
#include "emulator/scorpion_kit.h"
#include "layoutfiles/layout_file.h"
#include "layoutfiles/package.h"
#include "packgen/canvas.h"
#include "packgen/png.h"
#include "packgen/typeface.h"
#include "platform/message_box.h"

namespace orvex::demogen {

namespace {

namespace fs = std::filesystem;
using packgen::Align;
using packgen::Canvas;
using packgen::Point;
using packgen::Rgba;

// The machine area on the canvas; the background picture covers the whole
// 2048-unit canvas, two units a texel.
constexpr int kMachineW = 1024;
constexpr int kMachineH = 768;
constexpr int kBackSize = 1024;
constexpr float kTexel = 0.5f;

struct Box {
    int x, y, w, h;
    float X0() const { return float(x) * kTexel; }
    float Y0() const { return float(y) * kTexel; }
    float X1() const { return float(x + w) * kTexel; }
    float Y1() const { return float(y + h) * kTexel; }
    float Cx() const { return (X0() + X1()) / 2; }
    float Cy() const { return (Y0() + Y1()) / 2; }
};

constexpr int kAlphaCellW = 36;
constexpr Box kAlpha{224, 96, 16 * kAlphaCellW, 56};
constexpr std::array<Box, kDemoReels> kReels{
    {{236, 196, 168, 252}, {428, 196, 168, 252}, {620, 196, 168, 252}}};
constexpr std::array<Box, 2> kDigits{{{452, 496, 56, 88}, {516, 496, 56, 88}}};

struct LampPlace {
    int lamp;
    Box box;
    const char* label;
    Rgba lit;
};
const Rgba kGold = Rgba::FromBytes(240, 190, 60);
const std::array<LampPlace, 5> kLamps{{
    {kDemoStartLamp, {412, 624, 200, 80}, "START", Rgba::FromBytes(80, 230, 90)},
    {kDemoWinLamp, {96, 268, 112, 112}, "WIN", Rgba::FromBytes(255, 70, 60)},
    {kDemoSpinLamp, {816, 268, 112, 112}, "SPIN", Rgba::FromBytes(90, 170, 255)},
    {kDemoCreditLamp, {296, 508, 128, 64}, "CREDIT", Rgba::FromBytes(255, 200, 40)},
    {kDemoCoinLamp, {680, 624, 160, 80}, "10p IN", Rgba::FromBytes(255, 150, 40)},
}};

// The marquee round the title, a cabinet lamp on the game's triac output 0.
constexpr Box kMarquee{232, 14, 560, 72};
constexpr int kMarqueeTriac = 1;

// The reel band: one symbol a square of this size, the first at the top.
constexpr int kSymbolSize = 128;

void PaintBackground(Canvas& back, packgen::Typeface& face) {
    const Rgba navy = Rgba::FromBytes(20, 24, 64);
    back.VerticalGradient(0, 0, kMachineW * kTexel, kMachineH * kTexel, Rgba::FromBytes(60, 20, 90),
                          navy);
    back.StrokeRoundRect(6, 6, kMachineW * kTexel - 6, kMachineH * kTexel - 6, 16, 4, kGold);
    face.DrawText(back, "ORVEX DEMO", kMachineW * kTexel / 2, 38, 30, 30, kGold, Align::Centre);

    // Bezels round the windows, then the windows themselves cut out.
    const auto bezel = [&](const Box& b, float pad) {
        back.FillRoundRect(b.X0() - pad, b.Y0() - pad, b.X1() + pad, b.Y1() + pad, pad + 2,
                           Rgba::FromBytes(12, 12, 18));
        back.StrokeRoundRect(b.X0() - pad, b.Y0() - pad, b.X1() + pad, b.Y1() + pad, pad + 2, 2,
                             kGold);
    };
    bezel(kAlpha, 6);
    for (const Box& reel : kReels) bezel(reel, 5);
    bezel({kDigits[0].x, kDigits[0].y, kDigits[1].x + kDigits[1].w - kDigits[0].x, kDigits[0].h},
          5);
    // The win line: arrows either side of the reels.
    const float lineY = kReels[0].Cy();
    const float left = kReels[0].X0() - 14;
    const float right = kReels[kDemoReels - 1].X1() + 14;
    const std::array<Point, 3> leftArrow{
        {{left - 10, lineY - 8}, {left, lineY}, {left - 10, lineY + 8}}};
    const std::array<Point, 3> rightArrow{
        {{right + 10, lineY - 8}, {right, lineY}, {right + 10, lineY + 8}}};
    back.FillPolygon(leftArrow, Rgba::FromBytes(255, 60, 60));
    back.FillPolygon(rightArrow, Rgba::FromBytes(255, 60, 60));

    // Dark lamps with their labels.
    for (const LampPlace& place : kLamps) {
        const Box& b = place.box;
        back.FillRoundRect(b.X0(), b.Y0(), b.X1(), b.Y1(), 8, place.lit.Scaled(0.3f));
        back.StrokeRoundRect(b.X0(), b.Y0(), b.X1(), b.Y1(), 8, 2, place.lit.Scaled(0.6f));
        face.DrawText(back, place.label, b.Cx(), b.Cy() + 6, 16, 16, place.lit.Scaled(0.7f),
                      Align::Centre);
    }
    // The pay table, as the game pays it.
    const float tableX = 48 * kTexel;
    const float tableY = 640 * kTexel;
    face.DrawText(back, "3 ALIKE PAY 20", tableX, tableY, 12, 12, kGold, Align::Left);
    face.DrawText(back, "FIRST 2 ALIKE PAY 2", tableX, tableY + 16, 12, 12, kGold, Align::Left);
    face.DrawText(back, "1 COIN = 1 CREDIT", tableX, tableY + 32, 12, 12, kGold, Align::Left);

    back.ClearRect(kAlpha.X0(), kAlpha.Y0(), kAlpha.X1(), kAlpha.Y1());
    for (const Box& reel : kReels) back.ClearRect(reel.X0(), reel.Y0(), reel.X1(), reel.Y1());
    for (const Box& digit : kDigits) back.ClearRect(digit.X0(), digit.Y0(), digit.X1(), digit.Y1());
}

// The lit artwork: each lamp's picture where the lamp sits, and the lit
// marquee, nothing else.
void PaintLitArtwork(Canvas& lit, packgen::Typeface& face) {
    const Box& m = kMarquee;
    lit.FillRoundRect(m.X0(), m.Y0(), m.X1(), m.Y1(), 10, Rgba::FromBytes(255, 236, 150));
    face.DrawText(lit, "ORVEX DEMO", kMachineW * kTexel / 2, 38, 30, 30,
                  Rgba::FromBytes(120, 40, 20), Align::Centre);
    for (const LampPlace& place : kLamps) {
        const Box& b = place.box;
        lit.FillRoundRect(b.X0(), b.Y0(), b.X1(), b.Y1(), 8, place.lit);
        lit.Glow(b.Cx(), b.Cy(), std::min(b.X1() - b.X0(), b.Y1() - b.Y0()) * 0.45f,
                 Rgba::FromBytes(255, 255, 230).WithAlpha(0.6f));
        lit.StrokeRoundRect(b.X0(), b.Y0(), b.X1(), b.Y1(), 8, 2, Rgba::FromBytes(255, 255, 255));
        face.DrawText(lit, place.label, b.Cx(), b.Cy() + 6, 16, 16, Rgba::FromBytes(20, 20, 20),
                      Align::Centre);
    }
}

// The eight symbols, each painted in a square of the band starting at row y.
void PaintSymbol(Canvas& band, int symbol, float y, packgen::Typeface& face) {
    const float s = kSymbolSize;
    const float cx = s / 2;
    const float cy = y + s / 2;
    switch (symbol) {
        case 0:  // cherries
            band.FillCapsule({cx - 20, cy + 10}, {cx + 6, cy - 38}, 5,
                             Rgba::FromBytes(40, 140, 40));
            band.FillCapsule({cx + 24, cy + 14}, {cx + 6, cy - 38}, 5,
                             Rgba::FromBytes(40, 140, 40));
            band.FillCircle(cx - 22, cy + 22, 20, Rgba::FromBytes(210, 20, 40));
            band.FillCircle(cx + 24, cy + 26, 20, Rgba::FromBytes(190, 10, 30));
            break;
        case 1:  // lemon
            band.FillRoundRect(cx - 44, cy - 30, cx + 44, cy + 30, 30,
                               Rgba::FromBytes(250, 230, 40));
            band.FillCircle(cx - 44, cy, 8, Rgba::FromBytes(250, 230, 40));
            band.FillCircle(cx + 44, cy, 8, Rgba::FromBytes(250, 230, 40));
            break;
        case 2:  // orange
            band.FillCircle(cx, cy + 4, 40, Rgba::FromBytes(250, 140, 20));
            band.FillCapsule({cx, cy - 36}, {cx + 16, cy - 46}, 6, Rgba::FromBytes(40, 140, 40));
            break;
        case 3:  // plum
            band.FillRoundRect(cx - 34, cy - 40, cx + 34, cy + 42, 34,
                               Rgba::FromBytes(120, 40, 150));
            band.FillCapsule({cx, cy - 40}, {cx - 6, cy - 52}, 4, Rgba::FromBytes(90, 60, 30));
            break;
        case 4: {  // bell
            const std::array<Point, 5> bell{{{cx - 40, cy + 30},
                                             {cx - 26, cy - 16},
                                             {cx, cy - 42},
                                             {cx + 26, cy - 16},
                                             {cx + 40, cy + 30}}};
            band.FillPolygon(bell, Rgba::FromBytes(240, 200, 40));
            band.FillCircle(cx, cy + 36, 10, Rgba::FromBytes(200, 150, 20));
            break;
        }
        case 5:  // bar
            band.FillRoundRect(cx - 52, cy - 24, cx + 52, cy + 24, 8, Rgba::FromBytes(20, 20, 20));
            face.DrawText(band, "BAR", cx, cy + 14, 38, 38, Rgba::FromBytes(250, 250, 250),
                          Align::Centre);
            break;
        case 6:  // seven
            face.DrawText(band, "7", cx, cy + 40, 110, 110, Rgba::FromBytes(220, 20, 30),
                          Align::Centre);
            break;
        default: {  // star
            std::array<Point, 10> star{};
            for (int k = 0; k < 10; ++k) {
                const float r = k % 2 == 0 ? 48.0f : 20.0f;
                const float a = float(k) * 3.14159265f / 5.0f;
                star[size_t(k)] = {cx + r * std::sin(a), cy - r * std::cos(a)};
            }
            band.FillPolygon(star, Rgba::FromBytes(60, 120, 255));
            break;
        }
    }
}

Canvas PaintBand(packgen::Typeface& face) {
    Canvas band(kSymbolSize, kSymbolSize * kDemoSymbols, Rgba::FromBytes(248, 246, 236));
    for (int k = 0; k < kDemoSymbols; ++k) {
        const float y = float(k * kSymbolSize);
        band.FillRect(0, y, kSymbolSize, y + 1, Rgba::FromBytes(200, 196, 180));
        PaintSymbol(band, k, y, face);
    }
    return band;
}

void WriteFile(const fs::path& file, const std::vector<uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

// A demo layout being made: the machine's records in an emulator of its
// own, with what every demo shares (its size, author, maker, year, profile
// and program ROM) filled in; Save writes its layout text.
struct LayoutDraft {
    LayoutDraft(core::TechType tech, std::string_view name, std::string_view romName)
        : emu(std::make_unique<emulator::Emulator>(boxes)), layout(emu->Layout) {
        emu->CurrentTech = tech;
        layout.Settings.LayoutName = std::string(name);
        layout.Settings.LayoutMachineW = kMachineW;
        layout.Settings.LayoutMachineH = kMachineH;
        layout.Settings.LayoutBackBright = 255;
        layout.Settings.LayoutAuthor = "Orvex";
        layout.Settings.LayoutManufacturerName = "Orvex";
        layout.Settings.LayoutManufactureYear = 2026;
        data.Profiles[0].DecalName = "Demo";
        data.Profiles[0].ProRom[0] = std::string(romName);
    }
    void Save(const fs::path& folder) {
        layoutfiles::LayoutTargets targets = layoutfiles::TargetsOf(*emu, data, 0);
        const std::string text = layoutfiles::WriteLayoutText(targets, 0.0);
        WriteFile(folder / layoutfiles::kLayoutFileName,
                  std::vector<uint8_t>(text.begin(), text.end()));
    }

    // A lamp drawn as a lit picture over the background, in the box.
    void PlaceLamp(int index, const Box& b) {
        render::LampRecord& lamp = layout.Lamps[size_t(index)];
        lamp.LampX = float(b.x);
        lamp.LampY = float(b.y);
        lamp.LampW = b.w;
        lamp.LampH = b.h;
        lamp.LampDrawType = int32_t(render::LampDrawType::NewDX);
        lamp.LampColR = lamp.LampColG = lamp.LampColb = 255.0f;
    }
    // The START lamp's button (Space) on the switch, and the coin lamp's
    // 10p coin (C).
    void WireStartAndCoin(int startLamp, int startSwitch, int coinLamp) {
        render::LampRecord& start = layout.Lamps[size_t(startLamp)];
        start.LampButtonEnable = 1;
        start.LampButtonValue = startSwitch;
        start.LampShortCutEnable = 1;
        start.LampShortCutCode = ' ';
        render::LampRecord& coin = layout.Lamps[size_t(coinLamp)];
        coin.LampCoinEnable = 1;
        coin.LampCoinValue = int32_t(render::LampCoinType::Mars10p);
        coin.LampShortCutEnable = 1;
        coin.LampShortCutCode = 'C';
    }
    // Coins in, games played and coins paid on meters 0-2, and a win's 10p
    // from payout output 0.
    void WireMetersAndPayout() {
        const std::array<mpu4::MPU4MeterKind, 3> kinds = {
            mpu4::MPU4MeterKind::CashIn, mpu4::MPU4MeterKind::VTP, mpu4::MPU4MeterKind::CashOut};
        for (size_t i = 0; i < kinds.size(); ++i) {
            machine::MeterRecord& meter = emu->Meters.At(int32_t(i), 0);
            meter.MeterEnable = 255;
            meter.MeterSelect = int32_t(kinds[i]);
        }
        machine::CoinRecord& payout = emu->Solenoids.At(0, 0);
        payout.CoinEnabled = 255;
        payout.CoinSelect = int32_t(mpu4::MPU4SolenoidCoin::Coin10p);
    }
    // The alphanumeric display in its window, in the colour's channel
    // levels (settings hold them times 63).
    void PlaceAlpha(int r, int g, int b) {
        render::AlphaRecord& alpha = layout.Alphas[0];
        // The display's first cell sits one cell left of AlphaX.
        alpha.AlphaX = float(kAlpha.x + kAlphaCellW);
        alpha.AlphaY = float(kAlpha.y);
        alpha.AlphaW = kAlphaCellW;
        alpha.AlphaH = kAlpha.h;
        alpha.AlphaVisible = 1;
        alpha.AlphaColourR = r * 63;
        alpha.AlphaColourG = g * 63;
        alpha.AlphaColourB = b * 63;
        alpha.AlphaBackBright = 255;
    }
    void PlaceDigit(size_t d) {
        render::Segs7Record& digit = layout.Segs7[d];
        digit.Segs7X = float(kDigits[d].x);
        digit.Segs7Y = float(kDigits[d].y);
        digit.Segs7W = kDigits[d].w;
        digit.Segs7H = kDigits[d].h;
        digit.Segs7Visible = int32_t(render::Segs7Kind::SevenSeg);
        digit.Segs7BackBright = 255;
    }

    platform::RecordingMessageBoxes boxes;
    std::unique_ptr<emulator::Emulator> emu;
    render::LayoutModel& layout;
    layoutfiles::LayoutFileData data;
};

// The cabinet every demo but the first stands in: a gradient from TOP to
// BOTTOM, a gold rim and the machine's title.
Canvas PaintCabinet(packgen::Typeface& face, const char* title, Rgba top, Rgba bottom) {
    Canvas back(kBackSize, kBackSize, Rgba::FromBytes(0, 0, 0));
    back.VerticalGradient(0, 0, kMachineW * kTexel, kMachineH * kTexel, top, bottom);
    back.StrokeRoundRect(6, 6, kMachineW * kTexel - 6, kMachineH * kTexel - 6, 16, 4, kGold);
    face.DrawText(back, title, kMachineW * kTexel / 2, 38, 26, 26, kGold, Align::Centre);
    return back;
}

// A display's window: a dark frame with a gold rim round a clear hole the
// display shows through.
void PaintDisplayWindow(Canvas& back, const Box& b) {
    back.FillRoundRect(b.X0() - 6, b.Y0() - 6, b.X1() + 6, b.Y1() + 6, 8,
                       Rgba::FromBytes(12, 12, 18));
    back.StrokeRoundRect(b.X0() - 6, b.Y0() - 6, b.X1() + 6, b.Y1() + 6, 8, 2, kGold);
    back.ClearRect(b.X0(), b.Y0(), b.X1(), b.Y1());
}

void WriteLayout(const fs::path& folder) {
    LayoutDraft draft(core::TechType::MPU4, kDemoLayoutName, kDemoRomName);
    // The game's sounds, played by the sound board's OKI MSM6376.
    draft.data.Sound.SndRom[0] = std::string(kOkiSoundRomName);
    emulator::Emulator* emu = draft.emu.get();
    render::LayoutModel& layout = draft.layout;
    layoutfiles::LayoutFileData& data = draft.data;
    // A coin pulse long enough for the game's polling loop to see it.
    MPU4KitOf(*emu).Options.CoinDelay = 130000;
    // The lamps are strobed one slot in eight: a slow fade keeps a driven
    // lamp steadily lit between its slots.
    MPU4KitOf(*emu).Options.GlowTime = 1000;
    MPU4KitOf(*emu).Options.FadeTime = 100000;
    // Meter 0 counts the coins in, 10p a pulse; a play costs 10p, so the
    // statistics count a spin for every coin.
    machine::MeterRecord& cashIn = emu->Meters.At(0, 0);
    cashIn.MeterEnable = 255;
    cashIn.MeterSelect = int32_t(mpu4::MPU4MeterKind::CashIn);
    // Meter 1 counts the games played, one pulse a spin: its click is the
    // sound a spin makes.
    machine::MeterRecord& played = emu->Meters.At(1, 0);
    played.MeterEnable = 255;
    played.MeterSelect = int32_t(mpu4::MPU4MeterKind::VTP);
    data.Stats.StatsPopIn = 10;
    data.Stats.StatsPercentIn = 80;
    data.Stats.StatsJackpotIn = 5;

    for (int i = 0; i < kDemoReels; ++i) {
        render::ReelRecord& reel = layout.Reels[size_t(i)];
        const Box& b = kReels[size_t(i)];
        reel.ReelType = int32_t(render::ReelType::StandardReel);
        reel.ReelX = float(b.x);
        reel.ReelY = float(b.y);
        reel.ReelW = b.w;
        reel.ReelH = b.h;
        reel.ReelSteps = kDemoReelSteps;
        reel.ReelVisSeg = 3 * kDemoReelSteps / kDemoSymbols;
        reel.ReelSymbolBright = 255;
        reel.ReelBackBright = 255;
        // The game counts symbol n on the win line at position 12n; the
        // window shows three symbols, so the band is drawn a symbol back.
        reel.ReelOffset = kDemoReelSteps - kDemoReelSteps / kDemoSymbols;
    }

    draft.PlaceAlpha(255, 150, 30);
    for (size_t d = 0; d < kDigits.size(); ++d) draft.PlaceDigit(d);
    for (const LampPlace& place : kLamps) draft.PlaceLamp(place.lamp, place.box);
    draft.WireStartAndCoin(kDemoStartLamp, kDemoStartSwitch, kDemoCoinLamp);

    render::TriacLampRecord& marquee = layout.TriacLamp;
    marquee.X = float(kMarquee.x);
    marquee.Y = float(kMarquee.y);
    marquee.W = kMarquee.w;
    marquee.H = kMarquee.h;
    marquee.Enable = 1;
    marquee.Select = kMarqueeTriac;
    marquee.Bright = 255;
    marquee.Flicker = 24;

    draft.Save(folder);
}

void WriteArtwork(const fs::path& folder, const fs::path& fontFile) {
    packgen::Typeface face(fontFile);
    Canvas back(kBackSize, kBackSize, Rgba::FromBytes(0, 0, 0));
    PaintBackground(back, face);
    WriteFile(folder / "0BackOff.png", packgen::EncodePng(back));

    Canvas lit(kBackSize, kBackSize);
    PaintLitArtwork(lit, face);
    WriteFile(folder / "0BackOn0.png", packgen::EncodePng(lit));

    const std::vector<uint8_t> band = packgen::EncodePng(PaintBand(face));
    const std::vector<uint8_t> reelBack =
        packgen::EncodePng(Canvas(4, 4, Rgba::FromBytes(0, 0, 0)));
    for (int i = 1; i <= kDemoReels; ++i) {
        WriteFile(folder / ("ReelMask" + std::to_string(i) + ".png"), band);
        WriteFile(folder / ("Reel" + std::to_string(i) + ".png"), reelBack);
    }
}

// A private working folder, removed however the build ends.
class WorkFolder {
  public:
    WorkFolder() {
        std::string pattern = (fs::temp_directory_path() / "orvex-demogen-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a work folder");
        path_ = pattern;
    }
    ~WorkFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    const fs::path& Path() const { return path_; }

  private:
    fs::path path_;
};

// The MPU3 demo: the same cabinet, its own lamps, no reels.
const std::array<LampPlace, 4> kMPU3Lamps{{
    {kMPU3DemoStartLamp, {412, 624, 200, 80}, "START", Rgba::FromBytes(80, 230, 90)},
    {kMPU3DemoCreditLamp, {296, 508, 128, 64}, "CREDIT", Rgba::FromBytes(255, 200, 40)},
    {kMPU3DemoWinLamp, {96, 268, 112, 112}, "WIN", Rgba::FromBytes(255, 70, 60)},
    {kMPU3DemoCoinLamp, {680, 624, 160, 80}, "10p IN", Rgba::FromBytes(255, 150, 40)},
}};
constexpr int kChaseY = 280;
constexpr int kChaseSize = 64;
constexpr int kChaseStep = 68;
constexpr int kChaseX = 240;

Box ChaseBox(int i) {
    return {kChaseX + i * kChaseStep, kChaseY, kChaseSize, kChaseSize};
}

// The chase machines: the MPU3, M1, System 83, System 85 and Scorpion 1
// demos, which show their credit on the alphanumeric display.
struct ChaseMachine {
    core::TechType tech;
    std::string_view layoutName;
    std::string_view romName;
    const char* title;
    int startSwitch;
    // The lamps are multiplexed: a slow fade keeps a driven lamp lit between
    // its turns (eight strobes on the MPU3, sixteen columns on the others).
    int32_t fps = 50;
    int32_t fadeTime = 115000;
    // The board's own options beside those, as NAME=VALUE.
    std::vector<std::string_view> options{};
    std::string_view soundRom{};
    // The programs write their text from the left; a display controller
    // that counts its cursor down from the right takes the text unreversed.
    int32_t alphaReverse = 1;
};

// A lamp of the lamp-chase demos: dim on the background, lit on the
// picture drawn over it while the lamp is on.
void PaintChaseLamp(Canvas& back, Canvas& lit, packgen::Typeface& face, const Box& b,
                    const char* label, Rgba colour) {
    back.FillRoundRect(b.X0(), b.Y0(), b.X1(), b.Y1(), 8, colour.Scaled(0.3f));
    back.StrokeRoundRect(b.X0(), b.Y0(), b.X1(), b.Y1(), 8, 2, colour.Scaled(0.6f));
    if (*label)
        face.DrawText(back, label, b.Cx(), b.Cy() + 6, 16, 16, colour.Scaled(0.7f), Align::Centre);
    lit.FillRoundRect(b.X0(), b.Y0(), b.X1(), b.Y1(), 8, colour);
    lit.Glow(b.Cx(), b.Cy(), std::min(b.X1() - b.X0(), b.Y1() - b.Y0()) * 0.45f,
             Rgba::FromBytes(255, 255, 230).WithAlpha(0.6f));
    lit.StrokeRoundRect(b.X0(), b.Y0(), b.X1(), b.Y1(), 8, 2, Rgba::FromBytes(255, 255, 255));
    if (*label)
        face.DrawText(lit, label, b.Cx(), b.Cy() + 6, 16, 16, Rgba::FromBytes(20, 20, 20),
                      Align::Centre);
}

void PaintChaseArtwork(const fs::path& folder, packgen::Typeface& face, const ChaseMachine& m) {
    Canvas back =
        PaintCabinet(face, m.title, Rgba::FromBytes(20, 90, 80), Rgba::FromBytes(16, 60, 64));
    Canvas lit(kBackSize, kBackSize);
    const auto lamp = [&](const Box& b, const char* label, Rgba colour) {
        PaintChaseLamp(back, lit, face, b, label, colour);
    };
    for (const LampPlace& place : kMPU3Lamps) lamp(place.box, place.label, place.lit);
    for (int i = 0; i < 8; ++i) lamp(ChaseBox(i), "", Rgba::FromBytes(255, 90, 200));
    face.DrawText(back, "1 COIN = 1 CREDIT, START RUNS THE CHASE", 48 * kTexel, 720 * kTexel, 12,
                  12, kGold, Align::Left);
    PaintDisplayWindow(back, kAlpha);
    WriteFile(folder / "0BackOff.png", packgen::EncodePng(back));
    WriteFile(folder / "0BackOn0.png", packgen::EncodePng(lit));
}

// An option every board the demos run on takes; a refusal is a fault of
// the demo tables.
void SetDemoOption(emulator::BoardKit& kit, std::string_view option) {
    if (kit.SetOption(option) != machine::OptionTextError::None)
        throw std::runtime_error("demo option refused: " + std::string(option));
}

void WriteChaseLayout(const fs::path& folder, const ChaseMachine& m) {
    LayoutDraft draft(m.tech, m.layoutName, m.romName);
    emulator::Emulator* emu = draft.emu.get();
    emulator::BoardKit& kit = *emu->KitFor(m.tech);
    const std::string settings[] = {"FPSDefault=" + std::to_string(m.fps), "MinDimLevel=63",
                                    "CoinDelay=130000", "FadeTime=" + std::to_string(m.fadeTime),
                                    "GlowTime=1000"};
    for (const std::string& option : settings) SetDemoOption(kit, option);
    for (const std::string_view option : m.options) SetDemoOption(kit, option);
    if (!m.soundRom.empty()) draft.data.Sound.SndRom[0] = std::string(m.soundRom);

    draft.WireMetersAndPayout();

    draft.PlaceAlpha(80, 255, 160);
    draft.layout.Alphas[0].AlphaReverse = m.alphaReverse;
    for (const LampPlace& p : kMPU3Lamps) draft.PlaceLamp(p.lamp, p.box);
    for (int i = 0; i < 8; ++i) draft.PlaceLamp(kMPU3DemoFirstChaseLamp + i, ChaseBox(i));
    draft.WireStartAndCoin(kMPU3DemoStartLamp, m.startSwitch, kMPU3DemoCoinLamp);

    draft.Save(folder);
}

// The Castle demo: the cabinet with its name and a caption; nothing on it
// lights, since the board drives no lamps.
void PaintCastleArtwork(const fs::path& folder, packgen::Typeface& face) {
    Canvas back = PaintCabinet(face, "ORVEX CASTLE DEMO", Rgba::FromBytes(70, 30, 90),
                               Rgba::FromBytes(24, 10, 40));
    face.DrawText(back, "HD6303Y AT WORK: SEE DEBUG > SYSTEM BOARD 1", kMachineW * kTexel / 2,
                  kMachineH * kTexel / 2, 14, 14, kGold, Align::Centre);
    WriteFile(folder / "0BackOff.png", packgen::EncodePng(back));
    WriteFile(folder / "0BackOn0.png", packgen::EncodePng(back));
}

void WriteCastleLayout(const fs::path& folder) {
    LayoutDraft draft(core::TechType::CastleRev1E, kCastleDemoLayoutName, kCastleDemoRomName);
    draft.Save(folder);
}

// The Scorpion 2 demo's dot-matrix display: 65 x 21 dots of 6 pixels and
// the glass around them, under the title where the other demos show their
// alphanumeric display.
constexpr int kScorp2DotPitch = 6;
constexpr int kScorp2DotGlass = 8;
constexpr Box kScorp2Dots{kMachineW / 2 - 65 * kScorp2DotPitch / 2 - kScorp2DotGlass, kAlpha.y,
                          66 * kScorp2DotPitch + 2 * kScorp2DotGlass,
                          22 * kScorp2DotPitch + 2 * kScorp2DotGlass};

// The Scorpion 2 demo: the MPU3 demo's cabinet in its own colours.
const std::array<LampPlace, 4> kScorp2Lamps{{
    {kScorp2DemoStartLamp, {412, 624, 200, 80}, "START", Rgba::FromBytes(80, 230, 90)},
    {kScorp2DemoCreditLamp, {296, 508, 128, 64}, "CREDIT", Rgba::FromBytes(255, 200, 40)},
    {kScorp2DemoWinLamp, {96, 268, 112, 112}, "WIN", Rgba::FromBytes(255, 70, 60)},
    {kScorp2DemoCoinLamp, {680, 624, 160, 80}, "10p IN", Rgba::FromBytes(255, 150, 40)},
}};

void PaintScorp2Artwork(const fs::path& folder, packgen::Typeface& face) {
    Canvas back = PaintCabinet(face, "ORVEX SCORPION 2 DEMO", Rgba::FromBytes(70, 30, 100),
                               Rgba::FromBytes(24, 10, 48));
    Canvas lit(kBackSize, kBackSize);
    const auto lamp = [&](const Box& b, const char* label, Rgba colour) {
        PaintChaseLamp(back, lit, face, b, label, colour);
    };
    for (const LampPlace& place : kScorp2Lamps) lamp(place.box, place.label, place.lit);
    for (int i = 0; i < 8; ++i) lamp(ChaseBox(i), "", Rgba::FromBytes(90, 200, 255));
    face.DrawText(back, "1 COIN = 1 CREDIT, START RUNS THE CHASE", 48 * kTexel, 720 * kTexel, 12,
                  12, kGold, Align::Left);
    PaintDisplayWindow(back, kScorp2Dots);
    WriteFile(folder / "0BackOff.png", packgen::EncodePng(back));
    WriteFile(folder / "0BackOn0.png", packgen::EncodePng(lit));
}

void WriteScorp2Layout(const fs::path& folder) {
    LayoutDraft draft(core::TechType::Scorpion2, kScorp2DemoLayoutName, kScorp2DemoRomName);
    render::LayoutModel& layout = draft.layout;
    draft.data.Profiles[0].DotRom[0] = std::string(kScorp2DemoDotRomName);
    draft.data.Sound.SndRom[0] = std::string(kYmzSoundRomName);
    scorpion::Scorp2Config& options = Scorp2KitOf(*draft.emu).Options;
    options.FPSDefault = 50;
    options.MinDimLevel = 63;
    options.CoinDelay = 130000;
    options.FadeTime = 115000;
    options.GlowTime = 1000;
    // Our ROM is written as the processor sees it.
    options.MDM = 1;

    // The game's text goes to the dot-matrix board the machine is fitted
    // with: the board then has no alphanumeric display to show.
    render::DotMatRecord& dots = layout.DotMat;
    dots.DotMatW = dots.DotMatH = kScorp2DotPitch;
    dots.DotMatX = float(kScorp2Dots.x + kScorp2DotGlass);
    dots.DotMatY = float(kScorp2Dots.y + kScorp2DotGlass);
    dots.DotMatBorder = 1;
    dots.DotMatVisible = 1;
    dots.DotMatColourR = 255;
    dots.DotMatColourG = 120;
    dots.DotMatColourB = 30;
    dots.DotMatGlassColourR = 24;
    dots.DotMatGlassColourG = 10;
    dots.DotMatGlassColourB = 6;
    dots.DotMatGlassW = dots.DotMatGlassH = kScorp2DotGlass;

    for (const LampPlace& p : kScorp2Lamps) draft.PlaceLamp(p.lamp, p.box);
    for (int i = 0; i < 8; ++i) draft.PlaceLamp(kScorp2DemoFirstChaseLamp + i, ChaseBox(i));
    draft.WireStartAndCoin(kScorp2DemoStartLamp, kScorp2DemoStartSwitch, kScorp2DemoCoinLamp);
    draft.WireMetersAndPayout();

    draft.Save(folder);
}

std::string Pack(const fs::path& work, const fs::path& package, std::string_view name) {
    platform::RecordingMessageBoxes boxes;
    core::ErrorList errors(std::string(name), boxes);
    layoutfiles::LayoutPackage writer(errors);
    if (!writer.SaveOxdFile(work, package)) {
        std::string why = "cannot write the package";
        for (const std::string& line : errors.Lines()) why += "; " + line;
        return why;
    }
    return {};
}

}  // namespace

namespace {

// Makes the package in a work folder of its own (FILL writes the layout
// and its pictures there) and packs it as outFolder/PACKAGENAME; an empty
// string, else why it failed.
template <class Fill>
std::string WritePackage(const fs::path& outFolder, std::string_view packageName,
                         std::string_view layoutName, Fill&& fill) {
    try {
        const WorkFolder work;
        fill(work.Path());
        fs::create_directories(outFolder);
        return Pack(work.Path(), outFolder / packageName, layoutName);
    } catch (const std::exception& e) {
        return e.what();
    }
}

std::string WriteChasePackage(const fs::path& outFolder, const fs::path& fontFile,
                              const ChaseMachine& m, std::string_view packageName) {
    return WritePackage(outFolder, packageName, m.layoutName, [&](const fs::path& work) {
        WriteChaseLayout(work, m);
        packgen::Typeface face(fontFile);
        PaintChaseArtwork(work, face, m);
    });
}

}  // namespace

std::string WriteDemoPackage(const fs::path& outFolder, const fs::path& fontFile) {
    return WritePackage(outFolder, kDemoPackageName, kDemoLayoutName, [&](const fs::path& work) {
        WriteLayout(work);
        WriteArtwork(work, fontFile);
    });
}

std::string WriteMPU3DemoPackage(const fs::path& outFolder, const fs::path& fontFile) {
    return WriteChasePackage(outFolder, fontFile,
                             {core::TechType::MPU3,
                              kMPU3DemoLayoutName,
                              kMPU3DemoRomName,
                              "ORVEX MPU3 DEMO",
                              kMPU3DemoStartSwitch,
                              50,
                              175000,
                              // PIA 2's port A drives the meters, not digits.
                              {"Display=1", "MeterMask=255", "TriacMask=255"}},
                             kMPU3DemoPackageName);
}

std::string WriteM1DemoPackage(const fs::path& outFolder, const fs::path& fontFile) {
    return WriteChasePackage(outFolder, fontFile,
                             {core::TechType::M1,
                              kM1DemoLayoutName,
                              kM1DemoRomName,
                              "ORVEX M1 DEMO",
                              kM1DemoStartSwitch,
                              50,
                              115000,
                              {},
                              kOkiSoundRomName},
                             kM1DemoPackageName);
}

std::string WriteSYS85DemoPackage(const fs::path& outFolder, const fs::path& fontFile) {
    return WriteChasePackage(outFolder, fontFile,
                             {core::TechType::System85, kSYS85DemoLayoutName, kSYS85DemoRomName,
                              "ORVEX SYSTEM 85 DEMO", kSYS85DemoStartSwitch, 40},
                             kSYS85DemoPackageName);
}

std::string WriteSYS83DemoPackage(const fs::path& outFolder, const fs::path& fontFile) {
    return WriteChasePackage(outFolder, fontFile,
                             {core::TechType::System83, kSYS83DemoLayoutName, kSYS83DemoRomName,
                              "ORVEX SYSTEM 83 DEMO", kSYS83DemoStartSwitch},
                             kSYS83DemoPackageName);
}

std::string WriteScorp1DemoPackage(const fs::path& outFolder, const fs::path& fontFile) {
    return WriteChasePackage(outFolder, fontFile,
                             {core::TechType::Scorpion1,
                              kScorp1DemoLayoutName,
                              kScorp1DemoRomName,
                              "ORVEX SCORPION 1 DEMO",
                              kScorp1DemoStartSwitch,
                              50,
                              115000,
                              // Our ROM is written as the processor sees it.
                              {"MDM=1"},
                              {},
                              0},
                             kScorp1DemoPackageName);
}

std::string WriteCastleDemoPackage(const fs::path& outFolder, const fs::path& fontFile) {
    return WritePackage(outFolder, kCastleDemoPackageName, kCastleDemoLayoutName,
                        [&](const fs::path& work) {
                            WriteCastleLayout(work);
                            packgen::Typeface face(fontFile);
                            PaintCastleArtwork(work, face);
                        });
}

std::string WriteScorp2DemoPackage(const fs::path& outFolder, const fs::path& fontFile) {
    return WritePackage(outFolder, kScorp2DemoPackageName, kScorp2DemoLayoutName,
                        [&](const fs::path& work) {
                            WriteScorp2Layout(work);
                            packgen::Typeface face(fontFile);
                            PaintScorp2Artwork(work, face);
                        });
}

}  // namespace orvex::demogen
