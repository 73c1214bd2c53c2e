#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "app/app.h"
#include "core/common/paths.h"
#include "core/shell/versions.h"
#include "firststart/first_start.h"
#include "platform/settings_store.h"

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
    "  ORVEX_HOME       the program folder (default $XDG_DATA_HOME/orvex); an\n"
    "                   installed Orvex fills it from its share/orvex folder\n"
    "  XDG_CONFIG_HOME  holds orvex/settings.ini (default ~/.config)\n"
    "  DISPLAY, WAYLAND_DISPLAY\n"
    "                   the display the window opens on; without one Orvex\n"
    "                   says so and exits\n";

// A settings file the program cannot sensibly read is moved aside before
// anything reads it; what was done is said on the terminal and in the window.
std::string SetAsideUnreadableSettings(const orvex::platform::Environment& env) {
    try {
        auto settings = orvex::platform::SettingsStore::ForUser(env);
        const auto kept = settings.SetAsideIfUnreadable();
        if (!kept) return {};
        const std::string notice =
            "The settings file is too large or not a file; Orvex starts with its default "
            "settings and keeps the old file as\n" +
            kept->string();
        std::fprintf(stderr, "orvex: %s\n", notice.c_str());
        return notice;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orvex: could not set the settings file aside: %s\n", e.what());
        return {};
    }
}

// An installed program brings the user's program folder up to date before
// anything reads it; run from a build tree there is nothing to bring.
void SetUpProgramFolder(const orvex::platform::Environment& env) {
    namespace first = orvex::firststart;
    const auto shared = first::SharedDataFolder(first::RunningExecutable());
    if (!shared) return;
    // The program starts whatever happens here; what failed is said.
    try {
        const auto paths = orvex::core::Paths::FromEnvironment(env);
        auto settings = orvex::platform::SettingsStore::ForUser(env);
        const first::SeedReport report = first::SetUpInstallation(*shared, paths, settings);
        if (report.madeProgramFolder) {
            std::printf("Orvex: made the program folder %s (set ORVEX_HOME to keep it elsewhere)\n",
                        paths.ProgramFolder().c_str());
        }
        for (const std::string& line : report.errors) {
            std::fprintf(stderr, "orvex: could not set up the program folder: %s\n", line.c_str());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orvex: could not set up the program folder: %s\n", e.what());
    }
}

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
    const std::string notice = SetAsideUnreadableSettings(orvex::platform::SystemEnvironment());
    SetUpProgramFolder(orvex::platform::SystemEnvironment());
    try {
        orvex::app::App app(orvex::platform::SystemEnvironment());
        return app.Run(commandLine, notice);
    } catch (const orvex::platform::window::NoDisplayError& e) {
        std::fprintf(stderr, "orvex: %s\n", e.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Orvex could not start: %s\n", e.what());
        return 1;
    }
}
