#pragma once
// A real orvex-server process for the tests: its tools run to their end, and
// "serve" runs until the test kills it.

#include <signal.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace orvex::server_test {

namespace fs = std::filesystem;

// Starts `args` with `in` as its standard input and `out` as its standard
// output (-1: the test's own), closing `closeInChild` there. The child is
// killed when the test binary dies, however it dies, so a crashed or
// timed-out test leaves no server behind. The death signal follows the
// thread that forks: the tests start their servers from the main thread.
// `err` (-1: the test's own) is its standard error, and `files`, when
// given, its open-file limit.
inline pid_t Spawn(std::vector<std::string> args, int in, int out, int closeInChild, int err = -1,
                   const rlimit* files = nullptr) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // Only async-signal-safe calls from here to the exec.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
    if (in >= 0 && dup2(in, 0) < 0) _exit(127);
    if (out >= 0 && dup2(out, 1) < 0) _exit(127);
    if (err >= 0 && dup2(err, 2) < 0) _exit(127);
    if (files && setrlimit(RLIMIT_NOFILE, files) != 0) _exit(127);
    if (closeInChild >= 0) close(closeInChild);
    execve(argv[0], argv.data(), environ);
    _exit(127);
}

// Runs `args` with `input` on its standard input; its exit status.
inline int RunTool(std::vector<std::string> args, const std::string& input) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = Spawn(std::move(args), fds[0], -1, fds[1]);
    close(fds[0]);
    if (pid < 0) {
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

    // What the next Start gets: its log in a file, and an open-file limit.
    void LogTo(const fs::path& file) { log_ = file; }
    void LimitOpenFiles(rlim_t soft, rlim_t hard) { files_ = rlimit{soft, hard}; }
    pid_t Pid() const { return pid_; }

    // Starts serving; the port it listens on, or 0.
    uint16_t Start() {
        int fds[2];
        if (pipe(fds) != 0) return 0;
        const int err = log_.empty() ? -1 : ::open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_ = Spawn({ORVEX_SERVER_EXE, "--config", config_.string(), "serve"}, -1, fds[1], fds[0],
                     err, files_ ? &*files_ : nullptr);
        if (err >= 0) ::close(err);
        close(fds[1]);
        if (pid_ < 0) {
            pid_ = 0;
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
    fs::path log_;
    std::optional<rlimit> files_;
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
