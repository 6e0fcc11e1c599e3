#include "supervisor/server_watch.h"

#include "supervisor/host_startup.h"

namespace ostrelo {

ServerSupervisor::ServerSupervisor(platform::Platform& os, SupervisorPlan plan, SupervisedWindow window)
    : m_os(os), m_plan(std::move(plan)), m_window(std::move(window)) {}

Result<void> ServerSupervisor::start() {
    std::uint64_t run;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        run = m_run;
    }
    return supervise(run);
}

Result<void> ServerSupervisor::supervise(std::uint64_t run) {
    std::shared_ptr<platform::ChildProcess> child;
    std::shared_ptr<StderrCopyEnd> copy;
    {
        std::lock_guard<std::mutex> lock(m_plan.slot->mutex);
        child = m_plan.slot->child;
        copy = m_plan.slot->stderr_copy;
    }
    std::shared_ptr<ServerSupervisor> self = shared_from_this();
    const std::optional<platform::ProcessId> backend =
        child ? std::optional<platform::ProcessId>(child->id()) : std::nullopt;
    if (Result<void> waiter = m_os.start_detached_thread([self, run, backend] {
            const WaiterWindow window{
                [&self, run](const std::string& url) { self->if_current(run, [&] { self->m_window.navigate(url); }); },
                [&self, run](const std::string& text) {
                    self->if_current(run, [&] { self->m_window.show_notice(text); });
                },
                [&self, run] {
                    std::lock_guard<std::mutex> lock(self->m_mutex);
                    return self->m_run == run;
                }};
            wait_for_backend_then_navigate(self->m_os, self->m_plan.root, backend, window, self->m_plan.options);
        });
        !waiter) {
        return waiter;
    }
    if (!child) return {};
    return m_os.start_detached_thread([self, child, copy, run] { self->watch(child, copy, run); });
}

void ServerSupervisor::watch(const std::shared_ptr<platform::ChildProcess>& child,
                             const std::shared_ptr<StderrCopyEnd>& copy, std::uint64_t run) {
    const Result<platform::ExitStatus> ended = child->wait_for_exit();
    {
        // The exit request takes the server out of the slot before it kills it: no word then.
        std::lock_guard<std::mutex> lock(m_plan.slot->mutex);
        if (m_plan.slot->child != child) return;
    }
    if (!ended) {
        append_host_log(m_os, m_plan.root, std::string(kLostServerPrefix) + ended.error().message);
        return;
    }
    // The server's last lines go to the log before the line about its end.
    if (copy) copy->wait_for(kStderrCopyExitWait);
    child->reap();  // no zombie stays while the notice waits for the user
    const std::string line = std::string(kServerExitedPrefix) + describe_exit(ended.value());
    append_host_log(m_os, m_plan.root, line);
    // Ours has ended, so whatever listens is another program's, and likely why ours ended: the
    // notice leads with what the user can do something about.
    offer_restart(run, port_accepts(m_os, m_plan.options.port) ? std::string(kForeignPeerLine) + "\n" + line : line);
}

void ServerSupervisor::restart() {
    std::uint64_t run;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_restart_offered) return;
        m_restart_offered = false;
        run = ++m_run;
        // Nothing in the window talks to the port until the new server has passed the check.
        m_window.show_notice(std::string(kRestartingLine));
    }
    append_host_log(m_os, m_plan.root, kRestartingLine);
    std::shared_ptr<platform::ChildProcess> ended;
    {
        std::lock_guard<std::mutex> lock(m_plan.slot->mutex);
        ended = std::move(m_plan.slot->child);
        m_plan.slot->stderr_copy.reset();
    }
    // What the ended server started goes with it; the process itself is gone.
    if (ended) (void)ended->kill();
    // A server started now could not bind the port: say so again until it is free.
    if (port_accepts(m_os, m_plan.options.port)) {
        append_host_log(m_os, m_plan.root, kForeignPeerLine);
        offer_restart(run, std::string(kForeignPeerLine));
        return;
    }

    Result<std::optional<platform::ProcessId>> launched =
        launch_backend(m_os, m_plan.program, m_plan.root, *m_plan.slot);
    if (launched && launched.value()) {
        Result<void> supervised = supervise(run);
        if (supervised) return;
        launched = supervised.error();
    }
    if (!launched) {
        append_host_log(m_os, m_plan.root,
                        "[ostrelo] Failed to start the error-stream reader: " + launched.error().message);
    }
    offer_restart(run, std::string(kRestartFailedLine));
}

void ServerSupervisor::if_current(std::uint64_t run, const std::function<void()>& work) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_run == run) work();
}

void ServerSupervisor::offer_restart(std::uint64_t run, const std::string& text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_run != run) return;
    ++m_run;
    m_restart_offered = true;
    m_window.offer_restart(text, [self = shared_from_this()] { self->restart(); });
}

}  // namespace ostrelo
