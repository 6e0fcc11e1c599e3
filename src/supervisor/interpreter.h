// Which Python runs the server: the project's venv, else the user's Miniconda, else PATH.
#pragma once

#include "supervisor/host_log.h"

namespace ostrelo {

// Chooses the interpreter and writes its one log line; returns the program text to start.
// A candidate that is not valid Unicode is named in the log but replaced by the fallback program.
std::string select_python_interpreter(platform::Platform& os, const ProjectRoot& root);

}  // namespace ostrelo
