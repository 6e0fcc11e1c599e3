// The running server process, shared by `main` (fills it), the watch of the server (fills it
// again at a restart) and the run callback (empties it).
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "supervisor/stderr_pump.h"
#include "window/app.h"

namespace ostrelo {

struct BackendProcessSlot {
    std::mutex mutex;
    std::shared_ptr<platform::ChildProcess> child;  // shared with the thread that waits for its end
    std::shared_ptr<StderrCopyEnd> stderr_copy;     // the end of the copy of the child's error stream
};

inline constexpr std::string_view kShuttingDownLine = "[ostrelo] Shutting down Python server...";
inline constexpr std::string_view kKilledLine = "[ostrelo] Python server killed";
inline constexpr std::string_view kKillFailedPrefix = "[ostrelo] Failed to kill server: ";
inline constexpr std::string_view kServerExitedPrefix = "[ostrelo] Python server exited: ";

// The end of the server as the log and the notice word it: "exit code 3", "signal 9".
std::string describe_exit(const platform::ExitStatus& status);

// How long the exit waits for the copy of a killed server's error stream to end: the kill
// closes the pipe at once, unless something the server left behind still holds it.
inline constexpr std::chrono::milliseconds kStderrCopyExitWait{1000};
// How often the exit looks whether the killed server has ended, up to that long.
inline constexpr std::chrono::milliseconds kExitStatusLook{10};

// The run callback: on the exit request, writes the shutdown line, takes the child out of the
// slot and kills it without waiting for the process; then gives the copy of its error stream
// up to kStderrCopyExitWait to write what it holds, and writes how the server ended once it
// has within that time. Other events are ignored.
void stop_backend_on_exit_request(platform::Platform& os, window::RunEvent event, BackendProcessSlot& slot);

}  // namespace ostrelo
