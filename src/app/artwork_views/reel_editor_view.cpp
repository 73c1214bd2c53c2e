// "Reel Editor": geometry, the symbol palette, the three band views (the
// palette's symbols are dragged onto the normal reel), the lamp mask, the
// masking tools and the exits; and its "Reel Position" window.

#include <imgui.h>

#include <algorithm>
#include <cfloat>

#include "app/artwork_views/artwork_views.h"

namespace orvex::app::artwork_views {

namespace {

// Draws the reel editing window and its position picker from the state held in reelEditor_, and
// turns the user's actions back into changes to it. Preview pictures are refilled when the
// editor's version number moves, so unchanged frames reuse them. Text boxes, the masking method
// and the position choice write to the editor at once, while work that needs an artwork context is
// wrapped by run and passed to defer_. A palette symbol travels as its slot number in a drag
// payload, and dropping it on the first band queues DropSymbol.
void TextBox(const char* label, std::string& text, float width = 48.0f) {
    char buffer[32] = {};
    // At most 31 characters are taken, and the zero-filled buffer supplies the terminator that
    // copy does not write.
    text.copy(buffer, sizeof buffer - 1);
    ImGui::SetNextItemWidth(width);
    // The string is replaced only when an edit is reported, so a longer text stays whole until the
    // user types in its box.
    if (ImGui::InputText(label, buffer, sizeof buffer)) text = buffer;
}

// Returns true only in a frame where an entry is picked, and writes chosen only then. A selected
// index outside the list, such as -1, gives an empty preview instead of an out-of-range read.
bool Combo(const char* label, int32_t selected, const std::vector<std::string>& items,
           int32_t& chosen) {
    bool picked = false;
    const char* shown =
        selected >= 0 && size_t(selected) < items.size() ? items[size_t(selected)].c_str() : "";
    ImGui::SetNextItemWidth(160.0f);
    if (ImGui::BeginCombo(label, shown)) {
        for (size_t i = 0; i < items.size(); ++i)
            if (ImGui::Selectable(items[i].c_str(), int32_t(i) == selected)) {
                chosen = int32_t(i);
                picked = true;
            }
        ImGui::EndCombo();
    }
    return picked;
}

// The position in this list is cast to BandView when a menu entry is picked, so the order has to
// follow that enum.
constexpr std::array<const char*, 4> kViewNames = {"Normal Reel", "Masked Back Reel",
                                                   "Masked Symbol Reel", "Lamp Mask"};

}  // namespace

void ArtworkViews::OpenReelEditor(int32_t reel) {
    if (!reelEditor_.Open(Context(), reel)) return;
    // Storing a number one below the current version makes the next draw see a difference and
    // refill the previews. With Version() at 7, 6 is stored and the comparison in DrawReelEditor
    // succeeds.
    reelVersion_ = reelEditor_.Version() - 1;
}

void ArtworkViews::DrawReelEditor() {
    artwork::ReelBandEditor& m = reelEditor_;
    // Bands and palette slots are refilled together on a version change, so an edit that leaves
    // the version alone does not reach the previews.
    if (m.Version() != reelVersion_) {
        reelVersion_ = m.Version();
        for (size_t v = 0; v < bandPreviews_.size(); ++v)
            bandPreviews_[v].Set(m.View(artwork::BandView(v)));
        for (int32_t s = 0; s < artwork::kPaletteSlots; ++s)
            palettePreviews_[size_t(s)].Set(m.Slot(s));
    }
    auto run =
        [this](
            std::function<void(artwork::ReelBandEditor&, const artwork::ArtworkContext&)> command) {
            // Context() is evaluated when the command runs, not when the button is drawn, so the
            // command sees the context of that moment.
            defer_([this, command] { command(reelEditor_, Context()); });
        };
    bool open = true;
    ImGui::SetNextWindowSize(ImVec2(900.0f, 640.0f), ImGuiCond_FirstUseEver);
    // ImGui takes the window's identity from the part starting at ###, so the caption can change
    // without the window losing its place or size.
    const std::string title = m.Caption() + "###ReelEditFrm";
    if (ImGui::Begin(title.c_str(), &open, ImGuiWindowFlags_MenuBar)) {
        if (ImGui::BeginMenuBar()) {
            for (const char* menu : {"Load", "Export", "Delete"}) {
                if (!ImGui::BeginMenu(menu)) continue;
                for (size_t v = 0; v < kViewNames.size(); ++v) {
                    if (!ImGui::MenuItem(kViewNames[v])) continue;
                    const auto view = artwork::BandView(v);
                    // The first letter is enough to tell Load, Export and Delete apart later, and
                    // it is captured by value because the command outlives this loop. Another menu
                    // here would need its own initial.
                    const char kind = menu[0];
                    run([view, kind](artwork::ReelBandEditor& e, const artwork::ArtworkContext& c) {
                        if (kind == 'L') e.MenuLoad(c, view);
                        if (kind == 'E') e.MenuExport(c, view);
                        if (kind == 'D') e.MenuDelete(c, view);
                    });
                }
                ImGui::EndMenu();
            }
            ImGui::EndMenuBar();
        }
        ImGui::BeginGroup();
        ImGui::TextUnformatted("Reel Image Controls");
        TextBox("Num Symbols", m.NumSymIn);
        TextBox("Symbol Height", m.SymH);
        TextBox("Symbol Width", m.SymW);
        TextBox("Lamp Mask H", m.MaskH);
        TextBox("Lamp Mask W", m.MaskW);
        if (ImGui::Button("Apply"))
            run([](artwork::ReelBandEditor& e, const artwork::ArtworkContext& c) { e.Apply(c); });

        // Until FramesEnabled() holds, the masking tools are greyed out. The geometry boxes and
        // Apply stand above this block and stay usable meanwhile.
        ImGui::BeginDisabled(!m.FramesEnabled());
        ImGui::Separator();
        ImGui::TextUnformatted("Reel Masking Tools");
        if (ImGui::RadioButton("1: Reel At Once", m.MethodOpt == 0)) m.MethodOpt_Click(0);
        if (ImGui::RadioButton("2: Symbol At Once", m.MethodOpt == 1)) m.MethodOpt_Click(1);
        ImGui::TextUnformatted("Background Colour");
        // The ## suffix is hidden but counts towards the ImGui ID, which keeps this R box apart
        // from the transparency one below.
        TextBox("R##bg", m.Background[0], 36.0f);
        ImGui::SameLine();
        TextBox("G##bg", m.Background[1], 36.0f);
        ImGui::SameLine();
        TextBox("B##bg", m.Background[2], 36.0f);
        ImGui::TextUnformatted("Transparency colour");
        TextBox("R##tr", m.Transparency[0], 36.0f);
        ImGui::SameLine();
        TextBox("G##tr", m.Transparency[1], 36.0f);
        ImGui::SameLine();
        TextBox("B##tr", m.Transparency[2], 36.0f);
        if (ImGui::Button("Suggest"))
            run([](artwork::ReelBandEditor& e, const artwork::ArtworkContext& c) { e.Suggest(c); });
        ImGui::SameLine();
        if (ImGui::Button("Create"))
            run([](artwork::ReelBandEditor& e, const artwork::ArtworkContext& c) { e.Create(c); });
        ImGui::Separator();
        ImGui::TextUnformatted("Reel Lamp Mask");
        bandPreviews_[3].Draw(160.0f, 200.0f);
        ImGui::EndDisabled();
        ImGui::Separator();
        ImGui::TextUnformatted("Exit Options");
        // The disabled block is reopened for this one button, so saving needs FramesEnabled()
        // while leaving without saving stays possible at any time.
        ImGui::BeginDisabled(!m.FramesEnabled());
        if (ImGui::Button("Exit and Save"))
            run([this](artwork::ReelBandEditor& e, const artwork::ArtworkContext& c) {
                e.ExitSave(c, this);
            });
        ImGui::EndDisabled();
        ImGui::SameLine();
        if (ImGui::Button("Exit no Save")) defer_([this] { reelEditor_.ExitNoSave(); });
        ImGui::EndGroup();

        ImGui::SameLine();
        ImGui::BeginGroup();
        ImGui::BeginDisabled(!m.FramesEnabled());
        ImGui::TextUnformatted("Reel Symbol Images");
        // Both combos share this variable, which is fine because each reads it only after its own
        // pick and the queued command captures a copy.
        int32_t chosen = -1;
        const artwork::GfxLibraryCatalogue& cat = m.Library().Catalogue;
        if (Combo("Select Catagory", m.Category(), cat.CatNames, chosen))
            defer_([this, chosen] { reelEditor_.CatCombo_Click(chosen); });
        // The list follows the category the editor holds now. A category picked just above is
        // still queued, so its sub categories appear once that command has run.
        if (Combo("Select Sub Catagory", m.SubCategory(), cat.SubsOf(m.Category()), chosen))
            defer_([this, chosen] { reelEditor_.SubCombo_Click(chosen); });
        // Four columns of two, filled column by column.
        for (int32_t row = 0; row < 2; ++row) {
            for (int32_t col = 0; col < 4; ++col) {
                // Rows are drawn first but slots count down the columns: the top row shows 0, 2,
                // 4, 6 and the bottom row 1, 3, 5, 7. Column 2, row 1 gives 2 * 2 + 1 = 5.
                const int32_t slot = col * 2 + row;
                if (col > 0) ImGui::SameLine();
                // Every child below is called "slot", so the slot number on the ID stack is what
                // keeps them distinct.
                ImGui::PushID(slot);
                ImGui::BeginChild("slot", ImVec2(102.0f, 62.0f), true,
                                  ImGuiWindowFlags_NoScrollbar);
                palettePreviews_[size_t(slot)].Draw(100.0f, 60.0f);
                ImGui::EndChild();
                // The source attaches to the child just ended, so nothing may be drawn between the
                // two calls.
                if (ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceAllowNullID)) {
                    // ImGui copies the bytes, so the loop variable may go out of scope during the
                    // drag. The drop target reads them back as an int32_t, and both ends must
                    // agree on that type and on the name.
                    ImGui::SetDragDropPayload("ReelSymbol", &slot, sizeof slot);
                    ImGui::Text("Symbol %d", slot + 1);
                    ImGui::EndDragDropSource();
                }
                ImGui::PopID();
            }
        }
        ImGui::BeginDisabled(!m.SymbolScrollEnabled());
        int32_t scroll = m.SymbolScroll();
        ImGui::SetNextItemWidth(420.0f);
        // An upper end of at least 1 keeps the slider's range from collapsing when there is
        // nothing to scroll.
        if (ImGui::SliderInt("##symbolscroll", &scroll, 0, std::max(1, m.SymbolScrollMax()), ""))
            defer_([this, scroll] { reelEditor_.SymbolScroll_Change(scroll); });
        ImGui::EndDisabled();
        ImGui::TextUnformatted("To import symbols please use the graphics library.");
        ImGui::Separator();
        ImGui::TextUnformatted("Reels");
        // The bar moves the three canvases together, one symbol a step.
        const int32_t barStyle = m.BandScrollStyle();
        const float barSize = 16.0f;
        if (barStyle == 0) {
            int32_t v = m.BandScroll;
            if (ImGui::VSliderInt("##VScroll1", ImVec2(barSize, 401.0f), &v, 1, m.BandScrollMax(),
                                  ""))
                defer_([this, v] { reelEditor_.BandScroll = v; });
            ImGui::SameLine();
        }
        // The horizontal bar is drawn after the child, so its height and one item gap are set
        // aside first. The negative child height below means "stop this far above the bottom"; in
        // style 0 the height is 401 + 16 = 417 instead.
        const float barRoom = barStyle == 1 ? barSize + ImGui::GetStyle().ItemSpacing.y : 0.0f;
        ImGui::BeginChild("bands", ImVec2(0.0f, barStyle == 0 ? 401.0f + barSize : -barRoom), true,
                          ImGuiWindowFlags_HorizontalScrollbar |
                              (barStyle >= 0 ? ImGuiWindowFlags_NoScrollWithMouse : 0));
        // With a bar in use, the scroll position is set again every frame from BandScroll, so the
        // bar decides it and the child's own scrolling does not last.
        if (barStyle >= 0) {
            const float label = ImGui::GetTextLineHeightWithSpacing();
            const ImVec2 room = ImGui::GetContentRegionAvail();
            // This is the visible length along the scrolling axis. Vertical bands lose one text
            // line to the label above them, so that is taken off first.
            const auto window = int32_t(barStyle == 0 ? room.y - label : room.x);
            // A negative offset is raised to 0, the start of the band.
            const auto offset = float(std::max(0.0, m.BandOffset(window)));
            if (barStyle == 0)
                ImGui::SetScrollY(offset);
            else
                ImGui::SetScrollX(offset);
        }
        static constexpr std::array<const char*, 3> kLabels = {"Normal Reel", "Masked Backing",
                                                               "Masked Symbol"};
        for (size_t v = 0; v < 3; ++v) {
            // Vertical bands stand side by side, horizontal ones one under another.
            if (v > 0 && barStyle != 1) ImGui::SameLine();
            ImGui::BeginGroup();
            ImGui::TextUnformatted(kLabels[v]);
            const artwork::Picture& band = m.View(artwork::BandView(v));
            bandPreviews_[v].Draw(float(band.Width()), float(band.Height()));
            // An empty band still takes up 80 by 80, which gives the first one an area to drop a
            // symbol on.
            if (bandPreviews_[v].Empty()) ImGui::Dummy(ImVec2(80.0f, 80.0f));
            ImGui::EndGroup();
            // The group just ended counts as the last item, so the label and the picture together
            // accept the drop.
            if (v == 0 && ImGui::BeginDragDropTarget()) {
                if (const ImGuiPayload* payload = ImGui::AcceptDragDropPayload("ReelSymbol")) {
                    const int32_t slot = *static_cast<const int32_t*>(payload->Data);
                    run([slot](artwork::ReelBandEditor& e, const artwork::ArtworkContext& c) {
                        e.DropSymbol(c, slot);
                    });
                }
                ImGui::EndDragDropTarget();
            }
            // The normal reel's right-click menu; its one entry does nothing.
            if (v == 0 && ImGui::BeginPopupContextItem("PopUpFormat")) {
                ImGui::MenuItem("Add Symbol To Reel");
                ImGui::EndPopup();
            }
        }
        ImGui::EndChild();
        if (barStyle == 1) {
            int32_t v = m.BandScroll;
            ImGui::SetNextItemWidth(-1.0f);
            if (ImGui::SliderInt("##HScroll1", &v, 1, m.BandScrollMax(), ""))
                defer_([this, v] { reelEditor_.BandScroll = v; });
        }
        ImGui::EndDisabled();
        ImGui::EndGroup();
    }
    ImGui::End();
    // The title bar's close button takes the same path as "Exit no Save".
    if (!open) defer_([this] { reelEditor_.ExitNoSave(); });

    // The picker is a window of its own, drawn after the editor's End, so it still appears when
    // the editor is collapsed.
    if (m.PositionShown()) {
        // The window sizes itself to its options, which are narrower than
        // its caption; it stays wide enough for the caption to be read.
        const ImGuiStyle& style = ImGui::GetStyle();
        // The title bar holds the collapse arrow, the caption and the close
        // button.
        const float captionWidth = ImGui::CalcTextSize("Reel Position").x +
                                   ImGui::GetFontSize() * 2.0f + style.FramePadding.x * 4.0f +
                                   style.ItemInnerSpacing.x * 2.0f;
        // The constraint applies to the next Begin only, so it has to stay directly in front of
        // it.
        ImGui::SetNextWindowSizeConstraints(ImVec2(captionWidth, 0.0f), ImVec2(FLT_MAX, FLT_MAX));
        bool keep = true;
        if (ImGui::Begin("Reel Position###PositionSelectFrm", &keep,
                         ImGuiWindowFlags_AlwaysAutoResize)) {
            for (int32_t k = 0; k < m.PositionCount(); ++k) {
                // Options 0 to 31 read "Pos 1" to "Pos 32". From 32 on the label is hidden, as in
                // "##pos32", yet still gives each button its own ID.
                const std::string caption =
                    k < 32 ? "Pos " + std::to_string(k + 1) : "##pos" + std::to_string(k);
                if (ImGui::RadioButton(caption.c_str(), m.PositionSelectOpt == k))
                    m.PositionSelectOpt = k;
            }
            if (ImGui::Button("Ok"))
                run([](artwork::ReelBandEditor& e, const artwork::ArtworkContext& c) {
                    e.PositionOk(c);
                });
        }
        ImGui::End();
        // Closing acts on the editor at once and skips PositionOk, unlike the Ok button, whose
        // work is queued.
        if (!keep) m.PositionClose();
    }
}

}  // namespace orvex::app::artwork_views
