// The running server process, shared by `main` (fills it) and the run callback (empties it).
#pragma once

#include <memory>
#include <mutex>

#include "platform/platform.h"
#include "window/app.h"

namespace ostrelo {

struct BackendProcessSlot {
    std::mutex mutex;
    std::unique_ptr<platform::ChildProcess> child;
};

inline constexpr std::string_view kShuttingDownLine = "[ostrelo] Shutting down Python server...";
inline constexpr std::string_view kKilledLine = "[ostrelo] Python server killed";
inline constexpr std::string_view kKillFailedPrefix = "[ostrelo] Failed to kill server: ";

// The run callback: on the exit request, writes the shutdown line, takes the child out of the
// slot and kills it without waiting. Other events are ignored.
void stop_backend_on_exit_request(platform::Platform& os, window::RunEvent event, BackendProcessSlot& slot);

}  // namespace ostrelo
