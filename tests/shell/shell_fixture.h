/*
 * Builds a complete shell for a test without touching a real screen, sound device, keyring or
 * network. Machine owns what outlives a single copy, the temporary folders and the settings store;
 * Copy owns the fakes, an emulator and the shell wired to them. Several copies can stand on one
 * Machine and then compete for instance slots as separate processes would. A test sets the fakes'
 * public fields, calls the shell, and reads the counters and lists they filled. The Machine must
 * be created before its copies and outlive them.
 */
#pragma once
// A shell over a fresh emulator, a settings file and a program folder in a
// temporary folder, with fakes for every outside service.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/shell/shell.h"
#include "core/temp_folder.h"
#include "emulator/emulator.h"
#include "platform/clock.h"
#include "platform/instance_slots.h"
#include "platform/message_box.h"
#include "platform/secret_store.h"
#include "platform/settings_store.h"

namespace orvex::test {

// A graphics card with one adapter and generous limits. Tests lower single fields of caps, or
// switch halAvailable off, to steer the shell onto its other paths.
class FakeGraphics final : public shell::GraphicsHardware {
  public:
    uint32_t adapters = 1;
    bool halAvailable = true;
    platform::gfx::DeviceCaps caps{};
    std::vector<uint32_t> samples = {2, 4, 8};
    std::vector<platform::gfx::DeviceType> capsAsked;

    FakeGraphics() {
        caps.MaxTextureWidth = 4096;
        caps.MaxTextureHeight = 4096;
        caps.MaxActiveLights = 8;
        caps.MaxPointSize = 64.0f;
        caps.MaxPrimitiveCount = 65535;
    }
    uint32_t AdapterCount() override { return adapters; }
    platform::gfx::AdapterIdentifier AdapterIdentifier(uint32_t) override {
        platform::gfx::AdapterIdentifier id;
        std::string name = "Test GL";
        std::copy(name.begin(), name.end(), id.Description);
        return id;
    }
    platform::gfx::DeviceCaps DeviceCaps(uint32_t, platform::gfx::DeviceType type) override {
        // Recorded before the possible throw, so a refused HAL query appears in the list along
        // with whatever device type is tried next.
        capsAsked.push_back(type);
        if (type == platform::gfx::DeviceType::HAL && !halAvailable)
            throw shell::GraphicsQueryError{platform::gfx::Result::NotAvailable};
        return caps;
    }
    int32_t CheckMultiSample(uint32_t, platform::gfx::DeviceType, uint32_t, bool,
                             uint32_t count) override {
        // Zero means the sample count is supported. With the default list, 4 gives 0 and 3 gives
        // NotAvailable.
        return std::find(samples.begin(), samples.end(), count) != samples.end()
                   ? 0
                   : platform::gfx::Result::NotAvailable;
    }
};

// A keyring that may be unreachable, as on a desktop without one.
class FakeSecrets final : public platform::SecretStore {
  public:
    bool available = true;
    platform::MemorySecretStore kept;
    bool Store(std::string_view name, std::string_view secret) override {
        // While unavailable, the store reports failure and leaves kept alone. Secrets stored
        // earlier come back once available is set to true again.
        return available && kept.Store(name, secret);
    }
    std::string Lookup(std::string_view name) override {
        return available ? kept.Lookup(name) : std::string();
    }
    // Works on kept regardless of available, unlike the other two calls.
    void Clear(std::string_view name) override { kept.Clear(name); }
};

// Counts what the shell sends and answers queries from fields the test sets. Connect does not
// change signedIn: a test has to set it, or lost and loginFailure, to play the server's part.
class FakeOnline final : public shell::OnlineClient {
  public:
    bool signedIn = false;
    bool lost = false;
    int connects = 0;
    int updateRequests = 0;
    int closes = 0;
    int cancels = 0;
    std::vector<int32_t> miniGames;
    int requestTotals = 0;
    std::vector<std::string> chat;
    std::string loginFailure;

    void Connect(std::string_view, std::string_view) override { ++connects; }
    bool SignedIn() const override { return signedIn; }
    bool ConnectionLost() const override { return lost; }
    const std::vector<std::string>& ChatLines() const override { return chat; }
    const std::string& LoginFailure() const override { return loginFailure; }
    void SendUpdateRequest() override { ++updateRequests; }
    void SendMiniGamesEnable(int32_t value) override { miniGames.push_back(value); }
    void SendRequestTotal() override { ++requestTotals; }
    void CancelSignIn() override { ++cancels; }
    void Close() override { ++closes; }
    void Pump() override {}
};

class FakeAudio final : public shell::AudioDevice {
  public:
    uint32_t version = 0x02040000u;
    bool initOk = true;
    int inits = 0;
    int frees = 0;
    void Free() override { ++frees; }
    uint32_t Version() const override { return version; }
    bool Init(int32_t, uint32_t, uint32_t) override {
        // Counts attempts, including those that fail because initOk is false.
        ++inits;
        return initOk;
    }
    int32_t errorCode = 0;
    int32_t ErrorCode() const override { return errorCode; }
};

// Records the program path and reports success without starting a process.
class FakeStarter final : public shell::ProgramStarter {
  public:
    std::vector<std::filesystem::path> started;
    bool Start(const std::filesystem::path& program) override {
        started.push_back(program);
        return true;
    }
};

class FakeDialogs final : public shell::FileDialogs {
  public:
    // Empty means the user cancels. A value set here answers every later dialog until the test
    // changes it.
    std::optional<std::filesystem::path> answer;
    std::vector<shell::FileDialogRequest> requests;
    std::optional<std::filesystem::path> Run(const shell::FileDialogRequest& request) override {
        requests.push_back(request);
        return answer;
    }
};

// The folders and fakes one or more copies of the program share.
struct Machine {
    // Declaration order matters: both folders and the store take their paths from temp, so it must
    // be constructed first and destroyed last.
    TempFolder temp;
    std::filesystem::path config = temp.Path() / "config";
    std::filesystem::path program = temp.Path() / "program";
    platform::SettingsStore store{config / "settings.ini"};

    // Get and Set go straight to the shared store, so a test sees what any copy has written and
    // can plant values before a copy starts.
    std::string Get(std::string_view key) const { return store.GetSetting(key); }
    void Set(std::string_view key, std::string_view value) { store.SaveSetting(key, value); }
};

// One running copy of the program.
struct Copy {
    // The shell keeps a callback that captures this and is handed the fakes beside it, so a Copy
    // has to stay where it was built and must not be copied or moved.
    explicit Copy(Machine& m)
        : machine(m),
          slots(m.config / "locks"),
          emu(boxes),
          shell(emu, shell::ShellServices{m.store, slots, boxes, clock, graphics, secrets, online,
                                          audio, starter, dialogs, core::Paths(m.program),
                                          [this] { return now; }}) {}

    // Start-up, then "Apply and Launch" offline.
    void Launch(std::string_view commandLine = "") {
        shell.Launch.Form_Load(commandLine);
        shell.Launch.CMDApplyLaunch_Click();
    }

    Machine& machine;
    // Each copy has its own slot object over the same locks folder; that is how two copies in one
    // test process come to hold different slots.
    platform::InstanceSlots slots;
    platform::RecordingMessageBoxes boxes;
    platform::FakeClock clock;
    FakeGraphics graphics;
    FakeSecrets secrets;
    FakeOnline online;
    FakeAudio audio;
    FakeStarter starter;
    FakeDialogs dialogs;
    // Read through the callback at the time of each call, so a test can move the date by assigning
    // to it.
    double now = 45000.5;
    // The emulator and the shell are declared after the fakes because members are constructed in
    // declaration order and both take the fakes in their constructors. Moving them up would hand
    // over objects that do not exist yet.
    emulator::Emulator emu;
    shell::Shell shell;
};

}  // namespace orvex::test
