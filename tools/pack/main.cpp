/*
 * Passes the arguments after the program name to RunPackTool and exits with its status.
 */
#include <iostream>

#include "pack/pack_tool.h"

int main(int argc, char** argv) {
    return orvex::tools::RunPackTool(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                                     std::cerr);
}
