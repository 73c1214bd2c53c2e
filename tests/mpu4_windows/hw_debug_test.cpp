/*
 * Tests the hardware debugger's model against a real board running a tiny 6809 program. Control
 * goes one way: a button click only queues a request, and ServeRunRequests later starts, stops,
 * steps or resets the machine. Display goes the other way: the board publishes a debug refresh,
 * and Poll copies it into the text boxes. A test must therefore serve after clicking, and poll
 * after a refresh, before it checks the result. Apply is the exception, as it writes the boxes to
 * the registers at once.
 */
#include "boards/mpu4/windows/mpu4_hw_debug.h"

#include "mpu4/mpu4_fixture.h"

namespace orvex::mpu4::test {
namespace {

class HWDebug : public Mpu4Fixture {
  protected:
    // The program is loaded before the model is built, and execution begins at 0xC000. LDA runs
    // once; LDB at 0xC002 and the branch at 0xC004 then repeat for as long as the machine runs.
    void SetUp() override {
        // LDA #$12 / LDB #$34 / BRA *-4 (back to LDB)
        Program({0x86, 0x12, 0xC6, 0x34, 0x20, 0xFC});
        form = std::make_unique<MPU4HWDebugModel>(*emu);
    }
    // Returns a reference, so each call sees the live registers. Copy the struct to keep an
    // earlier state.
    cpu6809::M6809Registers& Regs() { return Board().CPU().regs; }
    // Counts whole lines that match exactly, which lets a test prove that a message was logged
    // once and not repeated.
    int32_t Count(std::string_view line) const {
        const auto& list = emu->Log.OutPutList();
        return static_cast<int32_t>(std::count(list.begin(), list.end(), std::string(line)));
    }

    std::unique_ptr<MPU4HWDebugModel> form;
};

TEST_F(HWDebug, StepRunsOneInstructionWhenServed) {
    ASSERT_EQ(Regs().pc, 0xC000);
    form->CMDStep_Click();
    EXPECT_EQ(Regs().pc, 0xC000);  // only a request so far
    EXPECT_TRUE(form->RunRequestsPending());
    form->ServeRunRequests();
    EXPECT_FALSE(form->RunRequestsPending());
    EXPECT_EQ(Regs().pc, 0xC002);
    EXPECT_EQ(Regs().A, 0x12);
    EXPECT_FALSE(Board().Running());
    EXPECT_EQ(emu->Run.SingleStep, 0);

    form->CMDStep_Click();
    // Two clicks before one serve must run two instructions, so requests queue up and do not
    // merge. LDB moves pc from 0xC002 to 0xC004; the branch ends at 0xC006 and its offset 0xFC,
    // which is -4, leads back to 0xC002.
    form->CMDStep_Click();
    form->ServeRunRequests();
    EXPECT_EQ(Regs().pc, 0xC002);  // LDB, then the branch back
    EXPECT_EQ(Regs().B, 0x34);
}

TEST_F(HWDebug, GoPauseAndASecondGo) {
    form->CMDGo_Click();
    form->ServeRunRequests();
    EXPECT_TRUE(Board().Running());
    const std::string started = core::StatusLine(core::LogLevel::Running, "m6809 STARTED");
    EXPECT_EQ(Count(started), 1);
    Board().RunSlice();
    form->CMDGo_Click();  // while running: nothing
    form->ServeRunRequests();
    EXPECT_EQ(Count(started), 1);
    EXPECT_TRUE(Board().Running());

    form->CMDStop_Click();
    form->ServeRunRequests();
    EXPECT_FALSE(Board().Running());
    EXPECT_EQ(Count(core::StatusLine(core::LogLevel::Stopped, "m6809 STOPPED")), 1);
    Board().RunSlice();  // the program's loop may look again: nothing more
    EXPECT_EQ(Count(core::StatusLine(core::LogLevel::Stopped, "m6809 STOPPED")), 1);

    // A step on a running machine pauses it and runs one instruction.
    form->CMDGo_Click();
    form->ServeRunRequests();
    Board().RunSlice();
    const int32_t total = Regs().TotalCycles;
    form->CMDStep_Click();
    form->ServeRunRequests();
    EXPECT_FALSE(Board().Running());
    EXPECT_GT(Regs().TotalCycles, total);
    // LDB takes 2 cycles and BRA 3, so one turn of the loop is 5. A larger gain would mean the
    // machine ran on past the single step.
    EXPECT_LE(Regs().TotalCycles - total, 5);
}

TEST_F(HWDebug, ResetLogsItsLineAndStopsTheMachine) {
    form->CMDGo_Click();
    form->ServeRunRequests();
    Board().RunSlice();
    // The reset is asked for while the machine runs, so serving it has to stop the board as well
    // as put pc back to the start of the program.
    form->CMDReset_Click();
    form->ServeRunRequests();
    EXPECT_TRUE(Logged("MODE: \t\tMPU4 Tech Start..."));
    EXPECT_FALSE(Board().Running());
    EXPECT_EQ(Regs().pc, 0xC000);
}

TEST_F(HWDebug, UnlockOpensTheBoxes) {
    EXPECT_FALSE(form->RegistersEditable);
    EXPECT_FALSE(form->ApplyVisible);
    form->RegUnlock.Set(1);
    EXPECT_TRUE(form->RegistersEditable);
    EXPECT_TRUE(form->ApplyVisible);
    EXPECT_EQ(form->UnlockColour, (BoxColour{192, 255, 192}));
    form->RegUnlock.Set(0);
    EXPECT_FALSE(form->ApplyVisible);
    EXPECT_EQ(form->UnlockColour, (BoxColour{255, 192, 192}));
}

TEST_F(HWDebug, ApplyWritesRegistersLatchesAndFlags) {
    Board().Bank().BS1 = 3;
    const int32_t bankBase = Board().Bank().BankBase;
    const int32_t bank = Board().Bank().Bank;
    RegisterBoxes& r = form->Registers;
    // The texts cover the accepted forms: either letter case, fewer digits than the register
    // holds, and an empty box, which counts as 0. The flags box is binary and needs eight digits,
    // while the two latch boxes take a number from 0 to 3.
    r = RegisterBoxes{"aB", "7", "", "1234", "FFFF", "0", "7F0", "C004", "10000001", "2", "3"};
    ASSERT_TRUE(form->RegisterApply_Click());
    EXPECT_EQ(Regs().A, 0xAB);
    EXPECT_EQ(Regs().B, 0x07);
    EXPECT_EQ(Regs().dp, 0);  // empty text
    EXPECT_EQ(Regs().X, 0x1234);
    EXPECT_EQ(Regs().Y, 0xFFFF);
    EXPECT_EQ(Regs().U, 0);
    EXPECT_EQ(Regs().S, 0x07F0);
    EXPECT_EQ(Regs().pc, 0xC004);
    // The leftmost digit is bit 7. Each flag is stored with its own bit weight, so a set E reads
    // 128 and not 1, while C, being bit 0, reads 1.
    EXPECT_EQ(Regs().E, 128);
    EXPECT_EQ(Regs().C, 1);
    EXPECT_EQ(Regs().F + Regs().H + Regs().I + Regs().N + Regs().Z + Regs().V, 0);
    EXPECT_EQ(Board().Bank().BS0, 2);
    EXPECT_EQ(Board().Bank().BS1, 3);
    // The bank follows the latches only at the program's next latch write.
    EXPECT_EQ(Board().Bank().BankBase, bankBase);
    EXPECT_EQ(Board().Bank().Bank, bank);
    EXPECT_TRUE(form->ApplyError.empty());
}

TEST_F(HWDebug, ApplyWritesNothingWhenABoxDoesNotFit) {
    struct Case {
        const char* what;
        void (*edit)(RegisterBoxes&);
    };
    const Case cases[] = {
        {"A too wide", [](RegisterBoxes& r) { r.RegA = "100"; }},
        {"DP not hex", [](RegisterBoxes& r) { r.RegDP = "0G"; }},
        {"PC too wide", [](RegisterBoxes& r) { r.RegPC = "10000"; }},
        {"S signed", [](RegisterBoxes& r) { r.RegS = "-1"; }},
        {"X with a space", [](RegisterBoxes& r) { r.RegX = " 12"; }},
        {"latch above 3", [](RegisterBoxes& r) { r.BankSw1 = "4"; }},
        {"latch in hex", [](RegisterBoxes& r) { r.BankSw2 = "A"; }},
        {"CC short", [](RegisterBoxes& r) { r.DBugCC = "1000000"; }},
        {"CC not binary", [](RegisterBoxes& r) { r.DBugCC = "10000002"; }},
    };
    for (const Case& c : cases) {
        // Every box here is valid, so each case fails through its single edit alone. The values
        // also differ from one another, so a register written by mistake is easier to trace.
        RegisterBoxes boxes{"11",   "22",   "33",       "4444", "5555", "6666",
                            "0777", "C888", "11111111", "1",    "1"};
        c.edit(boxes);
        form->Registers = boxes;
        // A copy, not a reference: it must keep the values from before the click. Apply has to
        // check all boxes before it writes the first register, or a bad latch or flags text would
        // leave A and X already changed.
        const cpu6809::M6809Registers before = Regs();
        const int32_t bs0 = Board().Bank().BS0;
        EXPECT_FALSE(form->RegisterApply_Click()) << c.what;
        EXPECT_FALSE(form->ApplyError.empty()) << c.what;
        EXPECT_EQ(Regs().A, before.A) << c.what;
        EXPECT_EQ(Regs().X, before.X) << c.what;
        EXPECT_EQ(Regs().pc, before.pc) << c.what;
        EXPECT_EQ(Regs().ComposeCC(), before.ComposeCC()) << c.what;
        EXPECT_EQ(Board().Bank().BS0, bs0) << c.what;
    }
}

TEST_F(HWDebug, DisableDebugSwitchesThePerAccessWorkOff) {
    emu->Debug.DebugDisabled[0] = 1;
    // Built after the flag is set, because the tick box takes its first value from the flag when
    // the model is constructed.
    MPU4HWDebugModel fresh(*emu);
    EXPECT_EQ(fresh.DisableDbugChk.Value(), 1);
    fresh.DisableDbugChk.Set(0);
    EXPECT_EQ(emu->Debug.DebugDisabled[0], 0);
    fresh.DisableDbugChk.Set(1);
    EXPECT_EQ(emu->Debug.DebugDisabled[0], 1);
}

TEST_F(HWDebug, WithDebugDisabledOpeningAndStepsStillShowTheMachine) {
    // As the program starts: "Disable Debug" ticked.
    emu->Debug.DebugDisabled[0] = 1;
    Regs().X = 0xBEEF;
    MPU4HWDebugModel opened(*emu);
    // Fills the boxes straight from the machine. No step has run and nothing is polled here, yet
    // the X value set above must appear.
    opened.ShowMachineNow();
    EXPECT_EQ(opened.Registers.RegX, "BEEF");
    EXPECT_EQ(opened.Registers.RegPC, "C000");
    struct Step {
        MPU4RunRequest request;
        const char* pc;
    };
    // pc moves from 0xC000 over LDA to 0xC002, over LDB to 0xC004, and back with the reset. There
    // is no Poll in the loop: serving a request must itself update the boxes while debug is
    // disabled.
    for (const Step& k : {Step{MPU4RunRequest::Step, "C002"}, Step{MPU4RunRequest::Step, "C004"},
                          Step{MPU4RunRequest::Reset, "C000"}}) {
        if (k.request == MPU4RunRequest::Step) opened.CMDStep_Click();
        if (k.request == MPU4RunRequest::Reset) opened.CMDReset_Click();
        opened.ServeRunRequests();
        EXPECT_EQ(opened.Registers.RegPC, k.pc);
        EXPECT_EQ(opened.Registers.RegA, core::DoDecHex8(Regs().A));
        EXPECT_EQ(opened.Registers.RegB, core::DoDecHex8(Regs().B));
    }
    EXPECT_EQ(emu->Debug.DebugDisabled[0], 1) << "the box stays as the user left it";
}

TEST_F(HWDebug, DisplayFollowsEachDebugRefresh) {
    // Each value has an uneven bit pattern, so reversed digits or a wrong register would show:
    // 0x3C must read 00111100 and 0xA5 must read 10100101.
    Pia(1).CRA = 0x3C;
    Pia(6).IRB = 0xA5;
    Pia(6).CB2Out = 1;
    Board().PTM().PTMs[1].Latch[2] = 0x1234;
    Board().PTM().PTMs[1].CR[0] = 0x82;
    Board().PTM().PTMs[0].Status = 0x81;
    form->CMDStep_Click();
    form->ServeRunRequests();  // the step refreshes the views
    form->Poll();
    const RegisterBoxes& r = form->Registers;
    EXPECT_EQ(r.RegA, "12");
    EXPECT_EQ(r.RegPC, "C002");
    EXPECT_EQ(r.DBugCC, core::MakeBin8(Regs().ComposeCC()));
    EXPECT_EQ(form->TotalCyclesOut, std::to_string(Regs().TotalCycles));
    // The cost of the last instruction alone, here the immediate LDA.
    EXPECT_EQ(form->InstructionCyclesOut, "2");
    EXPECT_EQ(form->PIAs[1].PIACRegABin, "00111100");
    EXPECT_EQ(form->PIAs[6].PIAPerInB, "10100101");
    EXPECT_EQ(form->PIAs[6].PIACB2, "1");
    EXPECT_EQ(form->PTMs[1].PTMLatch[2], "1234");
    EXPECT_EQ(form->PTMs[1].PTMCtrlReg[0], "82");
    EXPECT_EQ(form->PTMs[1].PTMBin[0], "10000010");
    EXPECT_EQ(form->PTMs[0].PTMStatusBin, "10000001");
    EXPECT_EQ(form->NECSByte, "00");

    // The NEC serial frame shows the receiver's last byte and its lines.
    sound.necSerial = {.Byte = 0x2D, .Reset = 1, .Data = 0, .Clock = 1};
    Board().UpdateDebug();
    form->Poll();
    EXPECT_EQ(form->NECSByte, "2D");
    EXPECT_EQ(form->NECSReset, "1");
    EXPECT_EQ(form->NECSData, "0");
    EXPECT_EQ(form->NECSClock, "1");

    // Edits survive until the next refresh overwrites them.
    form->Registers.RegA = "FF";
    // No refresh has come since the last Poll, so this one must copy nothing. Without that rule,
    // typing into a box would be undone on the next frame, before Apply could read it.
    form->Poll();
    EXPECT_EQ(form->Registers.RegA, "FF");
    Board().UpdateDebug();
    form->Poll();
    EXPECT_EQ(form->Registers.RegA, "12");

    // With the per-access work off the refresh leaves the window alone.
    emu->Debug.DebugDisabled[0] = 1;
    form->Registers.RegA = "FF";
    Board().UpdateDebug();
    form->Poll();
    EXPECT_EQ(form->Registers.RegA, "FF");
}

}  // namespace
}  // namespace orvex::mpu4::test
