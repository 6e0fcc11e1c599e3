// The start-up both programs share: the server's environment, the project root, the first log
// lines, the interpreter, the server itself and the reader of its error stream.
#pragma once

#include <optional>

#include "supervisor/backend_slot.h"
#include "supervisor/host_log.h"

namespace ostrelo {

struct StartedBackend {
    ProjectRoot root;
    std::string program;                     // the interpreter chosen, for a restart
    std::optional<platform::ProcessId> pid;  // the server we started, if it started
};

// Starts the server with `program`, the reader of its error stream, and puts both into `slot`.
// None when the server would not start; the error is the reader's that would not start.
Result<std::optional<platform::ProcessId>> launch_backend(platform::Platform& os, const std::string& program,
                                                          const ProjectRoot& root, BackendProcessSlot& slot);

// Runs the start-up in order and puts the started server into `slot`. A server that would not
// start is no failure (the window shows the embedded page). The errors are the host's fatal
// lines, ready to write: the caller ends the process at once, so a server that already runs
// is left alone.
Result<StartedBackend> start_backend(platform::Platform& os, BackendProcessSlot& slot);

}  // namespace ostrelo
