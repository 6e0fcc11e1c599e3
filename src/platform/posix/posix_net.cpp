// Loopback TCP on POSIX.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/loopback_sockaddr.h"
#include "platform/posix/posix_platform.h"

namespace ostrelo::platform {
namespace {

// Owns one connected socket. The destructor closes the descriptor, so copying is deleted: a second
// owner would close the same number again, when it might already belong to another open file. Both
// transfer methods count on a blocking descriptor, which connect_loopback restores before it hands
// the stream out.
class PosixTcpStream final : public TcpStream {
public:
    explicit PosixTcpStream(int fd) : m_fd(fd) {}
    PosixTcpStream(const PosixTcpStream&) = delete;
    PosixTcpStream& operator=(const PosixTcpStream&) = delete;
    ~PosixTcpStream() override { ::close(m_fd); }

    Result<void> write_all(std::string_view bytes) override {
        std::size_t done = 0;
        while (done < bytes.size()) {
            // MSG_NOSIGNAL makes a write to a closed connection fail with EPIPE instead of raising
            // SIGPIPE. One call may accept only part of the data: with 10 bytes to write and 4
            // taken, `done` becomes 4 and the next pass sends the other 6.
            const ssize_t n = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return error_from_errno(errno);
            done += static_cast<std::size_t>(n);
        }
        return {};
    }

    Result<std::size_t> read(char* buffer, std::size_t capacity, std::chrono::milliseconds timeout) override {
        pollfd pfd{m_fd, POLLIN, 0};
        for (;;) {
            const int rc = ::poll(&pfd, 1, static_cast<int>(timeout.count()));
            if (rc < 0 && errno == EINTR) continue;
            if (rc < 0) return error_from_errno(errno);
            // poll reports expiry as 0 and sets no errno, so the code is supplied here.
            if (rc == 0) return error_from_errno(ETIMEDOUT);
            break;
        }
        for (;;) {
            // With a non-zero capacity, a result of 0 means the peer has finished sending; it is
            // returned as a success, not an error.
            const ssize_t n = ::recv(m_fd, buffer, capacity, 0);
            if (n >= 0) return static_cast<std::size_t>(n);
            if (errno == EINTR) continue;
            return error_from_errno(errno);
        }
    }

private:
    int m_fd;
};

// Waits for a non-blocking connect to finish within `timeout`.
Result<void> finish_connect(int fd, std::chrono::milliseconds timeout) {
    pollfd pfd{fd, POLLOUT, 0};
    int rc;
    do {
        rc = ::poll(&pfd, 1, static_cast<int>(timeout.count()));
    } while (rc < 0 && errno == EINTR);
    if (rc < 0) return error_from_errno(errno);
    if (rc == 0) return error_from_errno(ETIMEDOUT);
    // Becoming writable shows only that the attempt has ended, not how. SO_ERROR holds the outcome
    // as an errno value, 0 for a connection.
    int so_error = 0;
    socklen_t len = sizeof so_error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &so_error, &len) != 0) return error_from_errno(errno);
    if (so_error != 0) return error_from_errno(so_error);
    return {};
}

}  // namespace

Result<std::unique_ptr<TcpStream>> PosixPlatform::connect_loopback(LoopbackAddress address, std::uint16_t port,
                                                                   std::optional<std::chrono::milliseconds> timeout) {
    const bool v6 = address == LoopbackAddress::ipv6;
    // Non-blocking only when there is a time limit, so that connect returns at once and
    // finish_connect does the waiting.
    const int fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (timeout ? SOCK_NONBLOCK : 0), 0);
    if (fd < 0) return error_from_errno(errno);
    auto stream = std::make_unique<PosixTcpStream>(fd);  // closes fd on every path

    const LoopbackSockaddr target = loopback_sockaddr(v6, port);
    int rc;
    do {
        rc = ::connect(fd, target.address(), static_cast<socklen_t>(target.length));
    } while (rc != 0 && errno == EINTR && !timeout);
    if (rc != 0) {
        if (!timeout || (errno != EINPROGRESS && errno != EINTR)) return error_from_errno(errno);
        if (Result<void> done = finish_connect(fd, *timeout); !done) return done.error();
    }
    if (timeout) {
        // Reads use poll with their own time-out; the socket itself goes back to blocking.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    return std::unique_ptr<TcpStream>(std::move(stream));
}

}  // namespace ostrelo::platform
