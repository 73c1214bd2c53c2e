#include "render/panel/texture_loader.h"

#include <string>
#include <system_error>

#include "core/common/paths.h"
#include "core/common/status_log.h"
#include "platform/gfx/image.h"

namespace orvex::render {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kProcedure = "LoadTexturesFromFiles";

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

class Loader {
  public:
    Loader(PanelTextures& textures, layoutfiles::ComponentPack& pack,
           const TextureLoadSources& sources, core::ErrorList& errors)
        : textures_(textures), pack_(pack), sources_(sources), errors_(errors) {}

    bool Load();

  private:
    void Run();

    template <class F>
    void Step(F&& step) {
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
    Pass pass_ = Pass::Measure;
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
    pictureBytes_ = 0;
    Run();
    return failed_ == 0;
}

void Loader::MakeWithDefault(TexturePtr& slot, const std::string& name, int32_t defaultId) {
    if (Present(name)) {
        Step([&] { Make(slot, InInstance(name)); });
        return;
    }
    if (pass_ == Pass::Measure) return;
    fs::path unpacked = core::ResolveBareName(sources_.componentsFolder,
                                              layoutfiles::ComponentElementName(defaultId));
    Step([&] { pack_.UnpackComponent(defaultId); });
    Step([&] { fs::copy_file(unpacked, InInstance(name), fs::copy_options::overwrite_existing); });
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

void Loader::MakeOrLoadElement(TexturePtr& slot, const std::string& name, int32_t elementId) {
    if (Present(name))
        Step([&] { Make(slot, InInstance(name)); });
    else if (pass_ == Pass::Load)
        Step([&] { pack_.LoadComponentElementInGfxMemory(elementId, textures_); });
}

void Loader::Run() {
    LayoutTextures& t = textures_.Layout;
    const std::string profile = std::to_string(sources_.currentProfile);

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
