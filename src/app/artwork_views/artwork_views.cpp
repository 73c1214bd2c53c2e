/*
 * Joins the artwork tools' windows to the emulator, the panel's textures and the working folder.
 * Draw chooses the windows to show from flags and model state, which Show and Hide change for the
 * windows known by name. The object hands itself to the tools as their ArtworkTextures, and its
 * Reload methods refill panel texture slots from picture files in the working folder. The lamp map
 * is built late: CreateMaps only notes that it is wanted, and EnsureMaps has to run before a tool
 * reads it.
 */
#include "app/artwork_views/artwork_views.h"

#include <imgui.h>

#include "core/shell/services.h"
#include "emulator/emulator.h"
#include "platform/gfx/gfx_error.h"
#include "render/panel/panel_textures.h"
#include "render/panel/picture_aside.h"

namespace orvex::app::artwork_views {

namespace {
// DrawLibrary passes this same text to Hide as a literal, so the two must change together.
constexpr std::string_view kLibraryWindow = "ComponentGfxForm";
constexpr std::string_view kAlphaWindow = "AlphaChannel";
constexpr std::string_view kImportWindow = "ImportOptionsFrm";
constexpr std::string_view kMameWindow = "MameLayoutFrm";
}  // namespace

// Members are built in the order the header declares them, not the order written here. That order
// matters: tools_ takes map_, importer_ takes both, and reelEditor_ takes library_ and pick_. The
// picker keeps a reference to `dialogs`, which must therefore outlive this object.
ArtworkViews::ArtworkViews(emulator::Emulator& emu, platform::MessageBoxes& boxes,
                           shell::FileDialogs& dialogs, ArtworkPlaces places,
                           artwork::ReelBandEditor::Geometry& bandGeometry, Defer defer)
    : emu_(emu),
      boxes_(boxes),
      places_(std::move(places)),
      defer_(std::move(defer)),
      tools_(map_, emu.Layout),
      importer_(map_, tools_, emu.Layout),
      library_(places_.paths.LibrariesGraphics(), boxes, emu.Errors),
      pick_([&dialogs](const artwork::FilePick& pick) {
          shell::FileDialogRequest request;
          request.title = pick.title;
          request.defaultExt = pick.defaultExt;
          request.filter = pick.filter;
          request.flags = pick.flags;
          request.save = pick.save;
          return dialogs.Run(request);
      }),
      dialogs_(map_, emu.Layout, pick_),
      alphaImport_(pick_),
      reelEditor_(emu.Layout, bandGeometry, library_, pick_) {}

// Covers just the windows that Show and Hide take by name; the reel editor, the background choice
// and the alpha import have their own shown state.
bool ArtworkViews::Draws(std::string_view window) {
    return window == kLibraryWindow || window == kAlphaWindow || window == kMameWindow ||
           window == kImportWindow;
}

// Built anew on each call, so a changed profile or folder is picked up. With no current folder
// workFolder is empty, which the Reload methods take as nothing to load.
artwork::ArtworkContext ArtworkViews::Context() const {
    const int32_t instance = places_.instanceNumber ? places_.instanceNumber() : 0;
    return artwork::ArtworkContext{places_.paths.Current(instance).value_or(""),
                                   emu_.CurrentProfile, &boxes_, &emu_.Errors,
                                   places_.paths.ProgramFolder()};
}

void ArtworkViews::Show(std::string_view window) {
    if (window == kLibraryWindow) {
        // Opening always starts from a new model, so an earlier choice of category or picture is
        // dropped, and the preview is cleared to match. The context is the one at opening time.
        libraryWindow_ = std::make_unique<artwork::ComponentGfxModel>(library_, Context(), pick_);
        libraryWindow_->Load();
        libraryPreview_.Clear();
    } else if (window == kAlphaWindow) {
        alphaShown_ = true;
    } else if (window == kMameWindow) {
        mame_.Load(places_.paths.ProgramFolder(), emu_.LayoutFileName);
        mameShown_ = true;
    } else if (window == kImportWindow) {
        importer_.Open();
    }
}

void ArtworkViews::Hide(std::string_view window) {
    // This destroys the model, which is why the library window's deferred actions test
    // libraryWindow_ before using it.
    if (window == kLibraryWindow) libraryWindow_.reset();
    if (window == kAlphaWindow) alphaShown_ = false;
    if (window == kMameWindow) mameShown_ = false;
    if (window == kImportWindow) importer_.Cancel();
}

void ArtworkViews::Draw() {
    // Asked again on each Draw until EnsureMaps clears the flag; a surplus request then finds
    // nothing pending and returns.
    if (emu_.Edit.EditMode != 0 && mapsPending_) defer_([this] { EnsureMaps(); });
    if (libraryWindow_) DrawLibrary();
    if (alphaShown_) DrawAlphaChannel();
    if (importer_.Shown()) DrawLampImport();
    if (mameShown_) DrawMame();
    if (dialogs_.SelectBackShown) DrawSelectBack();
    if (alphaImport_.Shown) DrawAlphaImport();
    // Called without a condition because it both opens the pop-up and finds out whether it is
    // open.
    DrawLampArtMenu();
    if (reelEditor_.Shown()) DrawReelEditor();
}

// Does no map work itself. A second call before the map is needed replaces the version, so one
// build serves both.
void ArtworkViews::CreateMaps(int32_t internalLayoutVersion) {
    mapsPending_ = true;
    mapsVersion_ = internalLayoutVersion;
}

void ArtworkViews::EnsureMaps() {
    if (!mapsPending_) return;
    // Cleared before the build, so a build that throws is not tried again until the next
    // CreateMaps.
    mapsPending_ = false;
    map_.CreateMaps(Context(), mapsVersion_, this);
}

int32_t ArtworkViews::LampAutoSize(int32_t lamp, int32_t x, int32_t y) {
    EnsureMaps();
    return tools_.LampAutoSize(lamp, x, y);
}

int32_t ArtworkViews::CheckForMenuEnable(int32_t x, int32_t y) {
    EnsureMaps();
    const int32_t shown = tools_.CheckForMenuEnable(x, y, emu_.Edit.EditBackImage);
    // The point is kept only when there is something to show, because the pop-up's send, copy and
    // delete act on it later, when the mouse has moved.
    if (shown != 0) {
        savedX_ = x;
        savedY_ = y;
    }
    return shown;
}

void ArtworkViews::OpenLampArtMenu(float, float) {
    const int32_t image = emu_.Edit.EditBackImage;
    // Values 3 to 6 stand for Back On layers 1 to 4: DrawLampArtMenu subtracts 2, so 5 gives layer
    // 3. The pop-up itself is opened there, inside the ImGui frame.
    if (image >= 3 && image <= 6) openLampArtMenu_ = true;
}

void ArtworkViews::RemoveBlackFromFile(const std::string& file) {
    artwork::RemoveBlackFromFile(Context(), file);
}

void ArtworkViews::ImportLamps() {
    EnsureMaps();
    importer_.Open();
}

// Shared by the Reload methods. Without a device the slot keeps what it has; past that point it is
// emptied first, so a missing file, an empty work folder or a failed decode leaves no texture
// rather than the old one. `procedure` is the name under which a failure is logged.
void ArtworkViews::Reload(platform::gfx::TexturePtr& slot, const std::string& file,
                          std::string_view procedure) {
    if (textures_ == nullptr || textures_->GetDevice() == nullptr) return;
    slot.reset();
    const artwork::ArtworkContext ctx = Context();
    if (ctx.workFolder.empty()) return;
    try {
        const std::filesystem::path path = core::ResolveBareName(ctx.workFolder, file);
        // The error_code form does not throw when the check itself fails; the file then counts as
        // absent.
        std::error_code error;
        if (!std::filesystem::exists(path, error)) return;
        slot = render::MakePictureTexture(*textures_->GetDevice(), path.string());
    } catch (...) {
        emu_.Errors.LogCurrentException(procedure);
    }
}

void ArtworkViews::ReloadBackOff() {
    if (textures_)
        Reload(textures_->Layout.BackOffTexture, artwork::BackOffName(emu_.CurrentProfile),
               "LoadBackgroundOffDialog");
}

void ArtworkViews::ReloadBackOn(int32_t k) {
    // Here k counts from 0, unlike the layer of ReloadMap.
    if (textures_ && k >= 0 && k < render::kBackOnLayers)
        Reload(textures_->Layout.BackOnTextures[size_t(k)],
               artwork::BackOnName(emu_.CurrentProfile, k), "UpdateSingleMap");
}

void ArtworkViews::ReloadMap(int32_t layer) {
    // Layers count from 1 while the slots count from 0: layer 1 reads MapPic1.png into slot 0.
    if (textures_ && layer >= 1 && layer <= render::kBackOnLayers)
        Reload(textures_->Layout.MapTextures[size_t(layer - 1)],
               "MapPic" + std::to_string(layer) + ".png", "CreateMaps");
}

void ArtworkViews::ReloadSideArt() {
    if (textures_) Reload(textures_->Layout.SideArtTexture, "SideArt.png", "LoadSideArtDialog");
}

void ArtworkViews::ReloadIntroArt() {
    if (textures_) Reload(textures_->Layout.IntroArtTexture, "IntroArt.png", "LoadIntroArtDialog");
}

// Follows the steps of Reload, but with the decoding split off: only the decoding runs in the
// PictureAside, and the texture is created here afterwards, on the calling thread.
void ArtworkViews::ReloadIntroArtAside(const std::function<bool()>& between) {
    if (textures_ == nullptr || textures_->GetDevice() == nullptr) return;
    platform::gfx::TexturePtr& slot = textures_->Layout.IntroArtTexture;
    slot.reset();
    const artwork::ArtworkContext ctx = Context();
    if (ctx.workFolder.empty()) return;
    const std::filesystem::path path = core::ResolveBareName(ctx.workFolder, "IntroArt.png");
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return;
    // The path is captured by value, so the decoding thread has a copy of its own.
    render::PictureAside aside(
        {{0, [path] { return render::DecodePictureTexture(path.string()); }}});
    // Waits at most 10 ms at a time so that between() gets its turn. If it returns false, the slot
    // stays empty, as it was cleared above.
    while (!aside.WaitFor(std::chrono::milliseconds(10)))
        if (!between()) return;
    for (render::PictureAside::Decoded& decoded : aside.Take()) {
        try {
            // A failure on the decoding thread arrives as a stored exception; throwing it again
            // here lets the catch below log it like a failed texture creation.
            if (decoded.error) std::rethrow_exception(decoded.error);
            slot = textures_->GetDevice()->CreateTextureFromImage(std::move(decoded.image),
                                                                  path.string());
        } catch (...) {
            emu_.Errors.LogCurrentException("LoadIntroArtDialog");
        }
    }
}

void ArtworkViews::ReloadSevenSeg(int32_t index) {
    if (textures_ == nullptr) return;
    // Index 9 means the glass, not a digit picture, and is tested before the range of numbered
    // pictures.
    if (index == 9)
        Reload(textures_->Layout.SevenSegGlassTexture, "7SegGlass.png", "Load7SegDialog");
    else if (index >= 0 && index < render::kSevenSegPictures)
        Reload(textures_->Layout.SevenSegTextures[size_t(index)],
               "7Seg" + std::to_string(index) + ".png", "Load7SegDialog");
}

void ArtworkViews::ReloadAlphaSegment(int32_t k) {
    if (textures_ == nullptr || k < 0 || k >= artwork::kAlphaImportOptions) return;
    // Both choices write to set 0 of the alpha textures; the glass option has a slot outside the
    // segment array.
    platform::gfx::TexturePtr& slot = k == artwork::kAlphaGlassOption
                                          ? textures_->Layout.AlphaGlassTextures[0]
                                          : textures_->Layout.AlphaSegTextures[0][size_t(k)];
    Reload(slot, artwork::AlphaImportFile(k), "LoadAlphaDialog");
}

void ArtworkViews::ReloadLampPicture(int32_t lamp) {
    if (textures_ && lamp >= 0 && lamp < render::kLampCount)
        Reload(textures_->Layout.LampTextures[size_t(lamp)], "Lamp" + std::to_string(lamp) + ".png",
               "LoadBmpDialog");
}

void ArtworkViews::ReloadReelBand(int32_t reel) {
    if (textures_ == nullptr || reel < 0 || reel >= render::kReelCount) return;
    // Reels count from 0 here and from 1 in the file names: reel 0 loads ReelMask1.png and
    // Reel1.png.
    const std::string n = std::to_string(reel + 1);
    Reload(textures_->Layout.ReelMaskTextures[size_t(reel)], "ReelMask" + n + ".png",
           "ExitSaveCmd_Click");
    Reload(textures_->Layout.ReelTextures[size_t(reel)], "Reel" + n + ".png", "ExitSaveCmd_Click");
}

void ArtworkViews::ReloadAlphaImage(int32_t index) {
    if (textures_ == nullptr) return;
    // Indices 0 to 6 are reel lamp masks. 7 and 8 refill slots shared with other reloads: 7 does
    // the same as ReloadSevenSeg(9), and 8 fills the alpha glass slot that ReloadAlphaSegment also
    // uses. Other values do nothing.
    if (index >= 0 && index <= 6)
        Reload(textures_->Layout.ReelLampMaskTextures[size_t(index)],
               std::string(artwork::kAlphaImageFiles[size_t(index)]), "ApplyAplhaChannel");
    else if (index == 7)
        Reload(textures_->Layout.SevenSegGlassTexture, "7SegGlass.png", "ApplyAplhaChannel");
    else if (index == 8)
        Reload(textures_->Layout.AlphaGlassTextures[0], "AlphaGlassAlpha.png", "ApplyAplhaChannel");
}

}  // namespace orvex::app::artwork_views
