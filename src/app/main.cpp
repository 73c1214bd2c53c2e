#include <cstdio>
#include <exception>
#include <string>

#include "app/app.h"

int main(int argc, char** argv) {
    // The launcher compares the whole argument text with its start-up word.
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    try {
        orvex::app::App app(orvex::platform::SystemEnvironment());
        return app.Run(commandLine);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Orvex could not start: %s\n", e.what());
        return 1;
    }
}
