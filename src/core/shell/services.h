#pragma once
// The outside services the shell reaches through small interfaces, so that
// tests drive them with fakes and subsystems that are not built yet have a
// stand-in: the online client, the audio device, the secret store for the
// remembered password, the graphics hardware queries, starting the updater,
// and the file dialog.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/d3d_types.h"

namespace orvex::shell {

// The online client as the launcher and the main window use it.
class OnlineClient {
  public:
    virtual ~OnlineClient() = default;
    // Sets the client up and starts connecting with the sign-in name and
    // password; the answer arrives later (SignedIn, Chat).
    virtual void Connect(std::string_view userName, std::string_view password) = 0;
    virtual bool SignedIn() const = 0;
    virtual bool ConnectionLost() const = 0;
    virtual const std::vector<std::string>& ChatLines() const = 0;
    // The launcher's caption for a refused sign-in; empty while none came.
    virtual const std::string& LoginFailure() const = 0;
    virtual void SendUpdateRequest() = 0;
    virtual void SendMiniGamesEnable(int32_t enabled) = 0;
    virtual void SendRequestTotal() = 0;
    // Gives up a sign-in under way: the connection is closed and a later
    // Connect starts afresh.
    virtual void CancelSignIn() = 0;
    // Cancels and closes everything; failures are ignored.
    virtual void Close() = 0;
    // Handles what the server sent since the last call; the top-level loop
    // calls it between slices.
    virtual void Pump() = 0;
};

// Until the online subsystem lands: every connection is lost at once, with
// the lines a lost connection adds to the chat.
class UnavailableOnlineClient final : public OnlineClient {
  public:
    void Connect(std::string_view, std::string_view) override;
    bool SignedIn() const override { return false; }
    bool ConnectionLost() const override { return lost_; }
    const std::vector<std::string>& ChatLines() const override { return chat_; }
    const std::string& LoginFailure() const override { return failure_; }
    void SendUpdateRequest() override {}
    void SendMiniGamesEnable(int32_t) override {}
    void SendRequestTotal() override {}
    void CancelSignIn() override {}
    void Close() override {}
    void Pump() override {}

  private:
    bool lost_ = false;
    std::vector<std::string> chat_;
    std::string failure_;
};

// The audio library as start and exit use it.
class AudioDevice {
  public:
    static constexpr uint32_t kRequiredVersion = 0x0204;  // high 16 bits of Version()

    virtual ~AudioDevice() = default;
    virtual void Free() = 0;
    virtual uint32_t Version() const = 0;
    virtual bool Init(int32_t device, uint32_t frequency, uint32_t flags) = 0;
    virtual int32_t ErrorCode() const = 0;
};

// Until the sound subsystem lands: initialises and plays nothing.
class NullAudioDevice final : public AudioDevice {
  public:
    void Free() override { initialised_ = false; }
    uint32_t Version() const override { return 0x02040000u; }
    bool Init(int32_t, uint32_t, uint32_t) override { return initialised_ = true; }
    int32_t ErrorCode() const override { return 0; }
    bool Initialised() const { return initialised_; }

  private:
    bool initialised_ = false;
};

// The adapter and capability queries of the launcher. Failures throw
// gfx-style results as GraphicsQueryError.
struct GraphicsQueryError {
    int32_t result;
};

class GraphicsHardware {
  public:
    virtual ~GraphicsHardware() = default;
    virtual uint32_t AdapterCount() = 0;
    virtual platform::gfx::AdapterIdentifier AdapterIdentifier(uint32_t adapter) = 0;
    virtual platform::gfx::DeviceCaps DeviceCaps(uint32_t adapter,
                                                 platform::gfx::DeviceType type) = 0;
    // 0 when supported.
    virtual int32_t CheckMultiSample(uint32_t adapter, platform::gfx::DeviceType type,
                                     uint32_t format, bool windowed, uint32_t samples) = 0;
};

// Starts another program by absolute path, without a shell.
class ProgramStarter {
  public:
    virtual ~ProgramStarter() = default;
    // False when it could not be started.
    virtual bool Start(const std::filesystem::path& program) = 0;
};

class SpawnProgramStarter final : public ProgramStarter {
  public:
    bool Start(const std::filesystem::path& program) override;
};

// A file dialog request in the form the forms set their dialog up.
struct FileDialogRequest {
    std::string title;
    std::string defaultExt;
    std::string fileName;
    std::string filter;  // "desc|pattern|desc|pattern"
    uint32_t flags = 0;
    bool save = false;
};

class FileDialogs {
  public:
    virtual ~FileDialogs() = default;
    // The chosen file, or nullopt when the user cancelled.
    virtual std::optional<std::filesystem::path> Run(const FileDialogRequest& request) = 0;
};

}  // namespace orvex::shell
