#pragma once
// The three sound chip debug windows, "OKI 6376 Debug", "NEC 7759 Debug" and
// "YMZ280B Debug Form": read-only boxes of the chip's sample channels and
// of the chip itself, refreshed once per emulated frame while the window's
// "Enable" box is ticked, so an unused window costs nothing.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chips/okim6376/oki_state.h"
#include "chips/services.h"
#include "chips/upd7759/nec_state.h"
#include "chips/ymz280b/ymz280b_state.h"

namespace orvex::sound {

class SoundSystem;

// The three windows' enable switches, saved with the sound set-up values.
struct SoundDebugFlags {
    int32_t NECDebugEnable = 0;
    int32_t OKIDebugEnable = 0;
    int32_t YMZDebugEnable = 0;
};

struct DebugBox {
    std::string caption;
    std::string text;
};
struct DebugFrame {
    std::string caption;
    std::vector<DebugBox> boxes;
};

// The chips' records the windows read; a missing chip shows zeros.
using DebugChips = chips::SampleChipStates;

class ChipDebugWindow {
  public:
    enum class Kind { OKI, NEC, YMZ };

    ChipDebugWindow(Kind kind, const SoundSystem& sound, SoundDebugFlags& flags);

    // The window's name for the menus and its caption.
    std::string_view Name() const;
    std::string_view Caption() const;
    static std::string_view NameOf(Kind kind);

    void SetChips(const DebugChips& chips) { chips_ = chips; }
    // The "Enable" box's Click: the flag follows the box.
    void EnableFormChk_Click(bool ticked);
    bool EnableFormChk() const { return enabled_; }
    // UpdateOKIDebug, UpdateNECDebug or UpdateYMZDebug: every box from the
    // current state.
    void Update();
    // The board's refresh: only while enabled.
    void Refresh() {
        if (enabled_) Update();
    }
    // The emulator clear: the box unticked, its flag cleared.
    void Clear() { EnableFormChk_Click(false); }

    Kind kind;
    std::vector<DebugFrame> Frames;

  private:
    int32_t& Flag();
    DebugFrame ChannelFrame(int32_t c, std::string caption, std::string extraCaption,
                            int32_t extra) const;

    const SoundSystem& sound_;
    SoundDebugFlags& flags_;
    DebugChips chips_;
    bool enabled_ = false;
};

// Hands a board's frame refresh on to the windows that refresh updates:
// once for each refresh the board has made since the last look (`mark`
// moves with every refresh), and never to a window it does not name.
class ChipDebugFollow {
  public:
    // `driven` and `windows` by Kind: OKI, NEC, YMZ.
    void Take(int64_t mark, const std::array<bool, 3>& driven,
              const std::array<ChipDebugWindow*, 3>& windows);

  private:
    std::optional<int64_t> seen_;
};

}  // namespace orvex::sound
