#include "supervisor/readiness.h"

#include "supervisor/http_answer.h"

namespace ostrelo {

namespace {
// Deep enough for any real process tree; stops a cycle in a broken table.
constexpr int kMaxAncestry = 128;
}  // namespace

bool is_same_or_descendant(platform::Platform& os, platform::ProcessId pid, platform::ProcessId ancestor) {
    for (int depth = 0; depth < kMaxAncestry; ++depth) {
        if (pid == ancestor) return true;
        const std::optional<platform::ProcessId> parent = os.parent_process(pid);
        if (!parent || *parent == pid || *parent == 0) return false;
        pid = *parent;
    }
    return false;
}

namespace {

// Where no owner can be read, the peer must say what it is on every address that takes a
// connection; one where nothing accepts is passed over, as the window's connection would be.
PeerVerdict vouched_by_app_status(platform::Platform& os, const ReadinessOptions& options) {
    bool answered = false;
    for (platform::LoopbackAddress address : platform::kLoopbackAddresses) {
        Result<std::unique_ptr<platform::TcpStream>> connected =
            os.connect_loopback(address, options.port, options.peer_check_timeout);
        if (!connected) continue;
        const std::optional<HttpAnswer> answer =
            http_get(*connected.value(), options.port, kAppStatusPath, options.peer_check_timeout);
        if (!answer || !is_app_status_answer(*answer)) return PeerVerdict::foreign;
        answered = true;
    }
    return answered ? PeerVerdict::ours : PeerVerdict::gone;
}

}  // namespace

bool port_accepts(platform::Platform& os, std::uint16_t port) {
    for (platform::LoopbackAddress address : platform::kLoopbackAddresses) {
        if (os.connect_loopback(address, port, std::nullopt)) return true;  // closes at once, nothing sent
    }
    return false;
}

PeerVerdict confirm_peer(platform::Platform& os, std::optional<platform::ProcessId> backend,
                         const ReadinessOptions& options) {
    const std::optional<std::vector<platform::PortListener>> listeners = os.port_listeners(options.port);
    if (!listeners) return vouched_by_app_status(os, options);  // the tables cannot be read
    if (listeners->empty()) return PeerVerdict::gone;
    bool unreadable = false, visible = false;
    for (const platform::PortListener& listener : *listeners) {
        if (listener.other_account) return PeerVerdict::foreign;
        if (listener.owners.empty()) {
            unreadable = true;
            continue;
        }
        visible = true;
        for (platform::ProcessId owner : listener.owners) {
            if (!backend || !is_same_or_descendant(os, owner, *backend)) return PeerVerdict::foreign;
        }
    }
    if (!unreadable) return PeerVerdict::ours;
    // A listener hidden beside one we can see is not our server's: its own are all visible.
    if (visible) return PeerVerdict::foreign;
    return vouched_by_app_status(os, options);
}

void wait_for_backend_then_navigate(platform::Platform& os, const ProjectRoot& root,
                                    std::optional<platform::ProcessId> backend, const WaiterWindow& window,
                                    const ReadinessOptions& options) {
    const auto wanted = [&window] { return !window.still_wanted || window.still_wanted(); };
    bool refused = false;
    for (int attempt = 0; attempt < options.quick_attempts + options.attempts; ++attempt) {
        if (!wanted()) return;
        if (port_accepts(os, options.port)) {
            switch (confirm_peer(os, backend, options)) {
                case PeerVerdict::ours: window.navigate(std::string(kServerRootUrl)); return;
                case PeerVerdict::foreign:
                    if (!refused) {
                        append_host_log(os, root, kForeignPeerLine);
                        window.show_notice(std::string(kForeignPeerLine));
                        refused = true;
                    }
                    break;
                case PeerVerdict::gone: break;
            }
        }
        os.sleep_for(attempt < options.quick_attempts ? options.quick_pause : options.pause);
    }
    if (wanted()) write_error_line(os, kTimedOutLine);
}

}  // namespace ostrelo
