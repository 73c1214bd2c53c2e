// orvex-headless on every board of the registry, each running our own test
// program: with automatic speed off a frame takes the board's FPSDefault
// share of its clock once the first speed window has closed, whatever the
// starting frame; and the JSON carries every output the board has, the
// saved state the same stream State > Save writes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/temp_folder.h"
#include "emulator/board_registry.h"
#include "headless/headless_runner.h"
#include "savestate/tech_streams.h"

namespace orvex::tools::test {
namespace {

std::string Rom(const std::string& path) {
    return (std::filesystem::path(ORVEX_BINARY_DIR) / "tests" / "roms" / path).string();
}

// Our program for each board, the options it needs and the board's clock.
struct BoardProgram {
    std::vector<std::string> args;  // --rom and --option
    int64_t cyclesPerSecond = 0;
    bool takesFPS = true;  // the option record has FPSDefault; else 60 a second
    bool hasDisplay = true;
    bool hasStream = true;  // a saved-state stream past the header
};

const std::map<core::TechType, BoardProgram>& Programs() {
    static const std::map<core::TechType, BoardProgram> programs = {
        {core::TechType::MPU4, {{"--rom", Rom("mpu4/mpu4_demo.bin")}, 1720000}},
        {core::TechType::MPU3, {{"--rom", Rom("mpu3/mpu3_test.bin")}, 1000000}},
        {core::TechType::System83, {{"--rom", Rom("sys83/sys83_test.bin")}, 1000000}},
        {core::TechType::Scorpion2,
         {{"--rom", Rom("scorpion/scorp2_test.bin"), "--option", "MDM=1"}, 2000000}},
        {core::TechType::M1,
         {{"--rom", Rom("m1/m1_test.bin"), "--rom", Rom("m1/m1_bank1.bin")}, 2000000}},
        {core::TechType::Scorpion1,
         {{"--rom", Rom("scorpion/scorp1_test.bin"), "--option", "MDM=1"}, 2000000}},
        {core::TechType::CastleRev1E,
         {{"--rom", Rom("castle/castle_test.bin")}, 1000000, false, true, false}},
        {core::TechType::System85, {{"--rom", Rom("sys85/sys85_test.bin")}, 1000000}},
    };
    return programs;
}

struct RunResult {
    int status = 0;
    std::string out;
    std::string err;
};

RunResult Headless(core::TechType tech, std::vector<std::string> extra) {
    const BoardProgram& program = Programs().at(tech);
    std::vector<std::string> args = {"--tech", std::to_string(static_cast<int32_t>(tech))};
    args.insert(args.end(), program.args.begin(), program.args.end());
    args.insert(args.end(), extra.begin(), extra.end());
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunHeadless(args, out, err);
    return {status, out.str(), err.str()};
}

int64_t Number(const std::string& json, const std::string& key) {
    const size_t at = json.find("\"" + key + "\":");
    if (at == std::string::npos) return -1;
    return std::stoll(json.substr(at + key.size() + 3));
}

std::string Name(core::TechType tech) {
    return std::string(core::PlatformName(static_cast<int32_t>(tech)));
}

TEST(HeadlessBoards, EveryBoardHasATestProgramHere) {
    for (const emulator::BoardEntry& entry : emulator::BoardEntries())
        EXPECT_TRUE(Programs().contains(entry.Tech)) << Name(entry.Tech);
}

// The run's clock moves 1/60 s a frame, so the speed windows close and,
// with "Auto" off, set the frame from FPSDefault; --option AutoSpeed=0
// stands against the load's tick of "Auto".
TEST(HeadlessBoards, WithAutoSpeedOffAFrameIsTheClockOverFPSDefault) {
    constexpr int64_t kFps = 40;
    for (const emulator::BoardEntry& entry : emulator::BoardEntries()) {
        SCOPED_TRACE(Name(entry.Tech));
        const BoardProgram& program = Programs().at(entry.Tech);
        std::vector<std::string> options = {"--option", "AutoSpeed=0"};
        if (program.takesFPS)
            options.insert(options.end(), {"--option", "FPSDefault=" + std::to_string(kFps)});
        const int64_t fps = program.takesFPS ? kFps : 60;
        int64_t cycles[2] = {};
        const int64_t frames[2] = {10, 40};
        for (int i = 0; i < 2; ++i) {
            std::vector<std::string> args = options;
            args.insert(args.end(), {"--frames", std::to_string(frames[i]), "--json"});
            const RunResult r = Headless(entry.Tech, args);
            ASSERT_EQ(r.status, 0) << r.err;
            ASSERT_EQ(Number(r.out, "frames"), frames[i]);
            cycles[i] = Number(r.out, "cycles");
        }
        const double perFrame =
            static_cast<double>(cycles[1] - cycles[0]) / (frames[1] - frames[0]);
        const double wanted = static_cast<double>(program.cyclesPerSecond / fps);
        EXPECT_NEAR(perFrame, wanted, wanted * 0.02);
    }
}

// Every output a board has is in its JSON: the display with its text and
// positions wherever the board has one, the reels with their optos
// everywhere; and --state writes the board's whole saved-state stream.
TEST(HeadlessBoards, EveryBoardPrintsItsOutputsAndWritesItsState) {
    orvex::test::TempFolder folder;
    for (const emulator::BoardEntry& entry : emulator::BoardEntries()) {
        SCOPED_TRACE(Name(entry.Tech));
        const BoardProgram& program = Programs().at(entry.Tech);
        const std::filesystem::path state = folder.Path() / (Name(entry.Tech) + ".ste");
        const RunResult r =
            Headless(entry.Tech, {"--frames", "3", "--state", state.string(), "--json"});
        ASSERT_EQ(r.status, 0) << r.err;
        for (const char* field :
             {"\"cpu\":{", "\"lamps\":[", "\"segs7\":[", "\"reels\":[", "\"reel_optos\":[",
              "\"meters\":[", "\"coins_paid\":[", "\"switches\":[", "\"ram\":\"", "\"log\":["})
            EXPECT_NE(r.out.find(field), std::string::npos) << field;
        EXPECT_EQ(r.out.find("\"positions\":") != std::string::npos, program.hasDisplay);
        EXPECT_EQ(r.out.find("\"alpha\":{\"text\":") != std::string::npos, program.hasDisplay);
        std::error_code ec;
        const uintmax_t size = std::filesystem::file_size(state, ec);
        ASSERT_FALSE(ec) << "no state written";
        std::ifstream in(state, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        ASSERT_GE(bytes.size(), 4u);
        EXPECT_EQ(static_cast<uint8_t>(bytes[0]), static_cast<int32_t>(entry.Tech))
            << "the header starts with the tech type";
        if (program.hasStream)
            EXPECT_GT(size, 12u) << "more than the header";
        else
            EXPECT_EQ(size, 12u) << "the header alone";
    }
}

// The display's positions are its characters by position: the reading
// order reversed unless the layout reverses the display.
TEST(HeadlessBoards, PositionsAreTheTextByPosition) {
    const RunResult r = Headless(core::TechType::System83, {"--frames", "5", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"text\":\"              BA\""), std::string::npos)
        << r.out.substr(0, 300);
    EXPECT_NE(r.out.find("\"positions\":\"AB              \""), std::string::npos);
}

}  // namespace
}  // namespace orvex::tools::test
