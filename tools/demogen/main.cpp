// orvex-demogen: writes the demo machines' layout packages (MPU4, MPU3, M1,
// System 83, System 85, Castle Rev 1E, Scorpion 2 and Scorpion 1) and the
// sound ROMs they name into a folder.
//
//   orvex-demogen OUTDIR

#include <cstdio>
#include <string>

#include "demogen/demo_layout.h"
#include "demogen/sound_roms.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: orvex-demogen OUTDIR\n", stderr);
        return 2;
    }
    std::string why = orvex::demogen::WriteDemoPackage(argv[1], ORVEX_DEMO_FONT);
    if (why.empty()) why = orvex::demogen::WriteMPU3DemoPackage(argv[1], ORVEX_DEMO_FONT);
    if (why.empty()) why = orvex::demogen::WriteM1DemoPackage(argv[1], ORVEX_DEMO_FONT);
    if (why.empty()) why = orvex::demogen::WriteSYS85DemoPackage(argv[1], ORVEX_DEMO_FONT);
    if (why.empty()) why = orvex::demogen::WriteSYS83DemoPackage(argv[1], ORVEX_DEMO_FONT);
    if (why.empty()) why = orvex::demogen::WriteCastleDemoPackage(argv[1], ORVEX_DEMO_FONT);
    if (why.empty()) why = orvex::demogen::WriteScorp2DemoPackage(argv[1], ORVEX_DEMO_FONT);
    if (why.empty()) why = orvex::demogen::WriteScorp1DemoPackage(argv[1], ORVEX_DEMO_FONT);
    if (why.empty()) why = orvex::demogen::WriteSoundRoms(argv[1]);
    if (!why.empty()) {
        std::fprintf(stderr, "orvex-demogen: %s\n", why.c_str());
        return 1;
    }
    return 0;
}
