#pragma once
// How every state record is walked. A record offers
//
//     template <class V> constexpr void Visit(V&& v)
//
// calling v(cell, name, field) once per cell in cell order, an array field
// once per element with the same name. Saving, loading, clearing and the
// debugger's views all go through it, so none of them keeps its own list of
// fields. CheckedCells proves at compile time that a record's visit covers
// its cells from 0 without gaps, as the descriptor tables do.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orvex::core {

template <class V, class T, size_t N>
constexpr void VisitEach(V& v, int32_t firstCell, std::string_view name, std::array<T, N>& field) {
    for (size_t i = 0; i < N; ++i) v(firstCell + static_cast<int32_t>(i), name, field[i]);
}

// The cells a record's visit walks, or -1 when they are not 0, 1, 2 ... in
// order or a name is empty.
template <class Rec>
constexpr int32_t CheckedCells() {
    Rec record{};
    int32_t next = 0;
    bool inOrder = true;
    record.Visit([&](int32_t cell, std::string_view name, auto&) {
        if (cell != next || name.empty()) inOrder = false;
        ++next;
    });
    return inOrder ? next : -1;
}

}  // namespace orvex::core
