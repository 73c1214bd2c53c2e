// The client's handlers over whatever a server may send: each input is a
// run of messages (a two-byte length, then the message), dispatched in turn
// to one client with its lists, library check, gifts, update download and
// the take-over of a shared game or a challenge (each asked for, so that
// message 18 or 35 runs its checks).
// Nothing a server sends may crash it or write outside its own folders.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "core/common/status_log.h"
#include "online/online_client.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/settings_store.h"

namespace {

struct Fixture {
    Fixture() {
        folder = std::filesystem::temp_directory_path() /
                 ("orvex-fuzz-client-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder / "Components");
    }
    std::filesystem::path folder;
    orvex::platform::FakeClock clock;
    orvex::platform::RecordingMessageBoxes boxes;
    std::string layout;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture f;
    orvex::platform::SettingsStore settings(f.folder / "settings.ini");
    orvex::core::ErrorList errors(f.layout, f.boxes);
    orvex::online::OnlineClient client(settings, f.boxes, errors, 10914);
    client.SetLibrary({f.folder / "ROMs", f.folder / "Layouts"});
    client.SetUpdates(f.clock, f.folder / "Components", {});
    orvex::online::TakeOverHost host;
    host.loadLayout = [](const std::string& name) -> std::optional<orvex::online::LoadedLayout> {
        orvex::online::LoadedLayout layout;
        layout.layoutName = name;
        return layout;
    };
    host.checkState = [](std::span<const uint8_t> state) {
        return state.size() == 64 ? std::string() : std::string("not this machine's length");
    };
    host.applyState = [](std::span<const uint8_t>) { return std::string(); };
    client.Games.SetHost(std::move(host));
    client.Games.SetStateCap(1u << 16);
    std::span<const uint8_t> rest(data, size);
    while (rest.size() >= 2) {
        const size_t length = std::min<size_t>(rest[0] | (rest[1] << 8), rest.size() - 2);
        if (length > 0 && rest[2] == 18) client.Games.StartRequested();
        if (length > 0 && rest[2] == 35) client.Games.ChallengeRequested();
        client.Dispatch(rest.subspan(2, length));
        for (int step = 0; step < 20 && client.Games.Busy(); ++step) client.Tick();
        rest = rest.subspan(2 + length);
        f.clock.Advance(std::chrono::milliseconds(1000));
        client.Tick();
    }
    f.boxes.shown.clear();
    return 0;
}
