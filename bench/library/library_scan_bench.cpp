// The library scan at launch, the work done before the main window shows:
// libraries of ordinary packages (1,000 and 10,000, each description of
// about 890 KB, the size the demo layouts have: the saver writes every
// switch, lamp, meter and coin record) and 40 packages whose notes unpack to
// just under 64 MiB. Each library is made once in a temporary folder; a run
// is one scan into empty tables, as at start.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "layoutfiles/game_viewer.h"
#include "layoutfiles/package.h"
#include "platform/message_box.h"

namespace {

namespace fs = std::filesystem;
using namespace orvex;

std::string OrdinaryDescription(int n) {
    std::string text = "LayoutName,Ordinary layout " + std::to_string(n) +
                       "\r\nTechSelect,0\r\nLayoutAuthor,Someone\r\n"
                       "LayoutManufacturerName,A maker\r\nLayoutManufactureYear,1994\r\n"
                       "LayoutVersionNum,1.2\r\nLayoutNativeX,1024\r\nLayoutNativeY,768\r\n"
                       "ProRom,0,0,prog" +
                       std::to_string(n) + ".p1\r\nSndRom,0,snd.s1\r\n";
    for (int p = 0; p < 16; ++p)
        text += "DecalName," + std::to_string(p) + ",Stake and prize " + std::to_string(p) + "\r\n";
    text +=
        "LayoutNotes,Notes of an ordinary layout that run to a line or two of text, "
        "which is what a person writes about the machine they drew.\r\n";
    // The records the scan passes over, as many as a real description has.
    for (int round = 0; text.size() < 890000; ++round)
        for (int p = 0; p < 16; ++p)
            for (int m = 0; m < 16; ++m)
                text += "MeterValue," + std::to_string(p) + "," + std::to_string(m) + "," +
                        std::to_string((round * 7919 + p * 16 + m) % 1000) + "\r\n";
    return text;
}

// One folder per library, made on first use and removed at exit.
class Libraries {
  public:
    ~Libraries() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    fs::path Get(const std::string& name, int count, size_t notesBytes) {
        auto found = made_.find(name);
        if (found != made_.end()) return found->second;
        const fs::path folder = root_ / name;
        fs::create_directories(folder);
        // One package written under every name: the scan reads each file.
        std::string text = OrdinaryDescription(0);
        // Notes that take the description to notesBytes.
        if (notesBytes)
            text += "LayoutNotes," + std::string(notesBytes - text.size(), 'n') + "\r\n";
        const std::vector<layoutfiles::PackElement> elements{
            {0, std::vector<uint8_t>(text.begin(), text.end())}};
        const auto bytes = layoutfiles::EncodeLayoutPackage(elements);
        for (int n = 0; n < count; ++n) {
            char file[32];
            std::snprintf(file, sizeof file, "p%05d.oxd", n);
            std::ofstream(folder / file, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        return made_[name] = folder;
    }

  private:
    fs::path root_ = fs::temp_directory_path() / ("orvex-scan-bench-" + std::to_string(::getpid()));
    std::map<std::string, fs::path> made_;
};

Libraries& Made() {
    static Libraries libraries;
    return libraries;
}

void Scan(benchmark::State& state, const fs::path& folder) {
    platform::RecordingMessageBoxes boxes;
    layoutfiles::GameViewer viewer(folder, folder / "roms", boxes);
    for (auto _ : state) {
        viewer.ScanLayouts();
        benchmark::DoNotOptimize(viewer.List().Count());
    }
    state.counters["listed"] = viewer.List().Count();
}

void OrdinaryLibrary(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Scan(state, Made().Get("ordinary" + std::to_string(count), count, 0));
}
// The program scans once at start, into empty tables: so does each run.
BENCHMARK(OrdinaryLibrary)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);

void HugeNotesLibrary(benchmark::State& state) {
    Scan(state, Made().Get("notes", 40, (64u << 20) - 8192));
}
BENCHMARK(HugeNotesLibrary)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace
