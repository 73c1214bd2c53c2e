/*
 * Exercises the settings store on real files: each fixture test gets its own folder, a store bound
 * to a path inside it and a typed settings object over that store. Values go in through one layer
 * and are read back through either, and the raw bytes are checked where the layout on disk
 * matters. The later fixture tests cover what happens around the file: a second process writing at
 * the same time, a file that cannot be read, skipped writes and batches. The session time and key
 * table tests touch no file and call static functions or look at the table directly.
 */
#include "core/common/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "temp_folder.h"

namespace orvex::core {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& file) {
    // Binary mode keeps CR, LF and NUL as they are on disk, so searches see the exact bytes. A
    // file that cannot be opened gives an empty string.
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The member order is needed: file is built from folder, store from file and settings from store.
// Destruction runs the other way, so the folder is deleted last. The "orvex" directory is not
// created here, so a test that writes the file by hand must create it first.
struct SettingsFixture : ::testing::Test {
    test::TempFolder folder;
    fs::path file = folder.Path() / "orvex" / "settings.ini";
    platform::SettingsStore store{file};
    StartUpSettings settings{store};
};

TEST_F(SettingsFixture, MissingFileAndKeysReadEmpty) {
    EXPECT_EQ(store.GetSetting("KnownInstances"), "");
    EXPECT_FALSE(fs::exists(file.parent_path()));  // reading creates nothing
    // From here on the file exists, so the same empty answer comes first from a missing key and
    // then from a missing section.
    store.SaveSetting("Other", "1");
    EXPECT_EQ(store.GetSetting("KnownInstances"), "");
    EXPECT_EQ(store.GetSetting("Other", "AnotherSection"), "");
}

TEST_F(SettingsFixture, ValuesRoundTrip) {
    // The list mixes text that cannot stand raw on one line (line breaks, a NUL) with text that
    // looks like syntax or has blanks at its ends. The NUL value passes its length, 5, because
    // construction from a plain literal would stop at the NUL and test only "nul".
    for (std::string value :
         {std::string("plain"), std::string(""), std::string(" padded "), std::string("a=b;c#d[e]"),
          std::string("back\\slash\\n"), std::string("two\nlines\r\n"), std::string("nul\0x", 5),
          std::string("\u00A3 \u20AC")}) {
        store.SaveSetting("SaveName", value);
        EXPECT_EQ(store.GetSetting("SaveName"), value);
    }
}

TEST_F(SettingsFixture, KeysIgnoreCase) {
    store.SaveSetting("SaveName", "secret");
    EXPECT_EQ(store.GetSetting("Savename"), "secret");
    store.SaveSetting("SAVENAME", "other");
    EXPECT_EQ(store.GetSetting("SaveName"), "other");
    // The section name is given in lower case here, so sections are matched without regard to case
    // as well.
    EXPECT_EQ(store.GetSetting("savename", "startupsettings"), "other");
    // Replaced in place, not added twice.
    std::string text = ReadFile(file);
    // find and rfind agree when there is a single match, or none at all; the reads above have
    // already shown that the value is there.
    EXPECT_EQ(text.find("=other"), text.rfind("=other"));
    EXPECT_EQ(text.find("secret"), std::string::npos);
}

TEST_F(SettingsFixture, PasswordsStayOutOfTheFile) {
    platform::MemorySecretStore keyring;
    // Shares the fixture's store but has a keyring, so it can be compared with settings, which has
    // none.
    StartUpSettings withKeyring(store, &keyring);
    withKeyring.WriteText("SaveName", "player");
    withKeyring.WriteText("SavePass", "hunter2");
    EXPECT_EQ(withKeyring.ReadText("Savepass"), "hunter2");
    EXPECT_EQ(keyring.Lookup("SavePass"), "hunter2");
    EXPECT_EQ(ReadFile(file).find("hunter2"), std::string::npos);
    // Writing empty text under a third spelling clears the stored password, so the secret is found
    // without regard to case.
    withKeyring.WriteText("SAVEPASS", "");
    EXPECT_EQ(withKeyring.ReadText("SavePass"), "");

    // Without a keyring nothing is remembered, and a value planted in the file
    // is not taken for the password.
    settings.WriteText("SavePass", "hunter2");
    // Goes straight to the store, past the rule that keeps this key out of the file.
    store.SaveSetting("SavePass", "planted");
    EXPECT_EQ(settings.ReadText("SavePass"), "");
    EXPECT_EQ(ReadFile(file).find("hunter2"), std::string::npos);
}

TEST_F(SettingsFixture, WritesKeepEverythingElseInTheFile) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        << "; hand-written\r\n[Other]\r\nResX=1\r\n\r\n[StartUpSettings]\r\n ResX = 640\r\n"
           "junk line\r\n\r\n[Last]\r\nk=v\r\n";
    // Only the key name loses its blanks; the one after '=' belongs to the value, so " ResX = 640"
    // reads as " 640". The default section is used although [Other] comes first and has a ResX of
    // 1.
    EXPECT_EQ(store.GetSetting("ResX"), " 640");
    store.SaveSetting("ResY", "480");
    store.SaveSetting("New", "1", "Fresh");
    EXPECT_EQ(store.GetSetting("ResX", "Other"), "1");
    EXPECT_EQ(store.GetSetting("ResY"), "480");
    EXPECT_EQ(store.GetSetting("k", "Last"), "v");
    EXPECT_EQ(store.GetSetting("New", "Fresh"), "1");
    std::string text = ReadFile(file);
    EXPECT_NE(text.find("; hand-written"), std::string::npos);
    // A new key goes after the last non-blank line of its section, ahead of the empty line before
    // [Last]. The bare \n in the searched text also shows that the file is written back with LF
    // endings although it came in with CR LF.
    EXPECT_NE(text.find("junk line\nResY=480\n\n[Last]"), std::string::npos);
}

TEST_F(SettingsFixture, UnusableKeyNamesAreRefused) {
    // Written as they are, these names could not be read back: '=' would move the split between
    // name and value, '[' or ';' in front would look like a section or a comment, a leading blank
    // would be trimmed and a line break would start another line.
    for (const char* key : {"", "a=b", "[x]", " lead", "new\nline", ";comment"}) {
        EXPECT_THROW(store.SaveSetting(key, "1"), std::invalid_argument) << key;
    }
    // The name is checked before the disk is touched, so a refused call does not even leave an
    // empty file.
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(SettingsFixture, NumericPrefixReads) {
    struct Case {
        const char* text;
        int32_t value;
    };
    // Text after the number is ignored and text without a number counts as 0. Halves go to the
    // even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
    for (const Case& c : {Case{"12abc", 12}, Case{"", 0}, Case{"x", 0}, Case{"2.5", 2},
                          Case{"3.5", 4}, Case{"-2.5", -2}, Case{" -1", -1}, Case{"255", 255}}) {
        store.SaveSetting("KnownInstances", c.text);
        EXPECT_EQ(settings.ReadNumber<int32_t>("knowninstances"), c.value) << c.text;
    }
    store.SaveSetting("CashIn", "12.75 units");
    EXPECT_EQ(settings.ReadNumber<float>("CashIn"), 12.75f);
    // One more than uint8_t can hold; the read has to throw and not wrap round to 0.
    store.SaveSetting("Sounds", "256");
    EXPECT_THROW(settings.ReadNumber<uint8_t>("Sounds"), OrvexError);
    // The range is checked after rounding: -32768.4 is below the int16_t minimum but rounds to
    // -32768, which fits.
    store.SaveSetting("SaveHudWidth", "-32768.4");
    EXPECT_EQ(settings.ReadNumber<int16_t>("SaveHudWidth"), -32768);
}

TEST_F(SettingsFixture, StrictReadsFailOnNonNumbers) {
    settings.WriteSingle("MachineVol", 0.75f);
    EXPECT_EQ(settings.ReadStrict<float>("MachineVol"), 0.75f);
    // Blanks around the number are allowed even in a strict read, and the half still rounds to
    // even.
    store.SaveSetting("StereoDelay", " 2.5 ");
    EXPECT_EQ(settings.ReadStrict<int32_t>("StereoDelay"), 2);
    // ReadNumber would take "12abc" as 12 and "" as 0; the strict read refuses both, and a decimal
    // comma too.
    for (const char* bad : {"", "abc", "12abc", "0,5"}) {
        store.SaveSetting("ExtraVol", bad);
        // EXPECT_THROW could not look at the error's number, so the exception is caught by hand
        // and ADD_FAILURE reports a read that returned.
        try {
            settings.ReadStrict<float>("ExtraVol");
            ADD_FAILURE() << bad;
        } catch (const OrvexError& e) {
            EXPECT_EQ(e.Number(), ErrorNumber::TypeMismatch) << bad;
        }
    }
    // A well-formed number, but 10000000000 does not fit in int32_t, so the failure comes from the
    // range and not from the text.
    store.SaveSetting("MachineMute", "1e10");
    EXPECT_THROW(settings.ReadStrict<int32_t>("MachineMute"), OrvexError);
}

TEST_F(SettingsFixture, NumbersAreWrittenAsPlainDecimal) {
    settings.WriteInteger("Device", -1);
    settings.WriteSingle("SLSpins", 1234.5f);
    EXPECT_EQ(store.GetSetting("Device"), "-1");
    EXPECT_EQ(store.GetSetting("SLSpins"), "1234.5");
}

TEST(SessionTime, StoredFormRoundTrips) {
    // Times are days counted from 1899-12-30 00:00:00. The fourth value is three days plus 3723
    // seconds, that is 1 h 2 min 3 s.
    for (double days : {0.0, 0.25, 1.5, 3.0 + 3723.0 / 86400, 45000.75}) {
        std::string text = StartUpSettings::SessionTimeText(days);
        // The text holds whole seconds, so a round trip may be off by half a second, which is 0.5
        // / 86400 of a day.
        EXPECT_NEAR(StartUpSettings::ParseSessionTime(text), days, 0.5 / 86400) << text;
    }
    EXPECT_EQ(StartUpSettings::SessionTimeText(0.0), "1899-12-30 00:00:00");
    // Two days after 1899-12-30 is 1900-01-01, and a quarter of a day is 6 hours.
    EXPECT_EQ(StartUpSettings::SessionTimeText(2.25), "1900-01-01 06:00:00");
    EXPECT_EQ(StartUpSettings::SessionTimeText(NAN), "1899-12-30 00:00:00");
}

TEST(SessionTime, OldLocalFormsAreRead) {
    struct Case {
        const char* text;
        double days;
    };
    // A time alone is a fraction of a day. "02/01/1900" is read as 2 January, day 3, and 06:00
    // adds 0.25. "01/13/1900" has no month 13, so it becomes 13 January, day 14, and noon makes
    // 14.5. An impossible hour, date or AM/PM mark gives 0 without an error.
    for (const Case& c : {
             Case{"12:00:00", 0.5},
             Case{"06:00", 0.25},
             Case{"6:00:00 PM", 0.75},
             Case{"12:00:00 AM", 0.0},
             Case{"02/01/1900 06:00:00", 3.25},  // day first
             Case{"01/13/1900 12:00:00", 14.5},  // only valid month first
             Case{"02.01.1900 06:00:00", 3.25},
             Case{"1900-01-02T06:00:00", 3.25},
             Case{"31/12/1899", 1.0},
             Case{"2.5", 2.5},
             Case{"", 0.0},
             Case{"garbage", 0.0},
             Case{"25:00:00", 0.0},
             Case{"31/02/1900 01:00:00", 0.0},
             Case{"1/1/1900 1:00:00 XM", 0.0},
         }) {
        // 1e-9 of a day is less than a tenth of a millisecond, so this allows for floating-point
        // error only.
        EXPECT_NEAR(StartUpSettings::ParseSessionTime(c.text), c.days, 1e-9) << c.text;
    }
}

// Two copies of the program writing their own keys at the same moment must
// not lose each other's writes.
TEST_F(SettingsFixture, ConcurrentWritersLoseNothing) {
    constexpr int kWrites = 150;
    // Each side opens its own store on the same path. The prefixes keep the two sets of keys
    // apart, so a key missing at the end means that one writer replaced the file with a copy
    // lacking the other's change.
    auto writer = [this](const char* prefix) {
        platform::SettingsStore own(file);
        for (int i = 0; i < kWrites; ++i)
            own.SaveSetting(prefix + std::to_string(i), std::to_string(i * 7));
    };
    // Two processes are used because a lock that works only between threads of one process would
    // not protect the file here.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            writer("Child");
        } catch (...) {
            // _exit skips destructors, so the child neither deletes the folder the parent still
            // uses nor goes on to run the remaining tests. Status 1 tells the parent that a write
            // threw.
            _exit(1);
        }
        _exit(0);
    }
    writer("Parent");
    int status = 0;
    // Waiting comes before the checks, since the child may still be writing when the parent has
    // finished.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int i = 0; i < kWrites; ++i) {
        EXPECT_EQ(store.GetSetting("Child" + std::to_string(i)), std::to_string(i * 7)) << i;
        EXPECT_EQ(store.GetSetting("Parent" + std::to_string(i)), std::to_string(i * 7)) << i;
    }
}

// A settings file nobody could have written by hand (huge, or a pipe that
// would block every read) is moved aside whole, and the program starts from
// its defaults; a sound file and a link to one stay where they are.
TEST_F(SettingsFixture, AnUnreadableSettingsFileIsSetAsideAndKept) {
    fs::create_directories(file.parent_path());
    // The value alone is kMaxFileBytes long, so the section line and the key push the file over
    // the limit.
    const std::string huge = "[StartUpSettings]\nResX=" +
                             std::string(platform::SettingsStore::kMaxFileBytes, '9') + "\n";
    std::ofstream(file, std::ios::binary) << huge;
    EXPECT_THROW(store.GetSetting("ResX"), std::system_error);  // never parsed whole
    const auto kept = store.SetAsideIfUnreadable();
    ASSERT_TRUE(kept);
    EXPECT_EQ(ReadFile(*kept), huge);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(store.GetSetting("ResX"), "");

    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    const auto second = store.SetAsideIfUnreadable();
    ASSERT_TRUE(second);
    // The second file needs a name of its own, or moving it would overwrite the first one that was
    // kept.
    EXPECT_NE(*second, *kept);
    EXPECT_TRUE(fs::is_fifo(*second));

    const fs::path elsewhere = folder.Path() / "dotfiles.ini";
    std::ofstream(elsewhere) << "[StartUpSettings]\nResX=800\n";
    fs::create_symlink(elsewhere, file);
    // The link is judged by its target, a small regular file, so nothing is moved and the next
    // read follows the link.
    EXPECT_FALSE(store.SetAsideIfUnreadable());
    EXPECT_EQ(store.GetSetting("ResX"), "800");
}

// Writing a value the file already holds leaves the file untouched.
TEST_F(SettingsFixture, AnUnchangedValueIsNotWrittenAgain) {
    store.SaveSetting("ResX", "800");
    // Setting the time back an hour makes a rewrite visible even where file times are too coarse
    // to tell two quick writes apart.
    const auto earlier = fs::last_write_time(file) - std::chrono::hours(1);
    fs::last_write_time(file, earlier);
    store.SaveSetting("ResX", "800");
    EXPECT_EQ(fs::last_write_time(file), earlier);
    store.SaveSetting("ResX", "1024");
    EXPECT_NE(fs::last_write_time(file), earlier);
}

// A batch holds its writes and the outermost one replaces the file once
// with all of them; reads see them meanwhile, and a counter update writes
// what is held before its own change.
TEST_F(SettingsFixture, ABatchOfWritesReplacesTheFileOnce) {
    store.SaveSetting("Kept", "1");
    // A file replaced by a new one has another inode number, while a file written in place keeps
    // its own. This tells whether a replacement took place; 0 means that stat failed.
    const auto inode = [this] {
        struct stat st {};
        return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
    };
    const std::string before = ReadFile(file);
    const auto first = inode();
    {
        platform::SettingsStore::Batch outer(store);
        {
            platform::SettingsStore::Batch inner(store);
            settings.WriteInteger("ResX", 800);
            // The same key in another case: the later value wins, yet the file gets the first
            // spelling, ResX=1024.
            settings.WriteText("resx", "1024");
            settings.WriteInteger("ResY", 768);
            // Committing the inner batch leaves the file as it was, because the outer one still
            // holds the writes.
            inner.Commit();
        }
        EXPECT_EQ(ReadFile(file), before);
        EXPECT_EQ(inode(), first);
        EXPECT_EQ(store.GetSetting("RESX"), "1024");
        // A key that is not held in the batch is still read from the file.
        EXPECT_EQ(store.GetSetting("Kept"), "1");
        outer.Commit();
    }
    EXPECT_NE(inode(), first);
    const std::string after = ReadFile(file);
    EXPECT_NE(after.find("ResX=1024"), std::string::npos) << after;
    EXPECT_NE(after.find("ResY=768"), std::string::npos) << after;
    EXPECT_NE(after.find("Kept=1"), std::string::npos) << after;

    {
        platform::SettingsStore::Batch batch(store);
        store.SaveSetting("Held", "yes");
        // The update goes to disk at once, even inside a batch, and takes the held write with it.
        // Both keys are therefore in the file before the batch ends.
        store.UpdateSetting("Counter", [](const std::string&) { return std::string("1"); });
        EXPECT_NE(ReadFile(file).find("Held=yes"), std::string::npos);
        EXPECT_NE(ReadFile(file).find("Counter=1"), std::string::npos);
    }
    // A batch that changes nothing writes nothing.
    const auto settled = inode();
    {
        platform::SettingsStore::Batch batch(store);
        store.SaveSetting("Held", "yes");
    }
    EXPECT_EQ(inode(), settled);
}

TEST(SettingKeys, TableNamesAreUniqueAndFoundInAnyCase) {
    for (const SettingKey& key : StartUpSettingKeys) {
        // Comparing addresses catches duplicates: of two entries with the same name the lookup can
        // return only one, and the other would fail here.
        EXPECT_EQ(FindSettingKey(key.name), &key) << key.name;
    }
    ASSERT_NE(FindSettingKey("savepass"), nullptr);
    EXPECT_EQ(FindSettingKey("savepass")->name, "SavePass");
    EXPECT_EQ(FindSettingKey("MachineVol")->read, SettingRead::Strict);
    EXPECT_EQ(FindSettingKey("Unknown"), nullptr);
}

}  // namespace
}  // namespace orvex::core
