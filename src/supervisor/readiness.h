// Waiting for the server, confirming that the listener is ours, and switching the window to it.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "supervisor/host_log.h"

namespace ostrelo {

inline constexpr std::string_view kServerRootUrl = "http://localhost:8000/";
inline constexpr std::string_view kAppStatusPath = "/api/app-status";
inline constexpr std::string_view kForeignPeerLine = "[ostrelo] Port 8000 is held by another program; not opening it";
inline constexpr std::string_view kTimedOutLine = "[ostrelo] Timed out waiting for server on port 8000";

struct ReadinessOptions {
    // While the server starts, its port opens within a second or two: the first attempts come
    // quickly, so the window shows its page as soon as it can; then the steady pace.
    int quick_attempts = 40;
    std::chrono::milliseconds quick_pause{50};
    int attempts = 60;
    std::chrono::milliseconds pause{500};
    std::uint16_t port = 8000;
    // Covers connect, request and answer of the peer check on one address, so a silent listener
    // cannot hang us.
    std::chrono::milliseconds peer_check_timeout{2000};
};

enum class PeerVerdict {
    ours,     // our server: the window may open it
    foreign,  // another program holds the port: refused
    gone,     // nothing listens any more: a failed attempt, like a refused connect
};

// True when `pid` is `ancestor` or one of its descendants (walks the parent chain).
bool is_same_or_descendant(platform::Platform& os, platform::ProcessId pid, platform::ProcessId ancestor);

// Whether the listeners on the port may be shown in the window, over every address the
// window's "localhost" reaches. Each listener must be of our account; the owners the platform
// can tell must all be the server we started or its descendants. A listener whose owner cannot
// be read is foreign next to one whose owner can be read; where no owner can be read at all,
// GET /api/app-status on every address that accepts a connection must answer 2xx with a JSON
// object holding "ready".
PeerVerdict confirm_peer(platform::Platform& os, std::optional<platform::ProcessId> backend,
                         const ReadinessOptions& options);

// True when anything accepts a connection on the port at a loopback address (nothing is sent).
bool port_accepts(platform::Platform& os, std::uint16_t port);

// What the waiter does with the window "main"; both are requests the event loop carries out.
struct WaiterWindow {
    std::function<void(const std::string& url)> navigate;
    // Replaces the page with the host's own notice saying `text`, so nothing in the window
    // goes on talking to the port.
    std::function<void(const std::string& text)> show_notice;
    // False once the server this wait is for has ended or been replaced: the wait then stops
    // without a word. None: the wait runs its course.
    std::function<bool()> still_wanted;
};

// Body of the waiter thread: probes the port on each loopback address `quick_attempts` times
// with `quick_pause` after each failure, then up to `attempts` times with `pause`. A foreign peer counts as a failed
// attempt; the first one is logged and the window shows the notice. On success navigates to the server's root page;
// after the last failure writes the time-out line to the error stream. Each attempt first
// asks `window.still_wanted`.
void wait_for_backend_then_navigate(platform::Platform& os, const ProjectRoot& root,
                                    std::optional<platform::ProcessId> backend, const WaiterWindow& window,
                                    const ReadinessOptions& options = {});

}  // namespace ostrelo
