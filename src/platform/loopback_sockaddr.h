// The loopback address of one family with a port, as connect() takes it. The POSIX and the
// Winsock headers declare these structures alike; include the platform's socket headers first.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ostrelo::platform {

struct LoopbackSockaddr {
    sockaddr_storage storage{};
    std::size_t length = 0;

    const sockaddr* address() const { return reinterpret_cast<const sockaddr*>(&storage); }
};

inline LoopbackSockaddr loopback_sockaddr(bool v6, std::uint16_t port) {
    LoopbackSockaddr out;
    if (v6) {
        auto& a = reinterpret_cast<sockaddr_in6&>(out.storage);
        a.sin6_family = AF_INET6;
        a.sin6_port = htons(port);
        a.sin6_addr = in6addr_loopback;
        out.length = sizeof a;
    } else {
        auto& a = reinterpret_cast<sockaddr_in&>(out.storage);
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        out.length = sizeof a;
    }
    return out;
}

}  // namespace ostrelo::platform
