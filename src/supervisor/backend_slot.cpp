#include "supervisor/backend_slot.h"

#include "supervisor/host_log.h"

namespace ostrelo {

void stop_backend_on_exit_request(platform::Platform& os, window::RunEvent event, BackendProcessSlot& slot) {
    if (event != window::RunEvent::exit_requested) return;
    write_error_line(os, kShuttingDownLine);
    std::shared_ptr<StderrCopyEnd> copy;
    {
        std::lock_guard<std::mutex> lock(slot.mutex);
        std::shared_ptr<platform::ChildProcess> child = std::move(slot.child);
        copy = std::move(slot.stderr_copy);
        if (!child) return;
        if (Result<void> killed = child->kill(); !killed) {
            write_error_line(os, std::string(kKillFailedPrefix) + killed.error().message);
            return;  // a server that lives on keeps its stream open: nothing to wait for
        }
        write_error_line(os, kKilledLine);
    }
    if (copy) copy->wait_for(kStderrCopyExitWait);
}

}  // namespace ostrelo
