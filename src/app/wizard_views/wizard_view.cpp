/*
 * Draws the wizard window from the form model on each frame and turns button clicks into queued
 * calls on that model. Draw shows either the start menu or, through DrawPage, the page the form is
 * on, built from a few helpers that place labels, boxes and buttons on numbered rows. Text boxes,
 * combos and checkboxes write into form_.Answers during the frame, while page changes, browsing
 * and unloading wait in the defer queue. The layout build is queued the same way, from the page
 * that lists its progress.
 */
#include "app/wizard_views/wizard_view.h"

#include <imgui.h>

#include <array>
#include <string>

#include "app/views/window_fit.h"

namespace orvex::app::wizard_views {

namespace {

using wizard::RomKind;
using wizard::WizardPage;

// Fixed places, in window pixels, so that every page lies where the last one did.
constexpr float kWindowW = 640.0f;
constexpr float kWindowH = 480.0f;
constexpr float kLabelX = 12.0f;
constexpr float kFieldX = 190.0f;
constexpr float kFieldW = 280.0f;
// Fields end at 190 + 280 = 470, which leaves a gap of 10 before the Browse buttons.
constexpr float kBrowseX = 480.0f;
constexpr float kRowY0 = 76.0f;
constexpr float kRowH = 30.0f;
const ImVec2 kButton{80.0f, 26.0f};
const ImVec2 kOkPos{540.0f, 440.0f};
const ImVec2 kBackPos{450.0f, 440.0f};
const ImVec2 kClearAllPos{12.0f, 440.0f};

// Row 0 lies at 76, row 5 at 226 and row 10 at 376. Row 11 ends at 436, just above the bottom
// buttons at 440, so it is the last that fits.
float RowY(int row) {
    return kRowY0 + kRowH * float(row);
}

// The text sits 4 pixels lower than the row so that it lines up with the text inside a framed box
// on the same row. Both ends of the view are passed because it need not end in a zero.
void Label(int row, std::string_view text, float x = kLabelX) {
    ImGui::SetCursorPos(ImVec2(x, RowY(row) + 4.0f));
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
}

void Note(float y, std::string_view text) {
    ImGui::SetCursorPos(ImVec2(kLabelX, y));
    // The wrap position is measured from the window's left edge, so notes break 20 pixels short of
    // the right one.
    ImGui::PushTextWrapPos(kWindowW - 20.0f);
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopTextWrapPos();
}

// A text box over a string; `max` characters at most. True when activated.
bool TextBox(const char* id, std::string& value, float x, float y, float width, size_t max = 255,
             bool readOnly = false) {
    // The buffer is refilled from the string on each frame and starts zeroed, so the copied text
    // is terminated. InputText is told a size of max + 1 to count that zero, so max must not
    // exceed 1023.
    std::array<char, 1024> buffer{};
    value.copy(buffer.data(), std::min(value.size(), std::min(max, buffer.size() - 1)));
    ImGui::SetCursorPos(ImVec2(x, y));
    ImGui::SetNextItemWidth(width);
    const ImGuiInputTextFlags flags = readOnly ? ImGuiInputTextFlags_ReadOnly : 0;
    // The string changes only on an edit. A value longer than max is shown cut, and stays whole in
    // the model until the user types in the box.
    if (ImGui::InputText(id, buffer.data(), max + 1, flags)) value = buffer.data();
    // True just on the frame the box becomes active, not while it stays so; DrawNotes relies on
    // this to catch the first click.
    return ImGui::IsItemActivated();
}

void Combo(const char* id, int32_t& index, int row, const auto& items) {
    ImGui::SetCursorPos(ImVec2(kFieldX, RowY(row)));
    ImGui::SetNextItemWidth(kFieldW);
    // An index outside the list, such as -1, counts as nothing chosen and shows "Select"; the
    // index is left as it is until the user picks an item.
    const bool picked = index >= 0 && size_t(index) < items.size();
    const std::string shown = picked ? std::string(items[size_t(index)]) : std::string("Select");
    if (ImGui::BeginCombo(id, shown.c_str())) {
        for (size_t i = 0; i < items.size(); ++i) {
            // The position after ## is not displayed, but keeps two items with the same text apart
            // for ImGui.
            const std::string item = std::string(items[i]) + "##" + std::to_string(i);
            if (ImGui::Selectable(item.c_str(), int32_t(i) == index)) index = int32_t(i);
        }
        ImGui::EndCombo();
    }
}

bool ButtonAt(const char* caption, ImVec2 pos, ImVec2 size = kButton) {
    ImGui::SetCursorPos(pos);
    return ImGui::Button(caption, size);
}

}  // namespace

// Queued commands run after the drawing code has returned, so the lambdas passed here must copy
// loop variables and other locals; capturing them by reference would leave them dangling. They
// also hold this, so the view must outlive the queue's run.
void WizardView::Command(std::function<void()> command) {
    defer_(std::move(command));
}

void WizardView::Draw() {
    if (!form_.Loaded()) return;
    // The page is on screen: the build it asked for runs after this frame.
    if (form_.Page() == WizardPage::MakeLayoutFrame && form_.TakeBuildRequest()) defer_(runBuild_);
    bool open = true;
    ImGui::SetNextWindowPos(views::BelowKeptRows(ImVec2(40.0f, 60.0f)), ImGuiCond_FirstUseEver);
    // Forced on each frame, since the controls are placed by fixed pixel positions and would not
    // follow another size.
    ImGui::SetNextWindowSize(ImVec2(kWindowW, kWindowH), ImGuiCond_Always);
    if (ImGui::Begin("Wizards###WizardForm", &open,
                     ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse)) {
        const wizard::PageCaption caption = wizard::CaptionOf(form_.Page());
        ImGui::SetCursorPos(ImVec2(kLabelX, 34.0f));
        ImGui::TextUnformatted(caption.caption.data(),
                               caption.caption.data() + caption.caption.size());
        if (!caption.step.empty()) {
            ImGui::SetCursorPos(ImVec2(kWindowW - 90.0f, 34.0f));
            ImGui::TextUnformatted(caption.step.data(), caption.step.data() + caption.step.size());
        }
        // Pages reuse ids: "##rom0" is on the program, sound and dot matrix pages alike. The page
        // number in the id stack keeps them apart, so a box being edited on one page does not hand
        // its editing state to the next.
        ImGui::PushID(static_cast<int>(form_.Page()));
        if (form_.Page() == WizardPage::WizardFrame)
            DrawStart();
        else
            DrawPage();
        ImGui::PopID();
    }
    ImGui::End();
    // Unloading is queued too, so the form is not torn down in the frame that drew it.
    if (!open) Command([this] { form_.Unload(); });
}

void WizardView::DrawStart() {
    const ImVec2 size{260.0f, 30.0f};
    ImGui::BeginDisabled(!form_.NewClassicEnabled());
    if (ButtonAt("New Layout Wizard", ImVec2(kLabelX, RowY(0)), size))
        Command([this] { form_.NewClassicCMD_Click(); });
    ImGui::EndDisabled();
    ImGui::BeginDisabled(!form_.RomToolsEnabled());
    static constexpr std::array<std::pair<const char*, RomKind>, 3> kTools = {
        {{"Change Prog ROMs", RomKind::Program},
         {"Change Snd ROMs", RomKind::Sound},
         {"Change Dot Matrix ROMs", RomKind::DotMatrix}}};
    for (size_t i = 0; i < kTools.size(); ++i) {
        const RomKind kind = kTools[i].second;
        // Row 1 stays empty as a gap: the three tools take rows 2 to 4, below the layout wizard's
        // button on row 0.
        if (ButtonAt(kTools[i].first, ImVec2(kLabelX, RowY(int(i) + 2)), size))
            Command([this, kind] { form_.ChangeROMsCmd_Click(kind); });
    }
    ImGui::EndDisabled();
}

void WizardView::DrawNotes() {
    // The first click empties the example text: the box is drawn anew under
    // another id, so it does not keep editing the text it was showing.
    std::string& notes = form_.Answers.MachineNotes;
    // The text itself tells whether the box still holds the example; no separate flag is kept.
    const bool example = notes == wizard::kMachineNotesExample;
    // Set by the click on the previous frame. The request must come right before the box, as it
    // applies to the next widget; without it the box under its new id would open without the
    // cursor the click had placed.
    if (focusNotes_) {
        ImGui::SetKeyboardFocusHere();
        focusNotes_ = false;
    }
    if (TextBox(example ? "##notesExample" : "##notes", notes, kLabelX, RowY(5), kWindowW - 40.0f,
                1023) &&
        example) {
        // Called directly rather than queued, so the next frame already sees the changed text,
        // picks the other id and takes the focus.
        form_.MachineNotes_Click();
        focusNotes_ = true;
    }
}

void WizardView::DrawPage() {
    wizard::WizardAnswers& a = form_.Answers;
    const WizardPage page = form_.Page();
    bool okBack = true;
    // Draws one box per slot, with `first` choosing which part of the kind's array is shown. With
    // first = 4, slot 1 edits box 5 and is labelled "1"; with first = 0 it edits box 1 and is
    // labelled "ROM 1". The boxes are read-only, so a path changes through Browse or Clear All.
    auto romPage = [&](RomKind kind, int32_t first, std::string_view note) {
        std::array<std::string, wizard::kRomBoxes>& boxes = a.Boxes(kind);
        for (int32_t slot = 0; slot < wizard::kRomSlots; ++slot) {
            const int32_t box = first + slot;
            Label(slot, first == 0 ? "ROM " + std::to_string(slot) : std::to_string(slot));
            const std::string id = "##rom" + std::to_string(box);
            TextBox(id.c_str(), boxes[size_t(box)], kFieldX, RowY(slot), kFieldW, 255, true);
            const std::string browse = "Browse##" + std::to_string(box);
            if (ButtonAt(browse.c_str(), ImVec2(kBrowseX, RowY(slot))))
                Command([this, kind, box] { form_.BrowseRom(kind, box); });
        }
        if (!note.empty()) Note(RowY(5), note);
        if (ButtonAt("Clear All", kClearAllPos)) Command([this, kind] { form_.ClearAll(kind); });
    };
    // The row number also forms the ImGui ids, so a page must not use the same row twice. The box
    // starts 60 pixels further left and is 60 wider than a normal field, leaving room for long
    // paths; it still ends at 470, before the button at 500.
    auto pictureRow = [&](int row, std::string_view label, std::string& value,
                          std::function<void()> browse) {
        Label(row, label);
        const std::string id = "##pic" + std::to_string(row);
        TextBox(id.c_str(), value, kFieldX - 60.0f, RowY(row), kFieldW + 60.0f, 1023, true);
        const std::string button = "Browse##pic" + std::to_string(row);
        if (ButtonAt(button.c_str(), ImVec2(kBrowseX + 20.0f, RowY(row))))
            Command(std::move(browse));
    };

    switch (page) {
        case WizardPage::Classic1:
            Label(0, "Author Name");
            TextBox("##author", a.AuthorNameTxt, kFieldX, RowY(0), kFieldW);
            Label(1, "Save File Name");
            TextBox("##file", a.SaveFileNameTxt, kFieldX, RowY(1), kFieldW);
            break;
        case WizardPage::Classic2:
            Label(0, "Machine Name");
            TextBox("##machine", a.MachineNameTxt, kFieldX, RowY(0), kFieldW);
            Label(1, "Manufacturer");
            Combo("##maker", a.ManuCombo, 1, wizard::ManufacturerList);
            Label(2, "Year Built");
            Combo("##year", a.ManuYearCombo, 2, wizard::YearList());
            Label(3, "Tech Type");
            Combo("##tech", a.TechCombo, 3, wizard::WizardTechList);
            Note(RowY(4), "Any notes about the machine, NOT notes about the layout.");
            DrawNotes();
            break;
        case WizardPage::Classic3:
            TextBox("##thanks", a.ThanksTxt, kLabelX, RowY(0), kWindowW - 40.0f, 1023);
            Note(RowY(1), "This can be updated later, and may be left blank.");
            break;
        case WizardPage::Classic4: romPage(RomKind::Program, 0, ""); break;
        case WizardPage::Classic5:
            romPage(RomKind::Sound, 0, "Leave Blank if no Sound ROMs on this machine");
            break;
        case WizardPage::Classic6:
            romPage(RomKind::DotMatrix, 0, "Leave Blank if no Dot Matrix on this machine");
            break;
        // The three change pages work on the same arrays as Classic4 to Classic6, but from box 4
        // on, so what is picked here does not overwrite the boxes before it.
        case WizardPage::ChangeProgFrame: romPage(RomKind::Program, 4, ""); break;
        case WizardPage::ChangeSndFrame: romPage(RomKind::Sound, 4, ""); break;
        case WizardPage::ChangeDotMatrixFrame: romPage(RomKind::DotMatrix, 4, ""); break;
        // Height comes before width in both rows. The values stay text of at most four characters,
        // and nothing here checks that they are digits.
        case WizardPage::Classic7:
            Label(0, "Native Resolution  H");
            TextBox("##layh", a.LayHeightTxt, kFieldX, RowY(0), 60.0f, 4);
            Label(0, "W", kFieldX + 80.0f);
            TextBox("##layw", a.LayWidthTxt, kFieldX + 100.0f, RowY(0), 60.0f, 4);
            Label(1, "Machine Size  H");
            TextBox("##mach", a.MachineHTxt, kFieldX, RowY(1), 60.0f, 4);
            Label(1, "W", kFieldX + 80.0f);
            TextBox("##macw", a.MachineWTxt, kFieldX + 100.0f, RowY(1), 60.0f, 4);
            Note(RowY(3),
                 "Native Resolution is the Height and Width of the screen resolution that the "
                 "layout was designed to be viewed on");
            Note(RowY(5), "Machine Size is the Height and Width of the machine in pixels");
            break;
        case WizardPage::Classic8:
            Label(0, "Stake");
            Combo("##stake", a.StakeKeyCombo, 0, wizard::StakeKeyList);
            Label(1, "Prize");
            Combo("##prize", a.JPKeyCombo, 1, wizard::PrizeKeyList);
            Label(2, "Percent");
            Combo("##percent", a.PercentKeyCombo, 2, wizard::PercentKeyList());
            Note(RowY(4),
                 "These settings may not be possible with the ROMs provided but will be tried "
                 "first.");
            break;
        case WizardPage::Classic9:
            Note(RowY(0), "Do you wish to load...");
            ImGui::SetCursorPos(ImVec2(kLabelX, RowY(1)));
            ImGui::Checkbox("Custom 7 Seg Display  (Step 11/14)", &a.CustomSegsChk);
            ImGui::SetCursorPos(ImVec2(kLabelX, RowY(2)));
            ImGui::Checkbox("Custom Reel Bands  (Step 12/14)", &a.LoadReelBandsChk);
            ImGui::SetCursorPos(ImVec2(kLabelX, RowY(3)));
            ImGui::Checkbox("Custom Backgrounds   (Step 13/14)", &a.CustomBackChk);
            Note(RowY(5),
                 "Custom Alpha Display graphics may be loaded using the editor in the emulator.");
            break;
        case WizardPage::Seg7Frame: {
            // Items 1 to 8 are segments 0 to 7, so item 3 is labelled "Seg2". The item is at once
            // the row, the index into Seg7Txt and the argument of Seg7Browse, so the three must
            // stay in step.
            for (int32_t item = 0; item <= 9; ++item) {
                const std::string label = item == 0   ? std::string("Back")
                                          : item == 9 ? std::string("Glass")
                                                      : "Seg" + std::to_string(item - 1);
                pictureRow(item, label, a.Seg7Txt[size_t(item)],
                           [this, item] { form_.Seg7Browse(item); });
            }
            Note(RowY(10) + 4.0f,
                 "Segments: 7 top, 6 upper right, 5 lower right, 4 bottom, 3 lower left, "
                 "2 upper left, 1 middle, 0 the point");
            break;
        }
        case WizardPage::ReelBandBack:
        case WizardPage::ReelBandSymbols: {
            const bool back = page == WizardPage::ReelBandBack;
            // Both pages share arrays of twelve entries in use: backs at 0 to 5, symbols at 6 to
            // 11. The third reel is therefore item 2 on the first page and item 8 on the second.
            const int32_t first = back ? 0 : 6;
            Label(0, "Num Symbols", 520.0f);
            for (int32_t reel = 0; reel < 6; ++reel) {
                const auto item = size_t(first + reel);
                Label(reel + 1, "Reel " + std::to_string(reel + 1));
                const std::string id = "##band" + std::to_string(item);
                TextBox(id.c_str(), a.ReelTxt[item], 80.0f, RowY(reel + 1), 340.0f, 1023);
                const std::string button = "Browse##band" + std::to_string(item);
                if (ButtonAt(button.c_str(), ImVec2(428.0f, RowY(reel + 1))))
                    Command([this, item] { form_.ReelBrowse(int32_t(item)); });
                const std::string count = "##count" + std::to_string(item);
                // The symbol count can be typed on the back page and is read-only on the symbols
                // page.
                TextBox(count.c_str(), a.ReelMaskedBackNumSymbolsTxt[item], 520.0f, RowY(reel + 1),
                        80.0f, 255, !back);
            }
            break;
        }
        case WizardPage::Classic10: {
            pictureRow(0, "Off Bmp", a.OffBMPTxt, [this] { form_.BrowseOffBmp(); });
            // The four "On" pictures are numbered from 1 on screen but from 0 in the array, and
            // sit on rows 1 to 4 between the "Off" picture and the artwork.
            for (int32_t k = 0; k < 4; ++k)
                pictureRow(k + 1, "On Bmp" + std::to_string(k + 1), a.OnBMPTxt[size_t(k)],
                           [this, k] { form_.BrowseOnBmp(k); });
            pictureRow(5, "Sideart", a.SideArtTxt, [this] { form_.BrowseSideArt(); });
            pictureRow(6, "Intro Art", a.IntroArtTxt, [this] { form_.BrowseIntroArt(); });
            break;
        }
        case WizardPage::Classic11:
            Note(RowY(0),
                 "All the required data has been collected. The emulator will now attempt to "
                 "start the layout and auto configure some layout settings. This may take some "
                 "time in certain cases.");
            break;
        case WizardPage::MakeLayoutFrame: {
            // This page offers neither OK nor Back, so the user cannot step away from it with the
            // page buttons.
            okBack = false;
            ImGui::SetCursorPos(ImVec2(kLabelX, RowY(0)));
            ImGui::BeginChild("MakeLayoutList", ImVec2(kWindowW - 30.0f, 340.0f), true);
            for (const std::string& line : form_.MakeLayoutList)
                ImGui::TextUnformatted(line.c_str());
            // Done on each frame, not just when a line is added, so the list stays at its newest
            // line.
            ImGui::SetScrollHereY(1.0f);
            ImGui::EndChild();
            break;
        }
        // Other pages get no fields of their own, but still the OK and Back buttons below.
        default: break;
    }
    if (!okBack) return;
    if (ButtonAt("OK", kOkPos)) Command([this] { form_.Ok(); });
    const bool tool = page == WizardPage::ChangeProgFrame || page == WizardPage::ChangeSndFrame ||
                      page == WizardPage::ChangeDotMatrixFrame;
    if (ButtonAt(tool ? "<Back" : "Back", kBackPos)) Command([this] { form_.Back(); });
}

}  // namespace orvex::app::wizard_views
