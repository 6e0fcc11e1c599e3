// A listening socket on a free loopback port, closed at the end; for the tests under wine and
// the fake server they start.
#pragma once

#include <winsock2.h>

#include <cstdint>

namespace ostrelo::win32_testing {

class LoopbackListener {
public:
    LoopbackListener() {
        WSADATA data{};
        ::WSAStartup(MAKEWORD(2, 2), &data);
        m_socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int len = sizeof address;
        if (::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(m_socket, 4) == 0 && ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &len) == 0) {
            m_port = ntohs(address.sin_port);
        }
    }
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;
    ~LoopbackListener() {
        ::closesocket(m_socket);
        ::WSACleanup();
    }
    SOCKET socket() const { return m_socket; }
    // 0 when the socket could not be set up.
    std::uint16_t port() const { return m_port; }

private:
    SOCKET m_socket = INVALID_SOCKET;
    std::uint16_t m_port = 0;
};

}  // namespace ostrelo::win32_testing
