// The remembered password in the desktop keyring, through the keyring the
// program itself picks. keyring_session.sh runs the two starts as two
// processes under a session bus with a Secret Service of their own, and
// names the password and the folder the two share; without them the test
// has nothing to talk to and is skipped.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/online_wiring.h"
#include "shell/shell_fixture.h"

namespace orvex::test {
namespace {

namespace fs = std::filesystem;

// One start of the program with the program's own keyring, in the folder
// the two starts share.
struct KeyringStart {
    explicit KeyringStart(const fs::path& folder)
        : store(folder / "config" / "settings.ini"),
          slots(folder / "config" / "locks"),
          emu(boxes),
          shell(emu, shell::ShellServices{store, slots, boxes, clock, graphics, *secrets, online,
                                          audio, starter, dialogs, core::Paths(folder / "program"),
                                          [] { return 45000.5; }}) {}

    platform::SettingsStore store;
    platform::InstanceSlots slots;
    platform::RecordingMessageBoxes boxes;
    platform::FakeClock clock;
    FakeGraphics graphics;
    std::unique_ptr<platform::SecretStore> secrets = app::MakeSecretStore();
    FakeOnline online;
    FakeAudio audio;
    FakeStarter starter;
    FakeDialogs dialogs;
    emulator::Emulator emu;
    shell::Shell shell;
};

class Keyring : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* password = std::getenv("ORVEX_KEYRING_TEST_PASSWORD");
        const char* folder = std::getenv("ORVEX_KEYRING_TEST_FOLDER");
        if (password == nullptr || folder == nullptr)
            GTEST_SKIP() << "run by keyring_session.sh, under a session bus with a keyring";
        password_ = password;
        folder_ = folder;
    }
    std::string SettingsText() const {
        std::ifstream file(folder_ / "config" / "settings.ini");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // Nothing the program shows or logs holds the password.
    void ExpectNoPasswordIn(const KeyringStart& start) const {
        EXPECT_EQ(SettingsText().find(password_), std::string::npos) << "in settings.ini";
        for (const std::string& line : start.emu.Errors.Lines())
            EXPECT_EQ(line.find(password_), std::string::npos) << "in the error list: " << line;
        for (const std::string& line : start.shell.DebugList.Lines())
            EXPECT_EQ(line.find(password_), std::string::npos) << "in the start-up list: " << line;
        for (const auto& box : start.boxes.shown)
            EXPECT_EQ(box.text.find(password_), std::string::npos) << "in a message: " << box.text;
    }

    std::string password_;
    fs::path folder_;
};

TEST_F(Keyring, FirstStartSavesThePassword) {
    KeyringStart start(folder_);
    shell::Launcher& launcher = start.shell.Launch;
    launcher.Form_Load("");
    ASSERT_TRUE(launcher.PasswordTxt.Value().empty()) << "a fresh keyring holds nothing";
    launcher.UserNameTxt.Set("ann");
    launcher.SaveNameChk = 1;
    launcher.PasswordTxt.Set(password_);
    launcher.SavePassChk = 1;
    launcher.CMDApplyLaunch_Click();
    ASSERT_EQ(launcher.State(), shell::Launcher::Phase::Launched);
    for (const auto& box : start.boxes.shown)
        EXPECT_NE(box.text, shell::kPasswordNotSavedText) << "the keyring refused the password";
    EXPECT_EQ(start.store.GetSetting("SavePassSet"), "1");
    ExpectNoPasswordIn(start);
}

TEST_F(Keyring, SecondStartReadsItBack) {
    KeyringStart start(folder_);
    start.shell.Launch.Form_Load("");
    EXPECT_EQ(start.shell.Launch.UserNameTxt.Value(), "ann");
    EXPECT_EQ(start.shell.Launch.PasswordTxt.Value(), password_);
    EXPECT_EQ(start.shell.Launch.SavePassChk, 1);
    ExpectNoPasswordIn(start);
}

TEST_F(Keyring, UntickingSaveForgetsIt) {
    {
        KeyringStart start(folder_);
        start.shell.Launch.Form_Load("");
        start.shell.Launch.SavePassChk = 0;
        start.shell.Launch.CMDApplyLaunch_Click();
    }
    KeyringStart again(folder_);
    again.shell.Launch.Form_Load("");
    EXPECT_TRUE(again.shell.Launch.PasswordTxt.Value().empty());
    ExpectNoPasswordIn(again);
}

}  // namespace
}  // namespace orvex::test
