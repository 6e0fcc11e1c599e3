// A socket listening on a loopback port (a free one unless told), closed at the end. It accepts
// nothing by itself, so a client that connects gets no answer unless the test accepts on `fd`.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace ostrelo::testing {

struct LoopbackListener {
    int fd;
    std::uint16_t port = 0;  // 0 when the socket could not be set up

    // On 127.0.0.1, or on ::1 (IPv6 only) with `family` AF_INET6.
    explicit LoopbackListener(int family = AF_INET, std::uint16_t wanted_port = 0)
        : fd(::socket(family, SOCK_STREAM, 0)) {
        sockaddr_storage storage{};
        socklen_t len = 0;
        if (family == AF_INET6) {
            const int v6_only = 1;
            ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &v6_only, sizeof v6_only);
            auto& a = reinterpret_cast<sockaddr_in6&>(storage);
            a.sin6_family = AF_INET6;
            a.sin6_addr = in6addr_loopback;
            a.sin6_port = htons(wanted_port);
            len = sizeof a;
        } else {
            auto& a = reinterpret_cast<sockaddr_in&>(storage);
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(wanted_port);
            len = sizeof a;
        }
        auto* address = reinterpret_cast<sockaddr*>(&storage);
        if (::bind(fd, address, len) == 0 && ::listen(fd, 4) == 0 && ::getsockname(fd, address, &len) == 0) {
            port = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(storage).sin6_port
                                            : reinterpret_cast<sockaddr_in&>(storage).sin_port);
        }
    }
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;
    ~LoopbackListener() { ::close(fd); }
};

}  // namespace ostrelo::testing
