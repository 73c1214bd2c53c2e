/*
 * Checks the field tables that give each record's data a cell number, a name and sometimes a key.
 * Typed tests run over all the listed record types and check that the tables are complete, that
 * cells do not overlap and that clearing follows the marks. The plain tests then fix cell numbers,
 * rounding, number text and key lookups by example. Numeric cells can be read and written as 32
 * raw bits, text cells as strings, and a double takes two cells in a row with the low half first.
 */
#include "machine/record_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <type_traits>

#include "boards/mpu4/mpu4_options.h"
#include "machine/io_records.h"
#include "render/model/layout_model.h"

namespace orvex::machine {
namespace {

using render::AlphaRecord;
using render::CabinetLampRecord;
using render::DotMatRecord;
using render::LampRecord;
using render::LayoutSettings;
using render::ReelRecord;
using render::Segs7Record;

// Holds nothing; it carries the record type into the typed tests, and a type added to the list
// below gets all of them.
template <class Rec>
struct RecordFieldsTest : ::testing::Test {};

using AllRecords = ::testing::Types<LampRecord, Segs7Record, ReelRecord, AlphaRecord, DotMatRecord,
                                    CabinetLampRecord, LayoutSettings, SwitchRecord, MeterRecord,
                                    CoinRecord, mpu4::MPU4Options>;
TYPED_TEST_SUITE(RecordFieldsTest, AllRecords);

// Picks the access route: text cells have no bits, so they are set and read as strings.
bool IsText(CellType type) {
    return type == CellType::Text;
}

TYPED_TEST(RecordFieldsTest, CellsNamesAndKeysAreUnique) {
    using Rec = TypeParam;
    std::set<int32_t> cells;
    std::set<std::string_view> names;
    std::set<std::string_view> keys;
    for (const auto& f : Fields<Rec>()) {
        // insert reports false for a cell already seen, which catches two fields that overlap
        // anywhere in their ranges.
        for (int32_t c = f.cell; c < f.cell + f.Cells(); ++c)
            EXPECT_TRUE(cells.insert(c).second) << RecordTraits<Rec>::kName << " cell " << c;
        EXPECT_TRUE(names.insert(f.name).second) << f.name;
        // Fields without a key are skipped, because several empty keys would count as duplicates.
        if (!f.key.empty()) {
            EXPECT_TRUE(keys.insert(f.key).second) << f.key;
        }
        // A key is present exactly when the field is stored or write-only.
        EXPECT_EQ(f.key.empty(), !f.Has(FieldFlag::Stored) && !f.Has(FieldFlag::WriteOnly))
            << f.name;
        if (f.Has(FieldFlag::NullText)) {
            EXPECT_TRUE(IsText(f.type)) << f.name;
        }
    }
    // With no duplicates, N cells and a highest number of N - 1 leave no gap in a numbering that
    // starts at 0.
    EXPECT_EQ(static_cast<int32_t>(cells.size()), RecordTraits<Rec>::kCellCount);
    EXPECT_EQ(*cells.rbegin(), RecordTraits<Rec>::kCellCount - 1);
    EXPECT_FALSE(LocateCell<Rec>(-1));
    EXPECT_FALSE(LocateCell<Rec>(RecordTraits<Rec>::kCellCount));
}

// Every cell set by number to its own value reads back by number and through
// its field's element, so no two cells share storage and every cell is
// reachable.
TYPED_TEST(RecordFieldsTest, EveryCellRoundTripsByNumberAndByField) {
    using Rec = TypeParam;
    auto record = std::make_unique<Rec>();
    const int32_t count = RecordTraits<Rec>::kCellCount;
    // A different pattern for each cell: cell 10 gets 0x4100001E. Read as floats these are 8 or
    // just above it, never NaN, so they come back unchanged.
    auto bitsOf = [](int32_t cell) { return 0x41000000u + static_cast<uint32_t>(cell) * 3u; };
    auto textOf = [](int32_t cell) { return "text " + std::to_string(cell); };

    for (int32_t c = 0; c < count; ++c) {
        const auto at = LocateCell<Rec>(c);
        ASSERT_TRUE(at);
        if (IsText(at->field->type))
            ASSERT_TRUE(SetText(*record, c, textOf(c)));
        else
            ASSERT_TRUE(SetCellBits(*record, c, bitsOf(c)));
    }
    // Reading starts after the last write, so a write that spilled into a neighbour is seen.
    for (int32_t c = 0; c < count; ++c) {
        if (IsText(LocateCell<Rec>(c)->field->type)) {
            EXPECT_EQ(GetText(*record, c), textOf(c));
            EXPECT_FALSE(GetCellBits(*record, c));
        } else {
            EXPECT_EQ(GetCellBits(*record, c), bitsOf(c)) << "cell " << c;
        }
    }
    // Visit hands over the typed element with the number of its first cell; the branches turn that
    // element back into the bits or text written by number.
    Visit(*record, [&]<class T>(int32_t cell, std::string_view name, T& element) {
        EXPECT_EQ(LocateCell<Rec>(cell)->field->name, name) << cell;
        if constexpr (std::is_same_v<T, std::string>) {
            EXPECT_EQ(element, textOf(cell)) << name;
        } else if constexpr (std::is_same_v<T, double>) {
            // One double holds the patterns of two cells, the lower cell number in its low 32
            // bits.
            const uint64_t whole = std::bit_cast<uint64_t>(element);
            EXPECT_EQ(static_cast<uint32_t>(whole), bitsOf(cell)) << name;
            EXPECT_EQ(static_cast<uint32_t>(whole >> 32), bitsOf(cell + 1)) << name;
        } else if constexpr (std::is_same_v<T, float>) {
            EXPECT_EQ(std::bit_cast<uint32_t>(element), bitsOf(cell)) << name;
        } else {
            EXPECT_EQ(static_cast<uint32_t>(element), bitsOf(cell)) << name;
        }
    });

    // The same by number as numbers.
    for (int32_t c = 0; c < count; ++c) {
        const auto at = LocateCell<Rec>(c);
        // Text is left out, and so is the second half of a double, which has no number of its own.
        if (IsText(at->field->type) || at->half != 0) continue;
        // A Long gets a whole number, such as -279 for cell 3; the others get a quarter fraction,
        // which float and double hold exactly, so the comparison needs no tolerance.
        const double value = at->field->type == CellType::Long ? 7 * c - 300 : c + 0.25;
        ASSERT_TRUE(SetNumber(*record, c, value)) << c;
        EXPECT_EQ(GetNumber(*record, c), value) << c;
    }
}

TYPED_TEST(RecordFieldsTest, ClearTouchesOnlyMarkedFields) {
    using Rec = TypeParam;
    auto record = std::make_unique<Rec>();
    for (int32_t c = 0; c < RecordTraits<Rec>::kCellCount; ++c) {
        if (IsText(LocateCell<Rec>(c)->field->type))
            SetText(*record, c, "kept");
        else
            SetCellBits(*record, c, 0x40400000u);
    }
    ClearMarkedFields(*record);
    for (int32_t c = 0; c < RecordTraits<Rec>::kCellCount; ++c) {
        const auto at = LocateCell<Rec>(c);
        // The expectation comes from the table's own flag, so unmarked fields are checked to keep
        // their value as well.
        const bool cleared = at->field->Has(FieldFlag::Cleared);
        if (IsText(at->field->type))
            EXPECT_EQ(GetText(*record, c), cleared ? "" : "kept") << at->field->name;
        else
            EXPECT_EQ(GetCellBits(*record, c), cleared ? 0u : 0x40400000u) << at->field->name;
    }
}

// Named fields at the cell numbers the stored formats use, chosen where
// records of different Parts name the same cells differently.
TEST(RecordCellNumbers, NamedFieldsSitAtTheirCells) {
    auto lamp = std::make_unique<LampRecord>();
    auto reel = std::make_unique<ReelRecord>();
    auto digit = std::make_unique<Segs7Record>();
    auto alpha = std::make_unique<AlphaRecord>();
    mpu4::MPU4Options options;
    // set writes by cell number and named reads the member directly, so a field that moved to
    // another cell no longer matches.
    struct Case {
        std::function<bool(int32_t)> set;
        std::function<double()> named;
        int32_t cell;
    };
    // Keeps a reference to the record, which must live as long as the cases; cell + 1000 gives
    // each cell its own value.
    auto on = [](auto& rec) {
        return [&rec](int32_t cell) { return SetNumber(rec, cell, cell + 1000); };
    };
    const Case cases[] = {
        {on(*lamp), [&] { return lamp->LampTS; }, 2},
        {on(*lamp), [&] { return lamp->LampLabelW[4]; }, 39},
        {on(*lamp), [&] { return lamp->LampClassicFontStrikeThru[0]; }, 89},
        {on(*lamp), [&] { return lamp->LampPrevLevel; }, 102},
        {on(*lamp), [&] { return lamp->LampOnTimeHeld; }, 104},
        {on(*lamp), [&] { return lamp->LampLastOnTime; }, 107},
        {on(*lamp), [&] { return lamp->LampGlowTime; }, 112},
        {on(*reel), [&] { return reel->ReelCoilHistory[0]; }, 36},
        {on(*reel), [&] { return reel->ReelStepCount; }, 44},
        {on(*reel), [&] { return reel->ReelPosition; }, 45},
        {on(*reel), [&] { return reel->ReelPhase; }, 47},
        {on(*reel), [&] { return reel->ReelBounceTable[15]; }, 80},
        {on(*reel), [&] { return reel->ReelBounceSpeed; }, 84},
        {on(*reel), [&] { return reel->ReelDirection; }, 92},
        {on(*digit), [&] { return digit->Segs7SegLit[7]; }, 66},
        {on(*digit), [&] { return digit->Segs7SegOnTime[0]; }, 99},
        {on(*digit), [&] { return digit->Segs7SpareB[7]; }, 130},
        {on(*digit), [&] { return digit->Segs7LedSelected[7]; }, 163},
        {on(*alpha), [&] { return alpha->AlphaGfxType; }, 18},
        {on(*alpha), [&] { return alpha->AlphaBits[0]; }, 39},
        {on(*alpha), [&] { return alpha->AlphaChars[15]; }, 65},
        {on(*alpha), [&] { return alpha->AlphaDigitCount; }, 82},
        {on(options), [&] { return options.ReelExtender[1]; }, 5},
        {on(options), [&] { return options.PrizeEnable; }, 6},
        {on(options), [&] { return options.S10Delay[2]; }, 41},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.set(c.cell)) << c.cell;
        EXPECT_EQ(c.named(), c.cell + 1000) << "cell " << c.cell;
    }
    // The lamp's brightness is one double over cells 99 (low half) and 100.
    lamp->LampBrightness = 255.0;
    // 255.0 is 0x406FE00000000000, so cell 99 holds 0 and cell 100 holds 0x406FE000.
    const uint64_t bits = std::bit_cast<uint64_t>(255.0);
    EXPECT_EQ(GetCellBits(*lamp, 99), static_cast<uint32_t>(bits));
    EXPECT_EQ(GetCellBits(*lamp, 100), static_cast<uint32_t>(bits >> 32));
    EXPECT_EQ(GetNumber(*lamp, 99), 255.0);
    // The high half alone is no number; cell 99 answers for the whole double.
    EXPECT_FALSE(GetNumber(*lamp, 100));
}

TEST(RecordValues, NumbersRoundHalvesToEvenAndRefuseWhatDoesNotFit) {
    auto lamp = std::make_unique<LampRecord>();
    const int32_t h = 3;  // LampH, a Long
    struct Case {
        double in;
        std::optional<double> stored;
    };
    for (const Case& c : {Case{2.5, 2}, Case{3.5, 4}, Case{-2.5, -2}, Case{12.4999, 12},
                          Case{2147483647.0, 2147483647.0}, Case{-2147483648.0, -2147483648.0},
                          Case{2147483648.0, std::nullopt}, Case{NAN, std::nullopt}}) {
        // Planted so that a refused write shows: LampH must still be 77 afterwards. 2147483648 is
        // one above the largest 32-bit signed integer and is refused.
        lamp->LampH = 77;
        EXPECT_EQ(SetNumber(*lamp, h, c.in), c.stored.has_value()) << c.in;
        EXPECT_EQ(lamp->LampH, c.stored.value_or(77)) << c.in;
    }
    // A float ends near 3.4e38, so 1e39 is refused; SetNumber also refuses the text cell below.
    EXPECT_FALSE(SetNumber(*lamp, 0, 1e39));  // LampX, a Single
    EXPECT_FALSE(SetNumber(*lamp, 13, 1.0));  // LampText
}

TEST(RecordValues, TextOfNumbersUsesTheCLocaleForms) {
    auto lamp = std::make_unique<LampRecord>();
    lamp->LampX = 1.5f;
    lamp->LampY = 120.0f;
    // The nearest float to 0.1 is slightly larger, yet the text comes out as 0.1, without the
    // extra digits.
    lamp->LampColR = 0.1f;
    lamp->LampH = -3;
    EXPECT_EQ(GetText(*lamp, 0), "1.5");
    EXPECT_EQ(GetText(*lamp, 1), "120");
    EXPECT_EQ(GetText(*lamp, 17), "0.1");
    EXPECT_EQ(GetText(*lamp, 3), "-3");
    // Blanks around a number are accepted, but trailing letters or an empty string are refused and
    // leave 42 in place.
    EXPECT_TRUE(SetText(*lamp, 3, " 42 "));
    EXPECT_EQ(lamp->LampH, 42);
    EXPECT_FALSE(SetText(*lamp, 3, "42abc"));
    EXPECT_FALSE(SetText(*lamp, 3, ""));
    EXPECT_EQ(lamp->LampH, 42);
    EXPECT_TRUE(SetText(*lamp, 13, "NULL"));  // LampText keeps "NULL" as text
    EXPECT_EQ(lamp->LampText, "NULL");
}

TEST(RecordKeys, KeysFindTheirFields) {
    const auto* colb = FindFieldByKey<LampRecord>("LampColb");
    ASSERT_NE(colb, nullptr);
    EXPECT_EQ(colb->cell, 19);
    EXPECT_EQ(FindFieldByKey<LampRecord>("LampColB"), nullptr);      // keys are case-sensitive
    EXPECT_EQ(FindFieldByKey<LampRecord>("LampSelected"), nullptr);  // live fields have none
    const auto* text = FindFieldByKey<LampRecord>("LampClassicText");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->Has(FieldFlag::NullText));
    EXPECT_EQ(text->ElementCell(4), 58);
    EXPECT_FALSE(FindFieldByKey<LampRecord>("LampText")->Has(FieldFlag::NullText));
    const auto* colour = FindFieldByKey<DotMatRecord>("DotMatColour");
    ASSERT_NE(colour, nullptr);
    // A write-only field can be found by key although it is not stored.
    EXPECT_TRUE(colour->Has(FieldFlag::WriteOnly));
    EXPECT_FALSE(colour->Has(FieldFlag::Stored));
    EXPECT_EQ(FindFieldByKey<mpu4::MPU4Options>("OptionS10Switches")->count, 12);
    // PrizeEnable has an empty key, so it is looked up by name.
    EXPECT_EQ(FindFieldByName<mpu4::MPU4Options>("PrizeEnable")->key, "");
    EXPECT_EQ(FindFieldByKey<SwitchRecord>("SwitchCaption")->cell, 3);
    EXPECT_EQ(FindFieldByKey<CoinRecord>("CoinsPaid")->cell, 5);
}

TEST(RecordKeys, CabinetLampKeysCarryTheirPrefix) {
    using render::CabinetLamp;
    using render::FindCabinetLampField;
    // The prefix picks the lamp and the rest names the field: Triac and Select.
    const auto triacSelect = FindCabinetLampField("TriacSelect");
    ASSERT_TRUE(triacSelect);
    EXPECT_EQ(triacSelect->which, CabinetLamp::Triac);
    EXPECT_EQ(triacSelect->field->cell, 5);
    const auto tube = FindCabinetLampField("FloLamp2Bright");
    ASSERT_TRUE(tube);
    EXPECT_EQ(tube->which, CabinetLamp::FloLamp2);
    EXPECT_EQ(tube->field->cell, 6);
    // The Select field has a key for the Triac lamp but not for FloLamp1, and a bare prefix is not
    // a key.
    EXPECT_FALSE(FindCabinetLampField("FloLamp1Select"));
    EXPECT_FALSE(FindCabinetLampField("TriacCurrent"));
    EXPECT_FALSE(FindCabinetLampField("Triac"));
    const auto* select = FindFieldByName<CabinetLampRecord>("Select");
    // The other direction, from lamp and field to key, gives an empty string where the lookup
    // above finds nothing.
    EXPECT_EQ(render::CabinetLampKey(CabinetLamp::Triac, *select), "TriacSelect");
    EXPECT_EQ(render::CabinetLampKey(CabinetLamp::FloLamp1, *select), "");
}

}  // namespace
}  // namespace orvex::machine
