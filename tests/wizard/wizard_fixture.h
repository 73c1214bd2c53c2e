#pragma once
// A program folder of its own for each test, scripted file dialogs and
// message boxes, and the wizard's model over a fresh Emulator.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/shell/services.h"
#include "emulator/emulator.h"
#include "layoutfiles/layout_data.h"
#include "platform/message_box.h"
#include "wizard/layout_build.h"
#include "wizard/wizard_form.h"

namespace orvex::wizard::test {

namespace fs = std::filesystem;

// Answers each dialog with the next queued file; cancels once the queue is empty.
struct ScriptedDialogs final : shell::FileDialogs {
    std::deque<std::optional<fs::path>> answers;
    std::vector<shell::FileDialogRequest> requests;
    std::optional<fs::path> Run(const shell::FileDialogRequest& request) override {
        requests.push_back(request);
        if (answers.empty()) return std::nullopt;
        std::optional<fs::path> answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

struct RecordingRomTarget final : RomToolTarget {
    std::array<std::string, kRomSlots> program{}, sound{}, dotMatrix{};
    std::vector<std::string> calls;
    std::array<std::string, kRomSlots>& Names(RomKind kind) override {
        return kind == RomKind::Sound ? sound : kind == RomKind::DotMatrix ? dotMatrix : program;
    }
    void Reload(RomKind kind) override { calls.push_back("Reload" + std::to_string(int(kind))); }
    void ClearSoundROM() override { calls.push_back("ClearSoundROM"); }
};

class WizardFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A file of these bytes under root/<name>.
    fs::path WriteFile(const std::string& name, const std::vector<uint8_t>& bytes);
    // A PNG picture of w x h pixels under root/<name>, `fill` everywhere
    // but a square of `mark` at the top left.
    fs::path WritePicture(const std::string& name, int32_t w, int32_t h, uint32_t fill,
                          uint32_t mark = 0xFF000000u);
    fs::path DemoRom() const;
    fs::path Library() const { return home / "Libraries" / "ROMs"; }

    // Fills every page with answers that pass, browsing the demo ROM as
    // program ROM 1; `ticks` the three custom-graphics boxes.
    void ValidAnswers(bool ticks);
    // Shows the start page and presses OK until `page` is shown.
    void GoTo(WizardPage page, bool ticks = true);
    std::string LastMessage() const {
        return boxes.shown.empty() ? std::string() : boxes.shown.back().text;
    }

    // Runs the build the way the application does, saving through the layout save.
    BuildResult RunBuild();
    // The package a build saved, loaded by the program's layout load into
    // `fresh` from a working folder of its own.
    void LoadInTheProgram(const fs::path& package, emulator::Emulator& fresh,
                          layoutfiles::LayoutFileData& freshData);

    fs::path root;
    fs::path home;
    platform::RecordingMessageBoxes boxes;
    ScriptedDialogs dialogs;
    std::unique_ptr<emulator::Emulator> emu;
    layoutfiles::LayoutFileData data;
    WizardRomPaths romPaths;
    RecordingRomTarget roms;
    bool gameRunning = false;
    // The times the build asked for the board's switch window to be redrawn.
    int32_t switchRefreshes = 0;
    std::unique_ptr<WizardForm> form;
};

}  // namespace orvex::wizard::test
