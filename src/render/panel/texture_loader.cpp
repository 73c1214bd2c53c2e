/*
 * Fills the panel's texture slots for one layout, in two passes over the same slots. The first
 * pass adds up the decoded sizes stated in the headers of the layout's own pictures and refuses
 * the layout if the total is over the budget. The second makes the pack's defaults at once and
 * queues the own pictures; a decoder thread then decodes these in order while the calling thread
 * makes their textures. The two threads share a queue under one mutex, with a limit on the pixels
 * waiting in it. A picture that fails is logged and the loading goes on with the next.
 */
#include "render/panel/texture_loader.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/common/paths.h"
#include "core/common/status_log.h"
#include "platform/gfx/decode_stop.h"
#include "platform/gfx/image.h"

namespace orvex::render {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kProcedure = "LoadTexturesFromFiles";

// The position of a count here is its offset from the first element ids below, so the order
// matters: 20 symbols is at index 4 and gives elements 290, 282 and 298.
constexpr std::array<int32_t, 7> kBandSymbolCounts = {4, 8, 12, 16, 20, 24, 25};
constexpr int32_t kBandMaskFirstId = 286;
constexpr int32_t kBackMaskFirstId = 278;
constexpr int32_t kPlainBandFirstId = 294;
constexpr int32_t kReelLampMask0Id = 387;
constexpr int32_t kReelLampMask1Id = 388;
constexpr int32_t kMaskOffId = 329;
constexpr std::array<int32_t, kAlphaSets> kAlphaSegFirstIds = {312, 333, 351, 369};
constexpr std::array<int32_t, kAlphaSets> kAlphaGlassIds = {311, 332, 350, 368};
constexpr int32_t kSevenSegGlassId = 331;
constexpr int32_t kSevenSegFirstId = 302;
constexpr std::array<std::string_view, kAlphaSets> kAlphaSegNames = {"AlphaSeg", "Alpha2Seg",
                                                                     "Alpha3Seg", "Alpha4Seg"};
constexpr std::array<std::string_view, kAlphaSets> kAlphaGlassNames = {
    "AlphaGlassAlpha.png", "Alpha2GlassAlpha.png", "Alpha3GlassAlpha.png", "Alpha4GlassAlpha.png"};

// DefaultBandSymbols has already turned an unlisted count into 16, so 13 symbols ends at index 3,
// the same index as the fallback.
int32_t BandIndex(int32_t symbols) {
    int32_t s = DefaultBandSymbols(symbols);
    for (size_t i = 0; i < kBandSymbolCounts.size(); ++i)
        if (kBandSymbolCounts[i] == s) return int32_t(i);
    return 3;
}

// The first pass only adds up the sizes the layout's own pictures state in
// their headers; the second makes the textures.
enum class Pass { Measure, Load };

std::string Mebibytes(uint64_t bytes) {
    return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MiB";
}

uint64_t PixelBytes(const platform::gfx::Image& image) {
    return uint64_t{image.width} * image.height * 4;
}

// How far the decoding may run ahead of the textures made: enough to keep
// the loading thread busy with small pictures, little beside the budget.
constexpr uint64_t kRunAheadBytes = 64u << 20;
// How long the loading thread waits for a picture before the window's turn.
constexpr std::chrono::milliseconds kWaitBetweenTurns{10};

using DecodeFile = std::function<platform::gfx::Image(const fs::path&)>;

// A picture's failure says why, then names the picture on a line of its own.
[[noreturn]] void RethrowNamingFile(std::exception_ptr error, const fs::path& file) {
    try {
        std::rethrow_exception(error);
    } catch (const core::OrvexError& e) {
        throw core::OrvexError(e.Number(), std::string(e.what()) + "\n" + file.filename().string());
    }
}

// Decodes the layout's own pictures in order on a thread of its own and
// hands each over decoded. It stops between two pictures when asked to, or
// once the pixels decoded (with `bytesBefore`, the pictures made already)
// pass the budget: that picture is handed over empty, marked.
class PictureDecoder {
  public:
    struct Decoded {
        platform::gfx::Image image;
        std::exception_ptr error;
        // The pixels decoded in all when the budget was passed, else 0.
        uint64_t pastBudget = 0;
    };

    PictureDecoder(std::vector<fs::path> files, DecodeFile decode, uint64_t bytesBefore)
        : files_(std::move(files)),
          decode_(std::move(decode)),
          decodedBytes_(bytesBefore),
          thread_([this] { Work(); }) {}
    ~PictureDecoder() {
        // Stop comes first: the thread may be asleep waiting for room, and the join would then
        // never return.
        Stop();
        thread_.join();
    }
    PictureDecoder(const PictureDecoder&) = delete;
    PictureDecoder& operator=(const PictureDecoder&) = delete;

    // A picture decoding then is given up where it is.
    void Stop() {
        // stop_ changes under the mutex so that a thread about to wait on room_ cannot miss the
        // wake-up; stopDecoding_ is atomic because it is also read without the lock.
        std::lock_guard lock(mutex_);
        stop_ = true;
        stopDecoding_ = true;
        room_.notify_all();
    }
    // The next picture; nothing when none is left, or, given a wait, when
    // none was decoded within it.
    std::optional<Decoded> Take(std::optional<std::chrono::milliseconds> wait) {
        std::unique_lock lock(mutex_);
        auto ready = [this] { return !decoded_.empty() || finished_; };
        if (wait)
            decoded_ready_.wait_for(lock, *wait, ready);
        else
            decoded_ready_.wait(lock, ready);
        if (decoded_.empty()) return std::nullopt;
        // Taking a picture does not lower waitingBytes_; its pixels count until Release, so the
        // limit also covers the picture being turned into a texture.
        Decoded next = std::move(decoded_.front());
        decoded_.pop_front();
        return next;
    }
    bool Finished() {
        std::lock_guard lock(mutex_);
        return finished_ && decoded_.empty();
    }
    // A picture taken is made (or dropped): the decoding may run further.
    void Release(uint64_t bytes) {
        std::lock_guard lock(mutex_);
        waitingBytes_ -= bytes;
        room_.notify_all();
    }

  private:
    void Work() {
        const platform::gfx::DecodeStopScope stoppable(stopDecoding_);
        for (const fs::path& file : files_) {
            {
                std::unique_lock lock(mutex_);
                // Room is checked before decoding, when the next size is still unknown, so one
                // picture can carry the sum past the limit. Three waiting pictures of 2048 x 2048
                // make 48 MiB and let a fourth start; four make 64 MiB and hold the thread until a
                // Release.
                room_.wait(lock, [this] { return stop_ || waitingBytes_ < kRunAheadBytes; });
                if (stop_) break;
            }
            Decoded next;
            try {
                next.image = decode_(file);
            } catch (...) {
                next.error = std::current_exception();
            }
            // A decode cut short may leave an error behind; it is dropped here rather than handed
            // over as a failure of the picture.
            if (stopDecoding_) break;
            decodedBytes_ += PixelBytes(next.image);
            const bool past = decodedBytes_ > kMaxLayoutPictureBytes;
            if (past) {
                // The pixels are freed but the entry is still queued, so that the taker learns the
                // total and can report it. A total equal to the budget still passes.
                next.image = {};
                next.pastBudget = decodedBytes_;
            }
            std::lock_guard lock(mutex_);
            waitingBytes_ += PixelBytes(next.image);
            decoded_.push_back(std::move(next));
            decoded_ready_.notify_all();
            if (past) break;
        }
        std::lock_guard lock(mutex_);
        // Reached on every way out of the loop; a Take without a time limit would otherwise sleep
        // forever once the queue is empty.
        finished_ = true;
        decoded_ready_.notify_all();
    }

    const std::vector<fs::path> files_;
    const DecodeFile decode_;
    uint64_t decodedBytes_;  // the decoding thread's own
    std::mutex mutex_;
    std::condition_variable room_;
    std::condition_variable decoded_ready_;
    std::deque<Decoded> decoded_;
    uint64_t waitingBytes_ = 0;
    bool stop_ = false;
    std::atomic<bool> stopDecoding_ = false;
    bool finished_ = false;
    std::thread thread_;  // last: it starts with every member above made
};

class Loader {
  public:
    Loader(PanelTextures& textures, layoutfiles::ComponentPack& pack,
           const TextureLoadSources& sources, core::ErrorList& errors)
        : textures_(textures), pack_(pack), sources_(sources), errors_(errors) {}

    bool Load();

  private:
    void Run();
    // Makes the textures of the layout's own pictures as they are decoded.
    void MakeOwnPictures();

    template <class F>
    void Step(F&& step) {
        // Each step is caught by itself, so one bad file is logged and the steps after it still
        // run.
        try {
            step();
        } catch (...) {
            errors_.LogCurrentException(kProcedure);
        }
    }

    // Says once that the layout's pictures are past the budget; none more is
    // made after.
    void RefuseOverBudget(uint64_t bytes, std::string_view notLoaded) {
        overBudget_ = true;
        errors_.LogError(kProcedure, core::ErrorNumber::Overflow,
                         "The layout's pictures need " + Mebibytes(bytes) +
                             " of memory decoded, more than the " +
                             Mebibytes(kMaxLayoutPictureBytes) + " a layout may use; " +
                             std::string(notLoaded) + "\n" + sources_.packageName);
    }

    fs::path InInstance(std::string_view name) const {
        return core::ResolveBareName(sources_.instanceFolder, name);
    }
    bool Present(std::string_view name) const {
        std::error_code ec;
        return fs::is_regular_file(InInstance(name), ec);
    }
    // Makes a picture; a failure of one of the layout's own is counted, so
    // the caller learns that the layout did not load whole.
    void Make(TexturePtr& slot, const fs::path& file, bool own = true) {
        // Measuring leaves the slot alone and only adds to pictureBytes_. Loading empties the
        // slot, then either queues an own picture for MakeOwnPictures or makes a default at once
        // on this thread.
        if (pass_ == Pass::Measure) {
            // A file that cannot be read is reported when it is loaded.
            try {
                const auto size =
                    platform::gfx::ReadPictureSize(platform::gfx::ReadPictureFile(file.string()));
                if (size) pictureBytes_ += uint64_t{size->width} * size->height * 4;
            } catch (...) {
            }
            return;
        }
        slot.reset();
        if (overBudget_) return;
        if (own) {
            // The queue keeps a pointer to the slot, so the PanelTextures object must stay in
            // place until MakeOwnPictures has run.
            ownPictures_.push_back({&slot, file});
            return;
        }
        try {
            platform::gfx::Device* device = textures_.GetDevice();
            if (device == nullptr)
                throw core::OrvexError(core::ErrorNumber::InvalidCall, "no graphics device");
            slot = MakePictureTexture(*device, file.string());
        } catch (...) {
            if (own) ++failed_;
            throw;
        }
        // Pictures whose size the header did not tell are held to the
        // budget as they are made.
        if (slot) pictureBytes_ += uint64_t{slot->Width()} * slot->Height() * 4;
        if (pictureBytes_ > kMaxLayoutPictureBytes) {
            slot.reset();
            ++failed_;
            RefuseOverBudget(pictureBytes_, "this picture and the rest were not loaded");
        }
    }
    // Makes the slot from the layout's picture, or from the pack's default,
    // which is first copied in under the layout's name.
    void MakeWithDefault(TexturePtr& slot, const std::string& name, int32_t defaultId);
    void CopyDefault(const std::string& name, int32_t defaultId);
    void MakeOrLoadElement(TexturePtr& slot, const std::string& name, int32_t elementId);

    PanelTextures& textures_;
    layoutfiles::ComponentPack& pack_;
    const TextureLoadSources& sources_;
    core::ErrorList& errors_;
    struct OwnPicture {
        TexturePtr* slot;
        fs::path file;
    };
    Pass pass_ = Pass::Measure;
    std::vector<OwnPicture> ownPictures_;
    uint64_t pictureBytes_ = 0;
    bool overBudget_ = false;
    int32_t failed_ = 0;
};

bool Loader::Load() {
    Run();
    if (pictureBytes_ > kMaxLayoutPictureBytes) {
        RefuseOverBudget(pictureBytes_, "none of them was loaded");
        return false;
    }
    pass_ = Pass::Load;
    // The measured sum is dropped because the second pass counts afresh: first the defaults made
    // in Run, then, in the decoder, the own pictures on top of them.
    pictureBytes_ = 0;
    Run();
    MakeOwnPictures();
    // failed_ counts queued own pictures that were not made and a default dropped for the budget.
    // Other failures of pack defaults are only logged and leave the result true.
    return failed_ == 0;
}

void Loader::MakeOwnPictures() {
    if (ownPictures_.empty()) return;
    std::vector<fs::path> files;
    for (const OwnPicture& picture : ownPictures_) files.push_back(picture.file);
    // Runs on the decoder's thread, whether it comes from sources or is the built-in one, so a
    // supplied function must be fit to be called there.
    DecodeFile decode = sources_.decode ? sources_.decode : [](const fs::path& file) {
        return DecodePictureTexture(file.string());
    };
    PictureDecoder decoder(std::move(files), std::move(decode), pictureBytes_);
    const auto count = static_cast<int32_t>(ownPictures_.size());
    const bool watched = static_cast<bool>(sources_.between);
    int32_t made = 0;
    while (made < count) {
        // Asked before every take, also after one that timed out, so between can see the same
        // count many times. Without between, the take below blocks until a picture or the end
        // arrives.
        if (watched && !sources_.between(made, count)) break;
        std::optional<PictureDecoder::Decoded> next =
            decoder.Take(watched ? std::optional(kWaitBetweenTurns) : std::nullopt);
        if (!next) {
            // Finished also looks at the queue, so a picture handed over just after the time-out
            // is taken on the next turn and not lost.
            if (decoder.Finished()) break;
            continue;
        }
        // Pictures arrive in the order of ownPictures_, so the count is also the index. It goes up
        // before anything can fail, so the sum after the loop adds only the pictures never
        // reached: stopped at 4 of 10, it adds 6.
        const OwnPicture& picture = ownPictures_[size_t(made++)];
        if (next->pastBudget != 0) {
            ++failed_;
            RefuseOverBudget(next->pastBudget, "this picture and the rest were not loaded");
            break;
        }
        // Worked out now because the image is moved away below, and Release needs the same number
        // that the decoder added.
        const uint64_t bytes = PixelBytes(next->image);
        Step([&] {
            try {
                if (next->error) RethrowNamingFile(next->error, picture.file);
                platform::gfx::Device* device = textures_.GetDevice();
                if (device == nullptr)
                    throw core::OrvexError(core::ErrorNumber::InvalidCall, "no graphics device");
                *picture.slot =
                    device->CreateTextureFromImage(std::move(next->image), picture.file.string());
            } catch (...) {
                ++failed_;
                throw;
            }
        });
        decoder.Release(bytes);
    }
    // What was stopped, refused or never handed over is not made.
    failed_ += count - made;
}

void Loader::MakeWithDefault(TexturePtr& slot, const std::string& name, int32_t defaultId) {
    if (Present(name)) {
        Step([&] { Make(slot, InInstance(name)); });
        return;
    }
    // The measuring pass writes no files and leaves the defaults out of its sum.
    if (pass_ == Pass::Measure) return;
    fs::path unpacked = core::ResolveBareName(sources_.componentsFolder,
                                              layoutfiles::ComponentElementName(defaultId));
    // Each part has its own Step: if the copy into the instance folder fails, the texture is still
    // made from the unpacked file, and the removal is still tried. Once copied, the picture counts
    // as the layout's own in a later load from that folder.
    Step([&] { pack_.UnpackComponent(defaultId); });
    Step([&] { fs::copy_file(unpacked, InInstance(name), fs::copy_options::overwrite_existing); });
    // own is false so that the texture is made now; a queued picture would be decoded only after
    // the next step had removed its file.
    Step([&] { Make(slot, unpacked, false); });
    Step([&] {
        std::error_code ec;
        fs::remove(unpacked, ec);
    });
}

void Loader::CopyDefault(const std::string& name, int32_t defaultId) {
    if (Present(name) || pass_ == Pass::Measure) return;
    fs::path unpacked = core::ResolveBareName(sources_.componentsFolder,
                                              layoutfiles::ComponentElementName(defaultId));
    Step([&] { pack_.UnpackComponent(defaultId); });
    Step([&] { fs::copy_file(unpacked, InInstance(name), fs::copy_options::overwrite_existing); });
    Step([&] {
        std::error_code ec;
        fs::remove(unpacked, ec);
    });
}

// The pack fills its slot through textures_ as the sink, so the slot given here serves only the
// layout's own file, and elementId must name that same slot.
void Loader::MakeOrLoadElement(TexturePtr& slot, const std::string& name, int32_t elementId) {
    if (Present(name))
        Step([&] { Make(slot, InInstance(name)); });
    else if (pass_ == Pass::Load)
        Step([&] { pack_.LoadComponentElementInGfxMemory(elementId, textures_); });
}

void Loader::Run() {
    LayoutTextures& t = textures_.Layout;
    const std::string profile = std::to_string(sources_.currentProfile);

    // Cleared here because Make is not called for an absent file, and the old picture would stay.
    t.BackOffTexture.reset();
    Step([&] {
        if (Present(profile + "BackOff.png"))
            Make(t.BackOffTexture, InInstance(profile + "BackOff.png"));
    });
    t.SideArtTexture.reset();
    Step([&] {
        if (Present("SideArt.png")) Make(t.SideArtTexture, InInstance("SideArt.png"));
    });
    for (int32_t k = 0; k < kBackOnLayers; ++k) {
        t.BackOnTextures[size_t(k)].reset();
        std::string name = profile + "BackOn" + std::to_string(k) + ".png";
        Step([&] {
            if (Present(name)) Make(t.BackOnTextures[size_t(k)], InInstance(name));
        });
    }

    for (int32_t n = 0; n < kLampCount; ++n) {
        if (sources_.lamps == nullptr || (*sources_.lamps)[size_t(n)].LampDrawType == 0) continue;
        std::string on = "Lamp" + std::to_string(n) + ".png";
        std::string off = "LampOff" + std::to_string(n) + ".png";
        Step([&] {
            if (Present(on)) Make(t.LampTextures[size_t(n)], InInstance(on));
        });
        Step([&] {
            if (Present(off)) Make(t.LampOffTextures[size_t(n)], InInstance(off));
        });
    }

    for (int32_t r = 0; r < kReelCount; ++r) {
        // File names count reels from 1, slots from 0. With 20 symbols the first reel takes
        // Reel1.png or element 290, ReelMask1.png or 282, and ReelLampMask1.png or 387; with 12
        // symbols the last becomes 388.
        const std::string n = std::to_string(r + 1);
        int32_t symbols = sources_.reelSymbols[size_t(r)];
        int32_t band = BandIndex(symbols);
        MakeWithDefault(t.ReelTextures[size_t(r)], "Reel" + n + ".png", kBandMaskFirstId + band);
        MakeWithDefault(t.ReelMaskTextures[size_t(r)], "ReelMask" + n + ".png",
                        kBackMaskFirstId + band);
        CopyDefault("NormalReel" + n + ".png", kPlainBandFirstId + band);
        MakeWithDefault(t.ReelLampMaskTextures[size_t(r)], "ReelLampMask" + n + ".png",
                        symbols > 12 ? kReelLampMask0Id : kReelLampMask1Id);
    }
    MakeWithDefault(t.ReelLampMaskTextures[kMaskOffSlot], "MaskOff.png", kMaskOffId);

    // Set 1, picture 16 is Alpha2Seg16.png or element 333 + 16 = 349, one below the glass element
    // of set 2.
    for (int32_t s = 0; s < kAlphaSets; ++s)
        for (int32_t k = 0; k < kAlphaSetPictures; ++k)
            MakeOrLoadElement(t.AlphaSegTextures[size_t(s)][size_t(k)],
                              std::string(kAlphaSegNames[size_t(s)]) + std::to_string(k) + ".png",
                              kAlphaSegFirstIds[size_t(s)] + k);
    for (int32_t s = 0; s < kAlphaSets; ++s)
        MakeOrLoadElement(t.AlphaGlassTextures[size_t(s)], std::string(kAlphaGlassNames[size_t(s)]),
                          kAlphaGlassIds[size_t(s)]);
    MakeOrLoadElement(t.SevenSegGlassTexture, "7SegGlass.png", kSevenSegGlassId);
    for (int32_t k = 0; k < kSevenSegPictures; ++k)
        MakeOrLoadElement(t.SevenSegTextures[size_t(k)], "7Seg" + std::to_string(k) + ".png",
                          kSevenSegFirstId + k);
}

}  // namespace

// Counts must match exactly: 24 stays 24, while 0, 13 or 26 becomes 16.
int32_t DefaultBandSymbols(int32_t symbols) {
    for (int32_t s : kBandSymbolCounts)
        if (s == symbols) return s;
    return 16;
}

bool LoadTexturesFromFiles(PanelTextures& textures, layoutfiles::ComponentPack& pack,
                           const TextureLoadSources& sources, core::ErrorList& errors) {
    return Loader(textures, pack, sources, errors).Load();
}

}  // namespace orvex::render
