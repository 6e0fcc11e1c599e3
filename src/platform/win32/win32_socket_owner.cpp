// Which process listens on a loopback port (the TCP tables' owning process ids), and the
// process tree (a Toolhelp snapshot).
// winsock2.h must come before the other Windows headers.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <iphlpapi.h>
#include <tlhelp32.h>

#include <cstring>
#include <vector>

#include "platform/win32/win32_platform.h"

namespace ostrelo::platform {
namespace {

// The whole table of one address family, grown until it fits.
std::optional<std::vector<unsigned char>> listener_table(ULONG family) {
    std::vector<unsigned char> buffer(16 * 1024);
    for (int tries = 0; tries < 8; ++tries) {
        DWORD size = static_cast<DWORD>(buffer.size());
        const DWORD rc = ::GetExtendedTcpTable(buffer.data(), &size, FALSE, family, TCP_TABLE_OWNER_PID_LISTENER, 0);
        if (rc == NO_ERROR) return buffer;
        if (rc != ERROR_INSUFFICIENT_BUFFER) return std::nullopt;
        buffer.resize(size + 4096);  // it may grow between the calls
    }
    return std::nullopt;
}

std::uint16_t table_port(DWORD raw) { return ntohs(static_cast<u_short>(raw & 0xFFFF)); }

bool accepts_ipv6_loopback(const UCHAR (&address)[16]) {
    static const UCHAR any[16] = {};
    static const UCHAR loopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    static const UCHAR mapped_prefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    if (std::memcmp(address, any, 16) == 0) return true;  // dual-stack "::"
    if (std::memcmp(address, loopback, 16) == 0) return true;
    if (std::memcmp(address, mapped_prefix, 12) != 0) return false;
    const UCHAR* v4 = address + 12;
    return (v4[0] == 127 && v4[1] == 0 && v4[2] == 0 && v4[3] == 1) || (v4[0] | v4[1] | v4[2] | v4[3]) == 0;
}

// Creation time of `pid`, when it can be asked.
std::optional<ULONGLONG> creation_time(DWORD pid) {
    UniqueHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process.valid()) return std::nullopt;
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!::GetProcessTimes(process.get(), &created, &exited, &kernel, &user)) return std::nullopt;
    return (static_cast<ULONGLONG>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

// The user of `process`'s token, copied; empty when it cannot be read.
std::vector<unsigned char> token_user(HANDLE process) {
    HANDLE raw = nullptr;
    if (!::OpenProcessToken(process, TOKEN_QUERY, &raw)) return {};
    UniqueHandle token(raw);
    DWORD size = 0;
    ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    if (size == 0 || !::GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) return {};
    return buffer;
}

// Whether `pid` runs as another account than the host. A process we may not ask is counted as
// another account's: our own processes can always be asked.
bool of_other_account(DWORD pid) {
    static const std::vector<unsigned char> ours = token_user(::GetCurrentProcess());
    UniqueHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process.valid() || ours.empty()) return true;
    const std::vector<unsigned char> theirs = token_user(process.get());
    if (theirs.empty()) return true;
    return !::EqualSid(reinterpret_cast<const TOKEN_USER*>(theirs.data())->User.Sid,
                       reinterpret_cast<const TOKEN_USER*>(ours.data())->User.Sid);
}

}  // namespace

std::optional<std::vector<PortListener>> Win32Platform::port_listeners(std::uint16_t port) {
    const std::optional<std::vector<unsigned char>> v4 = listener_table(AF_INET);
    if (!v4) return std::nullopt;
    std::vector<PortListener> listeners;
    const auto add = [&listeners](DWORD pid) {
        // Pid 0 is not a process we can judge: the owner is hidden from us.
        if (pid == 0) {
            listeners.push_back({});
        } else {
            listeners.push_back({{pid}, of_other_account(pid)});
        }
    };
    const auto* table4 = reinterpret_cast<const MIB_TCPTABLE_OWNER_PID*>(v4->data());
    for (DWORD i = 0; i < table4->dwNumEntries; ++i) {
        const MIB_TCPROW_OWNER_PID& row = table4->table[i];
        const DWORD address = ntohl(row.dwLocalAddr);
        if (table_port(row.dwLocalPort) == port && (address == INADDR_LOOPBACK || address == INADDR_ANY)) {
            add(row.dwOwningPid);
        }
    }
    // The IPv6 table may be missing (no IPv6 stack); the IPv4 answer stands alone then.
    if (const std::optional<std::vector<unsigned char>> v6 = listener_table(AF_INET6)) {
        const auto* table6 = reinterpret_cast<const MIB_TCP6TABLE_OWNER_PID*>(v6->data());
        for (DWORD i = 0; i < table6->dwNumEntries; ++i) {
            const MIB_TCP6ROW_OWNER_PID& row = table6->table[i];
            if (table_port(row.dwLocalPort) == port && accepts_ipv6_loopback(row.ucLocalAddr)) add(row.dwOwningPid);
        }
    }
    return listeners;
}

std::optional<ProcessId> Win32Platform::parent_process(ProcessId pid) {
    UniqueHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.valid()) return std::nullopt;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    std::optional<DWORD> parent;
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more; more = ::Process32NextW(snapshot.get(), &entry)) {
        if (entry.th32ProcessID == pid) {
            parent = entry.th32ParentProcessID;
            break;
        }
    }
    if (!parent) return std::nullopt;
    // Windows keeps the number of a parent that has ended, and may give that number to a new
    // process later. A "parent" younger than its child is such a stranger, not the parent.
    const std::optional<ULONGLONG> child_born = creation_time(static_cast<DWORD>(pid));
    const std::optional<ULONGLONG> parent_born = creation_time(*parent);
    if (child_born && parent_born && *parent_born > *child_born) return std::nullopt;
    return static_cast<ProcessId>(*parent);
}

}  // namespace ostrelo::platform
