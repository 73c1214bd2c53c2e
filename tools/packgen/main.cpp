// orvex-packgen: makes the component pack and the sound pack from the
// artwork sources in assets/packgen and the synthesisers in this folder.
//
//   orvex-packgen components <art script> <font folder> <output .cpf>
//   orvex-packgen sounds <output .spf>
//   orvex-packgen icon <size> <output .png>
//   orvex-packgen library <output CatFile.oxl>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "packgen/component_art.h"
#include "packgen/install_art.h"
#include "packgen/png.h"
#include "packgen/sound_art.h"

namespace {

namespace fs = std::filesystem;

// Writes beside the target and renames, so a failed run never leaves a
// half-written pack where the build expects a whole one.
void WriteWhole(const fs::path& target, const std::vector<uint8_t>& bytes) {
    if (target.has_parent_path()) fs::create_directories(target.parent_path());
    fs::path temporary = target;
    temporary += ".partial";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + temporary.string());
    }
    fs::rename(temporary, target);
}

int Usage() {
    std::fputs(
        "usage: orvex-packgen components <art script> <font folder> <output .cpf>\n"
        "       orvex-packgen sounds <output .spf>\n"
        "       orvex-packgen icon <size> <output .png>\n"
        "       orvex-packgen library <output CatFile.oxl>\n",
        stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 4 && args[0] == "components") {
            WriteWhole(args[3], orvex::packgen::BuildComponentPack({args[1], args[2]}));
            return 0;
        }
        if (args.size() == 2 && args[0] == "sounds") {
            WriteWhole(args[1], orvex::packgen::BuildSoundPack());
            return 0;
        }
        if (args.size() == 3 && args[0] == "icon") {
            const int size = std::stoi(args[1]);
            if (size < 16 || size > 1024) throw std::runtime_error("icon size out of range");
            WriteWhole(args[2], orvex::packgen::EncodePng(orvex::packgen::PaintProgramIcon(size)));
            return 0;
        }
        if (args.size() == 2 && args[0] == "library") {
            if (fs::path(args[1]).has_parent_path())
                fs::create_directories(fs::path(args[1]).parent_path());
            orvex::packgen::WriteFirstLibrary(args[1]);
            return 0;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orvex-packgen: %s\n", e.what());
        return 1;
    }
    return Usage();
}
