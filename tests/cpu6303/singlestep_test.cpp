// orvex-singlestep --cpu hd6303y on a small file in the common JSON format, one
// passing and one failing test.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

std::string RunCommand(const std::string& command, int& status) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::array<char, 256> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe.get())) out += buffer.data();
    status = pclose(pipe.release());
    return out;
}

TEST(SingleStepHD6303Y, RunsTheJsonFormatAndNamesFailures) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / "orvex_singlestep_6303.json";
    std::ofstream(file) << R"([
 {"name": "18 xgdx", "initial": {"pc": 4096, "s": 512, "x": 43981, "a": 18, "b": 52, "cc": 192,
   "ram": [[4096, 24]]},
  "final": {"pc": 4097, "s": 512, "x": 4660, "a": 171, "b": 205, "cc": 192,
   "ram": [[4096, 24]]}, "cycles": 2},
 {"name": "wrong", "initial": {"pc": 0, "s": 0, "x": 0, "a": 0, "b": 0, "cc": 0,
   "ram": [[0, 1]]},
  "final": {"pc": 1, "s": 0, "x": 0, "a": 0, "b": 0, "cc": 192}, "cycles": 3}
])";
    int status = 0;
    const std::string out = RunCommand(
        ORVEX_BINARY_DIR "/tools/singlestep/orvex-singlestep --cpu hd6303y " + file.string(),
        status);
    EXPECT_NE(out.find("wrong: cycles expected 3 got 1;"), std::string::npos) << out;
    EXPECT_NE(out.find("1 passed, 1 failed"), std::string::npos) << out;
    EXPECT_NE(status, 0);
    std::filesystem::remove(file);
}

}  // namespace
