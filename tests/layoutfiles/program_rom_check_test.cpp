// The check made before a layout's machine is started: which program ROM
// sets would leave it dead, and which run.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/temp_folder.h"
#include "layoutfiles/program_rom_check.h"

namespace orvex::layoutfiles {
namespace {

using core::TechType;

// A file of any length runs; only a missing or empty file, or a set the
// board's image cannot hold (where it is not cut to the image), stops it.
TEST(ProgramRomCheck, AnyLengthRunsWhereTheImageHoldsIt) {
    orvex::test::TempFolder roms;
    const auto write = [&](const std::string& name, size_t size) {
        std::ofstream(roms.Path() / name, std::ios::binary) << std::string(size, '\x5A');
    };
    write("odd.bin", 40000);
    write("one.bin", 1);
    write("big.bin", 0x10001);
    write("huge.bin", 0x80001);
    write("empty.bin", 0);
    struct Row {
        TechType tech;
        std::array<std::string, kRomSlots> names;
        std::string problem;  // empty: runs
    };
    const std::string folder = roms.Path().string();
    const Row rows[] = {
        {TechType::M1, {"odd.bin", "one.bin", "", ""}, ""},
        {TechType::System83, {"odd.bin", "", "", ""}, ""},
        {TechType::System85, {"big.bin", "", "", ""}, ""},
        {TechType::MPU4, {"huge.bin", "", "", ""}, ""},
        {TechType::CastleRev1E,
         {"big.bin", "", "", ""},
         "The program ROMs of the profile come to 65,537 bytes: the Castle Rev 1E holds no more "
         "than 64 KB of program ROM files in all."},
        {TechType::M1,
         {"empty.bin", "", "", ""},
         "The program ROM \"empty.bin\" in " + folder + " is empty."},
        {TechType::MPU3,
         {"gone.bin", "", "", ""},
         "The program ROM \"gone.bin\" is not in " + folder +
             ". Put the file there and choose the layout again."},
    };
    for (const Row& row : rows) {
        const auto problem = ProgramRomProblem(row.tech, roms.Path(), row.names);
        EXPECT_EQ(problem.value_or(""), row.problem) << row.names[0];
    }
}

}  // namespace
}  // namespace orvex::layoutfiles
