/*
 * Checks how copies of the program claim one of eight numbered slots, and how a slot becomes free
 * again. Copies in one process cover the settings keys and log lines; forked children cover nine
 * copies at once and a holder that is killed. Everything in a test shares one temporary folder,
 * where the slots and settings.ini live. Children report through one pipe and stay alive, holding
 * their slots, until the other pipe is closed.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "core/common/check_instances.h"
#include "platform/instance_slots.h"
#include "platform/message_box.h"
#include "temp_folder.h"

namespace orvex::core {
namespace {

using Lines = std::vector<std::string>;

// One copy of the program as far as its slot goes.
struct Copy {
    // Each copy opens its own slots and store on the shared folder, so copies meet only through
    // the files there.
    explicit Copy(const std::filesystem::path& folder)
        : slots(folder), store(folder / "settings.ini") {}

    InstanceCheck Start() {
        return CheckInstances(slots, settings, list, boxes,
                              [this](int32_t n) { cleaned.push_back(n); });
    }

    platform::InstanceSlots slots;
    platform::SettingsStore store;
    // Must stay below the store, since members are built in declaration order and this one is
    // given the store.
    StartUpSettings settings{store};
    DebugList list;
    platform::RecordingMessageBoxes boxes;
    std::vector<int32_t> cleaned;
};

struct SlotsFixture : ::testing::Test {
    test::TempFolder folder;
    platform::SettingsStore store{folder.Path() / "settings.ini"};

    std::string Key(const std::string& key) { return store.GetSetting(key); }
};

TEST_F(SlotsFixture, FirstCopyResetsTheTableAndTakesSlotOne) {
    store.SaveSetting("Inst3", "255");  // left by a copy that crashed
    // Both stale values must go: the count restarts at 1 instead of rising to 5.
    store.SaveSetting("KnownInstances", "4");
    Copy first(folder.Path());
    EXPECT_EQ(first.Start().instanceNumber, 1);
    EXPECT_EQ(first.list.Lines(), (Lines{"Created Mutex", "Instance = 1", "Settings Saved"}));
    EXPECT_EQ(first.cleaned, std::vector<int32_t>{1});
    EXPECT_EQ(Key("KnownInstances"), "1");
    EXPECT_EQ(Key("Inst1"), "255");
    for (int n = 2; n <= 8; ++n) EXPECT_EQ(Key("Inst" + std::to_string(n)), "0") << n;
}

TEST_F(SlotsFixture, LaterCopiesTakeTheFirstFreeSlotAndFreeIt) {
    Copy first(folder.Path());
    first.Start();
    // Both copies live in this process, so a slot must be held against another InstanceSlots
    // object as well as another process.
    Copy second(folder.Path());
    InstanceCheck check = second.Start();
    EXPECT_TRUE(check.running);
    EXPECT_EQ(check.instanceNumber, 2);
    EXPECT_EQ(second.list.Lines(), (Lines{"Created Mutex", "Mutex Released", "Know Instances 2"}));
    EXPECT_EQ(second.cleaned, std::vector<int32_t>{2});
    EXPECT_EQ(Key("Inst2"), "255");

    FreeInstance(second.slots, second.settings);
    EXPECT_EQ(Key("Inst2"), "0");
    EXPECT_EQ(Key("KnownInstances"), "1");
    EXPECT_EQ(second.slots.Slot(), 0);

    // The slot's lock decides, not its key: a stale "255" does not keep it.
    store.SaveSetting("Inst2", "255");
    Copy third(folder.Path());
    EXPECT_EQ(third.Start().instanceNumber, 2);

    // The count was back at 2 with the third copy, so these two releases bring it to 0.
    FreeInstance(first.slots, first.settings);
    FreeInstance(third.slots, third.settings);
    EXPECT_EQ(Key("KnownInstances"), "0");
    FreeInstance(third.slots, third.settings);  // nothing held: no count below 0
    EXPECT_EQ(Key("KnownInstances"), "0");
}

// Each child starts a copy, reports its slot and overflow box, and keeps the
// slot until the parent closes `hold`.
struct ChildReport {
    int32_t slot;
    int32_t boxes;
    // Number of log lines, or -1 when a copy without a slot did not end its log with the overflow
    // line.
    int32_t lines;
};

pid_t StartChild(const std::filesystem::path& folder, const int (&report)[2],
                 const int (&hold)[2]) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    // Only the parent may keep the write end of `hold`, or the wait never ends.
    close(report[0]);
    close(hold[1]);
    const int reportFd = report[1];
    const int holdFd = hold[0];
    ChildReport result{-1, 0, 0};
    try {
        Copy copy(folder);
        InstanceCheck check = copy.Start();
        result.slot = check.instanceNumber;
        result.lines = static_cast<int32_t>(copy.list.Lines().size());
        for (const auto& shown : copy.boxes.shown) {
            if (shown.text == kInstanceOverflowText && shown.title == "Orvex") ++result.boxes;
        }
        if (!check.running && copy.list.Lines().back() != "Instance Overflow") result.lines = -1;
        // A report is a few bytes, well within what a pipe writes in one piece, so reports from
        // several children cannot mix.
        if (write(reportFd, &result, sizeof result) != sizeof result) _exit(2);
        char byte;
        // Nothing is ever written to this pipe, so the read blocks until the parent's end closes;
        // the copy stays in scope and keeps its slot meanwhile.
        while (read(holdFd, &byte, 1) > 0) {
        }
    } catch (...) {
        _exit(1);
    }
    // Leaves without running exit handlers or flushing output buffers that fork copied from the
    // test process.
    _exit(0);
}

TEST_F(SlotsFixture, NinthCopyOverflows) {
    int report[2], hold[2];
    ASSERT_EQ(pipe(report), 0);
    ASSERT_EQ(pipe(hold), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < 9; ++i) children.push_back(StartChild(folder.Path(), report, hold));
    // With the parent's write end closed, a child that dies without reporting leads to end of file
    // below, not an endless wait.
    close(report[1]);
    close(hold[0]);

    std::vector<int32_t> slots;
    int overflowBoxes = 0;
    for (int i = 0; i < 9; ++i) {
        ChildReport r{};
        ASSERT_EQ(read(report[0], &r, sizeof r), static_cast<ssize_t>(sizeof r));
        slots.push_back(r.slot);
        overflowBoxes += r.boxes;
        if (r.slot == 0) {
            EXPECT_EQ(r.lines, 5);
        }
    }
    // Must come after all nine reports, or a slot could free early and be taken twice, and before
    // waitpid, because the children exit only once this closes.
    close(hold[1]);
    close(report[0]);
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Children start in no fixed order, so only the set of slots can be checked.
    std::sort(slots.begin(), slots.end());
    EXPECT_EQ(slots, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(overflowBoxes, 1);
    EXPECT_EQ(Key("KnownInstances"), "9");  // the overflowing copy's raise stays
}

TEST_F(SlotsFixture, KilledHolderFreesItsSlot) {
    Copy first(folder.Path());
    first.Start();
    int report[2], hold[2];
    ASSERT_EQ(pipe(report), 0);
    ASSERT_EQ(pipe(hold), 0);
    pid_t child = StartChild(folder.Path(), report, hold);
    ChildReport r{};
    ASSERT_EQ(read(report[0], &r, sizeof r), static_cast<ssize_t>(sizeof r));
    EXPECT_EQ(r.slot, 2);
    kill(child, SIGKILL);
    // Waits until the child is really gone, so that its hold on slot 2 has ended before the next
    // copy looks.
    waitpid(child, nullptr, 0);
    for (int fd : {report[0], report[1], hold[0], hold[1]}) close(fd);

    Copy next(folder.Path());
    EXPECT_EQ(next.Start().instanceNumber, 2);
}

}  // namespace
}  // namespace orvex::core
