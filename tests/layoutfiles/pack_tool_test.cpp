/*
 * Runs the pack command line in process, with argument lists and two string streams, and checks
 * the exit status, the printed text and the disk together. Status 0 goes with a finished pack or
 * unpack, 1 with input that is refused and 2 with a command line that makes no sense. Packages are
 * made under the fixture's root by packing a folder, by writing junk, or by packing and then
 * altering the stored bytes. Refused runs are checked on disk too, since they must leave no
 * package or output folder behind.
 */
#include "pack/pack_tool.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <sstream>

#include "pack_fixture.h"

namespace orvex::layoutfiles {
namespace {

struct PackToolTest : PackFixture {
    std::ostringstream out;
    std::ostringstream err;
    // Both streams are emptied first, so the checks after a run see that run's text alone, even
    // where one test runs the tool several times.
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
    // The arguments name no format. Mixed-case extensions such as .OXD and .Spf show that the
    // choice is made from the extension without regard to case.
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
    // These command lines are well formed, so they get as far as the disk and fail with 1. Three
    // of them share the folder o, which lets one check after the loop cover them.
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
        EXPECT_EQ(out.str(), "") << args[1];
    }
    // A bad package writes nothing at all, not even its folder.
    EXPECT_FALSE(fs::exists(root / "o"));
    EXPECT_FALSE(fs::exists(root / "oxi"));
}

// An element that is absent is skipped, but one that exists and cannot be read has to stop the
// pack, or the package would lack it without anyone being told.
TEST_F(PackToolTest, AnElementThatIsThereButCannotBeReadFailsThePack) {
    struct Case {
        const char* kind;
        const char* element;
        const char* package;
    };
    for (const Case c :
         {Case{"folder", "Layout.Gam", "Game.oxd"}, Case{"fifo", "Layout.Gam", "Game.oxd"},
          Case{"loop", "layout.gam", "Game.oxd"}, Case{"folder", "Click1.mp3", "Sound.spf"},
          Case{"fifo", "Orvex.exe", "InstallPack.oxi"}}) {
        const fs::path in = Folder(std::string("in ") + c.kind + " " + c.package);
        Put(in / "Map", Noise(100, 1));
        Put(in / "Coin Out 1.mp3", Noise(100, 2));
        Put(in / "bass.dll", Noise(100, 3));
        const fs::path element = in / c.element;
        if (std::string_view(c.kind) == "folder") fs::create_directory(element);
        // A plain open for reading blocks on a FIFO that has no writer, so a tool that simply
        // opened the element would hang here instead of failing.
        if (std::string_view(c.kind) == "fifo") ASSERT_EQ(mkfifo(element.c_str(), 0644), 0);
        // The link names itself, so following it ends in a system error, not in a missing file.
        // Its lower-case name also shows that the lookup ignores case and that the message gives
        // the name as it is on disk.
        if (std::string_view(c.kind) == "loop") fs::create_symlink(c.element, element);
        const fs::path target = root / (std::string(c.kind) + c.package);

        EXPECT_EQ(Run({"pack", in.string(), target.string()}), 1) << c.kind << " " << c.package;
        EXPECT_NE(err.str().find("Cannot read " + element.string()), std::string::npos)
            << err.str();
        EXPECT_EQ(out.str(), "");
        EXPECT_FALSE(fs::exists(target)) << c.kind << " " << c.package;
    }
}

TEST_F(PackToolTest, APackWhoseEntriesShareAStreamUnpacksNothing) {
    const fs::path in = Folder("in");
    Put(in / "Alpha.png", Noise(3000, 4));
    ASSERT_EQ(Run({"pack", in.string(), (root / "Parts.cpf").string()}), 0) << err.str();
    // Entries here are 21 bytes long behind a 2-byte head, so component 1's lies at 2 + 21 = 23
    // and the copies land at 44 up to 191. They are copied as stored, so their sizes and CRCs
    // still fit the stream.
    auto stored = Get(root / "Parts.cpf");
    // Components 2 to 9 take component 1's directory entry.
    for (int32_t id = 2; id <= 9; ++id)
        std::copy_n(stored.begin() + 2 + 21, 21, stored.begin() + 2 + 21 * id);
    Put(root / "Parts.cpf", stored);

    // Each copied entry describes an intact stream, so checking elements one at a time would let
    // them through. The refusal has to come from comparing entries, before the folder is made.
    EXPECT_EQ(Run({"unpack", (root / "Parts.cpf").string(), (root / "out").string()}), 1);
    EXPECT_TRUE(
        err.str().ends_with("Not unpacked: two of its components share the stream at "
                            "byte 16403\n" +
                            (root / "Parts.cpf").string() + "\n"))
        << err.str();
    EXPECT_EQ(out.str(), "");
    EXPECT_FALSE(fs::exists(root / "out"));
}

// A package that is there but is no file is said to be unreadable, not
// missing; a pack that holds no element at all (0xFF fill reads as every
// entry absent) is damaged, and its folder is not made.
TEST_F(PackToolTest, AnUnreadableOrEmptyPackageIsRefusedForWhatItIs) {
    const fs::path fifo = root / "Fifo.oxd";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    fs::create_directory(root / "Folder.cpf");
    struct Case {
        fs::path package;
        std::string message;
    };
    std::vector<Case> cases = {
        {fifo, "Cannot read " + fifo.string() + ": it is not a regular file"},
        {root / "Folder.cpf", "Cannot read " + (root / "Folder.cpf").string() + ": it is a folder"},
    };
    for (const char* name : {"Filled.cpf", "Filled.oxi"}) {
        Put(root / name, std::vector<uint8_t>(20000, 0xFF));
        cases.push_back({root / name, "Not unpacked: the file holds no element\n" +
                                          (root / name).string()});
    }
    for (const Case& c : cases) {
        // This local hides the fixture's stream of the same name inside the loop; Run still writes
        // to the stream.
        const fs::path out = root / ("out " + c.package.filename().string());
        EXPECT_EQ(Run({"unpack", c.package.string(), out.string()}), 1) << c.package;
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
        EXPECT_EQ(err.str().find("File not found"), std::string::npos) << err.str();
        EXPECT_FALSE(fs::exists(out)) << c.package;
    }
    // Nor is such a pack made of a folder without any of its files.
    const fs::path empty = Folder("empty");
    EXPECT_EQ(Run({"pack", empty.string(), (root / "Empty.spf").string()}), 1);
    EXPECT_NE(err.str().find("Not packed"), std::string::npos) << err.str();
    EXPECT_FALSE(fs::exists(root / "Empty.spf"));
}

}  // namespace
}  // namespace orvex::layoutfiles
