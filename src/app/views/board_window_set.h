#pragma once
// What the views of two boards' hardware, switch and configuration windows
// have in common: the windows' names, which of each board's windows are
// shown, the hardware windows' run buttons, register unlock and run
// requests, and commands run now or handed to the top-level loop. Each view
// keeps its models and the rest of its drawing.

#include <imgui.h>

#include <array>
#include <functional>
#include <initializer_list>
#include <span>
#include <string_view>
#include <utility>

#include "app/views/form_widgets.h"

namespace orvex::app::views {

enum class BoardWindow { HW, IO, Config };

template <class Kind>
struct BoardWindowName {
    std::string_view name;
    Kind kind;
    BoardWindow which;
};

template <class Kind>
const BoardWindowName<Kind>* FindBoardWindow(std::span<const BoardWindowName<Kind>> names,
                                             std::string_view window) {
    for (const BoardWindowName<Kind>& n : names)
        if (n.name == window) return &n;
    return nullptr;
}

// Which of a board's three windows are shown; ImGui closes a window through
// the flag it is drawn with.
struct ShownWindows {
    bool hwShown = false, ioShown = false, configShown = false;

    bool& Of(BoardWindow which) {
        return which == BoardWindow::HW   ? hwShown
               : which == BoardWindow::IO ? ioShown
                                          : configShown;
    }
    bool Of(BoardWindow which) const { return const_cast<ShownWindows*>(this)->Of(which); }
    bool Any() const { return hwShown || ioShown || configShown; }
};

// `Slot` is a board's windows: ShownWindows and the hardware model `hw`.
template <class Kind, class Slot>
class BoardWindowSet {
  public:
    using Command = std::function<void()>;
    using Name = BoardWindowName<Kind>;

    void Hide(std::string_view window) {
        if (const Name* n = Find(window)) SlotOf(n->kind).Of(n->which) = false;
    }
    bool Shown(std::string_view window) const {
        const Name* n = Find(window);
        return n != nullptr && SlotOf(n->kind).Of(n->which);
    }
    bool AnyShown() const { return slots_[0].Any() || slots_[1].Any(); }
    // The hardware windows' buttons only queue requests, served here between
    // board slices.
    void ServeRunRequests() {
        for (Slot& slot : slots_)
            if (slot.hw && slot.hw->RunRequestsPending()) slot.hw->ServeRunRequests();
    }

  protected:
    // `kinds` are the two boards in the order they are drawn.
    BoardWindowSet(std::span<const Name> names, std::array<Kind, 2> kinds,
                   std::function<void(Command)> defer)
        : names_(names), kinds_(kinds), defer_(std::move(defer)) {}

    const Name* Find(std::string_view window) const { return FindBoardWindow(names_, window); }
    const std::array<Kind, 2>& Kinds() const { return kinds_; }
    Slot& SlotOf(Kind kind) { return slots_[kind == kinds_[0] ? 0 : 1]; }
    const Slot& SlotOf(Kind kind) const { return slots_[kind == kinds_[0] ? 0 : 1]; }
    // A model's handler may ask a question, so it runs outside the frame
    // when the application gives a way there.
    void Later(Command command) {
        if (defer_)
            defer_(std::move(command));
        else
            command();
    }

    // The hardware window's run buttons on one line; each click is queued
    // for the model found again when it runs (the window may be gone).
    template <class Model>
    void RunButtons(Kind kind,
                    std::initializer_list<std::pair<const char*, void (Model::*)()>> buttons) {
        bool first = true;
        for (const auto& [caption, click] : buttons) {
            if (!std::exchange(first, false)) ImGui::SameLine();
            if (ImGui::Button(caption, ImVec2(60, 0)))
                Later([this, kind, click = click] {
                    if (Model* model = SlotOf(kind).hw.get()) (model->*click)();
                });
        }
    }
    // "Unlock" on light green while the registers may be edited, light red
    // while they are locked, and "Apply" beside it while unlocked.
    template <class Model>
    void UnlockAndApply(Kind kind, Model& form) {
        const ImU32 back = form.RegUnlock.Value() != 0 ? IM_COL32(0xC0, 0xFF, 0xC0, 0xFF)
                                                       : IM_COL32(0xFF, 0xC0, 0xC0, 0xFF);
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const float height = ImGui::GetFrameHeight();
        const ImVec2 size(height + ImGui::GetStyle().ItemInnerSpacing.x +
                              ImGui::CalcTextSize("Unlock").x,
                          height);
        ImGui::GetWindowDrawList()->AddRectFilled(at, ImVec2(at.x + size.x, at.y + size.y), back);
        ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(0, 0, 0, 0xFF));
        CheckBox("Unlock", form.RegUnlock);
        ImGui::PopStyleColor();
        if (!form.ApplyShown()) return;
        ImGui::SameLine();
        if (ImGui::Button("Apply"))
            Later([this, kind] {
                if (Model* model = SlotOf(kind).hw.get()) model->RegisterApply_Click();
            });
    }

  private:
    std::span<const Name> names_;
    std::array<Kind, 2> kinds_;
    std::function<void(Command)> defer_;
    std::array<Slot, 2> slots_;
};

}  // namespace orvex::app::views
