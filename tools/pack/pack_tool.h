#pragma once
// `orvex-pack`: makes and inspects layout packages (.oxd), component packs
// (.cpf), sound packs (.spf) and install packs (.oxi) from the shell.
//   orvex-pack pack DIR OUT.oxd|.cpf|.spf|.oxi
//   orvex-pack unpack PACKAGE.oxd|.cpf|.spf|.oxi DIR

#include <ostream>
#include <string>
#include <vector>

namespace orvex::tools {

// Runs one command line (without the program name); returns the exit status:
// 0 on success, 1 when the input is bad or an element failed, 2 on misuse.
int RunPackTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace orvex::tools
