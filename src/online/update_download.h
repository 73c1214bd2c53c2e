#pragma once
// The update download (`EMUMain`'s download side and `DownloadForm`): the
// server's offer, the questions, the chunk requests with their 100 ms pace
// and 3 s re-ask, and the finished file.
//
// Only the two data packs are ever fetched and written: the component pack
// and the sound pack, each through a size cap, a temporary file beside the
// pack, the SHA-256 the offer published, and a rename over the old pack, so
// that a short or damaged download leaves the installed pack untouched.
// Program code the server offers (the emulator, the auto-updater) is only
// announced: nothing of it is fetched, written or run.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/common/status_log.h"
#include "online/messages.h"
#include "platform/clock.h"
#include "platform/message_box.h"

namespace orvex::online {

// `DownloadKind`.
namespace DownloadKind {
inline constexpr int32_t Emulator = 1;
inline constexpr int32_t ComponentPack = 2;
inline constexpr int32_t SoundPack = 3;
inline constexpr int32_t AutoUpdater = 4;
}  // namespace DownloadKind

inline constexpr int32_t kDownloadChunkBytes = 16384;
// A chunk longer than the client's chunk buffer is refused.
inline constexpr size_t kMaxChunkBytes = 65536;
// No pack of ours comes near this; an offer beyond it is not downloaded.
inline constexpr int64_t kMaxDownloadBytes = 64ll << 20;
inline constexpr auto kChunkPace = std::chrono::milliseconds(100);
inline constexpr auto kChunkTimeOut = std::chrono::milliseconds(3000);
inline constexpr int32_t kDownloadBarWidth = 5000;

struct InstalledVersions {
    int32_t autoUpdater = 0;
    int32_t emulator = 0;
    int32_t componentPack = 0;
    int32_t soundPack = 0;
};

// `DownloadForm` as its view draws it.
struct DownloadFormModel {
    static constexpr const char* kCaption = "Orvex Download Manager";
    bool Visible = false;
    // "Auto Update", "Emulator", "Components", "Sounds".
    std::array<std::string, 4> StatusLabels{"Up To Date", "Up To Date", "Up To Date", "Up To Date"};
    std::string ProgressLabel = "Progress";
    int32_t DownloadBarWidth = 0;
};

class UpdateDownload {
  public:
    // Sends message 13 for a kind and an offset.
    using ChunkRequest = std::function<void(int32_t kind, int32_t offset)>;

    UpdateDownload(const platform::Clock& clock, platform::MessageBoxes& boxes,
                   core::ErrorList& errors, std::filesystem::path componentsFolder,
                   InstalledVersions installed, ChunkRequest request);

    void SetInstalled(InstalledVersions installed) { installed_ = installed; }
    // Message 6.
    void ReceiveUpdateOffer(const server_msg::UpdateOffer& offer);
    // Message 7.
    void ReceiveChunk(const server_msg::DownloadChunk& chunk);
    // The two timers; the top-level loop calls it every turn.
    void Tick();

    DownloadFormModel Form;
    int32_t CurrentKind() const { return kind_; }
    bool Downloading() const { return kind_ != 0 && !finished_; }
    // The pack file a kind is written to.
    std::filesystem::path Target(int32_t kind) const;

  private:
    void DownloadUpdates(const std::array<bool, 4>& newer);
    void DownloadLoop();
    void SendChunkRequest();
    void UpdateDLBar();
    void FinishDownload();
    // Writes the whole buffer to `target` through a temporary file and a
    // rename; false (the old file kept) when any step fails.
    bool WriteThroughTemp(const std::filesystem::path& target);
    size_t LabelOf(int32_t kind) const;

    const platform::Clock& clock_;
    platform::MessageBoxes& boxes_;
    core::ErrorList& errors_;
    std::filesystem::path components_;
    InstalledVersions installed_;
    ChunkRequest request_;

    server_msg::UpdateOffer offer_;
    int32_t kind_ = 0;
    bool finished_ = false;
    std::vector<uint8_t> buffer_;
    std::vector<bool> received_;
    // The bytes of received_ that are set, kept as they arrive: counting
    // the map for each chunk made a pack's download quadratic in its size.
    size_t distinctBytes_ = 0;
    int64_t receivedCount_ = 0;
    int32_t lastPercentage_ = 0;
    bool waitArmed_ = false;
    platform::Clock::TimePoint waitDue_{};
    bool timeOutArmed_ = false;
    platform::Clock::TimePoint timeOutDue_{};
};

}  // namespace orvex::online
