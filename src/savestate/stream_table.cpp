/*
 * Maps a tech type to the function that walks its savestate blocks, by a linear search of a
 * constant table; a type with no row yields nullptr, which has to be tested before calling through
 * it.
 */
#include <algorithm>
#include <iterator>

#include "savestate/tech_streams.h"

namespace orvex::savestate {
namespace {

struct BoardStream {
    core::TechType Tech;
    StreamFunction Stream;
};

// The one place a platform number picks its blocks.
constexpr BoardStream kStreams[] = {
    {core::TechType::MPU4, &MPU4Stream},      {core::TechType::MPU3, &MPU3Stream},
    {core::TechType::System83, &SYS83Stream}, {core::TechType::Scorpion2, &Scorp2Stream},
    {core::TechType::M1, &M1Stream},          {core::TechType::Scorpion1, &Scorp1Stream},
    {core::TechType::System85, &SYS85Stream},
};

}  // namespace

StreamFunction StreamFor(core::TechType tech) {
    const auto* it = std::find_if(std::begin(kStreams), std::end(kStreams),
                                  [tech](const BoardStream& s) { return s.Tech == tech; });
    // The end iterator points at no row, so it is ruled out before Stream is read.
    return it == std::end(kStreams) ? nullptr : it->Stream;
}

}  // namespace orvex::savestate
