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

PeerVerdict confirm_peer(platform::Platform& os, std::optional<platform::ProcessId> backend,
                         const ReadinessOptions& options) {
    if (const std::optional<std::vector<platform::ProcessId>> owners = os.listening_socket_owners(options.port);
        owners && !owners->empty()) {
        if (!backend) return PeerVerdict::foreign;
        for (platform::ProcessId owner : *owners) {
            if (!is_same_or_descendant(os, owner, *backend)) return PeerVerdict::foreign;
        }
        return PeerVerdict::ours;
    }
    // The owner cannot be told (or the listener is already gone): ask the peer what it is.
    const std::optional<HttpAnswer> answer =
        http_get_loopback(os, options.port, kAppStatusPath, options.peer_check_timeout);
    return (answer && is_app_status_answer(*answer)) ? PeerVerdict::ours : PeerVerdict::foreign;
}

void wait_for_backend_then_navigate(platform::Platform& os, const ProjectRoot& root,
                                    std::optional<platform::ProcessId> backend,
                                    const std::function<void(const std::string&)>& navigate,
                                    const ReadinessOptions& options) {
    bool foreign_reported = false;
    for (int attempt = 0; attempt < options.attempts; ++attempt) {
        if (os.connect_loopback(options.port, std::nullopt)) {  // the stream closes at once, nothing sent
            if (confirm_peer(os, backend, options) == PeerVerdict::ours) {
                navigate(std::string(kServerRootUrl));
                return;
            }
            if (!foreign_reported) {
                append_host_log(os, root, kForeignPeerLine);
                foreign_reported = true;
            }
        }
        os.sleep_for(options.pause);
    }
    write_error_line(os, kTimedOutLine);
}

}  // namespace ostrelo
