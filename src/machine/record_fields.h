#pragma once
// Field descriptors for records addressed by cell number.
//
// Several records (lamps, reels, displays, switches, meters, options) are
// addressed by the layout file, the saved states, the designer and the
// emulator clear as numbered 4-byte cells. In code each record is a plain
// struct with named fields; next to it sits one constexpr table of
// FieldDescriptor entries (RecordTraits<Rec>::kFields), which is the only
// place where cell numbers and layout keys live. Everything that walks a
// record generically goes through the functions at the end of this header.
//
// A table is checked at compile time (ValidateFields): cells are numbered
// from 0 without gaps or overlaps, and names and keys are unique.
//
// How the users drive a record through its table:
//   layout reader   FindFieldByKey<Rec>(key), then WriteNumber or WriteText on
//                   field->element(record, j) (j the slot of an array field)
//   layout writer   the key and ReadText of each element, NullText fields
//                   written as "NULL" when empty
//   saved states    GetCellBits / SetCellBits by cell number, in a block's order
//   designer        FindFieldByName, GetNumber / SetNumber by cell number
//   emulator clear  ClearMarkedFields
//   any other walk  Visit(record, v), the signature every state record has

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace orvex::machine {

// The kinds of values a cell can hold. A Double takes two consecutive cells
// (the first holds the low half of its bit pattern); a Text cell refers to
// one owned string.
enum class CellType : uint8_t { Long, Single, Double, Text };

constexpr int32_t CellsPerElement(CellType type) {
    return type == CellType::Double ? 2 : 1;
}

// Per-field properties, combined as a bit set.
namespace FieldFlag {
// The layout file carries the field under its key.
inline constexpr uint8_t Stored = 1;
// The emulator clear between layouts sets the field to 0 (or empty text).
inline constexpr uint8_t Cleared = 2;
// An empty text is written to the layout file as "NULL", and "NULL" reads
// back as the empty text.
inline constexpr uint8_t NullText = 4;
// The layout writer writes the key but the reader does not apply it.
inline constexpr uint8_t WriteOnly = 8;
}  // namespace FieldFlag

// How a record's layout lines carry the record's instance number.
enum class KeyIndexing : uint8_t {
    None,                // "Key, v": a single record
    Empty,               // "Key, , v": a single record whose index field is written empty
    Instance,            // "Key, i, v" for record i
    ProfileAndInstance,  // "Key, p, n, v" for input or output n of profile p
};
// An array field adds its element index after these: "Key, i, j, v".

// A pointer to one element of one field, typed.
using FieldRef = std::variant<int32_t*, float*, double*, std::string*>;

template <class Rec>
struct FieldDescriptor {
    int32_t cell;   // first cell of the field
    int32_t count;  // elements: 1 for a scalar, N for an array of N
    CellType type;
    std::string_view name;  // the field's name in code
    std::string_view key;   // the layout key; empty when the file does not carry it
    uint8_t flags;
    // Element `index` of the field in `record`; index must be below count
    // (check indexes that come from files before calling).
    FieldRef (*element)(Rec& record, int32_t index);

    constexpr int32_t Cells() const { return count * CellsPerElement(type); }
    constexpr int32_t ElementCell(int32_t index) const {
        return cell + index * CellsPerElement(type);
    }
    constexpr bool Has(uint8_t flag) const { return (flags & flag) != 0; }
};

// Specialised next to each record: kName, kCellCount, kKeyIndexing, kFields.
template <class Rec>
struct RecordTraits;

namespace detail {

template <class T>
struct ElementInfo;
template <>
struct ElementInfo<int32_t> {
    static constexpr CellType type = CellType::Long;
    static constexpr int32_t count = 1;
};
template <>
struct ElementInfo<float> {
    static constexpr CellType type = CellType::Single;
    static constexpr int32_t count = 1;
};
template <>
struct ElementInfo<double> {
    static constexpr CellType type = CellType::Double;
    static constexpr int32_t count = 1;
};
template <>
struct ElementInfo<std::string> {
    static constexpr CellType type = CellType::Text;
    static constexpr int32_t count = 1;
};
template <class E, size_t N>
struct ElementInfo<std::array<E, N>> {
    static constexpr CellType type = ElementInfo<E>::type;
    static constexpr int32_t count = static_cast<int32_t>(N);
};

template <auto Member>
struct MemberInfo;
template <class Rec, class M, M Rec::*Member>
struct MemberInfo<Member> {
    using Record = Rec;
    using Type = M;
};

template <auto Member>
FieldRef ElementOf(typename MemberInfo<Member>::Record& record, int32_t index) {
    auto& field = record.*Member;
    if constexpr (ElementInfo<typename MemberInfo<Member>::Type>::count == 1) {
        return FieldRef{&field};
    } else {
        return FieldRef{&field[static_cast<size_t>(index)]};
    }
}

}  // namespace detail

// A field whose layout key, when it has one (FieldFlag::Stored), is its name.
template <auto Member>
constexpr FieldDescriptor<typename detail::MemberInfo<Member>::Record> Field(int32_t cell,
                                                                             std::string_view name,
                                                                             uint8_t flags = 0) {
    using Info = detail::ElementInfo<typename detail::MemberInfo<Member>::Type>;
    const bool keyed = (flags & (FieldFlag::Stored | FieldFlag::WriteOnly)) != 0;
    return {cell,
            Info::count,
            Info::type,
            name,
            keyed ? name : std::string_view{},
            flags,
            &detail::ElementOf<Member>};
}

// A field whose layout key differs from its name.
template <auto Member>
constexpr FieldDescriptor<typename detail::MemberInfo<Member>::Record> KeyedField(
    int32_t cell, std::string_view name, std::string_view key, uint8_t flags) {
    using Info = detail::ElementInfo<typename detail::MemberInfo<Member>::Type>;
    return {cell, Info::count, Info::type, name, key, flags, &detail::ElementOf<Member>};
}

// True when the fields cover cells 0 .. cellCount - 1 once each, in table
// order, and no two fields share a name or a key.
template <class Rec, size_t N>
constexpr bool ValidateFields(const std::array<FieldDescriptor<Rec>, N>& fields,
                              int32_t cellCount) {
    int32_t next = 0;
    for (size_t i = 0; i < N; ++i) {
        if (fields[i].cell != next || fields[i].count < 1) return false;
        next += fields[i].Cells();
        for (size_t j = 0; j < i; ++j) {
            if (fields[i].name == fields[j].name) return false;
            if (!fields[i].key.empty() && fields[i].key == fields[j].key) return false;
        }
    }
    return next == cellCount;
}

template <class Rec>
constexpr std::span<const FieldDescriptor<Rec>> Fields() {
    return RecordTraits<Rec>::kFields;
}

// Where a cell number lands: the field, the element and, for a Double, which
// half (0 low, 1 high).
template <class Rec>
struct CellLocation {
    const FieldDescriptor<Rec>* field;
    int32_t element;
    int32_t half;
};

template <class Rec>
constexpr std::optional<CellLocation<Rec>> LocateCell(int32_t cell) {
    if (cell < 0 || cell >= RecordTraits<Rec>::kCellCount) return std::nullopt;
    for (const FieldDescriptor<Rec>& f : Fields<Rec>()) {
        if (cell >= f.cell && cell < f.cell + f.Cells()) {
            const int32_t offset = cell - f.cell;
            const int32_t per = CellsPerElement(f.type);
            return CellLocation<Rec>{&f, offset / per, offset % per};
        }
    }
    return std::nullopt;
}

template <class Rec>
constexpr const FieldDescriptor<Rec>* FindFieldByKey(std::string_view key) {
    if (key.empty()) return nullptr;
    for (const FieldDescriptor<Rec>& f : Fields<Rec>())
        if (f.key == key) return &f;
    return nullptr;
}

template <class Rec>
constexpr const FieldDescriptor<Rec>* FindFieldByName(std::string_view name) {
    for (const FieldDescriptor<Rec>& f : Fields<Rec>())
        if (f.name == name) return &f;
    return nullptr;
}

// The walk every state record offers (core/common/state_visit.h):
// v(cell, name, element) for every element of every field in cell order, the
// element typed (int32_t&, float&, double& or std::string&). A Double's
// element is given at the first of its two cells.
template <class Rec, class Visitor>
void Visit(Rec& record, Visitor&& v) {
    for (const FieldDescriptor<Rec>& f : Fields<Rec>()) {
        for (int32_t i = 0; i < f.count; ++i) {
            std::visit([&](auto* element) { v(f.ElementCell(i), f.name, *element); },
                       f.element(record, i));
        }
    }
}

// ---- Values of one element -------------------------------------------------

// The number an element holds; nullopt for text.
std::optional<double> ReadNumber(const FieldRef& ref);
// Stores a number. A Long takes the nearest integer (halves to the even
// neighbour) and refuses values outside the 32-bit range; a Single refuses
// values beyond its range. Refuses text elements. Returns whether it stored.
bool WriteNumber(const FieldRef& ref, double value);
// The element as text: the string of a text element, the decimal form of a
// number in the C locale (a Single with at most seven significant digits).
std::string ReadText(const FieldRef& ref);
// Stores text: a text element takes it as it is; a number element takes the
// whole text as a decimal number (WriteNumber's rules) or refuses it.
bool WriteText(const FieldRef& ref, std::string_view text);
// Sets the element to 0 or the empty text.
void ZeroElement(const FieldRef& ref);

// ---- Access by cell number -------------------------------------------------

template <class Rec>
std::optional<double> GetNumber(const Rec& record, int32_t cell) {
    const auto at = LocateCell<Rec>(cell);
    if (!at || at->half != 0) return std::nullopt;
    return ReadNumber(at->field->element(const_cast<Rec&>(record), at->element));
}

template <class Rec>
bool SetNumber(Rec& record, int32_t cell, double value) {
    const auto at = LocateCell<Rec>(cell);
    return at && at->half == 0 && WriteNumber(at->field->element(record, at->element), value);
}

template <class Rec>
std::optional<std::string> GetText(const Rec& record, int32_t cell) {
    const auto at = LocateCell<Rec>(cell);
    if (!at || at->half != 0) return std::nullopt;
    return ReadText(at->field->element(const_cast<Rec&>(record), at->element));
}

template <class Rec>
bool SetText(Rec& record, int32_t cell, std::string_view text) {
    const auto at = LocateCell<Rec>(cell);
    return at && at->half == 0 && WriteText(at->field->element(record, at->element), text);
}

// The raw 32-bit pattern of a cell as the saved states store it: a Long as
// its two's complement, a Single as its IEEE bits, each half of a Double;
// nullopt for text cells and unknown cells.
template <class Rec>
std::optional<uint32_t> GetCellBits(const Rec& record, int32_t cell) {
    const auto at = LocateCell<Rec>(cell);
    if (!at) return std::nullopt;
    const FieldRef ref = at->field->element(const_cast<Rec&>(record), at->element);
    if (auto* l = std::get_if<int32_t*>(&ref)) return static_cast<uint32_t>(**l);
    if (auto* s = std::get_if<float*>(&ref)) return std::bit_cast<uint32_t>(**s);
    if (auto* d = std::get_if<double*>(&ref))
        return static_cast<uint32_t>(std::bit_cast<uint64_t>(**d) >> (32 * at->half));
    return std::nullopt;
}

template <class Rec>
bool SetCellBits(Rec& record, int32_t cell, uint32_t bits) {
    const auto at = LocateCell<Rec>(cell);
    if (!at) return false;
    const FieldRef ref = at->field->element(record, at->element);
    if (auto* l = std::get_if<int32_t*>(&ref)) {
        **l = static_cast<int32_t>(bits);
    } else if (auto* s = std::get_if<float*>(&ref)) {
        **s = std::bit_cast<float>(bits);
    } else if (auto* d = std::get_if<double*>(&ref)) {
        const int shift = 32 * at->half;
        uint64_t whole = std::bit_cast<uint64_t>(**d);
        whole = (whole & ~(uint64_t{0xFFFFFFFFu} << shift)) | (uint64_t{bits} << shift);
        **d = std::bit_cast<double>(whole);
    } else {
        return false;
    }
    return true;
}

// Sets every field marked FieldFlag::Cleared to 0 or the empty text.
template <class Rec>
void ClearMarkedFields(Rec& record) {
    for (const FieldDescriptor<Rec>& f : Fields<Rec>()) {
        if (!f.Has(FieldFlag::Cleared)) continue;
        for (int32_t i = 0; i < f.count; ++i) ZeroElement(f.element(record, i));
    }
}

}  // namespace orvex::machine
