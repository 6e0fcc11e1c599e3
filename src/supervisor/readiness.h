// Waiting for the server, confirming that the listener is ours, and switching the window to it.
#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "supervisor/host_log.h"

namespace ostrelo {

inline constexpr std::string_view kServerRootUrl = "http://localhost:8000/";
inline constexpr std::string_view kAppStatusPath = "/api/app-status";
inline constexpr std::string_view kForeignPeerLine =
    "[ostrelo] Port 8000 is held by another program; not opening it";
inline constexpr std::string_view kTimedOutLine = "[ostrelo] Timed out waiting for server on port 8000";

struct ReadinessOptions {
    int attempts = 60;
    std::chrono::milliseconds pause{500};
    std::uint16_t port = 8000;
    // Covers connect, request and answer of the peer check, so a silent listener cannot hang us.
    std::chrono::milliseconds peer_check_timeout{2000};
};

enum class PeerVerdict { ours, foreign };

// True when `pid` is `ancestor` or one of its descendants (walks the parent chain).
bool is_same_or_descendant(platform::Platform& os, platform::ProcessId pid, platform::ProcessId ancestor);

// Whether the listener on the port may be shown in the window. Where the platform tells the
// socket's owners they must all be the server we started or its descendants; where it cannot,
// GET /api/app-status must answer 2xx with a JSON object holding "ready".
PeerVerdict confirm_peer(platform::Platform& os, std::optional<platform::ProcessId> backend,
                         const ReadinessOptions& options);

// Body of the waiter thread: probes the port up to `attempts` times with `pause` after each
// failure; a peer that fails the check counts as a failed attempt and is reported once.
// On success calls `navigate` with the server's root page; after the last failure writes the
// time-out line to the error stream.
void wait_for_backend_then_navigate(platform::Platform& os, const ProjectRoot& root,
                                    std::optional<platform::ProcessId> backend,
                                    const std::function<void(const std::string&)>& navigate,
                                    const ReadinessOptions& options = {});

}  // namespace ostrelo
