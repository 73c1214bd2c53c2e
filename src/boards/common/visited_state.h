#pragma once
// A board's state as the bytes of its parts' visits, and the load that takes
// a state only when the whole of it fits: a stream of the wrong length, one
// that runs short, or one whose registers the board could not have held
// leaves the board exactly as it was.

#include <cstdint>
#include <span>
#include <vector>

#include "boards/state_bytes.h"

namespace orvex::boards {

// `visit(v)` walks the board's records in block order with visitor v.
template <class VisitAll>
std::vector<uint8_t> SaveVisitedState(VisitAll&& visit) {
    std::vector<uint8_t> bytes;
    StateWriter writer(bytes);
    visit(writer);
    return bytes;
}

// `kept` is the board's state before the load (SaveVisitedState's bytes);
// `fits()` checks the records just read; `postLoad()` runs either way, as
// derived state is stale after any attempt.
template <class VisitAll, class Fits, class PostLoad>
bool LoadVisitedState(std::span<const uint8_t> bytes, const std::vector<uint8_t>& kept,
                      VisitAll&& visit, Fits&& fits, PostLoad&& postLoad) {
    if (bytes.size() != kept.size()) return false;
    StateReader reader(bytes);
    visit(reader);
    const bool ok = !reader.Failed() && reader.AtEnd() && fits();
    if (!ok) {
        StateReader restore(kept);
        visit(restore);
    }
    postLoad();
    return ok;
}

}  // namespace orvex::boards
