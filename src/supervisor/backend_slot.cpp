#include "supervisor/backend_slot.h"

#include "supervisor/host_log.h"

namespace ostrelo {

std::string describe_exit(const platform::ExitStatus& status) {
    return (status.signalled ? "signal " : "exit code ") + std::to_string(status.value);
}

void stop_backend_on_exit_request(platform::Platform& os, window::RunEvent event, BackendProcessSlot& slot) {
    if (event != window::RunEvent::exit_requested) return;
    write_error_line(os, kShuttingDownLine);
    std::shared_ptr<StderrCopyEnd> copy;
    std::shared_ptr<platform::ChildProcess> child;
    {
        std::lock_guard<std::mutex> lock(slot.mutex);
        child = std::move(slot.child);
        copy = std::move(slot.stderr_copy);
        if (!child) return;
        if (Result<void> killed = child->kill(); !killed) {
            write_error_line(os, std::string(kKillFailedPrefix) + killed.error().message);
            return;  // a server that lives on keeps its stream open: nothing to wait for
        }
        write_error_line(os, kKilledLine);
    }
    // Its stream ends with it; then how it ended is known at once, or a moment later.
    if (copy) copy->wait_for(kStderrCopyExitWait);
    for (auto waited = std::chrono::milliseconds{0}; waited <= kStderrCopyExitWait; waited += kExitStatusLook) {
        if (std::optional<platform::ExitStatus> status = child->ended()) {
            write_error_line(os, std::string(kServerExitedPrefix) + describe_exit(*status));
            return;
        }
        os.sleep_for(kExitStatusLook);
    }
}

}  // namespace ostrelo
