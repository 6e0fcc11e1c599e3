// Loopback TCP on Winsock.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <mutex>

#include "platform/loopback_sockaddr.h"
#include "platform/win32/win32_platform.h"

namespace ostrelo::platform {
namespace {

// Winsock keeps its own error per thread, so this has to run straight after the failing call,
// before another socket call can replace the code.
Error last_socket_error() { return error_from_win32(static_cast<DWORD>(::WSAGetLastError())); }

// Winsock is started once for the life of the process and never cleaned up: detached threads
// may still use it while the process ends.
Result<void> start_winsock() {
    static std::once_flag once;
    static int status = 0;
    std::call_once(once, [] {
        WSADATA data{};
        status = ::WSAStartup(MAKEWORD(2, 2), &data);
    });
    // WSAStartup hands back its error code directly instead of through WSAGetLastError, so the
    // code is kept in a static. The start is not tried again: after a failure each later call
    // returns the same error.
    if (status != 0) return error_from_win32(static_cast<DWORD>(status));
    return {};
}

// Waits until `socket` is ready for `write` (connect finished) or reading, or `timeout` ends.
Result<void> wait_ready(SOCKET socket, bool write, std::chrono::milliseconds timeout) {
    fd_set ready, failed;
    FD_ZERO(&ready);
    FD_ZERO(&failed);
    FD_SET(socket, &ready);
    FD_SET(socket, &failed);
    // Whole seconds and the rest in microseconds: 1500 ms becomes 1 s and 500000 us.
    timeval limit{static_cast<long>(timeout.count() / 1000), static_cast<long>((timeout.count() % 1000) * 1000)};
    // Winsock ignores the first argument. It reports a failed non-blocking connect in the except
    // set, not the write set; without `failed`, a refused connection would look like a time-out.
    const int n = ::select(0, write ? nullptr : &ready, write ? &ready : nullptr, &failed, &limit);
    if (n == SOCKET_ERROR) return last_socket_error();
    if (n == 0) return error_from_win32(WSAETIMEDOUT);
    if (FD_ISSET(socket, &failed)) {
        int so_error = 0;
        int len = sizeof so_error;
        ::getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&so_error), &len);
        // SO_ERROR holds the reason the connect failed. The fallback keeps the error from carrying
        // code 0, which means success.
        return error_from_win32(static_cast<DWORD>(so_error != 0 ? so_error : WSAECONNREFUSED));
    }
    return {};
}

class WinsockStream final : public TcpStream {
public:
    // Takes over `socket`: the destructor closes it, and copying is deleted so that it is closed
    // only once.
    explicit WinsockStream(SOCKET socket) : m_socket(socket) {}
    WinsockStream(const WinsockStream&) = delete;
    WinsockStream& operator=(const WinsockStream&) = delete;
    ~WinsockStream() override { ::closesocket(m_socket); }

    Result<void> write_all(std::string_view bytes) override {
        std::size_t done = 0;
        while (done < bytes.size()) {
            // send may take less than it is offered, so the loop goes on from `done`. The 1 MiB
            // cap keeps the length within int; 2.5 MiB needs at least three sends.
            const int chunk = static_cast<int>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
            const int n = ::send(m_socket, bytes.data() + done, chunk, 0);
            if (n == SOCKET_ERROR) return last_socket_error();
            done += static_cast<std::size_t>(n);
        }
        return {};
    }

    Result<std::size_t> read(char* buffer, std::size_t capacity, std::chrono::milliseconds timeout) override {
        // The socket is in blocking mode here, so the time-out has to come from this wait; recv
        // alone could block without limit.
        if (Result<void> ready = wait_ready(m_socket, false, timeout); !ready) return ready.error();
        const int n = ::recv(m_socket, buffer, static_cast<int>(std::min<std::size_t>(capacity, 1 << 20)), 0);
        if (n == SOCKET_ERROR) return last_socket_error();
        // For a non-zero capacity, zero bytes is not an error: the peer has closed its sending
        // side.
        return static_cast<std::size_t>(n);
    }

private:
    SOCKET m_socket;
};

}  // namespace

Result<std::unique_ptr<TcpStream>> Win32Platform::connect_loopback(LoopbackAddress address, std::uint16_t port,
                                                                   std::optional<std::chrono::milliseconds> timeout) {
    // Has to come first: other Winsock calls fail until WSAStartup has succeeded.
    if (Result<void> started = start_winsock(); !started) return started.error();
    const bool v6 = address == LoopbackAddress::ipv6;
    // Not inheritable: the server we start must not hold our probe sockets.
    const SOCKET s =
        ::WSASocketW(v6 ? AF_INET6 : AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET) return last_socket_error();
    auto stream = std::make_unique<WinsockStream>(s);  // closes the socket on every path

    const LoopbackSockaddr target = loopback_sockaddr(v6, port);
    if (timeout) {
        u_long non_blocking = 1;
        if (::ioctlsocket(s, FIONBIO, &non_blocking) != 0) return last_socket_error();
    }
    if (::connect(s, target.address(), static_cast<int>(target.length)) == SOCKET_ERROR) {
        // WSAEWOULDBLOCK only means that the connect is under way, which can happen just in
        // non-blocking mode. The error is read before `stream` goes out of scope and closes the
        // socket.
        if (!timeout || ::WSAGetLastError() != WSAEWOULDBLOCK) return last_socket_error();
        if (Result<void> done = wait_ready(s, true, *timeout); !done) return done.error();
    }
    if (timeout) {
        // Reads wait with select and their own time-out; the socket goes back to blocking.
        u_long blocking = 0;
        if (::ioctlsocket(s, FIONBIO, &blocking) != 0) return last_socket_error();
    }
    return std::unique_ptr<TcpStream>(std::move(stream));
}

}  // namespace ostrelo::platform
