/*
 * Provides an online client whose connections fail at once, and a program starter built on
 * posix_spawn.
 */
#include "core/shell/services.h"

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace orvex::shell {

void UnavailableOnlineClient::Connect(std::string_view, std::string_view) {
    lost_ = true;
    chat_.emplace_back("*** Connection with server lost ***");
    chat_.emplace_back("*** Any changes will not be saved ***");
}

bool SpawnProgramStarter::Start(const std::filesystem::path& program) {
    if (!program.is_absolute()) return false;
    std::string path = program.string();
    char* argv[] = {path.data(), nullptr};
    pid_t pid = 0;
    // Zero means only that the child was spawned; its exit status is not waited for.
    return posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) == 0;
}

}  // namespace orvex::shell
