#include <cstdio>

#include "core/common/tech_type.h"

int main() {
    std::printf("Orvex 1.0914: the emulator core is being built; no window yet.\n");
    return 0;
}
