#include "pack/pack_tool.h"

#include <gtest/gtest.h>

#include <sstream>

#include "pack_fixture.h"

namespace orvex::layoutfiles {
namespace {

struct PackToolTest : PackFixture {
    std::ostringstream out;
    std::ostringstream err;
    int Run(std::vector<std::string> args) {
        out.str("");
        err.str("");
        return tools::RunPackTool(args, out, err);
    }
};

TEST_F(PackToolTest, RoundTripsEachFormatByExtension) {
    struct Case {
        const char* file;
        const char* element;
    };
    for (const Case c :
         {Case{"Game.OXD", "Lamp7.png"}, Case{"Parts.cpf", "FontMap3.png"},
          Case{"Sound.Spf", "Coin Out 1.mp3"}, Case{"InstallPack.oxi", "Orvex.exe"}}) {
        const fs::path in = Folder(std::string("in ") + c.file);
        const auto data = Noise(1234, 9);
        Put(in / c.element, data);
        Put(in / "stray.bin", std::string("ignored"));
        ASSERT_EQ(Run({"pack", in.string(), (root / c.file).string()}), 0) << err.str();
        EXPECT_NE(out.str().find("packed 1 elements"), std::string::npos) << out.str();

        const fs::path back = root / (std::string("out ") + c.file);
        ASSERT_EQ(Run({"unpack", (root / c.file).string(), back.string()}), 0) << err.str();
        EXPECT_EQ(Get(back / c.element), data) << c.file;
        EXPECT_FALSE(fs::exists(back / "stray.bin"));
    }
}

TEST_F(PackToolTest, BadInputFailsWithAMessage) {
    Put(root / "junk.cpf", Noise(20000, 3));
    Put(root / "junk.spf", Noise(200, 4));
    Put(root / "junk.oxi", Noise(300, 5));
    const std::vector<std::vector<std::string>> misuse = {
        {}, {"pack", "a"}, {"pack", "a", "b.zip"}, {"explode", "a", "b.oxd"}};
    for (const auto& args : misuse) {
        EXPECT_EQ(Run(args), 2);
        EXPECT_NE(err.str().find("usage:"), std::string::npos);
    }
    const std::vector<std::vector<std::string>> bad = {
        {"pack", (root / "missing").string(), (root / "x.oxd").string()},
        {"unpack", (root / "missing.oxd").string(), (root / "o").string()},
        {"unpack", (root / "junk.cpf").string(), (root / "o").string()},
        {"unpack", (root / "junk.spf").string(), (root / "o").string()},
        {"unpack", (root / "junk.oxi").string(), (root / "oxi").string()},
    };
    for (const auto& args : bad) {
        EXPECT_EQ(Run(args), 1) << args[1];
        EXPECT_FALSE(err.str().empty()) << args[1];
    }
    // A bad install pack writes nothing at all.
    EXPECT_TRUE(fs::is_empty(root / "oxi"));
}

}  // namespace
}  // namespace orvex::layoutfiles
