// Bodies of the shell's own commands. Printing, the legal pages and PNG
// export register here as they are built.
#include "shell/shell_commands.hpp"

namespace kestrane::shell {

void register_commands(BodyRegistry&) {}

}  // namespace kestrane::shell
