// orvex-singlestep --cpu 6809|6800|hd6303y FILE.json
//     Runs each test of a single-step JSON file for one instruction on a flat
//     64 KB bus; prints one line per failure and "N passed, M failed". The
//     6800's and the HD6303Y's states carry pc, s, x, a, b and cc.
// orvex-singlestep --cpu 6809|6800|hd6303y --load FILE@ADDR [--load FILE@ADDR ...] --run N
//     Loads raw files, resets through the vector at 0xFFFE, executes N
//     instructions and prints "instructions=N cycles=C seconds=S".

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/common/status_log.h"
#include "core/shell/versions.h"
#include "cpu6303/flat_bus.h"
#include "cpu6303/hd6303y.h"
#include "cpu6800/flat_bus.h"
#include "cpu6800/m6800.h"
#include "cpu6809/flat_bus.h"
#include "cpu6809/m6809.h"
#include "debugger/state/debugger_state.h"
#include "singlestep/json.h"

namespace {

using orvex::tools::JsonValue;

// Ties a JSON key to a register through a pointer to member, so ApplyState and Compare walk the
// same table and load and check the same registers. A listed register must be an int32_t field of
// Regs.
template <class Regs>
struct Field {
    const char* name;
    int32_t Regs::*member;
    // Largest value accepted for the register; the smallest is 0. Both the initial and the final
    // state are held to this range.
    int64_t max;
};

// Each core's machine: the core on a flat bus, its JSON register fields, the
// step and the reset.
struct Machine6809 {
    using FlatBus = orvex::cpu6809::FlatBus;
    using Regs = orvex::cpu6809::M6809Registers;
    // The condition byte is not in the table because the core keeps it as separate flags:
    // ApplyState and Compare handle it through DecomposeCC() and CC().
    static constexpr Field<Regs> kFields[] = {
        {"pc", &Regs::pc, 0xFFFF}, {"s", &Regs::S, 0xFFFF}, {"u", &Regs::U, 0xFFFF},
        {"x", &Regs::X, 0xFFFF},   {"y", &Regs::Y, 0xFFFF}, {"a", &Regs::A, 0xFF},
        {"b", &Regs::B, 0xFF},     {"dp", &Regs::dp, 0xFF},
    };
    // Members are initialised in declaration order. The log needs tech, and cpu is built from bus,
    // log and debug, so cpu must stay last.
    orvex::core::TechType tech = orvex::core::TechType::Scorpion2;
    orvex::core::MessageLog log{tech};
    orvex::debugger::DebuggerSettings debug;
    FlatBus bus;
    orvex::cpu6809::M6809<FlatBus> cpu{bus, {log, debug}};
    int32_t CC() const { return cpu.regs.ComposeCC(); }
    void Step() { cpu.Execute6809(); }
    // The start address is read from the bus, so the vector has to be in memory before this is
    // called.
    void Reset() { cpu.ResetRegisters(bus.Read16(orvex::cpu6809::Vector::Reset)); }
};

// RunTests, RunProgram and their helpers are templates that use kFields, bus, cpu, CC(), Step()
// and Reset() by name. A new machine must offer the same names, and its registers must have
// InstrCycles and DecomposeCC().
struct Machine6800 {
    using FlatBus = orvex::cpu6800::FlatBus;
    using Regs = orvex::cpu6800::M6800Registers;
    // Only these keys, cc and ram are looked up in a state, so other keys in a test are ignored
    // rather than reported.
    static constexpr Field<Regs> kFields[] = {
        {"pc", &Regs::PC, 0xFFFF}, {"s", &Regs::S, 0xFFFF}, {"x", &Regs::X, 0xFFFF},
        {"a", &Regs::A, 0xFF},     {"b", &Regs::B, 0xFF},
    };
    orvex::core::TechType tech = orvex::core::TechType::MPU3;
    orvex::core::MessageLog log{tech};
    orvex::debugger::DebuggerSettings debug;
    FlatBus bus;
    orvex::cpu6800::M6800<FlatBus> cpu{bus, {log, debug}};
    // The condition byte's bits 7 and 6 read as 1, as TPA shows them.
    int32_t CC() const { return cpu.regs.ComposeCC() | 0xC0; }
    void Step() { cpu.Execute6800(); }
    void Reset() { cpu.ResetRegisters(bus.Read16(orvex::cpu6800::Vector::Reset)); }
};

struct MachineHD6303Y {
    using FlatBus = orvex::cpu6303::FlatBus;
    using Regs = orvex::cpu6303::HD6303YRegisters;
    static constexpr Field<Regs> kFields[] = {
        {"pc", &Regs::PC, 0xFFFF}, {"s", &Regs::S, 0xFFFF}, {"x", &Regs::X, 0xFFFF},
        {"a", &Regs::A, 0xFF},     {"b", &Regs::B, 0xFF},
    };
    orvex::core::TechType tech = orvex::core::TechType::CastleRev1E;
    orvex::core::MessageLog log{tech};
    orvex::debugger::DebuggerSettings debug;
    FlatBus bus;
    orvex::cpu6303::HD6303Y<FlatBus> cpu{bus, {log, debug}};
    // The condition byte's bits 7 and 6 read as 1, as TPA shows them.
    int32_t CC() const { return cpu.regs.ComposeCC() | 0xC0; }
    void Step() { cpu.ExecuteCastle16303Y(); }
    // Unlike the other two machines, no start address is passed in here.
    void Reset() { cpu.ResetRegisters(); }
};

// A few minutes of the fastest core: a longer run is a mistyped count.
constexpr long long kMaxInstructions = 10'000'000'000LL;

// Returns the exit status for misuse, so a caller can write "return Usage()".
int Usage() {
    std::cerr << "usage: orvex-singlestep --cpu 6809|6800|hd6303y FILE.json\n"
                 "       orvex-singlestep --cpu 6809|6800|hd6303y --load FILE@ADDR [...] --run N\n";
    return 2;
}

// The largest test file read: the biggest published single-step files are a
// few MB, so anything far past that is not one.
constexpr size_t kMaxJsonBytes = size_t{64} << 20;

// Reads a whole file of at most `limit` bytes; on failure `why` says what is
// wrong ("cannot open", "is a directory", "cannot read", or `tooLarge`). The
// cap is checked while reading, so a device or a growing file never fills
// memory.
bool ReadFile(const std::string& path, size_t limit, const std::string& tooLarge, std::string& out,
              std::string& why) {
    // The overloads taking an error_code report failure without throwing. A missing path passes
    // both checks below, since exists() is false for it, and ends as "cannot open".
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        why = "is a directory";
        return false;
    }
    // A pipe or a device would block or never end: only files are read.
    if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec)) {
        why = "is not a regular file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot open";
        return false;
    }
    out.clear();
    std::vector<char> chunk(size_t{1} << 16);
    // The last read usually comes up short and sets the stream's fail state, yet gcount() still
    // gives the bytes it delivered. They are appended before the loop condition is tested again,
    // so the tail of the file is kept.
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const auto got = static_cast<size_t>(in.gcount());
        // Tested before appending, so `out` never holds more than `limit` bytes; a file of exactly
        // `limit` bytes is accepted.
        if (out.size() + got > limit) {
            why = tooLarge;
            return false;
        }
        out.append(chunk.data(), got);
    }
    // End of file also leaves the stream in a failed state, so only bad() tells a real read error
    // from a normal end.
    if (in.bad()) {
        why = "cannot read";
        return false;
    }
    return true;
}

// Applies a state to the machine; returns an error text or empty.
template <class Machine>
std::string ApplyState(const JsonValue& state, Machine& m) {
    // Stops at the first error and may leave the machine partly set. That does no harm in
    // RunTests, which clears memory and registers before each test and does not step after an
    // error.
    if (state.type != JsonValue::Type::Object) return "state is not an object";
    for (const auto& f : Machine::kFields) {
        const JsonValue* v = state.Find(f.name);
        // A missing key and a value that is fractional, out of range or not a number all end as an
        // empty optional, so one message covers them.
        const std::optional<int64_t> n = v ? v->Integer(0, f.max) : std::nullopt;
        if (!n) return std::string("bad or missing ") + f.name;
        m.cpu.regs.*f.member = static_cast<int32_t>(*n);
    }
    const JsonValue* cc = state.Find("cc");
    const std::optional<int64_t> ccValue = cc ? cc->Integer(0, 0xFF) : std::nullopt;
    if (!ccValue) return "bad or missing cc";
    m.cpu.regs.DecomposeCC(static_cast<int32_t>(*ccValue));
    // The list is optional: without it memory stays as the caller left it, which is all zero in
    // RunTests. If an address appears twice, the later pair wins.
    if (const JsonValue* ram = state.Find("ram")) {
        if (ram->type != JsonValue::Type::Array) return "ram is not an array";
        for (const JsonValue& pair : ram->items) {
            if (pair.type != JsonValue::Type::Array || pair.items.size() != 2)
                return "bad ram pair";
            // The range check is also what keeps the memory index below in bounds.
            const auto address = pair.items[0].Integer(0, 0xFFFF);
            const auto value = pair.items[1].Integer(0, 0xFF);
            if (!address || !value) return "bad ram pair";
            m.bus.memory[static_cast<size_t>(*address)] = static_cast<uint8_t>(*value);
        }
    }
    return {};
}

// Compares the machine with a final state; returns the mismatches.
template <class Machine>
std::vector<std::string> Compare(const JsonValue& state, const Machine& m) {
    std::vector<std::string> out;
    // Checks one value and records a problem instead of stopping, so a failing test shows all its
    // mismatches on one line. Values print in hex without a prefix: 18 wanted and 19 found in a
    // gives "a expected 12 got 13".
    const auto expect = [&](const std::string& what, const JsonValue* v, int64_t max, int64_t got) {
        const std::optional<int64_t> n = v ? v->Integer(0, max) : std::nullopt;
        if (!n) {
            out.push_back("bad or missing " + what + " in final state");
        } else if (*n != got) {
            std::ostringstream s;
            s << what << " expected " << std::hex << std::uppercase << *n << " got " << got;
            out.push_back(s.str());
        }
    };
    if (state.type != JsonValue::Type::Object) return {"final state is not an object"};
    for (const auto& f : Machine::kFields)
        expect(f.name, state.Find(f.name), f.max, m.cpu.regs.*f.member);
    // For the 6800 and the HD6303Y, CC() has bits 7 and 6 set, so the file must have them set too:
    // flags composing to 0x04 are compared as 0xC4.
    expect("cc", state.Find("cc"), 0xFF, m.CC());
    // Only the addresses listed in the final state are compared.
    if (const JsonValue* ram = state.Find("ram"); ram && ram->type == JsonValue::Type::Array) {
        for (const JsonValue& pair : ram->items) {
            if (pair.type != JsonValue::Type::Array || pair.items.size() != 2) {
                out.push_back("bad ram pair in final state");
                continue;
            }
            const auto address = pair.items[0].Integer(0, 0xFFFF);
            if (!address) {
                out.push_back("bad ram pair in final state");
                continue;
            }
            std::ostringstream what;
            what << "ram[" << std::hex << std::uppercase << *address << "]";
            // The value is validated inside expect, so a bad one is reported under its address:
            // for address 31, "bad or missing ram[1F] in final state".
            expect(what.str(), &pair.items[1], 0xFF, m.bus.memory[static_cast<size_t>(*address)]);
        }
    }
    return out;
}

// Returns the process exit status: 0 when no test failed, 1 when at least one did, 2 when the file
// cannot be read or is not a JSON array.
template <class Machine>
int RunTests(const std::string& path) {
    std::string text;
    std::string why;
    if (!ReadFile(path, kMaxJsonBytes, "is larger than 64 MB", text, why)) {
        std::cerr << path << ": " << why << "\n";
        return 2;
    }
    std::string error;
    const std::optional<JsonValue> doc = orvex::tools::ParseJson(text, error);
    if (!doc || doc->type != JsonValue::Type::Array) {
        std::cerr << path << ": " << (doc ? "not an array of tests" : error) << "\n";
        return 2;
    }
    int passed = 0;
    int failed = 0;
    // One machine serves all the tests, so whatever a test changes in memory or registers has to
    // be cleared before the next.
    auto m = std::make_unique<Machine>();
    for (size_t i = 0; i < doc->items.size(); ++i) {
        const JsonValue& test = doc->items[i];
        // A test without a string name is reported by its zero-based position, such as "#0" for
        // the first.
        std::string name = "#" + std::to_string(i);
        if (const JsonValue* n = test.Find("name"); n && n->type == JsonValue::Type::String)
            name = n->text;
        const JsonValue* initial = test.Find("initial");
        const JsonValue* final = test.Find("final");
        std::vector<std::string> problems;
        // Must come before ApplyState, which writes only the listed addresses and registers;
        // otherwise values from the previous test would leak into this one.
        m->bus.memory.fill(0);
        m->cpu.regs = {};
        if (!initial || !final) {
            problems.push_back("missing initial or final state");
        } else if (std::string e = ApplyState(*initial, *m); !e.empty()) {
            problems.push_back(e);
        } else {
            m->Step();
            // This assignment replaces the list, so the cycle check has to come after it and
            // append.
            problems = Compare(*final, *m);
            if (const JsonValue* c = test.Find("cycles")) {
                // The cores count an instruction's cycles; they do not replay
                // each bus cycle, so a list of bus cycles is compared by its
                // length.
                std::optional<int64_t> cycles;
                // A count that is fractional, negative or above 1000 leaves `cycles` empty and is
                // reported below. A list of five bus cycles stands for a count of 5.
                if (c->type == JsonValue::Type::Number) cycles = c->Integer(0, 1000);
                if (c->type == JsonValue::Type::Array) cycles = static_cast<int64_t>(c->items.size());
                if (!cycles) {
                    problems.push_back("cycles is neither a count nor a list of bus cycles");
                } else if (*cycles != m->cpu.regs.InstrCycles) {
                    std::ostringstream s;
                    s << "cycles expected " << *cycles << " got " << m->cpu.regs.InstrCycles;
                    problems.push_back(s.str());
                }
            }
        }
        if (problems.empty()) {
            ++passed;
            continue;
        }
        ++failed;
        std::cout << name << ":";
        for (const std::string& p : problems) std::cout << " " << p << ";";
        std::cout << "\n";
    }
    std::cout << passed << " passed, " << failed << " failed\n";
    return failed == 0 ? 0 : 1;
}

// Copies the images into memory in command-line order, so a later one overwrites an earlier one
// where they overlap, then resets and times `count` steps. Returns 0 after the run and 2 on a bad
// load.
template <class Machine>
int RunProgram(const std::vector<std::string>& loads, long long count) {
    auto m = std::make_unique<Machine>();
    for (const std::string& load : loads) {
        const size_t at = load.rfind('@');
        if (at == std::string::npos) return Usage();
        char* end = nullptr;
        const std::string addressText = load.substr(at + 1);
        // Base 0 lets the prefix choose the radix: 0x8000 is hex, 32768 is decimal, and a leading
        // 0 means octal, so 0100 is 64.
        const long address = std::strtol(addressText.c_str(), &end, 0);
        // Empty text needs its own test because strtol then leaves `end` on the terminator, as
        // after a full parse. A number too big for long is clamped to its limit and so fails the
        // range test.
        if (addressText.empty() || *end != '\0' || address < 0 || address > 0xFFFF) {
            std::cerr << "orvex-singlestep: --load " << load
                      << ": the address is not from 0 to 0xFFFF\n";
            return 2;
        }
        std::string bytes;
        std::string why;
        // Only what fits below 0x10000 is read.
        const size_t room = m->bus.memory.size() - static_cast<size_t>(address);
        if (!ReadFile(load.substr(0, at), room, "does not fit below 0x10000 from " + addressText,
                      bytes, why)) {
            std::cerr << load.substr(0, at) << ": " << why << "\n";
            return 2;
        }
        std::copy(bytes.begin(), bytes.end(), m->bus.memory.begin() + address);
    }
    // Comes after the loads because the reset vector is taken from the loaded bytes.
    m->Reset();
    // Needs 64 bits: the largest accepted run is ten billion instructions, so the sum can pass 32
    // bits.
    int64_t cycles = 0;
    // A steady clock does not jump when the system time is changed. Loading and reset stay outside
    // the measured time.
    const auto start = std::chrono::steady_clock::now();
    for (long long i = 0; i < count; ++i) {
        m->Step();
        cycles += m->cpu.regs.InstrCycles;
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    std::cout << "instructions=" << count << " cycles=" << cycles << " seconds=" << seconds.count()
              << "\n";
    return 0;
}

}  // namespace

// Goes to standard output and main then returns 0, whereas Usage() writes to standard error and
// gives 2. The two synopsis lines also appear in Usage(), so change them together.
void PrintHelp() {
    std::cout << "usage: orvex-singlestep --cpu 6809|6800|hd6303y FILE.json\n"
                 "       orvex-singlestep --cpu 6809|6800|hd6303y --load FILE@ADDR [...] --run N\n"
                 "       orvex-singlestep --help | --version\n"
                 "\n"
                 "Runs one of Orvex's processor cores outside a board.\n"
                 "\n"
                 "  --cpu CORE         6809, 6800 or hd6303y\n"
                 "  FILE.json          a single-step test file: each test runs one instruction\n"
                 "                     on a flat 64 KB bus; prints one line per failure and\n"
                 "                     \"N passed, M failed\"; a test's \"cycles\" is a count\n"
                 "                     or a list of bus cycles, compared by its length\n"
                 "  --load FILE@ADDR   loads a raw file at ADDR (0-0xFFFF); with --run N the\n"
                 "                     core resets through the vector at 0xFFFE, executes N\n"
                 "                     instructions and prints \"instructions=N cycles=C\n"
                 "                     seconds=S\"\n"
                 "  -h, --help         print this help and exit\n"
                 "  --version          print the version and exit\n"
                 "\n"
                 "Exit status: 0 every test passed or the run ended, 1 a test failed, 2 misuse\n"
                 "or a file that cannot be read.\n";
}

int main(int argc, char** argv) {
    std::string cpu;
    std::string file;
    std::vector<std::string> loads;
    // -1 means no --run was given. 0 is a valid count and still selects the program run.
    long long run = -1;
    // Arguments act in order, so --help or --version ends the program when reached, unless an
    // earlier argument was already rejected.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            PrintHelp();
            return 0;
        }
        if (arg == "--version") {
            std::cout << "orvex-singlestep "
                      << orvex::shell::VersionText(orvex::shell::EmulatorVersion) << "\n";
            return 0;
        }
        // An option that is last on the line has no value; it matches none of these branches and
        // ends in Usage().
        if (arg == "--cpu" && i + 1 < argc) {
            cpu = argv[++i];
        } else if (arg == "--load" && i + 1 < argc) {
            loads.emplace_back(argv[++i]);
        } else if (arg == "--run" && i + 1 < argc) {
            const std::string count = argv[++i];
            char* end = nullptr;
            // strtoll sets errno on overflow but does not clear it on success, so an old value
            // could make a good count look out of range.
            errno = 0;
            run = std::strtoll(count.c_str(), &end, 10);
            if (count.empty() || *end != '\0' || errno == ERANGE || run < 0 ||
                run > kMaxInstructions) {
                std::cerr << "orvex-singlestep: --run " << count << " is not a count from 0 to "
                          << kMaxInstructions << "\n";
                return 2;
            }
        } else if (!arg.empty() && arg[0] != '-') {
            // The last FILE wins, as with --cpu and --run; only --load accumulates.
            file = arg;
        } else {
            return Usage();
        }
    }
    // Checked before the core is chosen, so the selections below can treat anything other than
    // hd6303y and 6800 as the 6809.
    if (cpu != "6809" && cpu != "6800" && cpu != "hd6303y") return Usage();
    if (run >= 0) {
        if (loads.empty()) return Usage();
        if (cpu == "hd6303y") return RunProgram<MachineHD6303Y>(loads, run);
        return cpu == "6800" ? RunProgram<Machine6800>(loads, run)
                             : RunProgram<Machine6809>(loads, run);
    }
    // Without --run a test file is required, so --load on its own ends in the usage text.
    if (file.empty()) return Usage();
    if (cpu == "hd6303y") return RunTests<MachineHD6303Y>(file);
    return cpu == "6800" ? RunTests<Machine6800>(file) : RunTests<Machine6809>(file);
}
