// The client's handlers over whatever a server may send: each input is a
// run of messages (a two-byte length, then the message), dispatched in turn
// to one client with its lists, library check, gifts and update download.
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
    client.Session.OnlineGameRunning = 1;
    std::span<const uint8_t> rest(data, size);
    while (rest.size() >= 2) {
        const size_t length = std::min<size_t>(rest[0] | (rest[1] << 8), rest.size() - 2);
        client.Dispatch(rest.subspan(2, length));
        rest = rest.subspan(2 + length);
        f.clock.Advance(std::chrono::milliseconds(1000));
        client.Tick();
    }
    f.boxes.shown.clear();
    return 0;
}
