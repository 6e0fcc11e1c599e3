/*
 * Finds which sockets in a kernel TCP table would answer a loopback connection to a given port.
 * Each row passes through a chain of filters, cheapest first: column count and state, then port,
 * then the address check for the chosen family. Rows that fail a check are dropped without an
 * error, so an empty result can mean an unreadable table as well as a free port. Nothing is kept
 * between calls.
 */
#include "platform/posix/proc_net_table.h"

#include <arpa/inet.h>

#include <array>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace ostrelo::platform {
namespace {

constexpr std::string_view kListenState = "0A";

// Requires exactly eight digits, which fill 32 bits, so the shifts cannot overflow. `out` is
// written only on success.
bool parse_hex32(std::string_view text, std::uint32_t& out) {
    if (text.size() != 8) return false;
    std::uint32_t value = 0;
    for (char c : text) {
        value <<= 4;
        if (c >= '0' && c <= '9') value |= static_cast<std::uint32_t>(c - '0');
        else if (c >= 'A' && c <= 'F') value |= static_cast<std::uint32_t>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f') value |= static_cast<std::uint32_t>(c - 'a' + 10);
        else return false;
    }
    out = value;
    return true;
}

// The kernel prints each 32-bit word of the address as it lies in memory (network order
// read as a native integer), so comparisons go through htonl.
bool accepts_ipv4_loopback(std::string_view hex) {
    std::uint32_t word = 0;
    if (!parse_hex32(hex, word)) return false;
    return word == htonl(INADDR_LOOPBACK) || word == htonl(INADDR_ANY);
}

bool accepts_ipv6_loopback(std::string_view hex) {
    if (hex.size() != 32) return false;
    std::array<std::uint32_t, 4> words{};
    for (std::size_t i = 0; i < 4; ++i) {
        if (!parse_hex32(hex.substr(i * 8, 8), words[i])) return false;
    }
    if (words[0] != 0 || words[1] != 0) return false;
    if (words[2] == 0) return words[3] == 0 || words[3] == htonl(1);  // "::" or "::1"
    // The IPv4-mapped forms: the third word holds the ffff marker and the fourth the IPv4 address.
    return words[2] == htonl(0x0000FFFFu) && (words[3] == htonl(INADDR_LOOPBACK) || words[3] == 0);
}

}  // namespace

std::vector<ProcNetListener> loopback_listeners(std::string_view table, ProcNetFamily family, std::uint16_t port) {
    std::vector<ProcNetListener> listeners;
    std::istringstream lines{std::string(table)};
    std::string line;
    std::getline(lines, line);  // column titles
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string field; fields >> field && f.size() < 10;) f.push_back(field);
        // sl local rem st tx:rx tr:when retrnsmt uid timeout inode
        if (f.size() < 10 || f[3] != kListenState) continue;
        const std::string& local = f[1];
        // Addresses are printed as plain hex without separators, IPv6 ones included, so the first
        // colon is the one before the port.
        const std::size_t colon = local.find(':');
        if (colon == std::string::npos) continue;
        const std::string_view address = std::string_view(local).substr(0, colon);
        const std::string port_hex = local.substr(colon + 1);
        char* end = nullptr;
        // Unlike the address, the port is printed as an ordinary number and needs no byte swap:
        // "1F90" is 8080.
        const unsigned long local_port = std::strtoul(port_hex.c_str(), &end, 16);
        if (end == port_hex.c_str() || *end != '\0' || local_port != port) continue;
        const bool accepts =
            family == ProcNetFamily::ipv4 ? accepts_ipv4_loopback(address) : accepts_ipv6_loopback(address);
        if (!accepts) continue;
        const unsigned long uid = std::strtoul(f[7].c_str(), &end, 10);
        if (f[7].empty() || *end != '\0') continue;
        const std::uint64_t inode = std::strtoull(f[9].c_str(), &end, 10);
        // Inode 0 identifies no socket, so such a row is left out and each returned entry has a
        // usable inode.
        if (*end == '\0' && inode != 0) listeners.push_back({inode, static_cast<std::uint32_t>(uid)});
    }
    return listeners;
}

}  // namespace ostrelo::platform
