// Parsing of the Linux socket tables /proc/net/tcp and /proc/net/tcp6 (pure, so it is tested
// on fixture text).
#pragma once

#include <cstdint>
#include <set>
#include <string_view>

namespace ostrelo::platform {

enum class ProcNetFamily { ipv4, ipv6 };

// Socket inodes of the listening sockets in `table` (the whole file text) that accept
// connections to 127.0.0.1:`port`: bound to 127.0.0.1 or 0.0.0.0, or in the IPv6 table to
// "::", "::ffff:0.0.0.0" or "::ffff:127.0.0.1". Malformed lines are skipped.
std::set<std::uint64_t> loopback_listener_inodes(std::string_view table, ProcNetFamily family,
                                                 std::uint16_t port);

}  // namespace ostrelo::platform
