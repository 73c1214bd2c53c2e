/*
 * Sets chosen properties of many lamps, LED digits or reels in one go. The constructor gives the
 * lamp boxes their limits and ties the lists to the methods that rebuild lists and frames; the
 * layout itself changes when ApplyLamps, ApplyLEDs or ApplyReels runs. Each of these takes its
 * numbers from ReadRange, walks the properties whose Change box is set, and writes the panel's
 * values into the records of layout_. An unreadable value is thrown as a ReadFailure, logged in
 * errors_ and passed over, so a run can succeed in part.
 */
#include "designer/quick_settings.h"

#include <algorithm>
#include <optional>

#include "core/common/status_log.h"
#include "core/common/text_encoding.h"
#include "core/common/vb_numbers.h"
#include "designer/layout_tools.h"
#include "platform/message_box.h"

namespace orvex::designer {
namespace {

// These entries fill the reel lists until a type is chosen; ReelTypeLists then replaces them.
constexpr std::array<std::string_view, 2> kStoredStyles = {"Vertical", "Horizontal"};
constexpr std::array<std::string_view, 4> kStoredLighting = {"Disabled", "Standard", "Dual Colour",
                                                             "Flourescent"};

// A property's value could not be read; the apply logs it and goes on.
struct ReadFailure {
    int32_t number;
    // A view without ownership; every throw here passes a string literal, which outlives the
    // handling of the exception.
    std::string_view text;
};

// The strict counterpart of ReadWhole: where that one settles for 0 or the nearest bound, this one
// throws, so the caller's assignment never happens and the field keeps its old value.
int32_t StrictWhole(const std::string& text) {
    const std::optional<double> v = core::StrictNumber(text);
    if (!v) throw ReadFailure{core::ErrorNumber::TypeMismatch, "Type mismatch"};
    const std::optional<int32_t> whole = core::RoundTo<int32_t>(*v);
    if (!whole) throw ReadFailure{core::ErrorNumber::Overflow, "Overflow"};
    return *whole;
}

// Throws when nothing is selected, so that -1 is not written into a record as if it were a list
// position.
int32_t Listed(const Choice& list) {
    if (list.Value() == kNoChoice)
        throw ReadFailure{core::ErrorNumber::InvalidCall, "Invalid property value"};
    return list.Value();
}

// The store does nothing because this panel writes to the layout on apply alone. What matters is
// the rewriting: with a high bound of 255, typing 300 leaves 255 in the box.
void Clamp(TextBox& box, double high) {
    BindNumber(box, {NumberRule::Single, Range::Rewrite, 0.0, high}, [](double) {});
}

}  // namespace

// The layout, message boxes and error list are held by reference and must outlive the model. The
// handlers capture this, so the model must not move once built.
QuickSettingsModel::QuickSettingsModel(render::LayoutModel& layout,
                                       std::function<bool()> strobeSwitches,
                                       platform::MessageBoxes& boxes, core::ErrorList& errors)
    : layout_(layout), strobeSwitches_(std::move(strobeSwitches)), boxes_(boxes), errors_(errors) {
    for (TextBox* box : {&Lamps.LampXTxt, &Lamps.LampYTxt, &Lamps.LampHTxt, &Lamps.LampWTxt})
        Clamp(*box, 4096.0);
    for (TextBox* box : {&Lamps.LampR, &Lamps.LampG, &Lamps.LampB}) Clamp(*box, 255.0);
    Clamp(Lamps.LampButtonNumTxt, 63.0);
    // Shows the code of the first character, so A gives 65. The cast to an unsigned byte matters
    // above 127: é is 233 in code page 1252 and would come out negative where char is signed.
    Lamps.LampShortCutTxt.SetHandler([this] {
        const std::string code = core::Utf8ToCp1252(Lamps.LampShortCutTxt.Value());
        Lamps.LampShortCutKeyOutTxt =
            code.empty() ? std::string() : WholeText(static_cast<uint8_t>(code[0]));
    });
    Reels.StyleItems = kStoredStyles;
    Reels.LightingItems = kStoredLighting;
    Reels.ReelTypeCombo.SetHandler([this] { ReelTypeLists(); });
    Reels.ReelLightingCombo.SetHandler([this] { ReelLightingFrames(); });
    ToolsSelectCombo.SetHandler([this] { ChooseToolSet(); });
    // Comes after the handler is installed, so that a change to 0 runs ChooseToolSet.
    ToolsSelectCombo.Set(0);
}

// Brings the typed numbers within the table of the chosen tool set. The range boxes are plain
// strings with no handler, so later typing is not corrected here; ReadRange holds the numbers
// again on apply.
void QuickSettingsModel::ChooseToolSet() {
    LEDRangeShown = false;
    for (std::string* box :
         {&StartNumTxt, &EndNumTxt, &IndividualLEDStartTxt, &IndividualLEDEndTxt})
        if (ReadNumber(*box) < 0) *box = "0";
    const auto top = [](std::string& box, int32_t high) {
        if (ReadNumber(box) > high) box = WholeText(high);
    };
    switch (ToolsSelectCombo.Value()) {
        case 0:
            top(StartNumTxt, render::kLampCount - 1);
            top(EndNumTxt, render::kLampCount - 1);
            // The callback is asked each time the lamps are chosen, so the switch list follows its
            // current answer.
            ScorpSwitchShown = strobeSwitches_();
            break;
        case 1:
            top(StartNumTxt, render::kSegs7Count - 1);
            top(EndNumTxt, render::kSegs7Count - 1);
            // The second range applies to single LEDs, so it is shown and held to the slots when
            // the kind list stands at 2.
            if (LEDs.SegVisCombo.Value() == 2) {
                LEDRangeShown = true;
                top(IndividualLEDStartTxt, render::kSegs7Slots - 1);
                top(IndividualLEDEndTxt, render::kSegs7Slots - 1);
            }
            break;
        case 2:
            top(StartNumTxt, render::kReelCount - 1);
            top(EndNumTxt, render::kReelCount - 1);
            break;
        default: break;
    }
}

// Follows the type chosen in the panel, without touching a record.
void QuickSettingsModel::ReelTypeLists() {
    const int32_t type = Reels.ReelTypeCombo.Value();
    Reels.StyleItems = render::ReelStyleNames(type);
    Reels.LightingItems = render::ReelLightingStyleNames(type);
    if (Reels.StyleItems.empty()) Reels.StyleItems = kUnusedItems;
    if (Reels.LightingItems.empty()) Reels.LightingItems = kUnusedItems;
    // Positions from the old lists have no meaning in the new ones. Until a new item is chosen,
    // Listed refuses both properties, so applying them logs a failure for each reel instead of
    // storing -1.
    Reels.ReelStyleCombo.Set(kNoChoice);
    // Clearing a chosen lighting style also runs ReelLightingFrames, which hides all three frames
    // because -1 matches none of its cases.
    Reels.ReelLightingCombo.Set(kNoChoice);
}

// Resets frames and labels and then derives them from the list position: 1 shows the lamps, 2 the
// lamps and the dual colours, 3 the flo frame, and 0 just renames the first label.
void QuickSettingsModel::ReelLightingFrames() {
    QuickReelSet& r = Reels;
    r.LampsFrameShown = r.DualColourFrameShown = r.FloFrameShown = false;
    r.VariLabel = {"Not Used", "Not Used", "Not Used", "Not Used"};
    const int32_t index = r.ReelLightingCombo.Value();
    if (index == 0) r.VariLabel[0] = "Brightness";
    if (index >= 1 && index <= 3)
        r.VariLabel = {"Back Bright", "Symbol Bright", "Max On", "Min On"};
    r.LampsFrameShown = index == 1 || index == 2;
    r.DualColourFrameShown = index == 2;
    r.FloFrameShown = index == 3;
}

// Reads a range; a reversed one is refused. The numbers are then held to the
// table, so no typed number reaches past it.
bool QuickSettingsModel::ReadRange(int32_t top, int32_t& start, int32_t& end) {
    start = ReadWhole(StartNumTxt);
    end = ReadWhole(EndNumTxt);
    // Compared before the clamp, so the refusal goes by what was typed. Equal numbers pass and
    // name a single component.
    if (end < start) {
        boxes_.Show("Start value must be less than finish value", platform::MsgBoxButtons::OK,
                    "Orvex");
        return false;
    }
    // Clamping both ends keeps their order. A range wholly past the table shrinks to its last
    // entry: with top 9, 20 to 30 becomes 9 to 9, and entry 9 is written.
    start = std::clamp(start, 0, top);
    end = std::clamp(end, 0, top);
    return true;
}

// Works property by property, each over the whole range of lamps. A value that cannot be read is
// logged and skipped, but a list without a choice ends the run; properties handled before it stay
// written, and no closing message follows.
void QuickSettingsModel::ApplyLamps() {
    int32_t start = 0, end = 0;
    if (!ReadRange(render::kLampCount - 1, start, end)) return;
    QuickLampSet& q = Lamps;
    bool success = true;
    // Asked once, so every lamp in this run has its button value taken from the same control.
    const bool scorpion = strobeSwitches_();
    for (int32_t p = 0; p < kLampProperties; ++p) {
        // The case numbers in the switch are positions in Change, so a property added to one must
        // be added at the same place in the other.
        if (q.Change[static_cast<size_t>(p)].Value() == 0) continue;
        for (int32_t n = start; n <= end; ++n) {
            render::LampRecord& lamp = layout_.Lamps[static_cast<size_t>(n)];
            // Tells the user which list lacks a choice. It triggers on the first lamp of the
            // range, before that property has been written to any lamp.
            const auto unlisted = [&](const Choice& list, std::string_view message) {
                if (list.Value() != kNoChoice) return false;
                boxes_.Show(message, platform::MsgBoxButtons::OK, "Orvex");
                return true;
            };
            try {
                switch (p) {
                    case 0: lamp.LampX = ReadPosition(q.LampXTxt.Value()); break;
                    case 1: lamp.LampY = ReadPosition(q.LampYTxt.Value()); break;
                    case 2: lamp.LampH = ReadWhole(q.LampHTxt.Value()); break;
                    case 3: lamp.LampW = ReadWhole(q.LampWTxt.Value()); break;
                    case 4:
                        if (unlisted(q.LampVisCombo,
                                     "You must select an option for Lamp Visibility"))
                            return;
                        lamp.LampDrawType = q.LampVisCombo.Value();
                        break;
                    case 5:
                        if (unlisted(q.LampBGSelCombo,
                                     "You must select an option for Lamp Background"))
                            return;
                        lamp.LampBGSelect = q.LampBGSelCombo.Value();
                        break;
                    case 6:
                        if (unlisted(q.LampBlendCombo,
                                     "You must select an option for Lamp Blending"))
                            return;
                        lamp.LampBlendable = q.LampBlendCombo.Value();
                        break;
                    // Lamps store 1 for the transparent option, where the LED records store -1.
                    case 7: lamp.LampTransparent = q.TransparencyOpt.Value() == 1 ? 1 : 0; break;
                    case 8:
                        // One Change box covers all three colour parts, and they are kept as
                        // single-precision values, so fractions survive.
                        lamp.LampColR = ReadPosition(q.LampR.Value());
                        lamp.LampColG = ReadPosition(q.LampG.Value());
                        lamp.LampColb = ReadPosition(q.LampB.Value());
                        break;
                    case 9: lamp.LampButtonEnable = q.LampButtonEnableChk.Value(); break;
                    case 10:
                        if (scorpion) {
                            if (unlisted(q.ScorpSwitchCombo,
                                         "You must select an option for Switch Number"))
                                return;
                            // The list position is translated by ScorpSwitchNumber and not stored
                            // as it is.
                            lamp.LampButtonValue = ScorpSwitchNumber(q.ScorpSwitchCombo.Value());
                        } else {
                            lamp.LampButtonValue =
                                std::clamp(ReadWhole(q.LampButtonNumTxt.Value()), 0, 63);
                        }
                        break;
                    case 11: lamp.LampCoinEnable = q.LampCoinEnableChk.Value(); break;
                    case 12:
                        if (unlisted(q.LampCoinCombo, "You must select an option for Coin Type"))
                            return;
                        lamp.LampCoinValue = q.LampCoinCombo.Value();
                        break;
                    case 13: lamp.LampShortCutEnable = q.LampShortCutKeyEnableChk.Value(); break;
                    case 14: {
                        const std::string code = core::Utf8ToCp1252(q.LampShortCutTxt.Value());
                        // Without a character there is no code to store. This is the one throw in
                        // this method, and it is logged once for each lamp in the range.
                        if (code.empty())
                            throw ReadFailure{core::ErrorNumber::InvalidCall,
                                              "Invalid procedure call or argument"};
                        lamp.LampShortCutCode = static_cast<uint8_t>(code[0]);
                        break;
                    }
                    default: break;
                }
            } catch (const ReadFailure& f) {
                errors_.LogError("ApplyLampsCMD", f.number, f.text);
                success = false;
            }
        }
    }
    // The label is written on full success alone; otherwise it keeps its earlier text and the
    // message box reports the result.
    if (success)
        OutputLabel = "Changes applied successfully";
    else
        boxes_.Show("Changes were not successfull in all cases", platform::MsgBoxButtons::OK,
                    "Orvex");
}

// Applies to digits and to groups of LEDs in one run, choosing the target record by record. The
// second range is checked before anything is written, so a reversed one stops the run even when no
// record in the first range is a group.
void QuickSettingsModel::ApplyLEDs() {
    int32_t start = 0, end = 0;
    if (!ReadRange(render::kSegs7Count - 1, start, end)) return;
    int32_t ledStart = ReadWhole(IndividualLEDStartTxt);
    int32_t ledEnd = ReadWhole(IndividualLEDEndTxt);
    if (ledEnd < ledStart) {
        boxes_.Show("Start value 2 must be less than finish value 2", platform::MsgBoxButtons::OK,
                    "Orvex");
        return;
    }
    ledStart = std::clamp(ledStart, 0, render::kSegs7Slots - 1);
    ledEnd = std::clamp(ledEnd, 0, render::kSegs7Slots - 1);
    QuickLedSet& q = LEDs;
    bool success = true;
    for (int32_t p = 0; p < kLedProperties; ++p) {
        if (q.Change[static_cast<size_t>(p)].Value() == 0) continue;
        for (int32_t n = start; n <= end; ++n) {
            render::Segs7Record& d = layout_.Segs7[static_cast<size_t>(n)];
            // Writes one property to one target. With group set, position and size go to slot m of
            // the LED arrays; otherwise they go to the digit's own fields.
            const auto write = [&](size_t m, bool group) {
                switch (p) {
                    case 0:
                        // LED positions are whole numbers while a digit's keep their fraction, the
                        // same split as in the Segs tab.
                        if (group)
                            d.Segs7X2[m] = ReadWhole(q.SegXTxt);
                        else
                            d.Segs7X = ReadPosition(q.SegXTxt);
                        break;
                    case 1:
                        if (group)
                            d.Segs7Y2[m] = ReadWhole(q.SegYTxt);
                        else
                            d.Segs7Y = ReadPosition(q.SegYTxt);
                        break;
                    case 2: (group ? d.Segs7H2[m] : d.Segs7H) = ReadWhole(q.SegHTxt); break;
                    case 3: (group ? d.Segs7W2[m] : d.Segs7W) = ReadWhole(q.SegWTxt); break;
                    // This changes the kind that the test below reads for every property.
                    // Properties 0 to 3 have by then followed the old kind and 5 to 13 follow the
                    // new one: a digit turned into a group takes its position in Segs7X, but its
                    // blending in the LED slots.
                    case 4: d.Segs7Visible = Listed(q.SegVisCombo); break;
                    case 5: d.Segs7BG[m] = Listed(q.SegDrawFromCombo); break;
                    // The glass and brightness fields belong to the whole record. For a group the
                    // same value is written once for each LED, and an unreadable box is logged as
                    // often.
                    case 6: d.Segs7GlassExtN = StrictWhole(q.Seg7GlassExtN); break;
                    case 7: d.Segs7GlassExtE = StrictWhole(q.Seg7GlassExtE); break;
                    case 8: d.Segs7GlassExtS = StrictWhole(q.Seg7GlassExtS); break;
                    case 9: d.Segs7GlassExtW = StrictWhole(q.Seg7GlassExtW); break;
                    case 10: d.Segs7GlassBright = StrictWhole(q.SegGlassBrightTxt); break;
                    case 11: d.Segs7BackBright = StrictWhole(q.SegBackBrightTxt); break;
                    case 12: d.Segs7Blendable[m] = Listed(q.Seg7BlendCombo); break;
                    case 13:
                        d.Segs7Transparency[m] = q.Seg7TranparencyOpt.Value() == 1 ? -1 : 0;
                        break;
                    default: break;
                }
            };
            // Catches around a single write, so one failure does not keep the remaining slots or
            // records from being tried.
            const auto attempt = [&](size_t m, bool group) {
                try {
                    write(m, group);
                } catch (const ReadFailure& f) {
                    errors_.LogError("ApplyLEDsCmd", f.number, f.text);
                    success = false;
                }
            };
            // The kind is read from the record and not from the panel, so a range may mix digits
            // and groups.
            if (d.Segs7Visible == static_cast<int32_t>(render::Segs7Kind::SingleLEDs))
                for (int32_t m = ledStart; m <= ledEnd; ++m) attempt(static_cast<size_t>(m), true);
            else
                attempt(0, false);
        }
    }
    if (success)
        OutputLabel = "Changes applied successfully";
    else
        boxes_.Show("Changes were not successfull in all cases", platform::MsgBoxButtons::OK,
                    "Orvex");
}

// Runs through the ticked properties and the reels in range. Position and size are read leniently
// and cannot fail, while numbers read through StrictWhole and choices read through Listed can be
// refused and logged without ending the run.
void QuickSettingsModel::ApplyReels() {
    int32_t start = 0, end = 0;
    if (!ReadRange(render::kReelCount - 1, start, end)) return;
    QuickReelSet& q = Reels;
    bool success = true;
    for (int32_t p = 0; p < kReelProperties; ++p) {
        if (q.Change[static_cast<size_t>(p)].Value() == 0) continue;
        for (int32_t n = start; n <= end; ++n) {
            render::ReelRecord& r = layout_.Reels[static_cast<size_t>(n)];
            // A property of several fields tries each of them.
            const auto attempt = [&](auto&& write) {
                try {
                    write();
                } catch (const ReadFailure& f) {
                    errors_.LogError("ApplyReelsCmd", f.number, f.text);
                    success = false;
                }
            };
            // StrictWhole throws before the assignment, so a refused text leaves the field
            // unchanged.
            const auto strict = [&](int32_t& field, const std::string& box) {
                attempt([&] { field = StrictWhole(box); });
            };
            // Each part has its own attempt: if the green text is unreadable, red and blue are
            // still stored and one failure is logged. The row picks the first or second colour's
            // boxes.
            const auto colours = [&](size_t row, int32_t& red, int32_t& green, int32_t& blue) {
                strict(red, q.DualColRTxt[row]);
                strict(green, q.DualColGTxt[row]);
                strict(blue, q.DualColBTxt[row]);
            };
            switch (p) {
                case 0: r.ReelX = ReadPosition(q.ReelXTxt); break;
                case 1: r.ReelY = ReadPosition(q.ReelYTxt); break;
                case 2: r.ReelH = ReadWhole(q.ReelHTxt); break;
                case 3: r.ReelW = ReadWhole(q.ReelWTxt); break;
                case 4: r.ReelType = q.ReelTypeCombo.Value(); break;
                case 5: attempt([&] { r.ReelStyle = Listed(q.ReelStyleCombo); }); break;
                // The position is stored as it stands in the panel's list, which follows the type
                // chosen in the panel and not the type of each reel.
                case 6: attempt([&] { r.ReelLightingStyle = Listed(q.ReelLightingCombo); }); break;
                case 7: strict(r.ReelLampA, q.ReelLampATxt); break;
                case 8: strict(r.ReelLampB, q.ReelLampBTxt); break;
                case 9: strict(r.ReelLampC, q.ReelLampCTxt); break;
                case 10: colours(0, r.ReelDualColR1, r.ReelDualColG1, r.ReelDualColB1); break;
                case 11: colours(1, r.ReelDualColR2, r.ReelDualColG2, r.ReelDualColB2); break;
                case 12: r.ReelFloAbove = q.FloAboveChk.Value(); break;
                case 13: r.ReelFloBelow = q.FloBelowChk.Value(); break;
                case 14: strict(r.ReelVisSeg, q.ReelVisSegsTxt); break;
                case 15: strict(r.ReelMaskSeg, q.ReelMaskSegsTxt); break;
                case 16: strict(r.ReelOffset, q.ReelOffsetTxt); break;
                case 17: strict(r.ReelBackBright, q.ReelBackBrightTxt); break;
                case 18: strict(r.ReelSymbolBright, q.ReelSymbolBrightTxt); break;
                case 19: strict(r.ReelMaxOnBright, q.ReelMaxOnTxt); break;
                // ReelMaxOffTxt feeds ReelMinOnBright here too, the same pairing as in the Reel
                // tab.
                case 20: strict(r.ReelMinOnBright, q.ReelMaxOffTxt); break;
                case 21: strict(r.ReelOptoS, q.ReelOptoSTxt); break;
                case 22: strict(r.ReelOptoE, q.ReelOptoETxt); break;
                case 23: r.ReelOptoInv = q.ReelOptoInvertChk.Value(); break;
                case 24: r.ReelBounceEnable = q.BounceEnable.Value(); break;
                case 25: strict(r.ReelBounceMax, q.BounceMaxTxt); break;
                case 26: strict(r.ReelBounceMin, q.BounceMinTxt); break;
                case 27: strict(r.ReelBounceMaxOffset, q.BounceMaxOffsetTxt); break;
                case 28: strict(r.ReelBounceSpeed, q.BounceSpeedTxt); break;
                case 29: strict(r.ReelSteps, q.ReelStepsTxt); break;
                case 30: r.ReelReverse = q.ReelReverseSpinChk.Value(); break;
                default: break;
            }
        }
    }
    // A single refused field is enough to bring up the message, though everything that could be
    // read has been stored.
    if (success)
        OutputLabel = "Changes applied successfully";
    else
        boxes_.Show("Changes were not successfull in all cases", platform::MsgBoxButtons::OK,
                    "Orvex");
}

}  // namespace orvex::designer
