/*
 * Hands the arguments after the program name to RunHeadless and exits with its status.
 */
#include <iostream>

#include "headless/headless_runner.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return orvex::tools::RunHeadless(args, std::cout, std::cerr);
}
