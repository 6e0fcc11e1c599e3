// The host's watch over its server once the window is up: the server's end is logged, the
// process reaped, and the window offers a restart, which starts the server again and waits for
// it as at start-up, peer check included, before the window shows its page again. While another
// program holds the port, the notice says so and a restart starts nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "supervisor/backend_slot.h"
#include "supervisor/readiness.h"

namespace ostrelo {

inline constexpr std::string_view kLostServerPrefix = "[ostrelo] Cannot watch the Python server: ";
inline constexpr std::string_view kRestartingLine = "[ostrelo] Restarting Python server...";
inline constexpr std::string_view kRestartFailedLine = "[ostrelo] The Python server did not start again";
inline constexpr std::string_view kRestartButton = "Restart the server";

// What the watch does with the window "main"; each is a request the event loop carries out.
struct SupervisedWindow {
    std::function<void(const std::string& url)> navigate;
    std::function<void(const std::string& text)> show_notice;
    // The notice saying `text`, with a button that runs `restart` on the event loop.
    std::function<void(const std::string& text, std::function<void()> restart)> offer_restart;
};

struct SupervisorPlan {
    ProjectRoot root;
    std::string program;  // the interpreter a restart starts the server with
    std::shared_ptr<BackendProcessSlot> slot;
    ReadinessOptions options;
};

class ServerSupervisor : public std::enable_shared_from_this<ServerSupervisor> {
public:
    ServerSupervisor(platform::Platform& os, SupervisorPlan plan, SupervisedWindow window);

    // Waits for the server the slot holds and watches it, each on a detached thread. Main
    // thread; the error is the thread that would not start.
    Result<void> start();
    // The notice's button after the server ended: starts it again, then goes on as `start`.
    // Main thread, because the server is tied to the thread that starts it.
    void restart();

private:
    Result<void> supervise(std::uint64_t run);
    void watch(const std::shared_ptr<platform::ChildProcess>& child, const std::shared_ptr<StderrCopyEnd>& copy,
               std::uint64_t run);
    // Runs `work` only while `run` is the current one, with no change of run in between.
    void if_current(std::uint64_t run, const std::function<void()>& work);
    // Ends the current run and offers the restart with `text`.
    void offer_restart(std::uint64_t run, const std::string& text);

    platform::Platform& m_os;
    SupervisorPlan m_plan;
    SupervisedWindow m_window;
    std::mutex m_mutex;
    // Which server the waits and the watches are about: it changes when that server ends and
    // when a restart starts the next, so a late word about an earlier one reaches no window.
    std::uint64_t m_run = 0;
    bool m_restart_offered = false;
};

}  // namespace ostrelo
