// Parsing of the Linux socket tables /proc/net/tcp and /proc/net/tcp6 (pure, so it is tested
// on fixture text).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace ostrelo::platform {

enum class ProcNetFamily { ipv4, ipv6 };

struct ProcNetListener {
    std::uint64_t inode = 0;
    std::uint32_t uid = 0;  // the socket's owning account
    bool operator==(const ProcNetListener& other) const { return inode == other.inode && uid == other.uid; }
};

// The listening sockets in `table` (the whole file text) that accept connections to
// 127.0.0.1:`port` or [::1]:`port`: bound to 127.0.0.1 or 0.0.0.0, or in the IPv6 table to
// "::1", "::", "::ffff:0.0.0.0" or "::ffff:127.0.0.1". Malformed lines are skipped.
std::vector<ProcNetListener> loopback_listeners(std::string_view table, ProcNetFamily family, std::uint16_t port);

}  // namespace ostrelo::platform
