#pragma once
// A real orvex-server process for the tests: its tools run to their end, and
// "serve" runs until the test kills it.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace orvex::server_test {

namespace fs = std::filesystem;

// Runs `args` with `input` on its standard input; its exit status.
inline int RunTool(std::vector<std::string> args, const std::string& input) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    if (rc != 0) {
        close(fds[1]);
        return -1;
    }
    (void)!write(fds[1], input.data(), input.size());
    close(fds[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ServerProcess {
  public:
    // `extra` adds config lines (or overrides: a later key wins).
    explicit ServerProcess(const fs::path& folder, const std::string& extra = "")
        : folder_(folder) {
        fs::create_directories(folder);
        config_ = folder / "orvex-server.conf";
        std::ofstream(config_) << "listen_address = 127.0.0.1\nport = 0\n"
                                  "database = server.db\n"
                                  "# the cheapest argon2id cost keeps the tests quick\n"
                                  "hash_operations = 1\nhash_memory_kib = 8\n"
                                  "# a mini-game's balls and pauses come quickly\n"
                                  "mini_game_step_ms = 30\n"
                               << extra;
    }
    ~ServerProcess() { Kill(); }

    int Tool(std::vector<std::string> args, const std::string& input = "") {
        args.insert(args.begin(), {ORVEX_SERVER_EXE, "--config", config_.string()});
        return RunTool(args, input);
    }

    // Starts serving; the port it listens on, or 0.
    uint16_t Start() {
        int fds[2];
        if (pipe(fds) != 0) return 0;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::string exe = ORVEX_SERVER_EXE, flag = "--config", conf = config_.string(),
                    serve = "serve";
        char* argv[] = {exe.data(), flag.data(), conf.data(), serve.data(), nullptr};
        int rc = posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0) {
            close(fds[0]);
            return 0;
        }
        FILE* out = fdopen(fds[0], "r");
        char line[256] = {};
        uint16_t port = 0;
        if (fgets(line, sizeof line, out)) {
            unsigned p = 0;
            if (std::sscanf(line, "orvex-server listening on 127.0.0.1:%u", &p) == 1)
                port = static_cast<uint16_t>(p);
        }
        fclose(out);
        return port;
    }

    void Kill() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }

  private:
    fs::path folder_;
    fs::path config_;
    pid_t pid_ = 0;
};

// Turns network work until `done` holds; gives up after about ten seconds so
// a broken server fails the test instead of hanging it.
inline bool PumpUntil(const std::function<void()>& pump, const std::function<bool()>& done,
                      int turns = 5000) {
    for (int i = 0; i < turns; ++i) {
        pump();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

}  // namespace orvex::server_test
