// orvex-asm6809 SOURCE -o OUTPUT [--base ADDR]
// Writes the assembled bytes from the lowest address written (or from ADDR)
// to the highest, gaps filled with 0xFF.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "asm6809/asm6809.h"

// Reads the whole source, assembles it in memory and opens the output only after every check has
// passed, so a failed assembly leaves an existing output file untouched. Returns 2 for bad
// arguments, 1 for a file or assembly failure and 0 on success.
int main(int argc, char** argv) {
    std::string input;
    std::string output;
    long base = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-o" && i + 1 < argc)
            output = argv[++i];
        else if (arg == "--base" && i + 1 < argc)
            base = std::strtol(argv[++i], nullptr, 0);
        else
            input = arg;
    }
    // A base still at -1 means no --base was given; 0xFFFF is the top of the 16-bit address space.
    if (input.empty() || output.empty() || base > 0xFFFF) {
        std::cerr << "usage: orvex-asm6809 SOURCE -o OUTPUT [--base ADDR]\n";
        return 2;
    }
    std::ifstream in(input, std::ios::binary);
    if (!in) {
        std::cerr << input << ": cannot open\n";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    const orvex::tools::AssemblyResult result = orvex::tools::Assemble6809(text.str());
    for (const std::string& e : result.errors) std::cerr << input << ": " << e << "\n";
    if (!result.errors.empty()) return 1;
    std::string bytes;
    if (base >= 0) {
        if (!result.image.empty() && result.base < base) {
            std::cerr << input << ": code below the base address\n";
            return 1;
        }
        // The check above keeps this count from going negative before the cast. With --base 0xE000
        // and code from 0xE100, 0x100 filler bytes come first, so file offset 0 is address 0xE000.
        // An empty image gets no filler.
        bytes.assign(static_cast<size_t>(result.image.empty() ? 0 : result.base - base), '\xFF');
    }
    bytes.append(result.image.begin(), result.image.end());
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Also catches a failed open, since the stream's fail state persists through the write.
    if (!out) {
        std::cerr << output << ": cannot write\n";
        return 1;
    }
    return 0;
}
