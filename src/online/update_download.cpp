/*
 * Fetches one newer data pack in chunks and puts it in place of the installed file once its
 * checksum matches. ReceiveUpdateOffer compares versions, asks the player and sets kind_, which
 * from then on decides the size, the checksum, the label and the target. No call waits for the
 * network: one deadline paces the requests and another repeats a lost one, and both are looked at
 * by Tick, which must therefore be called regularly. ReceiveChunk fills buffer_ and marks the
 * bytes in received_, and FinishDownload checks and writes the whole once no byte is missing.
 */
#include "online/update_download.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <system_error>

#include "core/common/paths.h"

namespace orvex::online {

namespace {

using platform::MsgBoxButtons;
using platform::MsgBoxResult;

constexpr std::string_view kProcedure = "ReceiveChunk";

std::string Newer(bool newer) {
    return newer ? "Newer Available" : "Up To Date";
}

}  // namespace

UpdateDownload::UpdateDownload(const platform::Clock& clock, platform::MessageBoxes& boxes,
                               core::ErrorList& errors, std::filesystem::path componentsFolder,
                               InstalledVersions installed, ChunkRequest request)
    : clock_(clock),
      boxes_(boxes),
      errors_(errors),
      components_(std::move(componentsFolder)),
      installed_(installed),
      request_(std::move(request)) {}

std::filesystem::path UpdateDownload::Target(int32_t kind) const {
    switch (kind) {
        case DownloadKind::ComponentPack:
            return core::ResolveBareName(components_, "Components.cpf");
        case DownloadKind::SoundPack: return core::ResolveBareName(components_, "Sound.spf");
        default: return {};
    }
}

size_t UpdateDownload::LabelOf(int32_t kind) const {
    switch (kind) {
        case DownloadKind::AutoUpdater: return 0;
        case DownloadKind::Emulator: return 1;
        case DownloadKind::ComponentPack: return 2;
        default: return 3;
    }
}

// kind_ serves as the lock: a Yes sets it and nothing here resets it, while an offer declined in
// full leaves it 0, so the next offer asks again.
void UpdateDownload::ReceiveUpdateOffer(const server_msg::UpdateOffer& offer) {
    // One download a run: a second offer while one runs or after it changes
    // nothing.
    if (kind_ != 0) return;
    offer_ = offer;
    using server_msg::UpdateFile;
    // The order must follow UpdateFile's constants, since the array is indexed with them.
    const std::array<bool, 4> newer{
        offer.versions[UpdateFile::kAutoUpdater] > installed_.autoUpdater,
        offer.versions[UpdateFile::kEmulator] > installed_.emulator,
        offer.versions[UpdateFile::kComponentPack] > installed_.componentPack,
        offer.versions[UpdateFile::kSoundPack] > installed_.soundPack,
    };
    if (newer[UpdateFile::kEmulator]) {
        // A program is installed through the system's packages, never by us.
        boxes_.Show("A newer version (" + std::to_string(offer.versions[UpdateFile::kEmulator]) +
                        ") of the emulator is available. Install it through your system's "
                        "package manager.",
                    MsgBoxButtons::OK, "Orvex");
    }
    struct Question {
        size_t file;
        int32_t kind;
        const char* what;
    };
    const std::array<Question, 2> questions{{
        {UpdateFile::kComponentPack, DownloadKind::ComponentPack, "A new components pack ("},
        {UpdateFile::kSoundPack, DownloadKind::SoundPack, "A new sounds pack ("},
    }};
    // The first Yes ends the loop: a player who takes the components pack is not asked about
    // sounds. A No goes on to the next question.
    for (const Question& q : questions) {
        if (!newer[q.file]) continue;
        const MsgBoxResult answer =
            boxes_.Show(std::string(q.what) + std::to_string(offer.versions[q.file]) +
                            ") is available, would you like to download it now?",
                        MsgBoxButtons::YesNo, "Orvex");
        if (answer != MsgBoxResult::Yes) continue;
        kind_ = q.kind;
        DownloadUpdates(newer);
        return;
    }
}

void UpdateDownload::DownloadUpdates(const std::array<bool, 4>& newer) {
    // The offer gives the index of the last byte, not the size: 999 stands for 1000 bytes.
    const int64_t upper = offer_.upperBounds[static_cast<size_t>(kind_)];
    // The checksums lie end to end, in order of kind. The length test below covers the whole slot,
    // so FinishDownload can read it without testing again.
    const size_t hashAt = static_cast<size_t>(kind_) * server_msg::UpdateOffer::kHashBytes;
    std::string refusal;
    if (upper < 0 || upper + 1 > kMaxDownloadBytes)
        refusal = "its size (" + std::to_string(upper + 1) + " bytes) is not one a pack can have";
    else if (offer_.sha256.size() < hashAt + server_msg::UpdateOffer::kHashBytes)
        refusal = "the server published no checksum for it";
    if (!refusal.empty()) {
        boxes_.Show("The update was not downloaded: " + refusal + ".", MsgBoxButtons::OK, "Orvex");
        finished_ = true;
        return;
    }
    Form.Visible = true;
    for (size_t i = 0; i < 4; ++i) Form.StatusLabels[i] = Newer(newer[i]);
    Form.DownloadBarWidth = 0;
    Form.ProgressLabel = "Progress: 0 bytes of " + std::to_string(upper + 1) + " bytes downloaded";
    DownloadLoop();
}

// Sets up the buffers and returns; the waiting is left to Tick. Only the wait deadline is armed
// here, so the first request goes out once kChunkPace has passed.
void UpdateDownload::DownloadLoop() {
    const size_t size = static_cast<size_t>(offer_.upperBounds[static_cast<size_t>(kind_)]) + 1;
    Form.StatusLabels[LabelOf(kind_)] = "Initialising";
    buffer_.assign(size, 0);
    received_.assign(size, false);
    distinctBytes_ = 0;
    UpdateDLBar();
    waitArmed_ = true;
    waitDue_ = clock_.Now() + kChunkPace;
}

void UpdateDownload::SendChunkRequest() {
    int32_t offset = 0;
    // Finds the lowest gap in chunk-sized steps: with the first and third chunk in hand, it asks
    // for the second.
    for (size_t at = 0; at < received_.size(); at += kDownloadChunkBytes) {
        if (!received_[at]) {
            offset = static_cast<int32_t>(at);
            break;
        }
    }
    if (request_) request_(kind_, offset);
    // A request that is lost is asked again, the first one too.
    timeOutArmed_ = true;
    timeOutDue_ = clock_.Now() + kChunkTimeOut;
}

// The wait deadline fires once, but SendChunkRequest arms the time-out anew, so requests repeat
// until a chunk comes. A request sent by the first test moves the time-out on, which keeps the
// second from sending another in the same call.
void UpdateDownload::Tick() {
    if (!Downloading()) return;
    const auto now = clock_.Now();
    if (waitArmed_ && now >= waitDue_) {
        waitArmed_ = false;
        SendChunkRequest();
    }
    if (timeOutArmed_ && now >= timeOutDue_) SendChunkRequest();
}

void UpdateDownload::ReceiveChunk(const server_msg::DownloadChunk& chunk) {
    if (!Downloading()) return;
    // Refused before the time-out is disarmed, so the pending request is still repeated when it
    // falls due.
    if (chunk.bytes.size() > kMaxChunkBytes || chunk.offset < 0) {
        errors_.LogError(kProcedure, core::ErrorNumber::SubscriptOutOfRange,
                         "a chunk at offset " + std::to_string(chunk.offset) + " of " +
                             std::to_string(chunk.bytes.size()) + " bytes was refused");
        return;
    }
    timeOutArmed_ = false;
    const size_t offset = static_cast<size_t>(chunk.offset);
    bool whole = true;
    for (size_t i = 0; i < chunk.bytes.size(); ++i) {
        if (offset + i >= buffer_.size()) {
            whole = false;
            break;
        }
        buffer_[offset + i] = chunk.bytes[i];
        // A byte counts once however often it comes, since a repeated request can bring the same
        // chunk twice.
        if (!received_[offset + i]) {
            received_[offset + i] = true;
            ++distinctBytes_;
        }
    }
    if (whole) receivedCount_ += static_cast<int64_t>(chunk.bytes.size());
    const int64_t upper = static_cast<int64_t>(buffer_.size()) - 1;
    // receivedCount_ grows with repeats, so it cannot show alone that the file is complete: two
    // copies of a 500-byte chunk make 1000, yet distinctBytes_ stands at 500.
    if (receivedCount_ >= upper && distinctBytes_ == buffer_.size()) {
        FinishDownload();
        return;
    }
    UpdateDLBar();
    waitArmed_ = true;
    waitDue_ = clock_.Now() + kChunkPace;
    timeOutArmed_ = true;
    timeOutDue_ = clock_.Now() + kChunkTimeOut;
}

void UpdateDownload::UpdateDLBar() {
    Form.StatusLabels[LabelOf(kind_)] = "Downloading";
    const int64_t upper = static_cast<int64_t>(buffer_.size()) - 1;
    const auto a = static_cast<int64_t>(distinctBytes_);
    // A one-byte file has no steps to show: it is either there or not.
    const double share =
        upper > 0 ? static_cast<double>(a) / static_cast<double>(upper) : (a > 0 ? 1.0 : 0.0);
    // With 250 of 1000 bytes in, the share is 250/999, which rounds to 25%. The label changes only
    // with the percentage, so its byte count can lag.
    const auto p = static_cast<int32_t>(std::lround(100.0 * share));
    const auto w = static_cast<int32_t>(std::lround(kDownloadBarWidth * share));
    if (p != lastPercentage_) {
        Form.ProgressLabel = "Progress: " + std::to_string(a) + " bytes of " +
                             std::to_string(upper + 1) + " bytes downloaded. " + std::to_string(p) +
                             "%";
        Form.DownloadBarWidth = w;
    }
    lastPercentage_ = p;
}

void UpdateDownload::FinishDownload() {
    UpdateDLBar();
    timeOutArmed_ = waitArmed_ = false;
    finished_ = true;
    const size_t hashAt = static_cast<size_t>(kind_) * server_msg::UpdateOffer::kHashBytes;
    const Sha256Digest digest = Sha256(buffer_);
    const bool intact = std::equal(digest.begin(), digest.end(), offer_.sha256.begin() + hashAt);
    const char* what = kind_ == DownloadKind::ComponentPack ? "component pack" : "sounds pack";
    if (!intact) {
        errors_.LogError(
            "FinishDownload", core::ErrorNumber::InvalidCall,
            std::string("the downloaded ") + what + " does not match the checksum of the offer");
        boxes_.Show(std::string("The new ") + what +
                        " arrived damaged and was not installed; the installed one is kept.",
                    MsgBoxButtons::OK, "Orvex");
    } else if (WriteThroughTemp(Target(kind_))) {
        boxes_.Show(std::string("The new ") + what +
                        " has finished downloading. The emulator will automatically upgrade "
                        "when it is restarted",
                    MsgBoxButtons::OK, "Orvex");
    } else {
        boxes_.Show(
            std::string("The new ") + what + " could not be written; the installed one is kept.",
            MsgBoxButtons::OK, "Orvex");
    }
    buffer_.clear();
    buffer_.shrink_to_fit();
    received_.clear();
    Form.Visible = false;
}

// Writes buffer_ beside the target, as in Sound.spf.download, then renames it over the target.
// Only the rename touches the target, so an earlier failure leaves the installed pack as it was.
// Sharing a folder keeps both names on one file system, which rename needs.
bool UpdateDownload::WriteThroughTemp(const std::filesystem::path& target) {
    if (target.empty()) return false;
    std::filesystem::path temp = target;
    temp += ".download";
    // Not executable, and never through a link someone left at that name.
    const int fd =
        ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    bool ok = fd >= 0;
    size_t done = 0;
    // write may take fewer bytes than offered, so the rest is offered again from `done`.
    while (ok && done < buffer_.size()) {
        const ssize_t n = ::write(fd, buffer_.data() + done, buffer_.size() - done);
        if (n <= 0)
            ok = false;
        else
            done += static_cast<size_t>(n);
    }
    if (fd >= 0) {
        // Without the fsync, a crash after the rename could leave the target's name on contents
        // that never reached the disk. close runs after a failure too, and its own error counts
        // because it can report a late write error.
        if (ok && ::fsync(fd) != 0) ok = false;
        if (::close(fd) != 0) ok = false;
    }
    std::error_code ec;
    if (ok) {
        std::filesystem::rename(temp, target, ec);
        ok = !ec;
    }
    if (!ok) {
        errors_.LogError("FinishDownload", core::ErrorNumber::PathFileAccess,
                         "writing " + target.string() + " failed");
        std::filesystem::remove(temp, ec);
    }
    return ok;
}

}  // namespace orvex::online
