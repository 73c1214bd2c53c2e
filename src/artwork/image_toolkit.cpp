/*
 * Loads, combines and writes the artwork's picture files, with an ArtworkContext supplying the
 * work folder, the current profile and the outlets for messages and log entries. The file
 * operations share one path: inside Guarded, LoadImageToMemory decodes the sources, a walk over
 * the pixels builds the result in memory, and SaveImage writes it only when the walk is done. At
 * and SetPixelARGB count rows from the bottom, AtTop and SetTop from the top, so a walk has to
 * keep to one pair. ImportLampToCanvas works on pictures in memory and leaves loading and saving
 * to its caller.
 */
#include "artwork/image_toolkit.h"

#include <exception>

#include "core/common/status_log.h"
#include "core/common/vb_numbers.h"
#include "platform/message_box.h"
#include "render/model/lamp_record.h"

namespace orvex::artwork {

namespace {

// An operation's own failures are logged under its name and it ends; a
// picture that did not load has already said so.
template <class F>
bool Guarded(const ArtworkContext& ctx, std::string_view procedure, F&& body) {
    try {
        // A false from the body passes through without a log entry here, so bodies log or show
        // their own reasons; only exceptions are logged by the handler.
        return body();
    } catch (...) {
        if (ctx.errors != nullptr) ctx.errors->LogCurrentException(procedure);
        return false;
    }
}

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int32_t RoundEven(double v) {
    return static_cast<int32_t>(core::RoundHalfEven(v));
}

bool ImportTopLeft(const ArtworkContext& ctx, const std::filesystem::path& source,
                   const std::filesystem::path& target, std::string_view procedure) {
    return Guarded(ctx, procedure, [&] {
        std::optional<Picture> picture = LoadImageToMemory(ctx, source);
        if (!picture) return false;
        Picture canvas = NewCanvas();
        const int32_t h = picture->Height();
        // Only the overlap is copied: a larger source loses its right and bottom parts, and a
        // smaller one leaves the key colour around it. Both sides count rows from the top, so the
        // top edges meet whatever the source's height.
        for (int32_t x = 0; x < picture->Width() && x < kCanvasSize; ++x)
            for (int32_t i = 0; i < h && i < kCanvasSize; ++i)
                canvas.SetTop(x, i, picture->AtTop(x, i));
        return SaveImage(ctx, canvas, target, procedure);
    });
}

}  // namespace

std::filesystem::path ArtworkContext::File(std::string_view name) const {
    return workFolder / std::string(name);
}
std::filesystem::path ArtworkContext::BackOff() const {
    return File(BackOffName(currentProfile));
}
// k counts from 0, while the functions that take a layer count from 1 and pass layer - 1.
std::filesystem::path ArtworkContext::BackOn(int32_t k) const {
    return File(BackOnName(currentProfile, k));
}
// Without message boxes the text is dropped, so operations can run with no window attached; Log
// does the same without an error list.
void ArtworkContext::Message(std::string_view text) const {
    if (boxes != nullptr) boxes->Show(text, platform::MsgBoxButtons::OK, kMessageTitle);
}
void ArtworkContext::Log(std::string_view procedure, std::string_view description) const {
    if (errors != nullptr) errors->LogError(procedure, 0, description);
}

std::string BackOffName(int32_t profile) {
    return std::to_string(profile) + "BackOff.png";
}
// Profile 2 with k 3 gives "2BackOn3.png".
std::string BackOnName(int32_t profile, int32_t k) {
    return std::to_string(profile) + "BackOn" + std::to_string(k) + ".png";
}

std::optional<Picture> LoadImageToMemory(const ArtworkContext& ctx,
                                         const std::filesystem::path& file) {
    std::error_code error;
    // A missing file gives nothing and shows no message; callers for which that matters log it
    // themselves.
    if (!std::filesystem::exists(file, error)) return std::nullopt;
    std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(file);
    DecodedPicture decoded;
    if (bytes) decoded = DecodePicture(*bytes);
    switch (decoded.status) {
        case DecodedPicture::Status::Loaded: return std::move(decoded.picture);
        case DecodedPicture::Status::NotConverted: ctx.Message(kNotConverted); break;
        case DecodedPicture::Status::Refused: ctx.Message(kNotValidBitmap); break;
    }
    return std::nullopt;
}

// The whole picture is decoded to learn its width, so a file that does not decode can bring up a
// message as well as give 0.
int32_t GetPictureWidth(const ArtworkContext& ctx, const std::filesystem::path& file) {
    std::optional<Picture> p = LoadImageToMemory(ctx, file);
    return p ? p->Width() : 0;
}

int32_t GetPictureHeight(const ArtworkContext& ctx, const std::filesystem::path& file) {
    std::optional<Picture> p = LoadImageToMemory(ctx, file);
    return p ? p->Height() : 0;
}

Picture NewCanvas() {
    return Picture(kCanvasSize, kCanvasSize, kKeyColour);
}

bool SaveImage(const ArtworkContext& ctx, const Picture& picture, const std::filesystem::path& file,
               std::string_view procedure) {
    if (SavePng(picture, file)) return true;
    ctx.Log(procedure, "Could not write " + file.string());
    return false;
}

// A missing file is created on disk before its canvas is returned, and failing to write it counts
// as failure. `like` only sets the size of a new canvas; an existing file keeps its own size, so
// callers that need equal sizes must compare them.
std::optional<Picture> LoadOrCreateCanvas(const ArtworkContext& ctx,
                                          const std::filesystem::path& file,
                                          std::string_view procedure, const Picture* like) {
    std::error_code error;
    if (!std::filesystem::exists(file, error)) {
        Picture canvas = like != nullptr && !like->Empty()
                             ? Picture(like->Width(), like->Height(), kKeyColour)
                             : NewCanvas();
        if (!SaveImage(ctx, canvas, file, procedure)) return std::nullopt;
        return canvas;
    }
    return LoadImageToMemory(ctx, file);
}

bool ImportImageToCanvas(const ArtworkContext& ctx, int32_t layer,
                         const std::filesystem::path& source) {
    // Layers 1 to 4 go to the "BackOn" files 0 to 3.
    if (layer < 1 || layer > 4) return false;
    return ImportTopLeft(ctx, source, ctx.BackOn(layer - 1), "ImportImageToCanvas");
}

bool ImportOffImageToCanvas(const ArtworkContext& ctx, const std::filesystem::path& source) {
    return ImportTopLeft(ctx, source, ctx.BackOff(), "ImportOffImageToCanvas");
}

bool ImportSideArtToCanvas(const ArtworkContext& ctx, const std::filesystem::path& source) {
    return ImportTopLeft(ctx, source, ctx.File("SideArt.png"), "ImportSideArtToCanvas");
}

bool ImportIntroArtToCanvas(const ArtworkContext& ctx, const std::filesystem::path& source) {
    return Guarded(ctx, "ImportIntroArtToCanvas", [&] {
        std::optional<Picture> picture = LoadImageToMemory(ctx, source);
        if (!picture) return false;
        Picture canvas = NewCanvas();
        // Bottom-left on bottom-left; the rest black with the alpha of the
        // source pixel read last in the walk.
        Argb last = 0;
        // The order of the loops decides the fill's alpha. With a source 100 pixels high, rows
        // from 100 up in column 0 take the alpha of its pixel at row 99; columns beyond the
        // source's width keep the alpha of the last pixel read in its last column.
        for (int32_t x = 0; x < kCanvasSize; ++x) {
            for (int32_t y = 0; y < kCanvasSize; ++y) {
                if (x < picture->Width() && y < picture->Height()) {
                    last = picture->At(x, y);
                    canvas.SetPixelARGB(x, y, last);
                } else {
                    canvas.SetPixelARGB(x, y, last & 0xFF000000u);
                }
            }
        }
        return SaveImage(ctx, canvas, ctx.File("IntroArt.png"), "ImportIntroArtToCanvas");
    });
}

bool CreateTransparency(const ArtworkContext& ctx, int32_t layer) {
    if (layer < 1 || layer > 4) return false;
    constexpr std::string_view kName = "CreateTransparency";
    return Guarded(ctx, kName, [&] {
        std::optional<Picture> off = LoadOrCreateCanvas(ctx, ctx.BackOff(), kName);
        if (!off) return false;
        // The background is passed as the model, so a layer created here has the same size and
        // passes the two checks below.
        std::optional<Picture> on = LoadOrCreateCanvas(ctx, ctx.BackOn(layer - 1), kName, &*off);
        if (!on) return false;
        if (off->Width() != on->Width()) {
            ctx.Message(kWidthsDiffer);
            return false;
        }
        if (off->Height() != on->Height()) {
            ctx.Message(kHeightsDiffer);
            return false;
        }
        // Starts as all key colour; only pixels where the layer differs from the background are
        // put back, which leaves just what the layer adds.
        Picture result(off->Width(), off->Height(), kKeyColour);
        for (int32_t x = 0; x < off->Width(); ++x)
            for (int32_t y = 0; y < off->Height(); ++y) {
                const Argb o = on->At(x, y);
                // Alpha is left out of the comparison, so a pixel differing only in alpha counts
                // as background. A kept pixel brings its own alpha along.
                if (RgbOf(o) != RgbOf(off->At(x, y))) result.SetPixelARGB(x, y, o);
            }
        // The result replaces the layer file it was made from.
        return SaveImage(ctx, result, ctx.BackOn(layer - 1), kName);
    });
}

bool RemoveBlackFromFile(const ArtworkContext& ctx, const std::filesystem::path& file) {
    constexpr std::string_view kName = "RemoveBlackFromFile";
    return Guarded(ctx, kName, [&] {
        std::optional<Picture> picture = LoadImageToMemory(ctx, file);
        if (!picture) return false;
        // Starting from a copy keeps the picture's size and leaves pixels beyond the canvas size
        // as they were.
        Picture result = *picture;
        for (int32_t x = 0; x < picture->Width() && x < kCanvasSize; ++x)
            for (int32_t y = 0; y < picture->Height() && y < kCanvasSize; ++y) {
                const Argb c = picture->At(x, y);
                // Black becomes the nearly black 0x010101 with its alpha kept: 0xFF000000 turns
                // into 0xFF010101. The extracting functions below write black pixels as fully
                // transparent.
                if (IsBlack(c)) result.SetPixelARGB(x, y, (c & 0xFF000000u) | 0x010101u);
            }
        return SaveImage(ctx, result, file, kName);
    });
}

bool ExtractBackForMAME(const ArtworkContext& ctx, const std::filesystem::path& file,
                        int32_t machineW, int32_t machineH) {
    constexpr std::string_view kName = "ExtractBackForMAME";
    return Guarded(ctx, kName, [&] {
        // Checked before anything is loaded, so the result picture has a positive size no larger
        // than the canvas.
        if (machineW <= 0 || machineH <= 0 || machineW > kCanvasSize || machineH > kCanvasSize) {
            ctx.Log(kName, "The machine area lies outside the canvas");
            return false;
        }
        std::optional<Picture> off = LoadImageToMemory(ctx, ctx.BackOff());
        if (!off) {
            ctx.Log(kName, "No background picture " + ctx.BackOff().filename().string());
            return false;
        }
        Picture result(machineW, machineH, 0);
        for (int32_t x = 0; x < machineW; ++x)
            for (int32_t r = 0; r < machineH; ++r) {
                const Argb c = off->AtTop(x, r);
                // Black turns into 0, which is fully transparent; other colours become fully
                // opaque whatever alpha they had.
                result.SetTop(x, r, IsBlack(c) ? 0 : (0xFF000000u | RgbOf(c)));
            }
        return SaveImage(ctx, result, file, kName);
    });
}

bool ExtractAndSaveBmp(const ArtworkContext& ctx, const std::filesystem::path& file,
                       const render::LampRecord& lamp, int32_t k) {
    constexpr std::string_view kName = "ExtractAndSaveBmp";
    // k counts from 0 here, as in BackOn, and is not a layer number from 1 to 4.
    if (k < 0 || k > 3) return false;
    return Guarded(ctx, kName, [&] {
        // A lamp without a usable size is logged and left before the result picture is allocated.
        if (lamp.LampW <= 0 || lamp.LampH <= 0 || lamp.LampW > kMaxPictureSide ||
            lamp.LampH > kMaxPictureSide) {
            ctx.Log(kName, "The lamp has no picture size");
            return false;
        }
        std::optional<Picture> back = LoadImageToMemory(ctx, ctx.BackOn(k));
        if (!back) {
            ctx.Log(kName, "No picture " + ctx.BackOn(k).filename().string());
            return false;
        }
        Picture result(lamp.LampW, lamp.LampH, 0);
        for (int32_t i = 0; i < lamp.LampW; ++i)
            for (int32_t r = 0; r < lamp.LampH; ++r) {
                // The sum is made in double and then rounded to a whole pixel, so 10.3 + 2 reads
                // column 12. Rows count from the top, in the canvas as in the result.
                const int32_t x = RoundEven(double(lamp.LampX) + i);
                const int32_t y = RoundEven(double(lamp.LampY) + r);
                const Argb c = back->AtTop(x, y);
                result.SetTop(i, r, IsBlack(c) ? 0 : (0xFF000000u | RgbOf(c)));
            }
        return SaveImage(ctx, result, file, kName);
    });
}

void ImportLampToCanvas(const Picture& lamp, Picture& canvas, int32_t x, int32_t y,
                        LampImportKey& key) {
    // In mode 0 the lamp's bottom-left pixel gives the key colour, which is stored in `key` and so
    // stays with the caller; in other modes the colour already there is used.
    if (key.LampImportKeyMode == 0) key.LampImportKeyColour = RgbOf(lamp.At(0, 0));
    for (int32_t c = 0; c < lamp.Width(); ++c)
        for (int32_t i = 0; i < lamp.Height(); ++i) {
            const Argb p = lamp.AtTop(c, i);
            // Pixels of the key colour are skipped, so the canvas shows through there.
            if (RgbOf(p) == key.LampImportKeyColour) continue;
            // The 64-bit sum cannot overflow for a far-off position, and parts outside the canvas
            // are clipped: with x at -3, lamp columns 0 to 2 are dropped and column 3 lands in
            // canvas column 0.
            const int64_t cx = int64_t(x) + c, cy = int64_t(y) + i;
            if (cx < 0 || cy < 0 || cx >= canvas.Width() || cy >= canvas.Height()) continue;
            canvas.SetTop(int32_t(cx), int32_t(cy), 0xFF000000u | RgbOf(p));
        }
}

}  // namespace orvex::artwork
