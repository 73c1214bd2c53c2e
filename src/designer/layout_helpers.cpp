/*
 * Backs the layout designer's helper tabs: copying and swapping lamps, the cabinet lamps, bulk
 * visibility changes, the layout's details and the decal profiles. FrameSelect switches tabs and
 * refills those that mirror stored data. From there the tabs differ: cabinet lamp boxes write to
 * the layout through handlers as they change, while the details wait in plain strings until
 * DetailsApply. Vis and the lamp tools change the layout's records directly, and the decal methods
 * work on the profile names and switch states reached through the services.
 */
#include "designer/layout_helpers.h"

#include <algorithm>

#include "core/common/vb_numbers.h"
#include "platform/message_box.h"

namespace orvex::designer {
namespace {

using C = render::CabinetLampRecord;

// Two families with the same limits: the triac lamp's position, size and brightness take
// Range::Rewrite, while the Range::Hold rules serve the two Flo lamps and the flicker box of all
// three.
constexpr NumberRule kTriacPosition{NumberRule::Position, Range::Rewrite, 0.0, 2048.0};
constexpr NumberRule kTriacSize{NumberRule::Whole, Range::Rewrite, 0.0, 2048.0};
constexpr NumberRule kTriacBright{NumberRule::Whole, Range::Rewrite, 0.0, 255.0};
constexpr NumberRule kHeldPosition{NumberRule::Position, Range::Hold, 0.0, 2048.0};
constexpr NumberRule kHeldSize{NumberRule::Whole, Range::Hold, 0.0, 2048.0};
constexpr NumberRule kHeldByte{NumberRule::Whole, Range::Hold, 0.0, 255.0};

// The name doubles as the free marker of a decal profile: DeleteDecalProfile writes it and
// AddDecalProfile looks for it, so a profile that bears this name counts as free.
constexpr std::string_view kEmpty = "Empty";

}  // namespace

const std::array<std::string_view, 20> kManufacturerNames = {
    "Barcrest", "BWB",   "Coinworld", "Concept", "Empire",      "MDM",   "Crystal",
    "Global",   "VFS",   "JPM",       "Maygay",  "BFM",         "Vivid", "Red",
    "Castle",   "spACE", "PCP",       "Gemini",  "Union Games", "BGT"};
const std::array<std::string_view, 9> kTechNames = {
    "MPU4", "MPU3", "System 83", "Scorp2", "M1AB", "Scorp1", "Castle 1E", "Castle 2A", "System 85"};
// An entry ties its caption to its command, so the order here does not affect what a command does.
// A new command needs an entry, a larger array size and a case in Vis.
const std::array<VisButton, 13> kVisButtons = {{
    {VisCommand::SetLampsInvisible, "Set all lamps Invisible"},
    {VisCommand::SetLampsClassicDX, "Set all lamps Classic DX"},
    {VisCommand::SetLampsDX, "Set all lamps New DX"},
    {VisCommand::SetLampsBlendable, "Set all lamps Blendable"},
    {VisCommand::SetLampsNotBlendable, "Set all lamps not Blendable"},
    {VisCommand::HideUnusedLamps, "Hide Unused Lamps"},
    {VisCommand::GridUnusedLamps, "Grid Unused Lamps"},
    {VisCommand::SetSegsVisible, "Set all 7 Segs Visible"},
    {VisCommand::SetSegsHidden, "Set all 7 Segs Hidden"},
    {VisCommand::Hide7Segs, "Hide Unused 7 Segs"},
    {VisCommand::Grid7Segs, "Grid Unused 7 Segs"},
    {VisCommand::SetReelsVisible, "Set all Reels Visible"},
    {VisCommand::SetReelsHidden, "Set all Reels Hidden"},
}};

// A lamp right of the machine's width counts as unused, and so does one with both coordinates 0.
// Lamps laid out by GridUnusedLamps start at width + 2, so they still count as unused and a second
// run puts them in the same cells.
bool LampUnused(const render::LampRecord& lamp, const render::LayoutSettings& s) {
    return lamp.LampX > float(s.LayoutMachineW) || lamp.LampH > s.LayoutMachineH ||
           (lamp.LampX == 0.0f && lamp.LampY == 0.0f);
}

// Follows the lamp test, so digits parked by Grid7Segs, also from width + 2, remain unused for a
// later Hide7Segs.
bool SegsUnused(const render::Segs7Record& digit, const render::LayoutSettings& s) {
    return digit.Segs7X > float(s.LayoutMachineW) || digit.Segs7H > s.LayoutMachineH ||
           (digit.Segs7X == 0.0f && digit.Segs7Y == 0.0f);
}

// The handlers wired here keep `this` and references to the panels and the layout's cabinet lamp
// records, so all of these must stay at their addresses while the boxes are in use.
LayoutHelpersModel::LayoutHelpersModel(Services services) : s_(std::move(services)) {
    LampAutoSizeChk.SetHandler([this] { s_.edit.LampAutoSizeEnabled = LampAutoSizeChk.Value(); });
    WireCabinetLamps();
    FrameSelect(0);
}

// -1 stands for no frame; the tab highlights are left to the caller.
void LayoutHelpersModel::HideHelperFrames() {
    FrameShown = -1;
}

void LayoutHelpersModel::EditModeStarted() {
    HideHelperFrames();
    FrameShown = 0;
    Highlighted[0] = true;
}

void LayoutHelpersModel::EditModeEnded() {
    for (size_t i = 0; i < 4; ++i) Highlighted[i] = false;
}

// An index out of range leaves the present tab as it is. The cabinet lamp, details and decal tabs
// are read afresh on opening, so they show changes made elsewhere; for the details this also
// replaces text typed but not applied.
void LayoutHelpersModel::FrameSelect(int32_t index) {
    if (index < 0 || index >= kHelperTabs) return;
    HideHelperFrames();
    Highlighted.fill(false);
    FrameShown = index;
    Highlighted[static_cast<size_t>(index)] = true;
    if (index == 1) LoadCabinetLamps();
    if (index == 3) LoadDetails();
    if (index == 4) FillDecalList();
}

// Turns two box texts into lamp indices for CloneLamp and SwapLamp. On failure one message is
// shown, false is returned and a and b keep their values, so the caller must not go on. With both
// boxes empty the first box's message is the one shown.
bool LayoutHelpersModel::LampBoxes(const std::string& from, const std::string& to,
                                   std::string_view fromMessage, std::string_view toMessage,
                                   size_t& a, size_t& b) {
    if (from.empty() || to.empty()) {
        s_.boxes.Show(from.empty() ? fromMessage : toMessage, platform::MsgBoxButtons::OK,
                      "Orvex - Error");
        return false;
    }
    const int32_t first = ReadWhole(from);
    const int32_t second = ReadWhole(to);
    // A number beyond the lamp table is refused rather than written anywhere.
    if (first < 0 || first >= render::kLampCount || second < 0 || second >= render::kLampCount) {
        s_.boxes.Show("Lamp numbers run from 0 to 255", platform::MsgBoxButtons::OK,
                      "Orvex - Error");
        return false;
    }
    a = static_cast<size_t>(first);
    b = static_cast<size_t>(second);
    return true;
}

void LayoutHelpersModel::CloneLamp() {
    size_t a = 0, b = 0;
    if (!LampBoxes(Clone1Txt, Clone2Txt, "You must enter a lamp number to clone from",
                   "You must enter a lamp number to clone to", a, b))
        return;
    // The whole record is copied, position and LampLevel included, so the copy lies exactly over
    // its source until it is moved.
    s_.layout.Lamps[b] = s_.layout.Lamps[a];
}

void LayoutHelpersModel::SwapLamp() {
    size_t a = 0, b = 0;
    if (!LampBoxes(Swap1Txt, Swap2Txt, "You must enter a lamp number to swap from",
                   "You must enter a lamp number to swap with", a, b))
        return;
    // Whole records change places: what was drawn as lamp a, with its position and level, now
    // belongs to number b and the other way round.
    std::swap(s_.layout.Lamps[a], s_.layout.Lamps[b]);
}

// Binds three panels to three records with one lambda. The member pointer names the field a box
// writes, so X and Y share one setter and the whole-number boxes another. The setters keep the
// field by value but the record by reference, and write to the layout itself, not to a copy.
void LayoutHelpersModel::WireCabinetLamps() {
    const auto bind = [](CabinetLampPanel& p, C& lamp, bool triac) {
        const auto position = [&](TextBox& box, float C::*field) {
            BindNumber(box, triac ? kTriacPosition : kHeldPosition,
                       [&lamp, field](double v) { lamp.*field = float(v); });
        };
        const auto whole = [&](TextBox& box, NumberRule rule, int32_t C::*field) {
            BindNumber(box, rule, [&lamp, field](double v) { lamp.*field = int32_t(v); });
        };
        position(p.X, &C::X);
        position(p.Y, &C::Y);
        whole(p.H, triac ? kTriacSize : kHeldSize, &C::H);
        whole(p.W, triac ? kTriacSize : kHeldSize, &C::W);
        whole(p.Bright, triac ? kTriacBright : kHeldByte, &C::Bright);
        // Flicker takes the held rule on the triac panel too, unlike its other number boxes.
        whole(p.Flicker, kHeldByte, &C::Flicker);
        p.Enable.SetHandler([&p, &lamp] { lamp.Enable = p.Enable.Value(); });
        p.Blend.SetHandler([&p, &lamp] { lamp.Blend = p.Blend.Value(); });
    };
    bind(Triac, s_.layout.TriacLamp, true);
    bind(FloA, s_.layout.FloLamp1, false);
    bind(FloB, s_.layout.FloLamp2, false);
    TriacSelect.SetHandler([this] {
        const int32_t i = TriacSelect.Value();
        // The record holds the drive mask, not the list index; an index outside the table, such as
        // -1 for no choice, changes nothing.
        if (i >= 0 && i < static_cast<int32_t>(kTriacDriveMasks.size()))
            s_.layout.TriacLamp.Select = kTriacDriveMasks[static_cast<size_t>(i)];
    });
}

void LayoutHelpersModel::LoadCabinetLamps() {
    C& t = s_.layout.TriacLamp;
    Triac.X.Load(SingleShown(t.X));
    Triac.Y.Load(SingleShown(t.Y));
    Triac.H.Load(WholeText(t.H));
    Triac.W.Load(WholeText(t.W));
    Triac.Enable.Load(t.Enable);
    Triac.Bright.Load(WholeText(t.Bright));
    Triac.Flicker.Load(WholeText(t.Flicker));
    Triac.Blend.Load(t.Blend);
    // The way back from mask to list index. A mask that is not in the table leaves the selector on
    // its former entry and the record untouched.
    const auto mask = std::find(kTriacDriveMasks.begin(), kTriacDriveMasks.end(), t.Select);
    if (mask != kTriacDriveMasks.end())
        TriacSelect.Set(static_cast<int32_t>(mask - kTriacDriveMasks.begin()));
    const auto tube = [](CabinetLampPanel& p, const C& lamp) {
        p.X.Load(SingleShown(lamp.X));
        p.Y.Load(SingleShown(lamp.Y));
        p.H.Load(WholeText(lamp.H));
        p.W.Load(WholeText(lamp.W));
        p.Blend.Load(lamp.Blend);
        p.Enable.Load(lamp.Enable);
        p.Bright.Load(WholeText(lamp.Bright));
        p.Flicker.Load(WholeText(lamp.Flicker));
    };
    tube(FloA, s_.layout.FloLamp1);
    tube(FloB, s_.layout.FloLamp2);
}

// Writes straight into the layout's records and keeps no earlier values, so setting the lamps
// visible again cannot bring back the draw types they had before. The Hide and Grid commands touch
// unused items alone; the Set commands touch the whole table.
void LayoutHelpersModel::Vis(VisCommand command) {
    render::LayoutModel& m = s_.layout;
    const render::LayoutSettings& s = m.Settings;
    const int32_t w = s.LayoutMachineW;
    switch (command) {
        case VisCommand::SetLampsInvisible:
            // Draw types as the captions name them: 0 invisible, 2 Classic DX, 3 New DX.
            for (auto& lamp : m.Lamps) lamp.LampDrawType = 0;
            break;
        case VisCommand::SetLampsClassicDX:
            for (auto& lamp : m.Lamps) lamp.LampDrawType = 2;
            break;
        case VisCommand::SetLampsDX:
            for (auto& lamp : m.Lamps) lamp.LampDrawType = 3;
            break;
        case VisCommand::SetLampsBlendable:
            for (auto& lamp : m.Lamps) lamp.LampBlendable = 1;
            break;
        case VisCommand::SetLampsNotBlendable:
            for (auto& lamp : m.Lamps) lamp.LampBlendable = 0;
            break;
        case VisCommand::HideUnusedLamps:
            for (auto& lamp : m.Lamps)
                if (LampUnused(lamp, s)) lamp.LampDrawType = 0;
            break;
        case VisCommand::GridUnusedLamps: {
            std::array<bool, render::kLampCount> unused{};
            for (size_t n = 0; n < unused.size(); ++n) unused[n] = LampUnused(m.Lamps[n], s);
            for (int32_t n = 0; n < render::kLampCount; ++n) {
                if (!unused[static_cast<size_t>(n)]) continue;
                // Blocks of 64 lamps, eight to a row, stand two by two to the right of the
                // machine. Lamp 77 is block 1, cell 13: dx 212, column 5, row 1, so X is width +
                // 344 and Y is 28. Eight cells of 26 take 208, which leaves 4 more between blocks.
                const int32_t block = n / 64, cell = n % 64;
                const int32_t dx = block % 2 == 1 ? 212 : 0, dy = block >= 2 ? 212 : 0;
                render::LampRecord& lamp = m.Lamps[static_cast<size_t>(n)];
                lamp.LampDrawType = 3;
                lamp.LampW = 24;
                lamp.LampH = 24;
                // Widened to 64 bits so that a very large machine width cannot overflow the sum.
                lamp.LampX = float(int64_t(w) + 2 + 26 * (cell % 8) + dx);
                lamp.LampY = float(2 + 26 * (cell / 8) + dy);
            }
            break;
        }
        case VisCommand::SetSegsVisible:
            for (auto& digit : m.Segs7) digit.Segs7Visible = 1;
            break;
        case VisCommand::SetSegsHidden:
            for (auto& digit : m.Segs7) digit.Segs7Visible = 0;
            break;
        case VisCommand::Hide7Segs:
            for (auto& digit : m.Segs7)
                if (SegsUnused(digit, s)) digit.Segs7Visible = 0;
            break;
        case VisCommand::Grid7Segs: {
            std::array<bool, render::kSegs7Count> unused{};
            for (size_t n = 0; n < unused.size(); ++n) unused[n] = SegsUnused(m.Segs7[n], s);
            for (int32_t d = 0; d < render::kSegs7Count; ++d) {
                if (!unused[static_cast<size_t>(d)]) continue;
                render::Segs7Record& digit = m.Segs7[static_cast<size_t>(d)];
                // Hidden digits are shown again, as a grid of invisible digits would be of no use.
                digit.Segs7Visible = 1;
                digit.Segs7W = 32;
                digit.Segs7H = 32;
                digit.Segs7X = float(int64_t(w) + 2 + 34 * (d % 8));
                // Starts at 500, below the lamp grid, whose last row ends at 420. Digit 10 lands
                // in column 2, row 1: X is width + 70, Y is 534.
                digit.Segs7Y = float(500 + 34 * (d / 8));
            }
            break;
        }
        case VisCommand::SetReelsVisible:
            // Overwrites whatever type a reel had; hiding and showing again leaves it at 1.
            for (auto& reel : m.Reels) reel.ReelType = 1;
            break;
        case VisCommand::SetReelsHidden:
            for (auto& reel : m.Reels) reel.ReelType = 0;
            break;
    }
}

// Fills the boxes one way: they are plain strings without handlers, so edits reach the layout
// through DetailsApply.
void LayoutHelpersModel::LoadDetails() {
    const render::LayoutSettings& s = s_.layout.Settings;
    LayNameTxt = s.LayoutName;
    AuthNameTxt = s.LayoutAuthor;
    ThanksTxt = s.LayoutThankNames;
    MachNotesTxt = s.LayoutMachineNotes;
    LayNotesTxt = s.LayoutNotes;
    ManuCombo = s.LayoutManufacturerName;
    ManuYearCombo = WholeText(s.LayoutManufactureYear);
    TechCombo = s.LayoutTechName;
    LayVersionTxt = SingleShown(s.LayoutVersionNum);
    XRes = WholeText(s.LayoutNativeX);
    YRes = WholeText(s.LayoutNativeY);
}

// Takes over the boxes that hold something usable and leaves the other fields alone. An empty box
// therefore means "keep", so a name or note cannot be blanked from here.
void LayoutHelpersModel::DetailsApply() {
    render::LayoutSettings& s = s_.layout.Settings;
    const auto text = [](const std::string& box, std::string& field) {
        if (!box.empty()) field = box;
    };
    // "Select" is treated as no choice made and must not be stored as a name.
    const auto chosen = [](const std::string& box) { return !box.empty() && box != "Select"; };
    text(LayNameTxt, s.LayoutName);
    text(AuthNameTxt, s.LayoutAuthor);
    text(ThanksTxt, s.LayoutThankNames);
    text(MachNotesTxt, s.LayoutMachineNotes);
    text(LayNotesTxt, s.LayoutNotes);
    if (chosen(ManuCombo)) s.LayoutManufacturerName = ManuCombo;
    // A year or version that is not a number leaves the field as it was.
    if (chosen(ManuYearCombo))
        if (auto year = core::StrictNumber(ManuYearCombo))
            if (auto whole = core::RoundTo<int32_t>(*year)) s.LayoutManufactureYear = *whole;
    if (chosen(TechCombo)) s.LayoutTechName = TechCombo;
    // The bounds lie inside the range of a float, so the narrowing cast cannot overflow; a number
    // beyond them leaves the version as it was.
    if (!LayVersionTxt.empty())
        if (auto version = core::StrictNumber(LayVersionTxt))
            if (*version >= -3.0e38 && *version <= 3.0e38)
                s.LayoutVersionNum = static_cast<float>(*version);
    // Zero keeps the stored resolution, so a box that reads as 0 cannot wipe it.
    if (const int32_t x = ReadWhole(XRes); x != 0) s.LayoutNativeX = x;
    if (const int32_t y = ReadWhole(YRes); y != 0) s.LayoutNativeY = y;
}

void LayoutHelpersModel::FillDecalList() {
    for (int32_t set = 0; set < machine::kProfileCount; ++set)
        DecalSetList[static_cast<size_t>(set)] = s_.decalName(set);
}

// Takes the first free profile, names it and zeroes its switch states, so that nothing is left
// over from a deleted profile. When no profile is free, nothing changes and no message is shown.
void LayoutHelpersModel::AddDecalProfile(const std::string& answer) {
    for (int32_t set = 0; set < machine::kProfileCount; ++set) {
        if (s_.decalName(set) != kEmpty) continue;
        s_.decalName(set) = answer;
        for (int32_t sw = 0; sw < machine::kSwitchCount; ++sw)
            if (machine::SwitchRecord* cell = s_.switches.Find(sw, set)) cell->State = 0;
        return;
    }
}

void LayoutHelpersModel::RenameDecalSet(const std::string& answer) {
    const int32_t profile = s_.currentProfile;
    if (profile < 0 || profile >= machine::kProfileCount) return;
    s_.decalName(profile) = answer;
    // The list holds copies of the names, so it has to be refilled to show the new one.
    FillDecalList();
}

void LayoutHelpersModel::DeleteDecalProfile() {
    // Read before the question is asked, so the answer applies to the profile that was current at
    // that moment.
    const int32_t profile = s_.currentProfile;
    if (s_.boxes.Show("This will disable current decal profile, are you sure you want to continue?",
                      platform::MsgBoxButtons::YesNo, "Orvex") == platform::MsgBoxResult::No)
        return;
    if (profile < 0 || profile >= machine::kProfileCount) return;
    // Deleting just frees the name; the switch states stay until AddDecalProfile takes the profile
    // again and clears them.
    s_.decalName(profile) = std::string(kEmpty);
    s_.boxes.Show("Please exit and save the layout (Escape Key)", platform::MsgBoxButtons::OK,
                  "Orvex");
}

}  // namespace orvex::designer
