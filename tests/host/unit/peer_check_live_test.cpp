// The peer check against real sockets and processes of this system.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "loopback_listener.h"
#include "platform/platform.h"
#include "supervisor/http_answer.h"
#include "supervisor/readiness.h"

namespace ostrelo {
namespace {

platform::Platform& os() { return platform::host_platform(); }

using testing::LoopbackListener;

TEST(PeerCheckLive, SilentListenerCannotHangTheCheck) {
    LoopbackListener listener;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(http_get_loopback(os(), platform::LoopbackAddress::ipv4, listener.port, "/api/app-status",
                                   std::chrono::milliseconds(300)));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST(PeerCheckLive, OwnerIsToldFromTheSocketTables) {
    LoopbackListener listener;
    ReadinessOptions options;
    options.port = listener.port;
    options.peer_check_timeout = std::chrono::milliseconds(300);
    // This test process owns the socket: it is "ours" when it counts as the server...
    EXPECT_EQ(confirm_peer(os(), static_cast<platform::ProcessId>(::getpid()), options), PeerVerdict::ours);

    // ...and foreign to a server that is not its ancestor, although it would answer the status
    // request correctly: the owner decides, no HTTP is asked.
    std::thread answerer([&] {
        const int client = ::accept(listener.fd, nullptr, nullptr);
        if (client < 0) return;
        const char reply[] = "HTTP/1.1 200 OK\r\nContent-Length: 14\r\n\r\n{\"ready\":true}";
        char request[512];
        (void)::recv(client, request, sizeof request, 0);
        (void)::send(client, reply, sizeof reply - 1, MSG_NOSIGNAL);
        ::close(client);
    });
    Result<std::unique_ptr<platform::ChildProcess>> other = os().spawn_server({"sleep", {"30"}, std::nullopt});
    ASSERT_TRUE(other);
    EXPECT_EQ(confirm_peer(os(), other.value()->id(), options), PeerVerdict::foreign);
    ASSERT_TRUE(other.value()->kill());
    ::waitpid(static_cast<pid_t>(other.value()->id()), nullptr, 0);

    // The answerer would have made an HTTP fallback say "ours"; wake it and check that it would.
    EXPECT_TRUE(http_get_loopback(os(), platform::LoopbackAddress::ipv4, listener.port, "/api/app-status",
                                  std::chrono::seconds(5))
                    .value_or(HttpAnswer{})
                    .status == 200);
    answerer.join();
}

}  // namespace
}  // namespace ostrelo
