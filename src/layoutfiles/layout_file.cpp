/*
 * Turns the layout text into the records behind LayoutTargets and back again. Reading goes by key:
 * ReadLayoutText splits the text into fields, looks each key up in a table built from the records'
 * field descriptors, and runs the stored action on the fields behind it. Writing goes by fixed
 * order tables, which WriteLayoutText walks record by record. Both directions share the list of
 * board option blocks, and both depend on the board choice: "TechSelect" has to come before the
 * option lines, as these are kept only for the current board.
 */
#include "layoutfiles/layout_file.h"

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <tuple>
#include <variant>
#include <vector>

#include "boards/common/slice_loop.h"
#include "core/common/paths.h"
#include "core/common/status_log.h"
#include "core/common/text_encoding.h"
#include "core/common/vb_numbers.h"
#include "emulator/emulator.h"
#include "emulator/m1sys85_kit.h"
#include "emulator/mpu3sys83_kit.h"
#include "emulator/mpu4_kit.h"
#include "emulator/scorpion_kit.h"
#include "layoutfiles/layout_text.h"
#include "layoutfiles/package_files.h"

namespace orvex::layoutfiles {
namespace {

using machine::FieldDescriptor;
namespace FieldFlag = machine::FieldFlag;
using machine::FieldRef;
using machine::KeyIndexing;
using machine::RecordTraits;

constexpr std::string_view kReaderName = "ReadLayoutFile";

// ---- Reading -----------------------------------------------------------------

struct Reading {
    // The records are changed in place as lines are read, so what earlier lines stored stays when
    // a later one fails.
    LayoutTargets& targets;
    core::ErrorList& errors;
    // A view of the key held by ReadLayoutText's loop, valid only while that one record is
    // applied.
    std::string_view key;
    int32_t line;

    // Logs and returns, so a bad value or index costs one line and the reading goes on. Only a
    // text that ends in the middle of a record is thrown as an error by ReadLayoutText.
    void Problem(int32_t number, std::string_view what) {
        errors.LogError(
            kReaderName, number,
            "line " + std::to_string(line) + ", " + std::string(key) + ": " + std::string(what));
    }
};

using Fields = std::span<const std::string>;
// Applies one record from the fields behind its key; false when it stored
// nothing (another board's option, a bad index).
using Apply = std::function<bool(Reading&, Fields)>;

// The field count is fixed per key and the fields are taken before the action runs. A line that
// the action turns down is thus still consumed whole, and the next key is found where it should
// be.
struct KeyEntry {
    size_t fieldCount;  // fields behind the key: the indexes, then the value
    Apply apply;
};

using KeyMap = std::map<std::string, KeyEntry, std::less<>>;

int32_t IntegerValue(Reading& r, const std::string& field) {
    if (auto value = LayoutInteger(field)) return *value;
    r.Problem(core::ErrorNumber::Overflow, "\"" + field + "\" does not fit; read as 0");
    return 0;
}

// The type held by the reference picks the conversion, so a field's C++ type alone decides how its
// text is read. A number that does not fit still stores 0 rather than leaving the old value.
void StoreValue(Reading& r, const FieldRef& ref, bool nullText, const std::string& field) {
    if (auto* l = std::get_if<int32_t*>(&ref)) {
        **l = IntegerValue(r, field);
    } else if (auto* s = std::get_if<float*>(&ref)) {
        const auto value = LayoutSingle(field);
        if (!value)
            r.Problem(core::ErrorNumber::Overflow, "\"" + field + "\" does not fit; read as 0");
        **s = value.value_or(0.0f);
    } else if (auto* d = std::get_if<double*>(&ref)) {
        // Unlike the integer and single cases, a value that is not finite becomes 0 without an
        // entry in the error list.
        const double value = LayoutNumber(field);
        **d = std::isfinite(value) ? value : 0.0;
    } else {
        std::string& text = *std::get<std::string*>(ref);
        // For fields flagged NullText the bare word NULL stands for an empty string, the form
        // ValueText writes. Other text is converted to UTF-8, which is how strings are held in
        // memory.
        text = nullText && field == "NULL" ? std::string() : core::Cp1252ToUtf8(field);
    }
}

// How many indexes stand before a possible array index: none, the profile and the instance, or a
// single one. The empty index counts as one too, because it takes up a field in the line although
// it carries no number.
template <class Rec>
constexpr size_t LeadingIndexes() {
    switch (RecordTraits<Rec>::kKeyIndexing) {
        case KeyIndexing::None: return 0;
        case KeyIndexing::ProfileAndInstance: return 2;
        default: return 1;
    }
}

// Where a record's lines land: the record their leading indexes name, or
// nullptr when an index is outside its table.
using Indexes = std::array<int32_t, 3>;
// Three slots are enough for the longest form, two leading indexes and the index of an array
// element. Slots a key does not use stay 0.
template <class Rec>
using Locate = std::function<Rec*(LayoutTargets&, const Indexes&)>;

// Adds the keys of every stored field of Rec. Option records pass the board
// their keys belong to.
template <class Rec, class KeyOf>
void AddKeyedRecord(KeyMap& map, KeyOf keyOf, Locate<Rec> locate,
                    std::optional<core::TechType> board = std::nullopt) {
    constexpr size_t lead = LeadingIndexes<Rec>();
    constexpr bool emptyIndex = RecordTraits<Rec>::kKeyIndexing == KeyIndexing::Empty;
    for (const FieldDescriptor<Rec>& f : machine::Fields<Rec>()) {
        // Fields without the Stored flag get no key here. This keeps the short-term statistics out
        // of the file and leaves MLPreviousTime to the handler that BuildKeyMap gives it.
        if (!f.Has(FieldFlag::Stored)) continue;
        std::string key = keyOf(f);
        if (key.empty()) continue;
        // An array field takes one more index behind the leading ones. "ProRom, 3, 0, name" has
        // one leading index, the profile, and one for the slot, so indexes is 2 and three fields
        // are read behind the key.
        const size_t indexes = lead + (f.count > 1 ? 1 : 0);
        // The action keeps this pointer for as long as the map lives, so the descriptor has to
        // come from the record's lasting field table and not from a temporary.
        const FieldDescriptor<Rec>* field = &f;
        // Assigning replaces an entry already there: if two records used the same key, the one
        // added last would get its lines.
        map[std::move(key)] = {
            indexes + 1, [field, locate, board, indexes](Reading& r, Fields fields) {
                // Lines for another board are dropped without a message, since such a line is no
                // fault. The test is made when the line is applied, so it uses the board chosen by
                // the lines read so far.
                if (board && r.targets.CurrentTech != *board) return false;
                Indexes index{};
                // With the empty index form, as in "DotMatX, , 5", the first field is blank.
                // Parsing it would gain nothing, so the loop starts behind it and index[0] stays
                // 0.
                for (size_t k = emptyIndex ? 1 : 0; k < indexes; ++k) {
                    const auto value = LayoutInteger(fields[k]);
                    if (!value) {
                        r.Problem(core::ErrorNumber::SubscriptOutOfRange,
                                  "index \"" + fields[k] + "\" out of range; line skipped");
                        return false;
                    }
                    index[k] = *value;
                }
                Rec* record = locate(r.targets, index);
                // The array index sits directly behind the leading ones. For a field that is no
                // array, element 0 is the value itself.
                const int32_t element = field->count > 1 ? index[lead] : 0;
                // The locator answers nullptr for a leading index outside its table, and the
                // element is checked against the field's own count. Both are tested before
                // anything is written.
                if (record == nullptr || element < 0 || element >= field->count) {
                    r.Problem(core::ErrorNumber::SubscriptOutOfRange,
                              "index out of range; line skipped");
                    return false;
                }
                // The value is the last field, so its place equals the number of indexes before
                // it.
                StoreValue(r, field->element(*record, element), field->Has(FieldFlag::NullText),
                           fields[indexes]);
                return true;
            }};
    }
}

// The usual way to a key: the one in the field table. Cabinet lamps pass a function of their own
// instead, because three lamps share one record type.
template <class Rec>
std::string OwnKey(const FieldDescriptor<Rec>& f) {
    return std::string(f.key);
}

// Element i of an array of records, or nullptr outside it.
template <class Records>
auto* ElementAt(Records& records, int32_t i) {
    // The sign is tested before the cast to size_t, so a negative index gives nullptr and
    // AddKeyedRecord reports it.
    return i >= 0 && i < static_cast<int32_t>(records.size()) ? &records[static_cast<size_t>(i)]
                                                              : nullptr;
}

// Runs `extra` after the key's own store succeeded.
void After(KeyMap& map, const std::string& key, std::function<void(Reading&, Fields)> extra) {
    // The key must have been added already, as at() throws for an unknown one; hence the calls
    // stand behind the AddRecord that brings their key in.
    KeyEntry& entry = map.at(key);
    // The old action moves into the new one, which then takes its place, so several extras could
    // be stacked on one key.
    entry.apply = [own = std::move(entry.apply), extra = std::move(extra)](Reading& r,
                                                                           Fields fields) {
        // A false result means nothing was stored, because of a bad index or another board's line.
        // The extra step is skipped then, so it can rely on a valid index and a fresh value.
        if (!own(r, fields)) return false;
        extra(r, fields);
        return true;
    };
}

template <class Rec>
void AddRecord(KeyMap& map, Locate<Rec> locate,
               std::optional<core::TechType> board = std::nullopt) {
    AddKeyedRecord<Rec>(map, OwnKey<Rec>, std::move(locate), board);
}

// The MPU4 option block; the other boards keep theirs beside their records.
constexpr std::array<std::string_view, 27> kMPU4OptionOrder = {
    "S10Switches",  "S10Delay",  "MarsType",       "HopperEnable",  "HopperType", "FPSDefault",
    "MinDimLevel",  "AltBank",   "AutoSpeed",      "AuxInv1",       "AuxInv2",    "BackDoor",
    "CashDoor",     "CoinDelay", "FlipBank",       "FlipBank2",     "FadeTime",   "GlowTime",
    "LampExtender", "Link7",     "LinkGameEnable", "LinkGameIdent", "MuxDrive",   "ReelExtender",
    "Refill",       "RS232",     "Seg7Extender"};

// A board's option block: the board whose layouts carry it, its record
// among the targets and the order the writer gives its lines.
template <class Rec>
struct OptionBlock {
    core::TechType board;
    // A function that picks the record out of given targets, not a reference to it. The list of
    // blocks is built once and has to serve whichever targets a call passes in.
    Rec& (*record)(LayoutTargets&);
    // A view only, so the names it covers must last as long as the list of blocks.
    std::span<const std::string_view> order;
};

// Every board's block, in the order the reader learns their keys.
const auto& OptionBlocks() {
    using core::TechType;
    using T = LayoutTargets;
    // A tuple, because each block has its own record type. It is static, so the reference returned
    // below stays valid after the call.
    static const auto blocks =
        std::tuple{OptionBlock<mpu4::MPU4Options>{TechType::MPU4, [](T & t) -> auto& {return t.MPU4;
}
, kMPU4OptionOrder
}  // namespace
, OptionBlock<mpu3sys83::MPU3Options>{TechType::MPU3, [](T& t) -> auto& {return t.MPU3;
}  // namespace orvex::layoutfiles
, mpu3sys83::MPU3OptionWriteOrder()
}
, OptionBlock<mpu3sys83::SYS83Options>{TechType::System83, [](T& t) -> auto& {return t.SYS83;
}
, mpu3sys83::SYS83OptionWriteOrder()
}
, OptionBlock<scorpion::Scorp2Config>{TechType::Scorpion2, [](T& t) -> auto& {return t.Scorp2;
}
, scorpion::Scorp2OptionWriteOrder()
}
, OptionBlock<m1sys85::M1Config>{TechType::M1, [](T& t) -> auto& {return t.M1;
}
, m1sys85::M1OptionWriteOrder()
}
, OptionBlock<scorpion::Scorp1Config>{TechType::Scorpion1, [](T& t) -> auto& {return t.Scorp1;
}
, scorpion::Scorp1OptionWriteOrder()
}
, OptionBlock<m1sys85::SYS85Config>{TechType::System85, [](T& t) -> auto& {return t.SYS85;
}
, m1sys85::SYS85OptionWriteOrder()
}
,
}
;
return blocks;
}

// Calls f once for each block, in tuple order. The record type differs from call to call, so f has
// to be a template or take auto.
template <class F>
void ForEachOptionBlock(F f) {
    std::apply([&f](const auto&... block) { (f(block), ...); }, OptionBlocks());
}

KeyMap BuildKeyMap() {
    using core::TechType;
    KeyMap map;
    map["TechSelect"] = {
        1, [](Reading& r, Fields fields) {
            // The line's own number is read first even when a platform is forced, so one that does
            // not fit is still reported. The forced choice then wins: a ForcedTech of 3 selects
            // the TechType with the value 2.
            r.targets.CurrentTech = static_cast<TechType>(IntegerValue(r, fields[0]));
            if (r.targets.ForcedTech != 0)
                r.targets.CurrentTech = static_cast<TechType>(r.targets.ForcedTech - 1);
            return true;
        }};
    // The value is taken and dropped. Without this entry the key would be skipped alone and its
    // value looked up as if it were the next key.
    map["SndAltBank"] = {1, [](Reading&, Fields) { return true; }};
    // This entry survives the AddRecord for LayoutStatistics below because the field lacks the
    // Stored flag there. With the flag, the plain number reader would replace the date reader.
    map["MLPreviousTime"] = {1, [](Reading& r, Fields fields) {
                                 const auto value = LayoutDateTime(fields[0]);
                                 if (!value) {
                                     r.Problem(
                                         core::ErrorNumber::TypeMismatch,
                                         "date \"" + fields[0] + "\" not understood; read as 0");
                                 }
                                 r.targets.Data.Stats.MLPreviousTime = value.value_or(0.0);
                                 return true;
                             }};

    using T = LayoutTargets;
    using I = Indexes;
    AddRecord<render::LayoutSettings>(map, [](T& t, const I&) { return &t.Layout.Settings; });
    AddRecord<LayoutSoundSettings>(map, [](T& t, const I&) { return &t.Data.Sound; });
    AddRecord<mpu4::MPU4SoundSettings>(map, [](T& t, const I&) { return &t.MPU4Sound; });
    // The record has no leading index, so the number behind the key is the array element:
    // "DecalPrize, 3, 2" stores 2 in slot 3 of DecalPrize, which belongs to profile 3.
    AddRecord<boards::PriceKeyChoices>(map, [](T& t, const I&) { return &t.MPU4Keys; });
    AddRecord<LayoutStatistics>(map, [](T& t, const I&) { return &t.Data.Stats; });
    AddRecord<LayoutProfile>(map,
                             [](T& t, const I& i) { return ElementAt(t.Data.Profiles, i[0]); });
    // "Key, p, n, v": the profile comes first.
    AddRecord<machine::SwitchRecord>(map,
                                     [](T& t, const I& i) { return t.Switches.Find(i[1], i[0]); });
    // The line and Find take the two indexes in opposite order. "MeterValue, 2, 5, 100" gives i[0]
    // = 2 and i[1] = 5, so the call is Find(5, 2): meter 5 of profile 2.
    AddRecord<machine::MeterRecord>(map,
                                    [](T& t, const I& i) { return t.Meters.Find(i[1], i[0]); });
    AddRecord<machine::CoinRecord>(map,
                                   [](T& t, const I& i) { return t.Solenoids.Find(i[1], i[0]); });

    // Passing the board makes each of these keys work only while that board is the current one.
    // The record function is copied into the locator, which is kept in the map.
    ForEachOptionBlock([&map]<class Rec>(const OptionBlock<Rec>& block) {
        AddRecord<Rec>(
            map, [record = block.record](T& t, const I&) { return &record(t); }, block.board);
    });
    // A sound ROM is looked up in the ROM folder as a program ROM is: a name
    // that is no bare file name there never reaches the sound loader.
    After(map, "SndRom", [](Reading& r, Fields fields) {
        // The index has been checked by the store that ran just before, so the fallback 0 is not
        // reached through a bad line. The name is taken by reference because it may have to be
        // cleared.
        std::string& name =
            r.targets.Data.Sound.SndRom[static_cast<size_t>(LayoutInteger(fields[0]).value_or(0))];
        // An empty name is a free slot, not a refused one, and gives no message.
        if (name.empty() || core::IsBareFileName(name)) return;
        r.Problem(
            core::ErrorNumber::BadFileName,
            "\"" + name + "\" is not a file name in the ROM folder; the sound ROM is refused");
        // Cleared after the message, which still needs the name. The slot then counts as free.
        name.clear();
    });
    After(map, "SYS83OptionDIPs", [](Reading& r, Fields fields) {
        // The option array was filled by the store before this step. The bit in the ports is set
        // from that array, so both hold the same switch, and the number is tested again here
        // against the count of switches the ports have.
        const int32_t dip = LayoutInteger(fields[0]).value_or(-1);
        if (dip >= 0 && dip < mpu3sys83::kSYS83DipCount)
            mpu3sys83::SetSYS83DipBit(r.targets.SYS83Dips, dip,
                                      r.targets.SYS83.DIPs[static_cast<size_t>(dip)]);
    });
    // The System 83's and System 85's layout lines set the lamps' times as
    // they are read.
    After(map, "SYS83OptionFadeTime", [](Reading& r, Fields) {
        // The one time from the option line goes to each lamp of the layout. Being tied to a
        // System 83 key, this runs only when that board is current, so other boards' layouts keep
        // their lamp times.
        for (render::LampRecord& lamp : r.targets.Layout.Lamps)
            lamp.LampFadeTime = r.targets.SYS83.FadeTime;
    });
    After(map, "SYS83OptionGlowTime", [](Reading& r, Fields) {
        for (render::LampRecord& lamp : r.targets.Layout.Lamps)
            lamp.LampGlowTime = r.targets.SYS83.GlowTime;
    });
    // The same for System 85, from its own record. Only one board is current at a time, so the two
    // boards' steps do not overwrite each other's times in one file with a single "TechSelect".
    After(map, "SYS85OptionFadeTime", [](Reading& r, Fields) {
        for (render::LampRecord& lamp : r.targets.Layout.Lamps)
            lamp.LampFadeTime = r.targets.SYS85.FadeTime;
    });
    After(map, "SYS85OptionGlowTime", [](Reading& r, Fields) {
        for (render::LampRecord& lamp : r.targets.Layout.Lamps)
            lamp.LampGlowTime = r.targets.SYS85.GlowTime;
    });

    AddRecord<render::LampRecord>(map,
                                  [](T& t, const I& i) { return ElementAt(t.Layout.Lamps, i[0]); });
    AddRecord<render::ReelRecord>(map,
                                  [](T& t, const I& i) { return ElementAt(t.Layout.Reels, i[0]); });
    AddRecord<ReelBandGeometry>(
        map, [](T& t, const I& i) { return ElementAt(t.Data.BandGeometry, i[0]); });
    AddRecord<render::AlphaRecord>(
        map, [](T& t, const I& i) { return ElementAt(t.Layout.Alphas, i[0]); });
    AddRecord<render::Segs7Record>(
        map, [](T& t, const I& i) { return ElementAt(t.Layout.Segs7, i[0]); });
    // There is one dot-matrix record, so the locator ignores the index.
    AddRecord<render::DotMatRecord>(map, [](T& t, const I&) { return &t.Layout.DotMat; });
    // One record type serves three lamps, so the field table alone cannot tell their keys apart.
    // The key is made from the lamp and the field together, and a field for which that gives no
    // key is left out.
    for (const auto which : {render::CabinetLamp::Triac, render::CabinetLamp::FloLamp1,
                             render::CabinetLamp::FloLamp2}) {
        // Both functions capture the lamp by value, since the locator is kept in the map long
        // after this loop has ended.
        AddKeyedRecord<render::CabinetLampRecord>(
            map,
            [which](const FieldDescriptor<render::CabinetLampRecord>& f) {
                return render::CabinetLampKey(which, f);
            },
            [which](T& t, const I&) { return &t.Layout.CabinetLampOf(which); });
    }
    return map;
}

// ---- Writing -----------------------------------------------------------------

// One entry of a record's write order. Consecutive entries marked perSlot
// are written slot by slot: all of them for slot 0, then for slot 1, ...
struct WriteItem {
    // The field's name in the record table, which need not be its key in the file: "SymbolHeight"
    // is written under the key "ReelEditH".
    std::string_view name;
    bool perSlot = false;
};

// Every name is a keyed field, array fields are exactly the perSlot ones and
// the fields of one slot group have the same number of slots.
template <class Rec, size_t N>
constexpr bool NamesKnown(const std::array<WriteItem, N>& order) {
    // The slot count of the group being walked, or 0 outside a group. WriteRecord takes the count
    // from a group's first field and applies it to the rest, so a field with fewer slots would be
    // read past its end.
    int32_t groupSlots = 0;
    for (const WriteItem& item : order) {
        // Searched by hand: pointer tests are not constant under the sanitizers.
        int32_t count = 0;
        bool keyed = false;
        for (const FieldDescriptor<Rec>& f : RecordTraits<Rec>::kFields) {
            if (f.name != item.name) continue;
            count = f.count;
            keyed = !f.key.empty();
        }
        if (!keyed) return false;
        if (item.perSlot != (count > 1)) return false;
        if (item.perSlot && groupSlots != 0 && count != groupSlots) return false;
        // A single-value item ends the group, so a later group may have a different number of
        // slots.
        groupSlots = item.perSlot ? count : 0;
    }
    return true;
}

constexpr std::array<WriteItem, 1> kLayoutNameOrder = {{{"LayoutName"}}};
// "TechSelect" stands between the name and the other settings.
constexpr std::array<WriteItem, 14> kSettingsOrder = {{{"LayoutNativeX"},
                                                       {"LayoutNativeY"},
                                                       {"LayoutBackBright"},
                                                       {"LayoutManufactureYear"},
                                                       {"LayoutVersionNum"},
                                                       {"LayoutMachineH"},
                                                       {"LayoutMachineW"},
                                                       {"LayoutSideArt"},
                                                       {"LayoutAuthor"},
                                                       {"LayoutManufacturerName"},
                                                       {"LayoutTechName"},
                                                       {"LayoutThankNames"},
                                                       {"LayoutMachineNotes"},
                                                       {"LayoutNotes"}}};
constexpr std::array<WriteItem, 1> kSoundRomOrder = {{{"SndRom", true}}};
constexpr std::array<WriteItem, 2> kSoundOrder = {{{"SoundSynthType"}, {"SoundAlternate"}}};
constexpr std::array<WriteItem, 3> kStatsOrder = {
    {{"StatsPopIn"}, {"StatsPercentIn"}, {"StatsJackpotIn"}}};
// A profile's lines: its name, its price keys (kept with the MPU4), its ROMs.
constexpr std::array<WriteItem, 1> kProfileNameOrder = {{{"DecalName"}}};
// Plain names and not write items: these arrays are indexed by profile, and WriteLayoutText writes
// just one element of each per profile. The order differs from the record table, where the prize
// stands before the percentage.
constexpr std::array<std::string_view, 3> kProfileKeyOrder = {"DecalStake", "DecalPercent",
                                                              "DecalPrize"};
// Both are marked, so they form one group and alternate. Profile 3 gives "ProRom, 3, 0", "DotRom,
// 3, 0", "ProRom, 3, 1" and so on, not four program ROMs followed by four dot-matrix ones.
constexpr std::array<WriteItem, 2> kProfileRomOrder = {{{"ProRom", true}, {"DotRom", true}}};
constexpr std::array<WriteItem, 9> kCabinetLampOrder = {
    {{"X"}, {"Y"}, {"H"}, {"W"}, {"Select"}, {"Bright"}, {"Enable"}, {"Flicker"}, {"Blend"}}};
// The marked names from LampClassicFontColourLIndex to LampLabelW form one unbroken group, so the
// file holds the whole text style of slot 0 before that of slot 1. An unmarked name put between
// them would split the group and change the order of the lines.
constexpr std::array<WriteItem, 41> kLampOrder = {{{"LampX"},
                                                   {"LampY"},
                                                   {"LampH"},
                                                   {"LampW"},
                                                   {"LampTS"},
                                                   {"LampText"},
                                                   {"LampInGroup"},
                                                   {"LampBlendable"},
                                                   {"LampTransparent"},
                                                   {"LampShortCutCode"},
                                                   {"LampShortCutEnable"},
                                                   {"LampCoinEnable"},
                                                   {"LampCoinValue"},
                                                   {"LampButtonEnable"},
                                                   {"LampButtonValue"},
                                                   {"LampBGSelect"},
                                                   {"LampColR"},
                                                   {"LampColG"},
                                                   {"LampColb"},
                                                   {"LampClassicFontColourLIndex", true},
                                                   {"LampClassicFontColour", true},
                                                   {"LampClassicText", true},
                                                   {"LampClassicFontName", true},
                                                   {"LampClassicFontSizeLIndex", true},
                                                   {"LampClassicFontSize", true},
                                                   {"LampClassicFontBold", true},
                                                   {"LampClassicFontItalic", true},
                                                   {"LampClassicFontUnderline", true},
                                                   {"LampClassicFontStrikeThru", true},
                                                   {"LampLabelX", true},
                                                   {"LampLabelY", true},
                                                   {"LampLabelH", true},
                                                   {"LampLabelW", true},
                                                   {"LampClassicBorderEnable"},
                                                   {"LampClassicBorderColour"},
                                                   {"LampClassicShape"},
                                                   {"LampDrawType"},
                                                   {"LampClassicColourOn"},
                                                   {"LampClassicColourOff"},
                                                   {"LampClassicColourOnLIndex"},
                                                   {"LampClassicColourOffLIndex"}}};
constexpr std::array<WriteItem, 4> kMeterOrder = {
    {{"MeterEnable"}, {"MeterSelect"}, {"MeterValue"}, {"MeterMulti"}}};
constexpr std::array<WriteItem, 4> kCoinOrder = {
    {{"CoinsPaid"}, {"CoinEnabled"}, {"CoinPayValue"}, {"CoinSelect"}}};
// The band geometry's keys stand between ReelBackBright and ReelBounceEnable,
// and ReelLightingStyle is written a second time after ReelOptoE.
constexpr std::array<WriteItem, 35> kReelOrder = {{{"ReelX"},
                                                   {"ReelY"},
                                                   {"ReelH"},
                                                   {"ReelW"},
                                                   {"ReelSteps"},
                                                   {"ReelVisSeg"},
                                                   {"ReelMaskSeg"},
                                                   {"ReelLampsEnable"},
                                                   {"ReelLampA"},
                                                   {"ReelLampB"},
                                                   {"ReelLampC"},
                                                   {"ReelType"},
                                                   {"ReelStyle"},
                                                   {"ReelFloAbove"},
                                                   {"ReelFloBelow"},
                                                   {"ReelSymbolBright"},
                                                   {"ReelMaxOnBright"},
                                                   {"ReelMinOnBright"},
                                                   {"ReelLightingStyle"},
                                                   {"ReelBounceMax"},
                                                   {"ReelBounceMin"},
                                                   {"ReelBounceMaxOffset"},
                                                   {"ReelOptoInv"},
                                                   {"ReelReverse"},
                                                   {"ReelOffset"},
                                                   {"ReelOptoS"},
                                                   {"ReelOptoE"},
                                                   {"ReelLightingStyle"},
                                                   {"ReelDualColR1"},
                                                   {"ReelDualColG1"},
                                                   {"ReelDualColB1"},
                                                   {"ReelDualColR2"},
                                                   {"ReelDualColG2"},
                                                   {"ReelDualColB2"},
                                                   {"ReelBackBright"}}};
constexpr std::array<WriteItem, 5> kBandGeometryOrder = {
    {{"SymbolHeight"}, {"SymbolWidth"}, {"LampMaskHeight"}, {"LampMaskWidth"}, {"NumSymbols"}}};
// Kept apart from kReelOrder because the band geometry, a different record, is written between the
// two.
constexpr std::array<WriteItem, 2> kReelTailOrder = {{{"ReelBounceEnable"}, {"ReelBounceSpeed"}}};
constexpr std::array<WriteItem, 16> kAlphaOrder = {{{"AlphaX"},
                                                    {"AlphaY"},
                                                    {"AlphaGlassExtH"},
                                                    {"AlphaGlassExtW"},
                                                    {"AlphaH"},
                                                    {"AlphaW"},
                                                    {"AlphaColourR"},
                                                    {"AlphaColourG"},
                                                    {"AlphaColourB"},
                                                    {"AlphaColour"},
                                                    {"AlphaReverse"},
                                                    {"AlphaVisible"},
                                                    {"FontPicW"},
                                                    {"FontPicH"},
                                                    {"AlphaBackBright"},
                                                    {"AlphaGlassBright"}}};
constexpr std::array<WriteItem, 15> kDotMatOrder = {{{"DotMatX"},
                                                     {"DotMatY"},
                                                     {"DotMatH"},
                                                     {"DotMatW"},
                                                     {"DotMatColourR"},
                                                     {"DotMatColourG"},
                                                     {"DotMatColourB"},
                                                     {"DotMatColour"},
                                                     {"DotMatBorder"},
                                                     {"DotMatVisible"},
                                                     {"DotMatGlassColourR"},
                                                     {"DotMatGlassColourG"},
                                                     {"DotMatGlassColourB"},
                                                     {"DotMatGlassH"},
                                                     {"DotMatGlassW"}}};
// The marked names at the end are one group, written together for each slot in turn.
constexpr std::array<WriteItem, 19> kSegs7Order = {{{"Segs7GlassBright"},
                                                    {"Segs7BackBright"},
                                                    {"Segs7GlassExtN"},
                                                    {"Segs7GlassExtE"},
                                                    {"Segs7GlassExtS"},
                                                    {"Segs7GlassExtW"},
                                                    {"Segs7X"},
                                                    {"Segs7Y"},
                                                    {"Segs7H"},
                                                    {"Segs7W"},
                                                    {"Segs7Visible"},
                                                    {"Segs7AsLamp", true},
                                                    {"Segs7Blendable", true},
                                                    {"Segs7Transparency", true},
                                                    {"Segs7X2", true},
                                                    {"Segs7Y2", true},
                                                    {"Segs7H2", true},
                                                    {"Segs7W2", true},
                                                    {"Segs7BG", true}}};

// Each order that goes through WriteRecord is checked here against its record type. A new order
// table needs a line of its own, as nothing else tests its names before they are used.
static_assert(NamesKnown<render::LayoutSettings>(kLayoutNameOrder));
static_assert(NamesKnown<render::LayoutSettings>(kSettingsOrder));
static_assert(NamesKnown<LayoutSoundSettings>(kSoundRomOrder));
static_assert(NamesKnown<mpu4::MPU4SoundSettings>(kSoundOrder));
static_assert(NamesKnown<LayoutStatistics>(kStatsOrder));
static_assert(NamesKnown<LayoutProfile>(kProfileNameOrder));
static_assert(NamesKnown<LayoutProfile>(kProfileRomOrder));
static_assert(NamesKnown<render::CabinetLampRecord>(kCabinetLampOrder));
static_assert(NamesKnown<render::LampRecord>(kLampOrder));
static_assert(NamesKnown<machine::MeterRecord>(kMeterOrder));
static_assert(NamesKnown<machine::CoinRecord>(kCoinOrder));
static_assert(NamesKnown<render::ReelRecord>(kReelOrder));
static_assert(NamesKnown<ReelBandGeometry>(kBandGeometryOrder));
static_assert(NamesKnown<render::ReelRecord>(kReelTailOrder));
static_assert(NamesKnown<render::AlphaRecord>(kAlphaOrder));
static_assert(NamesKnown<render::DotMatRecord>(kDotMatOrder));
static_assert(NamesKnown<render::Segs7Record>(kSegs7Order));

// The counterpart of StoreValue. The two must agree on each type, or a layout would change by
// being written and read again.
std::string ValueText(const FieldRef& ref, bool nullText) {
    if (auto* l = std::get_if<int32_t*>(&ref)) return std::to_string(**l);
    if (auto* s = std::get_if<float*>(&ref)) return SingleToLayoutText(**s);
    if (auto* d = std::get_if<double*>(&ref)) return core::DoubleText(**d);
    const std::string& text = *std::get<std::string*>(ref);
    // NULL goes out without quotes and only for flagged fields, which the reader turns back into
    // an empty string. An empty string in another field is written as quoted text.
    if (nullText && text.empty()) return "NULL";
    return QuoteLayoutText(text);
}

// Lines of UTF-8 text, turned into the file's bytes at the end.
class LineWriter {
  public:
    // The index text brings its own leading comma, so it can be empty. Key "LampX" with indexes ",
    // 3" and value "120" becomes "LampX, 3, 120", while a key without indexes becomes
    // "LayoutNativeX, 800".
    void Line(std::string_view key, std::string_view indexes, std::string_view value) {
        text_ += key;
        text_ += indexes;
        text_ += ", ";
        text_ += value;
        text_ += "\r\n";
    }
    // Converted in one go at the end, so the lines are put together as UTF-8 and only the result
    // is in the file's encoding.
    std::string Bytes() const { return core::Utf8ToCp1252(text_); }

  private:
    std::string text_;
};

// Writes the fields of `order` of one record. `indexes` is the text of the
// record's leading indexes (", 3" or ", 0, 12"; ", " for the empty index).
template <class Rec, size_t N, class KeyOf>
void WriteRecord(LineWriter& out, Rec& record, std::string_view indexes,
                 const std::array<WriteItem, N>& order, KeyOf keyOf) {
    // The loop has no step of its own: a single field moves on by one, a slot group by its whole
    // length.
    for (size_t i = 0; i < N;) {
        if (!order[i].perSlot) {
            // Used without a null test, as NamesKnown has shown at build time that the name
            // exists.
            const auto* f = machine::FindFieldByName<Rec>(order[i].name);
            out.Line(keyOf(*f), indexes,
                     ValueText(f->element(record, 0), f->Has(FieldFlag::NullText)));
            ++i;
            continue;
        }
        // Finds the end of the run of marked items that starts here, which is then written as one
        // group.
        size_t end = i;
        while (end < N && order[end].perSlot) ++end;
        const int32_t slots = machine::FindFieldByName<Rec>(order[i].name)->count;
        for (int32_t j = 0; j < slots; ++j) {
            // The slot number goes behind the record's own indexes: ", 3" and slot 1 give ", 3,
            // 1". AddKeyedRecord expects the array index in that place.
            const std::string slotIndexes = std::string(indexes) + ", " + std::to_string(j);
            for (size_t k = i; k < end; ++k) {
                const auto* f = machine::FindFieldByName<Rec>(order[k].name);
                out.Line(keyOf(*f), slotIndexes,
                         ValueText(f->element(record, j), f->Has(FieldFlag::NullText)));
            }
        }
        i = end;
    }
}

std::string Index(int32_t i) {
    return ", " + std::to_string(i);
}

// A board's option block from its write order of field names.
template <class Rec>
void WriteOptions(LineWriter& out, Rec& record, std::span<const std::string_view> names) {
    for (std::string_view name : names) {
        const auto* f = machine::FindFieldByName<Rec>(name);
        // A name that the record does not have, or that has no key, is left out without a message.
        // These orders are not covered by the static_asserts above, so the test is made while
        // writing.
        if (f == nullptr || f->key.empty()) continue;
        // An array option is written out whole before the next name, unlike the slot groups of
        // WriteRecord, which alternate between fields.
        for (int32_t j = 0; j < f->count; ++j) {
            out.Line(f->key, f->count > 1 ? Index(j) : std::string(),
                     ValueText(f->element(record, j), false));
        }
    }
}

// The boards in the list are all different, so at most one block is written. A current board that
// is not in the list gets no option lines.
void WriteOptionBlock(LineWriter& out, LayoutTargets& t) {
    ForEachOptionBlock([&]<class Rec>(const OptionBlock<Rec>& block) {
        if (block.board == t.CurrentTech) WriteOptions(out, block.record(t), block.order);
    });
}

}  // namespace

// The order of the calls is the order of the lines in the file. The targets are not constant
// because the field references point to writable members, and because blank profile names are
// filled in on the way.
std::string WriteLayoutText(LayoutTargets& targets, DateTime playingTime) {
    LineWriter out;
    LayoutFileData& data = targets.Data;
    render::LayoutModel& layout = targets.Layout;
    const auto ownKey = [](const auto& f) { return f.key; };

    WriteRecord(out, layout.Settings, "", kLayoutNameOrder, ownKey);
    // Written ahead of the option block, since the reader drops option lines whose board is not
    // yet the current one.
    out.Line("TechSelect", "", std::to_string(static_cast<int32_t>(targets.CurrentTech)));
    WriteRecord(out, layout.Settings, "", kSettingsOrder, ownKey);
    WriteRecord(out, data.Sound, "", kSoundRomOrder, ownKey);
    WriteRecord(out, targets.MPU4Sound, "", kSoundOrder, ownKey);
    // The key is the outermost loop: SwitchVal for each profile and switch comes first, then
    // SwitchCaption likewise. WriteRecord would put a switch's two lines side by side, so it is
    // not used here.
    for (const std::string_view key : {"SwitchVal", "SwitchCaption"}) {
        const auto* f = machine::FindFieldByKey<machine::SwitchRecord>(key);
        for (int32_t p = 0; p < machine::kProfileCount; ++p) {
            for (int32_t s = 0; s < machine::kSwitchCount; ++s) {
                // The profile comes first in the line but second in At: switch 12 of profile 0 is
                // written with the indexes ", 0, 12", which the reader turns back into Find(12,
                // 0).
                out.Line(key, Index(p) + Index(s),
                         ValueText(f->element(targets.Switches.At(s, p), 0),
                                   f->Has(FieldFlag::NullText)));
            }
        }
    }
    // The time played is added to the written value only. The record keeps the old total, so
    // writing twice does not count the session twice.
    out.Line("MLPreviousTime", "", DateTimeToLayoutText(data.Stats.MLPreviousTime + playingTime));
    WriteRecord(out, data.Stats, "", kStatsOrder, ownKey);
    for (int32_t p = 0; p < machine::kProfileCount; ++p) {
        LayoutProfile& profile = data.Profiles[static_cast<size_t>(p)];
        // This changes the profile in memory as well as the text: after a write, a profile without
        // a name is called "Empty" there too.
        if (profile.DecalName.empty() || profile.DecalName == "0") profile.DecalName = "Empty";
        WriteRecord(out, profile, Index(p), kProfileNameOrder, ownKey);
        for (const std::string_view name : kProfileKeyOrder) {
            const auto* f = machine::FindFieldByName<boards::PriceKeyChoices>(name);
            // The price keys are one record with an array slot per profile, so the profile number
            // serves both as the line's index and as the element.
            out.Line(f->key, Index(p), ValueText(f->element(targets.MPU4Keys, p), false));
        }
        WriteRecord(out, profile, Index(p), kProfileRomOrder, ownKey);
    }
    WriteOptionBlock(out, targets);

    for (const auto which : {render::CabinetLamp::Triac, render::CabinetLamp::FloLamp1,
                             render::CabinetLamp::FloLamp2}) {
        render::CabinetLampRecord& lamp = layout.CabinetLampOf(which);
        for (const WriteItem& item : kCabinetLampOrder) {
            const auto* f = machine::FindFieldByName<render::CabinetLampRecord>(item.name);
            const std::string key = render::CabinetLampKey(which, *f);
            // Not each field has a key for each of the three lamps. A field without one is left
            // out, matching the reader, which adds no entry for an empty key.
            if (!key.empty()) out.Line(key, "", ValueText(f->element(lamp, 0), false));
        }
    }
    for (int32_t i = 0; i < render::kLampCount; ++i)
        WriteRecord(out, layout.Lamps[static_cast<size_t>(i)], Index(i), kLampOrder, ownKey);
    for (int32_t p = 0; p < machine::kProfileCount; ++p)
        for (int32_t m = 0; m < machine::kMeterCount; ++m)
            WriteRecord(out, targets.Meters.At(m, p), Index(p) + Index(m), kMeterOrder, ownKey);
    for (int32_t p = 0; p < machine::kProfileCount; ++p)
        for (int32_t c = 0; c < machine::kSolenoidCount; ++c)
            WriteRecord(out, targets.Solenoids.At(c, p), Index(p) + Index(c), kCoinOrder, ownKey);
    // Each reel is written in three steps with the same index, so that its band geometry lands
    // between the two parts of its own record.
    for (int32_t i = 0; i < render::kReelCount; ++i) {
        const std::string index = Index(i);
        WriteRecord(out, layout.Reels[static_cast<size_t>(i)], index, kReelOrder, ownKey);
        WriteRecord(out, data.BandGeometry[static_cast<size_t>(i)], index, kBandGeometryOrder,
                    ownKey);
        WriteRecord(out, layout.Reels[static_cast<size_t>(i)], index, kReelTailOrder, ownKey);
    }
    for (int32_t i = 0; i < render::kAlphaCount; ++i)
        WriteRecord(out, layout.Alphas[static_cast<size_t>(i)], Index(i), kAlphaOrder, ownKey);
    // The index text is a bare comma and blank, which leaves an empty field between key and value:
    // "DotMatX, , 5". The reader counts that field as an index without parsing it.
    WriteRecord(out, layout.DotMat, ", ", kDotMatOrder, ownKey);
    for (int32_t i = 0; i < render::kSegs7Count; ++i)
        WriteRecord(out, layout.Segs7[static_cast<size_t>(i)], Index(i), kSegs7Order, ownKey);
    return out.Bytes();
}

void ReadLayoutText(std::string_view bytes, LayoutTargets& targets, core::ErrorList& errors) {
    // Built once: the table is the same for every file and never changes.
    static const KeyMap keys = BuildKeyMap();
    FieldReader reader(bytes);
    std::vector<std::string> fields;
    while (!reader.AtEnd()) {
        // Taken before the key is read, so that messages name the line on which the record starts.
        const int32_t line = reader.Line();
        const std::string key = reader.Next();
        const auto entry = keys.find(key);
        // Only the unknown key itself is passed over. Its fields then come up as keys in turn and
        // are skipped the same way: "Foo, 1, 2" costs three lookups and stores nothing.
        if (entry == keys.end()) continue;
        fields.clear();
        for (size_t i = 0; i < entry->second.fieldCount; ++i) {
            // Thrown rather than logged, as there is no further line to go on with. The records
            // before this one have already been stored in the targets.
            if (reader.AtEnd()) {
                throw core::OrvexError(core::ErrorNumber::InputPastEnd,
                                       "Input past end of file: line " + std::to_string(line) +
                                           ", " + key + " is cut short");
            }
            fields.push_back(reader.Next());
        }
        Reading reading{targets, errors, key, line};
        // The result is not needed here: false matters only to the steps added by After, and
        // problems are in the error list by now.
        entry->second.apply(reading, fields);
    }
}

void ReadLayoutFile(const std::filesystem::path& folder, LayoutTargets& targets,
                    core::ErrorList& errors) {
    const auto path = FindElementFile(folder, kLayoutFileName);
    if (!path) {
        throw core::OrvexError(core::ErrorNumber::FileNotFound,
                               "File not found: " + (folder / kLayoutFileName).string());
    }
    // The limit caps how much of a file is taken into memory. The bytes stay in this vector while
    // ReadLayoutText works on a view of them.
    const std::vector<uint8_t> bytes = ReadWholeFile(*path, kMaxLayoutFileSize);
    ReadLayoutText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                   targets, errors);
}

LayoutTargets TargetsOf(emulator::Emulator& emulator, LayoutFileData& data, int32_t forcedTech) {
    // The values are matched to the members by position, so this list must follow the order in
    // LayoutTargets. Except for the forced platform they are bound as references, so the result
    // must not outlive the emulator or the data passed in.
    return LayoutTargets{emulator.CurrentTech,
                         forcedTech,
                         emulator.Layout,
                         emulator.Switches,
                         emulator.Meters,
                         emulator.Solenoids,
                         MPU4KitOf(emulator).Options,
                         MPU4KitOf(emulator).Sound,
                         emulator.PriceKeys,
                         MPU3KitOf(emulator).Options,
                         SYS83KitOf(emulator).Options,
                         SYS83KitOf(emulator).DipPorts,
                         Scorp2KitOf(emulator).Options,
                         Scorp1KitOf(emulator).Options,
                         M1KitOf(emulator).Options,
                         SYS85KitOf(emulator).Options,
                         data};
}

}  // namespace orvex::layoutfiles
