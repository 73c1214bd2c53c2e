#include "platform/window/window_system.h"

#include <algorithm>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <stdexcept>

#include "platform/gfx/gl_device.h"
#include "platform/termination.h"

namespace orvex::platform::window {
namespace {

constexpr const char* kGlslVersion = "#version 330";

void SetGlAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

bool Set(const char* variable) {
    const char* value = SDL_getenv(variable);
    return value != nullptr && *value != '\0';
}

// Without a desktop display SDL falls back to drivers that draw nowhere (or
// onto the console), and the program would run unseen. Unless the user names
// a driver, only the desktop drivers whose display is set are tried.
void StartVideo() {
    const bool named = Set("SDL_VIDEODRIVER");
    std::string drivers;
    if (!named) {
        if (Set("DISPLAY")) drivers = "x11";
        if (Set("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
        if (drivers.empty())
            throw NoDisplayError(
                "cannot open a display: neither DISPLAY nor WAYLAND_DISPLAY is set");
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    // SDL's own handlers would turn SIGTERM and SIGINT into a close of the
    // window, which asks its questions; ours end the program without them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    InstallTerminationHandlers();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) == 0) return;
    const std::string error = SDL_GetError();
    if (named) throw std::runtime_error("SDL could not start: " + error);
    std::string shown;
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        if (!Set(variable)) continue;
        shown += (shown.empty() ? "" : ", ") + std::string(variable) + "=" + SDL_getenv(variable);
    }
    throw NoDisplayError("cannot open a display: " + shown + " cannot be opened (" + error + ")");
}

}  // namespace

WindowSystem::WindowSystem(const std::string& title, int width, int height) {
    gfx::LimitSoftwareRendererThreads();
    StartVideo();
    SetGlAttributes();
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                               height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (window_ == nullptr) {
        std::string error = SDL_GetError();
        SDL_Quit();
        throw std::runtime_error("The window could not be created: " + error);
    }
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // The settings file would land in the working directory.
    io.IniFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    ImGui::StyleColorsClassic();
    // Windows are solid, as the desktop's are: what lies under a window (a
    // list, the panel's display) showing through its pages reads as part of
    // it. A dialog leaves the window around it as it was, menu bar and all;
    // its being modal is shown by the window taking no clicks.
    ImGuiStyle& style = ImGui::GetStyle();
    style.Colors[ImGuiCol_WindowBg].w = 1.0f;
    style.Colors[ImGuiCol_PopupBg].w = 1.0f;
    style.Colors[ImGuiCol_ModalWindowDimBg].w = 0.0f;
    try {
        CreateOwnContext();
    } catch (...) {
        ImGui::DestroyContext();
        SDL_DestroyWindow(window_);
        SDL_Quit();
        throw;
    }
    ImGui_ImplSDL2_InitForOpenGL(window_, ownContext_);
    ImGui_ImplOpenGL3_Init(kGlslVersion);
    imguiGlReady_ = true;
}

WindowSystem::~WindowSystem() {
    DropBackdrop();
    if (device_) {
        device_->SetPresentHook({});
        device_->SetOverlayBottom({});
        device_->SetOverlayDigest({});
    }
    if (imguiGlReady_) ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    DestroyOwnContext();
    SDL_DestroyWindow(window_);
    SDL_Quit();
}

void WindowSystem::CreateOwnContext() {
    SetGlAttributes();
    ownContext_ = SDL_GL_CreateContext(window_);
    if (ownContext_ == nullptr)
        throw std::runtime_error(std::string("OpenGL 3.3 is not available: ") + SDL_GetError());
    SDL_GL_MakeCurrent(window_, ownContext_);
    SDL_GL_SetSwapInterval(1);
}

void WindowSystem::DestroyOwnContext() {
    if (ownContext_ == nullptr) return;
    SDL_GL_DeleteContext(ownContext_);
    ownContext_ = nullptr;
}

void WindowSystem::AttachDevice(gfx::GlDevice& device) {
    // The device made its own context current; ImGui's objects live in ours,
    // and deleting them by name there would delete the device's instead.
    if (ownContext_ != nullptr) SDL_GL_MakeCurrent(window_, ownContext_);
    if (imguiGlReady_) ImGui_ImplOpenGL3_Shutdown();
    imguiGlReady_ = false;
    DestroyOwnContext();
    SDL_GL_MakeCurrent(window_, device.Context());
    ImGui_ImplOpenGL3_Init(kGlslVersion);
    imguiGlReady_ = true;
    device_ = &device;
    lastFrameCurrent_ = false;
    device.SetPresentHook([this] { DrawImGui(); });
    device.SetOverlayBottom([this] { return DrawDataBottom(); });
    device.SetOverlayDigest([this] { return DrawDataDigest(); });
}

void WindowSystem::DetachDevice() {
    if (device_ == nullptr) return;
    device_->SetPresentHook({});
    device_->SetOverlayBottom({});
    device_->SetOverlayDigest({});
    SDL_GL_MakeCurrent(window_, device_->Context());
    ImGui_ImplOpenGL3_Shutdown();
    imguiGlReady_ = false;
    device_ = nullptr;
    lastFrameCurrent_ = false;
    CreateOwnContext();
    ImGui_ImplOpenGL3_Init(kGlslVersion);
    imguiGlReady_ = true;
}

bool WindowSystem::TakeThisFrame(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const auto key = static_cast<size_t>(event.key.keysym.scancode);
            if (key >= keysChanged_.size()) return true;
            const bool down = event.type == SDL_KEYDOWN;
            // A repeat changes nothing ImGui holds.
            if (ImGui::GetIO().KeysDown[key] == down) return true;
            if (keysChanged_[key] || textTyped_) return false;
            keysChanged_[key] = true;
            keyChanged_ = true;
            return true;
        }
        case SDL_TEXTINPUT:
            if (keyChanged_ || buttonsChanged_ != 0) return false;
            textTyped_ = true;
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // A press after a move waits for the frame that has seen the
            // move: whether a window or the panel lies under the pointer is
            // known only once a frame has placed it there.
            const uint32_t bit = 1u << (event.button.button & 31u);
            if ((buttonsChanged_ & bit) != 0 || textTyped_ || pointerMoved_) return false;
            buttonsChanged_ |= bit;
            return true;
        }
        case SDL_MOUSEMOTION:
            if (buttonsChanged_ != 0) return false;
            pointerMoved_ = true;
            return true;
        default: return true;
    }
}

bool WindowSystem::PumpEvents(const std::function<void(const SDL_Event&)>& handler) {
    bool open = true;
    SDL_Event event;
    for (;;) {
        if (held_) {
            event = *held_;
        } else if (!SDL_PollEvent(&event)) {
            break;
        }
        if (!TakeThisFrame(event)) {
            held_ = event;
            break;
        }
        held_.reset();
        ImGui_ImplSDL2_ProcessEvent(&event);
        // The backend reads the modifiers as SDL holds them now, which may
        // be keys later than this one; the event carries its own.
        if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
            ImGuiIO& io = ImGui::GetIO();
            const Uint16 mod = event.key.keysym.mod;
            io.KeyShift = (mod & KMOD_SHIFT) != 0;
            io.KeyCtrl = (mod & KMOD_CTRL) != 0;
            io.KeyAlt = (mod & KMOD_ALT) != 0;
            io.KeySuper = (mod & KMOD_GUI) != 0;
        }
        TrackPointer(event);
        if (event.type == SDL_QUIT) open = false;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE &&
            event.window.windowID == SDL_GetWindowID(window_))
            open = false;
        if (handler) handler(event);
    }
    return open && !TerminationRequested();
}

void WindowSystem::TrackPointer(const SDL_Event& event) {
    if (event.type == SDL_MOUSEMOTION && event.motion.windowID == SDL_GetWindowID(window_)) {
        pointer_ = {static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)};
        pointerInside_ = true;
    } else if ((event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) &&
               event.button.windowID == SDL_GetWindowID(window_)) {
        pointer_ = {static_cast<float>(event.button.x), static_cast<float>(event.button.y)};
        pointerInside_ = true;
    } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_LEAVE &&
               event.window.windowID == SDL_GetWindowID(window_)) {
        pointerInside_ = false;
    }
}

void WindowSystem::NewFrame() {
    keysChanged_.reset();
    keyChanged_ = false;
    textTyped_ = false;
    buttonsChanged_ = 0;
    pointerMoved_ = false;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    // The backend works the pointer out from the screen's pointer and where
    // SDL believes the window is, which is wrong without a window manager
    // once the window has been resized or moved; the events' own window
    // positions are right, and the panel is hit-tested with them too.
    ImGuiIO& io = ImGui::GetIO();
    if (pointerInside_) io.MousePos = ImVec2(pointer_[0], pointer_[1]);
    ImGui::NewFrame();
}

void WindowSystem::DrawImGui() {
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

float WindowSystem::DrawDataBottom() const {
    const ImDrawData* data = ImGui::GetDrawData();
    float bottom = 0.0f;
    if (data == nullptr || !data->Valid) return bottom;
    for (int n = 0; n < data->CmdListsCount; ++n)
        for (const ImDrawVert& v : data->CmdLists[n]->VtxBuffer) bottom = std::max(bottom, v.pos.y);
    return bottom - data->DisplayPos.y;
}

uint64_t WindowSystem::DrawDataDigest() const {
    const ImDrawData* data = ImGui::GetDrawData();
    uint64_t h = 14695981039346656037ull;
    auto fold = [&h](const void* bytes, size_t size) {
        const auto* b = static_cast<const uint8_t*>(bytes);
        for (size_t i = 0; i < size; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    if (data == nullptr || !data->Valid) return h;
    fold(&data->DisplayPos, sizeof(data->DisplayPos));
    fold(&data->DisplaySize, sizeof(data->DisplaySize));
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        fold(list->VtxBuffer.Data, size_t(list->VtxBuffer.Size) * sizeof(ImDrawVert));
        fold(list->IdxBuffer.Data, size_t(list->IdxBuffer.Size) * sizeof(ImDrawIdx));
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            fold(&cmd.ClipRect, sizeof(cmd.ClipRect));
            fold(&cmd.TextureId, sizeof(cmd.TextureId));
            fold(&cmd.VtxOffset, sizeof(cmd.VtxOffset));
            fold(&cmd.IdxOffset, sizeof(cmd.IdxOffset));
            fold(&cmd.ElemCount, sizeof(cmd.ElemCount));
        }
    }
    return h;
}

void WindowSystem::EndFrame() {
    if (device_) {
        ImGui::Render();
        lastFrameCurrent_ = true;
        return;
    }
    EndModalFrame();
}

void WindowSystem::EndModalFrame() {
    ImGui::Render();
    lastFrameCurrent_ = true;
    // The window is drawn over from here on: the panel's newest pixels,
    // which may be on the window alone, go back to the back buffer first.
    if (device_) device_->TakeBackWindowFrames();
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(window_, &width, &height);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.12f, 0.12f, 0.14f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (modalDepth_ > 0) {
        if (device_) {
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            device_->DrawPanelOnWindow();
        }
        if (!backdropLists_.empty()) {
            ImDrawData backdrop;
            backdrop.Valid = true;
            backdrop.CmdLists = backdropLists_.data();
            backdrop.CmdListsCount = static_cast<int>(backdropLists_.size());
            for (const ImDrawList* list : backdropLists_) {
                backdrop.TotalVtxCount += list->VtxBuffer.Size;
                backdrop.TotalIdxCount += list->IdxBuffer.Size;
            }
            backdrop.DisplayPos = backdropPos_;
            backdrop.DisplaySize = backdropSize_;
            backdrop.FramebufferScale = backdropScale_;
            ImGui_ImplOpenGL3_RenderDrawData(&backdrop);
        }
    }
    DrawImGui();
    SDL_GL_SwapWindow(window_);
}

void WindowSystem::BeginModal() {
    if (modalDepth_++ > 0) return;
    // The last frame's draw lists, kept: the box's own frames replace them.
    // A frame drawn for another size of the window, or whose font texture
    // was made in a renderer since replaced, would come out garbled.
    const ImDrawData* last = ImGui::GetDrawData();
    if (last == nullptr || !last->Valid || !lastFrameCurrent_) return;
    for (int n = 0; n < last->CmdListsCount; ++n)
        backdropLists_.push_back(last->CmdLists[n]->CloneOutput());
    backdropPos_ = last->DisplayPos;
    backdropSize_ = last->DisplaySize;
    backdropScale_ = last->FramebufferScale;
}

void WindowSystem::EndModal() {
    if (modalDepth_ == 0 || --modalDepth_ > 0) return;
    DropBackdrop();
}

void WindowSystem::DropBackdrop() {
    for (ImDrawList* list : backdropLists_) IM_DELETE(list);
    backdropLists_.clear();
}

void WindowSystem::WaitForEvent(int milliseconds) {
    if (!held_) SDL_WaitEventTimeout(nullptr, milliseconds);
}

void WindowSystem::SetSize(int width, int height) {
    lastFrameCurrent_ = false;
    SDL_SetWindowSize(window_, width, height);
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

void WindowSystem::SetTitle(const std::string& title) {
    SDL_SetWindowTitle(window_, title.c_str());
}

}  // namespace orvex::platform::window
