#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "app/app.h"
#include "core/shell/versions.h"

namespace {

constexpr std::string_view kUsage =
    "usage: orvex [--help | --version]\n"
    "\n"
    "Starts Orvex, the emulator of UK fruit machines, in its window.\n"
    "\n"
    "  -h, --help     print this help and exit\n"
    "  --version      print the version and exit\n"
    "\n"
    "Environment:\n"
    "  ORVEX_HOME       the program folder (default $XDG_DATA_HOME/orvex)\n"
    "  XDG_CONFIG_HOME  holds orvex/settings.ini (default ~/.config)\n"
    "  DISPLAY, WAYLAND_DISPLAY\n"
    "                   the display the window opens on; without one Orvex\n"
    "                   says so and exits\n";

}  // namespace

int main(int argc, char** argv) {
    // The launcher compares the whole argument text with its start-up word.
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Asked for help or the version, the program answers without a window.
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage.data(), stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("Orvex %s\n",
                        orvex::shell::VersionText(orvex::shell::EmulatorVersion).c_str());
            return 0;
        }
        if (i > 1) commandLine += ' ';
        commandLine += arg;
    }
    try {
        orvex::app::App app(orvex::platform::SystemEnvironment());
        return app.Run(commandLine);
    } catch (const orvex::platform::window::NoDisplayError& e) {
        std::fprintf(stderr, "orvex: %s\n", e.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Orvex could not start: %s\n", e.what());
        return 1;
    }
}
