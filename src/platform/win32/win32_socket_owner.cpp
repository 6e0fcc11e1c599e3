// Which process listens on a loopback port (the TCP tables' owning process ids), and the
// process tree (a Toolhelp snapshot).
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <tlhelp32.h>

#include <cstring>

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
    static const UCHAR mapped_prefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    if (std::memcmp(address, any, 16) == 0) return true;  // dual-stack "::"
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

}  // namespace

std::optional<std::vector<ProcessId>> Win32Platform::listening_socket_owners(std::uint16_t port) {
    const std::optional<std::vector<unsigned char>> v4 = listener_table(AF_INET);
    if (!v4) return std::nullopt;
    std::vector<ProcessId> owners;
    const auto add = [&owners](DWORD pid) {
        for (ProcessId known : owners) {
            if (known == pid) return;
        }
        owners.push_back(pid);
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
    // Pid 0 is not a process we can judge: the owner is hidden from us.
    for (ProcessId pid : owners) {
        if (pid == 0) return std::nullopt;
    }
    return owners;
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
