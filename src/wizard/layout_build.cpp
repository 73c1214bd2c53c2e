/*
 * Carries out the new-layout build as one fixed sequence on a Build object that lives for a single
 * call and holds references to the caller's answers, ROM paths, services and progress list. Run
 * first clears the emulator's records and settles the working folder, whose path in work_ then
 * serves the picture steps. The platform picked in SetUpItems later selects the board defaults for
 * digits, reels and timing. Placement runs downward, with lamps first, digits under the last lamp,
 * the display under digit 39 and reels under the display, so those steps read positions written
 * just before them. Logged failures do not stop the sequence, and the result reports the save at
 * its end.
 */
#include "wizard/layout_build.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "artwork/alpha_channel.h"
#include "artwork/artwork_textures.h"
#include "artwork/image_toolkit.h"
#include "artwork/lamp_map.h"
#include "core/common/status_log.h"
#include "core/common/vb_numbers.h"
#include "emulator/board_registry.h"
#include "emulator/emulator.h"
#include "emulator/m1sys85_kit.h"
#include "emulator/mpu3sys83_kit.h"
#include "emulator/mpu4_kit.h"
#include "emulator/scorpion_kit.h"
#include "layoutfiles/layout_data.h"
#include "wizard/rom_library.h"

namespace orvex::wizard {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kProcedure = "ClassicWizardCommon";
// Used whole for a reel that gets no pictures of its own. 168 is 3 times 56, the same ratio
// ReelBands applies when it derives heights from a picture.
constexpr layoutfiles::ReelBandGeometry kDefaultBand{16, 56, 80, 168, 80};

// One ROM slot of steps 4 to 6.
struct RomSlot {
    RomKind kind;
    // Zero-based index within the kind. It indexes the answer boxes, the chosen paths and the
    // stored names without a range check, so a new row must stay below kRomSlots.
    int32_t slot;
    std::string_view placeholder;  // a box holding exactly this is not requested
    bool alwaysRequested;
    std::string_view importLine;
    std::string_view notRequestedLine;
};

// Row order matters: ImportRoms prints a step heading when it meets a slot 0, so the rows of one
// kind must stay together with slot 0 first. The first row needs no "not requested" text because
// it is always requested.
constexpr std::array<RomSlot, 12> kRomSlotTable = {{
    {RomKind::Program, 0, "", true, "Imported Program ROM 1", ""},
    {RomKind::Program, 1, "", false, "Imported Program ROM2", "ROM2 Import not requested/failed"},
    {RomKind::Program, 2, "ROM2", false, "Imported Program ROM3",
     "ROM3 Import not requested/failed"},
    {RomKind::Program, 3, "ROM3", false, "Imported Program ROM4",
     "ROM4 Import not requested/failed"},
    {RomKind::Sound, 0, "SROM0", false, "Imported Sound ROM1",
     "Sound ROM1 Import not requested/failed"},
    {RomKind::Sound, 1, "SROM1", false, "Imported Sound ROM2",
     "Sound ROM2 Import not requested/failed"},
    {RomKind::Sound, 2, "SROM2", false, "Imported Sound ROM3",
     "Sound ROM3 Import not requested/failed"},
    {RomKind::Sound, 3, "SROM3", false, "Imported Sound ROM4",
     "Sound ROM4 Import not requested/failed"},
    {RomKind::DotMatrix, 0, "", false, "Imported Dot Matrix ROM1",
     "Dot Matrix ROM1 Import not requested/failed"},
    {RomKind::DotMatrix, 1, "DMROM1", false, "Imported Dot Matrix ROM2",
     "Dot Matrix ROM2 Import not requested/failed"},
    {RomKind::DotMatrix, 2, "DMROM2", false, "Imported Dot Matrix ROM3",
     "Dot Matrix ROM3 Import not requested/failed"},
    {RomKind::DotMatrix, 3, "DMROM3", false, "Imported Dot Matrix ROM4",
     "Dot Matrix ROM4 Import not requested/failed"},
}};

class Build {
  public:
    // layout_ is bound to the emulator's Layout member once. StartClean assigns a fresh model into
    // that same object rather than replacing the object, so the reference stays valid for the
    // whole build.
    Build(const WizardAnswers& a, const WizardRomPaths& p, BuildServices& s,
          std::vector<std::string>& progress)
        : a_(a), paths_(p), s_(s), emu_(s.emu), layout_(s.emu.Layout), progress_(progress) {}

    // The order carries dependencies. StartClean must come before anything that writes to the
    // model or the folder, SetUpItems before the steps that ask for platform defaults, and
    // SizesAndKeys before the placement steps, which start at the machine width. PlatformSettings
    // follows DefaultReels because it overwrites the general bounce values, and AlphaPass follows
    // ReelBands because it edits the mask pictures copied there. Finish comes last so that the
    // save sees everything.
    BuildResult Run() {
        StartClean();
        SetUpItems();
        ImportRoms();
        SizesAndKeys();
        Line("Step 9...");
        Line("Step 10...");
        Line("Step 11...");
        if (a_.CustomSegsChk) CustomSegs();
        ReelBands();
        Backgrounds();
        DefaultLamps();
        DefaultDigits();
        DefaultDisplay();
        DefaultReels();
        SwitchesAndBrightness();
        PlatformSettings();
        AlphaPass();
        return Finish();
    }

  private:
    void Line(std::string text) { progress_.push_back(std::move(text)); }
    // Callers that name no error number, such as the artwork imports, are logged as InvalidCall.
    void Log(std::string_view description, int32_t number = core::ErrorNumber::InvalidCall) {
        emu_.Errors.LogError(kProcedure, number, description);
    }

    // Nothing of a layout open before reaches the new one: the model, the
    // machine records, the option records and the working folder's files.
    void StartClean() {
        emu_.Layout = render::LayoutModel{};
        emu_.Switches.Clear();
        emu_.Meters = machine::MeterTable{};
        emu_.Solenoids = machine::SolenoidTable{};
        MPU4KitOf(emu_).Options = mpu4::MPU4Options{};
        MPU4KitOf(emu_).Sound = mpu4::MPU4SoundSettings{};
        emu_.PriceKeys = boards::PriceKeyChoices{};
        MPU3KitOf(emu_).Options = mpu3sys83::MPU3Options{};
        s_.data = layoutfiles::LayoutFileData{};
        // The first profile is made current to match RomNames, which stores program and dot matrix
        // names in profile 0, and SwitchesAndBrightness, which names the switches of the current
        // profile.
        emu_.CurrentProfile = 0;

        const std::optional<fs::path> folder = s_.paths.Current(s_.instanceNumber);
        if (!folder) {
            Log("no working folder for instance " + std::to_string(s_.instanceNumber),
                core::ErrorNumber::PathNotFound);
            // work_ stays empty from here on, which is the sign that there is no folder: Copy
            // refuses, and Backgrounds and AlphaPass return early. The steps that need no folder
            // still run.
            return;
        }
        work_ = *folder;
        std::error_code ec;
        fs::create_directories(work_, ec);
        // The paths are collected before anything is deleted, because it is unspecified whether a
        // directory iterator notices files removed while it runs. Subfolders are left in place.
        // The symlink test also catches links that lead to a folder or to nothing; removing one
        // deletes the link, not its target.
        std::vector<fs::path> files;
        for (fs::directory_iterator it(work_, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec) || it->is_symlink(ec)) files.push_back(it->path());
        // remove returns false without an error when the file has already gone, so a log entry is
        // made only when the error code is set as well.
        for (const fs::path& file : files)
            if (!fs::remove(file, ec) && ec)
                Log("cannot remove " + file.string(), core::ErrorNumber::PathFileAccess);
    }

    // Copies the answers of steps 1 to 3 into the layout's settings. The picks from lists arrive
    // as indexes, and an index outside its list is tolerated: the manufacturer and tech names fall
    // back to the kSelect text, while a missing year or tech pick is logged and its assignment
    // skipped.
    void SetUpItems() {
        render::LayoutSettings& settings = layout_.Settings;
        Line("Step 1...");
        settings.LayoutAuthor = a_.AuthorNameTxt;
        Line("Set Layout Name");
        emu_.LayoutFileName = a_.SaveFileNameTxt;
        Line("Set Layout File Name");
        Line("Step 2...");
        settings.LayoutName = a_.MachineNameTxt;
        if (s_.setCaption) s_.setCaption("Orvex - " + settings.LayoutName);
        Line("Set Machine Name");
        settings.LayoutManufacturerName = ListText(ManufacturerList, a_.ManuCombo);
        Line("Set Manufacturer");
        if (a_.ManuYearCombo >= 0 && size_t(a_.ManuYearCombo) < YearList().size())
            settings.LayoutManufactureYear = std::stoi(YearList()[size_t(a_.ManuYearCombo)]);
        else
            Log("no year of manufacture was picked", core::ErrorNumber::TypeMismatch);
        Line("Set Manufcature Year");
        settings.LayoutTechName = ListText(WizardTechList, a_.TechCombo);
        // The list holds the platforms in platform-number order.
        if (a_.TechCombo >= 0 && size_t(a_.TechCombo) < WizardTechList.size())
            emu_.CurrentTech = static_cast<core::TechType>(a_.TechCombo);
        else
            Log("no tech type was picked", core::ErrorNumber::SubscriptOutOfRange);
        Line("Set Tech");
        settings.LayoutMachineNotes = a_.MachineNotes;
        Line("Set Machine Notes");
        Line("Step 3...");
        settings.LayoutThankNames = a_.ThanksTxt;
        Line("Set Thanks");
    }

    // An index below 0 or past the end gives the kSelect text instead of reading outside the
    // array. The sign is tested first because a negative value cast to size_t would become huge.
    template <size_t N>
    static std::string ListText(const std::array<std::string_view, N>& list, int32_t index) {
        if (index < 0 || size_t(index) >= N) return std::string(kSelect);
        return std::string(list[size_t(index)]);
    }

    // Returns a reference into the layout data, so an assignment through it changes what will be
    // saved. Sound ROM names belong to the layout as a whole, the other two kinds to profile 0.
    std::array<std::string, kRomSlots>& RomNames(RomKind kind) {
        switch (kind) {
            case RomKind::Sound: return s_.data.Sound.SndRom;
            case RomKind::DotMatrix: return s_.data.Profiles[0].DotRom;
            default: return s_.data.Profiles[0].ProRom;
        }
    }

    void ImportRoms() {
        const fs::path library = s_.paths.LibrariesROMs();
        for (const RomSlot& slot : kRomSlotTable) {
            if (slot.slot == 0) {
                // The step number comes from the numeric value of RomKind, so reordering that enum
                // would renumber the headings.
                const int step = 4 + static_cast<int>(slot.kind);
                Line("Step " + std::to_string(step) + "...");
            }
            const std::string& box = a_.Boxes(slot.kind)[size_t(slot.slot)];
            // The placeholder test is an exact, case-sensitive match. With "ROM2" in the box of
            // program slot 2 nothing is imported, while "rom2" would be taken as a file name. A
            // row with an empty placeholder relies on the empty test alone.
            const bool requested =
                slot.alwaysRequested || !(box.empty() || box == slot.placeholder);
            if (!requested) {
                Line(std::string(slot.notRequestedLine));
                continue;
            }
            const RomImport import =
                ImportRom(library, box, paths_.Of(slot.kind)[size_t(slot.slot)]);
            // The stored name is the one the import returns, which can differ from the box: a
            // different library file of the same name makes it something like "game_2.bin". A name
            // that is not a bare file name is not stored after a failure.
            if (import.ok || core::IsBareFileName(import.name)) {
                // A failed copy still names the slot's file, so that placing
                // it in the library later completes the layout.
                RomNames(slot.kind)[size_t(slot.slot)] = import.name;
            }
            Line(std::string(slot.importLine));
            if (!import.ok) {
                Log(import.why, core::ErrorNumber::PathFileAccess);
                Line(import.why);
            }
        }
    }

    void SizesAndKeys() {
        render::LayoutSettings& settings = layout_.Settings;
        Line("Step 7...");
        settings.LayoutNativeX = LeadingNumber(a_.LayWidthTxt);
        settings.LayoutNativeY = LeadingNumber(a_.LayHeightTxt);
        settings.LayoutMachineH = LeadingNumber(a_.MachineHTxt);
        settings.LayoutMachineW = LeadingNumber(a_.MachineWTxt);
        for (render::LampRecord& lamp : layout_.Lamps)
            lamp.LampDrawType = int32_t(render::LampDrawType::NewDX);
        Line("Step 8...");
        emu_.PriceKeys.DecalStake[0] = a_.StakeKeyCombo;
        Line("Stake Key Set");
        emu_.PriceKeys.DecalPrize[0] = a_.JPKeyCombo;
        Line("Prize Key Set");
        emu_.PriceKeys.DecalPercent[0] = a_.PercentKeyCombo;
        Line("Percent Key Set");
    }

    // Puts a chosen picture into the working folder under the fixed name the layout uses,
    // replacing a file already there. Returns true only when the copy succeeded, which CustomSegs
    // uses to decide whether a texture is reloaded; the cause of a failure is already logged by
    // then.
    bool Copy(const std::string& source, const std::string& name) {
        std::error_code ec;
        if (source.empty() || work_.empty()) {
            Log("no picture was chosen for " + name, core::ErrorNumber::FileNotFound);
            return false;
        }
        fs::copy_file(source, work_ / name, fs::copy_options::overwrite_existing, ec);
        if (ec)
            Log("cannot copy " + source + " to " + name + ": " + ec.message(),
                core::ErrorNumber::PathFileAccess);
        return !ec;
    }

    // Built anew by each step that needs it instead of being kept, since work_ is not known until
    // StartClean has run.
    artwork::ArtworkContext Context() const {
        return {work_, 0, s_.boxes, &emu_.Errors, s_.paths.ProgramFolder()};
    }

    void CustomSegs() {
        // Entries 0 to 8 are the numbered segment pictures; entry 9 is the glass, which has its
        // own file name but shares the texture numbering as number 9. The copy is tested before
        // the reload, so a texture is not made anew from a picture that did not arrive.
        for (size_t i = 0; i <= 8; ++i) {
            if (Copy(a_.Seg7Txt[i], "7Seg" + std::to_string(i) + ".png") && s_.textures)
                s_.textures->ReloadSevenSeg(int32_t(i));
            Line("Custom 7 Seg " + std::to_string(i) + " Imported");
        }
        if (Copy(a_.Seg7Txt[9], "7SegGlass.png") && s_.textures) s_.textures->ReloadSevenSeg(9);
        Line("Custom 7 Seg Glass Imported");
    }

    void ReelBands() {
        Line("Step 12...");
        const artwork::ArtworkContext ctx = Context();
        for (size_t i = 0; i < 6; ++i) {
            layoutfiles::ReelBandGeometry& band = s_.data.BandGeometry[i];
            // File names count reels from 1 while the arrays, textures and progress lines count
            // from 0.
            const std::string n = std::to_string(i + 1);
            if (!a_.LoadReelBandsChk || a_.ReelTxt[i].empty()) {
                band = kDefaultBand;
                Line("Default Reel Band " + std::to_string(i) + " Imported");
                continue;
            }
            // ReelTxt holds two groups of six: masks at 0 to 5 and symbol pictures at 6 to 11. The
            // reel at index 2 takes ReelMask3.png from entry 2 and Reel3.png from entry 8.
            Copy(a_.ReelTxt[i], "ReelMask" + n + ".png");
            const std::string& symbolsMasked = a_.ReelTxt[i + 6];
            // The size is read from the chosen picture and not from its copy, so the geometry does
            // not depend on whether the copy below succeeds.
            const int32_t w = artwork::GetPictureWidth(ctx, symbolsMasked);
            const int32_t h = artwork::GetPictureHeight(ctx, symbolsMasked);
            Copy(symbolsMasked, "Reel" + n + ".png");
            if (s_.textures) s_.textures->ReloadReelBand(int32_t(i));
            const int32_t symbols = LeadingNumber(a_.ReelMaskedBackNumSymbolsTxt[i]);
            band.NumSymbols = symbols;
            // A count of 0 fails both divisions: the heights keep what they
            // held, and the band's pictures and widths are still taken.
            const auto divided = [&](double times, int32_t& field) {
                // Scales before rounding, so the mask height is not simply three times the rounded
                // symbol height. A picture 1344 high with 16 symbols gives 84 and 252, but one 100
                // high gives 6.25 and 18.75 before rounding. The field is left as it was when
                // RoundTo returns no value.
                if (symbols == 0) {
                    Log("division by zero: reel " + n + " has no symbols",
                        core::ErrorNumber::DivisionByZero);
                    return;
                }
                if (const auto v = core::RoundTo<int32_t>(double(h) / symbols * times)) field = *v;
            };
            divided(1.0, band.SymbolHeight);
            band.SymbolWidth = w;
            divided(3.0, band.LampMaskHeight);
            band.LampMaskWidth = w;
            Line("Custom Reel Band " + std::to_string(i) + " Imported");
        }
    }

    // Each picture is optional, and an empty box skips its import and its progress line. Textures
    // are reloaded only where a panel exists.
    void Backgrounds() {
        Line("Step 13...");
        if (work_.empty()) return;
        const artwork::ArtworkContext ctx = Context();
        if (!a_.OffBMPTxt.empty()) {
            if (!artwork::ImportOffImageToCanvas(ctx, a_.OffBMPTxt))
                Log("the off picture " + a_.OffBMPTxt + " was not imported");
            else if (s_.textures)
                s_.textures->ReloadBackOff();
            Line("Background Off Imported ");
        }
        // One map serves all four passes, so what each on picture adds to it is still there for
        // the next.
        artwork::LampMap map;
        // Canvas numbers run from 1 to 4 while the answer boxes run from 0 to 3, hence k - 1
        // below. Within a pass the import comes first, then the transparency made for that canvas,
        // then the lamp map, which is updated for the same k.
        for (int32_t k = 1; k <= 4; ++k) {
            const std::string& on = a_.OnBMPTxt[size_t(k - 1)];
            if (on.empty()) continue;
            if (!artwork::ImportImageToCanvas(ctx, k, on))
                Log("the on picture " + on + " was not imported");
            artwork::CreateTransparency(ctx, k);
            map.UpdateSingleMap(ctx, k, s_.textures);
            Line("Background On " + std::to_string(k - 1) + " Imported ");
        }
        if (!a_.SideArtTxt.empty()) {
            if (!artwork::ImportSideArtToCanvas(ctx, a_.SideArtTxt))
                Log("the side art " + a_.SideArtTxt + " was not imported");
            else if (s_.textures)
                s_.textures->ReloadSideArt();
            Line("Imported Sideart");
        }
        if (!a_.IntroArtTxt.empty()) {
            if (!artwork::ImportIntroArtToCanvas(ctx, a_.IntroArtTxt))
                Log("the intro art " + a_.IntroArtTxt + " was not imported");
            else if (s_.textures)
                s_.textures->ReloadIntroArt();
            Line("Imported Intro Art");
        }
    }

    int32_t MachineW() const { return layout_.Settings.LayoutMachineW; }
    int32_t MachineH() const { return layout_.Settings.LayoutMachineH; }

    // The groups lie right of the machine area however wide it is: one that
    // reaches past the canvas edge is left there for the designer to move.
    void DefaultLamps() {
        const int32_t side = MachineW();
        for (int32_t i = 0; i < render::kLampCount; ++i) {
            render::LampRecord& lamp = layout_.Lamps[size_t(i)];
            lamp.LampH = lamp.LampW = 24;
            lamp.LampClassicText[0].clear();
            lamp.LampDrawType = int32_t(render::LampDrawType::NewDX);
            lamp.LampBGSelect = 0;
            lamp.LampButtonEnable = lamp.LampButtonValue = 0;
            lamp.LampCoinEnable = lamp.LampCoinValue = 0;
            lamp.LampShortCutEnable = lamp.LampShortCutCode = 0;
            lamp.LampColR = lamp.LampColG = lamp.LampColb = 255.0f;
            lamp.LampBlendable = 2;
            lamp.LampInGroup = 0;
            lamp.LampSelected = 0;
            lamp.LampTransparent = 1;
            // Lamps go in blocks of 64, eight by eight, with 24-wide lamps 26 apart. Odd blocks
            // shift right by 212 and blocks from 2 on shift down by 214, so four blocks form a
            // square. Lamp 255 is block 3, row 7, column 7: X is side + 2 + 182 + 212 = side +
            // 396, and Y is 2 + 182 + 214 = 398. DefaultDigits builds on that Y.
            const int32_t block = i / 64;
            const int32_t row = (i % 64) / 8;
            const int32_t column = i % 8;
            lamp.LampX = float(side + 2 + 26 * column + (block % 2 == 1 ? 212 : 0));
            lamp.LampY = float(2 + 26 * row + (block >= 2 ? 214 : 0));
        }
    }

    // The wizard's defaults of the chosen board; none for a platform no
    // board here runs.
    boards::WizardDefaults Defaults() const {
        // A platform without facts gets a value-initialised WizardDefaults, so callers need no
        // null test of their own.
        const boards::PlatformFacts* facts = emulator::PlatformFactsOf(emu_.CurrentTech);
        return facts != nullptr ? facts->Wizard : boards::WizardDefaults{};
    }

    // Works in two passes: the first gives every digit its looks and its lamp numbers, the second
    // places digits 0 to 39 where they have no usable position yet.
    void DefaultDigits() {
        const bool reversed = Defaults().ReversedDigits;
        int32_t n = 0;
        for (render::Segs7Record& digit : layout_.Segs7) {
            digit.Segs7Visible = int32_t(render::Segs7Kind::SevenSeg);
            digit.Segs7BackBright = 20;
            digit.Segs7GlassBright = 90;
            digit.Segs7GlassExtN = digit.Segs7GlassExtE = 0;
            digit.Segs7GlassExtS = digit.Segs7GlassExtW = 0;
            for (int32_t s = 0; s < 8; ++s) {
                int32_t value = 0;
                // Both orders give a digit eight consecutive numbers. Plain order is 0, 1, 2 up to
                // 7. Reversed order keeps the first and runs the rest backwards: segment 0 takes 0
                // and moves n to 8, then segments 1 to 7 take 8 - s, giving 7, 6, 5, 4, 3, 2, 1.
                // The next digit starts at 8 and continues with 15 down to 9.
                if (reversed) {
                    if (s == 0) {
                        value = n;
                        n += 8;
                    } else {
                        value = n - s;
                    }
                } else {
                    value = n++;
                }
                digit.Segs7Blendable[size_t(s)] = 2;
                digit.Segs7Transparency[size_t(s)] = 1;
                // The running number passes 255 from digit 32 on, whose first segment would be
                // 256, so those segments are stored as 255.
                digit.Segs7AsLamp[size_t(s)] = std::min(value, 255);
            }
        }
        std::array<bool, render::kSegs7Count> place{};
        for (size_t d = 0; d < place.size(); ++d) {
            const render::Segs7Record& digit = layout_.Segs7[d];
            // A digit is placed when it lies beyond the machine area or still sits at exactly 0,
            // 0, which counts as having no position. One inside the area, or exactly on its right
            // or lower edge, keeps its place.
            place[d] = digit.Segs7X > float(MachineW()) || digit.Segs7Y > float(MachineH()) ||
                       (digit.Segs7X == 0.0f && digit.Segs7Y == 0.0f);
        }
        const render::LampRecord& last = layout_.Lamps[255];
        // With lamp 255 at Y 398 and 24 high, the first digit row starts at 398 + 24 + 10 = 432.
        // Rows are 34 apart, so the fifth starts at 568.
        const auto y0 = int32_t(core::RoundHalfEven(double(last.LampY) + last.LampH + 10));
        const int32_t side = MachineW();
        for (int32_t k = 0; k < 5; ++k)
            for (int32_t i = 0; i < 8; ++i) {
                const auto d = size_t(i + 8 * k);
                if (!place[d]) continue;
                render::Segs7Record& digit = layout_.Segs7[d];
                digit.Segs7Visible = int32_t(render::Segs7Kind::SevenSeg);
                digit.Segs7X = float(side + 2 + 34 * i);
                digit.Segs7W = 32;
                digit.Segs7Y = float(y0 + 34 * k);
                digit.Segs7H = 32;
            }
    }

    // Sets up either the dot matrix or the alpha display, never both, depending on whether the
    // wizard has a dot matrix. Both hang below digit 39, the last one DefaultDigits can place.
    // With that digit at Y 568 and 32 high, the dot matrix lands at 624 and the alpha display at
    // 610.
    void DefaultDisplay() {
        const render::Segs7Record& d39 = layout_.Segs7[39];
        if (paths_.WizardHasDotMatrix) {
            render::DotMatRecord& dot = layout_.DotMat;
            dot.DotMatX = float(MachineW() + 18);
            dot.DotMatY = d39.Segs7Y + float(d39.Segs7H) + 24;
            dot.DotMatH = dot.DotMatW = 2;
            dot.DotMatColourR = 255;
            dot.DotMatColourG = dot.DotMatColourB = 0;
            dot.DotMatGlassColourR = 80;
            dot.DotMatGlassColourG = dot.DotMatGlassColourB = 0;
            dot.DotMatBorder = 1;
            dot.DotMatVisible = 1;
            return;
        }
        render::AlphaRecord& alpha = layout_.Alphas[0];
        alpha.AlphaColourR = 0;
        alpha.AlphaColourG = 255;
        alpha.AlphaColourB = 0;
        alpha.AlphaVisible = 1;
        alpha.AlphaH = 18;
        alpha.AlphaW = 10;
        alpha.AlphaX = float(MachineW() + 18);
        alpha.AlphaY = d39.Segs7Y + float(d39.Segs7H) + 10;
        alpha.AlphaGlassBright = 63;
        alpha.AlphaBackBright = 24;
        alpha.AlphaGlassExtH = alpha.AlphaGlassExtW = 0;
    }

    void DefaultReels() {
        const int32_t offset = Defaults().ReelOffset;
        // Must test the same flag as DefaultDisplay, because only the display chosen there has a
        // fresh position. Following the numbers above, the reels start at 624 + 21 * 2 + 24 = 690
        // under a dot matrix, or at 610 + 18 + 4 = 632 under an alpha display.
        const float y = paths_.WizardHasDotMatrix
                            ? layout_.DotMat.DotMatY + 21.0f * float(layout_.DotMat.DotMatH) + 24
                            : layout_.Alphas[0].AlphaY + float(layout_.Alphas[0].AlphaH) + 4;
        const int32_t side = MachineW();
        for (size_t i = 0; i < layout_.Reels.size(); ++i) {
            render::ReelRecord& reel = layout_.Reels[i];
            reel.ReelType = int32_t(render::ReelType::StandardReel);
            reel.ReelStyle = 0;
            reel.ReelLightingStyle = 1;
            reel.ReelSteps = 96;
            reel.ReelVisSeg = 18;
            reel.ReelMaskSeg = 3;
            reel.ReelH = 130;
            reel.ReelW = 80;
            // The spacing equals the reel width of 80, so the reels stand edge to edge.
            reel.ReelX = float(side + 2 + 80 * int32_t(i));
            reel.ReelY = y;
            reel.ReelBackBright = 50;
            reel.ReelBounceMax = 5;
            reel.ReelBounceMin = 2;
            reel.ReelBounceMaxOffset = 0;
            reel.ReelDualColR1 = reel.ReelDualColG1 = reel.ReelDualColB1 = 255;
            reel.ReelDualColR2 = reel.ReelDualColG2 = reel.ReelDualColB2 = 255;
            reel.ReelFloAbove = reel.ReelFloBelow = 0;
            reel.ReelLampA = reel.ReelLampB = reel.ReelLampC = 0;
            reel.ReelLampsEnable = 1;
            reel.ReelMaxOnBright = 40;
            reel.ReelMinOnBright = 0;
            reel.ReelOffset = offset;
            reel.ReelReverse = 0;
            reel.ReelSymbolBright = 255;
            reel.ReelSelected = 0;
            reel.ReelPreviewLampMask = 0;
        }
    }

    void SwitchesAndBrightness() {
        for (int32_t i = 0; i < machine::kSwitchCount; ++i) {
            machine::SwitchRecord& sw = emu_.Switches.At(i, emu_.CurrentProfile);
            sw.State = 0;
            sw.Name = "Switch " + std::to_string(i);
        }
        layout_.Settings.LayoutBackBright = 255;
    }

    void PlatformSettings() {
        const boards::WizardDefaults d = Defaults();
        emulator::BoardKit* kit = emu_.KitFor(emu_.CurrentTech);
        // Without finishing defaults or a board kit, the reels keep the general bounce values from
        // DefaultReels and the lamps keep their current fade and glow times.
        if (!d.Finishes || kit == nullptr) return;
        kit->ApplyWizardOptions();
        if (d.RefreshesSwitches && s_.refreshSwitches) s_.refreshSwitches(emu_.CurrentTech);
        for (render::ReelRecord& reel : layout_.Reels) {
            reel.ReelOptoS = d.OptoS;
            reel.ReelOptoE = d.OptoE;
            reel.ReelBounceMax = 6;
            reel.ReelBounceMin = 2;
            reel.ReelBounceMaxOffset = 1;
            reel.ReelBounceSpeed = d.BounceSpeed;
        }
        for (render::LampRecord& lamp : layout_.Lamps) {
            lamp.LampFadeTime = d.FadeTime;
            lamp.LampGlowTime = d.GlowTime;
        }
    }

    // The reel lamp masks and the reel off mask get the alpha channel of
    // "Inverse RGB Average"; pictures the folder does not hold are left alone.
    void AlphaPass() {
        if (work_.empty()) return;
        const artwork::ArtworkContext ctx = Context();
        artwork::AlphaChannelModel editor(s_.textures);
        // Seven pictures: the six reel lamp masks and the reel off mask. A failed existence check
        // counts as missing, since exists then returns false.
        for (int32_t picture = 0; picture <= 6; ++picture) {
            std::error_code ec;
            if (!fs::exists(ctx.File(artwork::kAlphaImageFiles[size_t(picture)]), ec)) continue;
            // The picture has to be selected first: the two option calls name no picture and act
            // on the one the editor holds.
            editor.ImageEditOpt_Click(ctx, picture);
            editor.AlphaOpt_Click(ctx, 8);
            editor.AlphaOpt_Click(ctx, 9);
        }
    }

    BuildResult Finish() {
        if (s_.enableLayoutMenus) s_.enableLayoutMenus();
        // Counted just before the save so that a failure report quotes what the save logged and
        // not errors from earlier steps, which stay in the error list.
        const size_t errorsBefore = emu_.Errors.Lines().size();
        BuildResult result;
        // An unset saveLayout counts as not saved and ends with the general message below, as does
        // a save that fails without logging anything.
        result.saved = s_.saveLayout && s_.saveLayout();
        if (!result.saved) {
            const auto& lines = emu_.Errors.Lines();
            // The min covers a save that shortened the error list: the loop then finds nothing to
            // quote.
            for (size_t i = std::min(errorsBefore, lines.size()); i < lines.size(); ++i)
                result.why += lines[i] + "\n";
            if (result.why.empty()) result.why = "The layout package was not written.";
        }
        return result;
    }

    const WizardAnswers& a_;
    const WizardRomPaths& paths_;
    BuildServices& s_;
    emulator::Emulator& emu_;
    render::LayoutModel& layout_;
    std::vector<std::string>& progress_;
    // Set by StartClean, and empty when the instance has no working folder.
    fs::path work_;
};

}  // namespace

BuildResult ClassicWizardCommon(const WizardAnswers& answers, const WizardRomPaths& romPaths,
                                BuildServices& services, std::vector<std::string>& progress) {
    return Build(answers, romPaths, services, progress).Run();
}

}  // namespace orvex::wizard
