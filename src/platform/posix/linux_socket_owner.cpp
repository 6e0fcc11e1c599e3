// Which process listens on a loopback port, read from /proc.
#include <dirent.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "platform/posix/posix_platform.h"
#include "platform/posix/proc_net_table.h"

namespace ostrelo::platform {
namespace {

std::optional<std::string> read_text_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool is_number(const char* name) {
    if (*name == '\0') return false;
    for (; *name != '\0'; ++name) {
        if (!std::isdigit(static_cast<unsigned char>(*name))) return false;
    }
    return true;
}

using DirHandle = std::unique_ptr<DIR, int (*)(DIR*)>;

DirHandle open_dir(const std::string& path) { return DirHandle(::opendir(path.c_str()), &::closedir); }

// Adds `pid` to the owners of each of its descriptors that is one of the sockets in `owners`.
// A process whose descriptors cannot be listed (another account, gone) adds nothing.
void add_holder(const std::string& pid, std::map<std::uint64_t, std::vector<ProcessId>>& owners) {
    const std::string fd_dir = "/proc/" + pid + "/fd";
    DirHandle dir = open_dir(fd_dir);
    if (!dir) return;
    char target[64];
    while (const dirent* entry = ::readdir(dir.get())) {
        if (!is_number(entry->d_name)) continue;
        const std::string link = fd_dir + "/" + entry->d_name;
        const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
        if (n <= 0) continue;
        target[n] = '\0';
        unsigned long long inode = 0;
        if (std::sscanf(target, "socket:[%llu]", &inode) != 1) continue;
        const auto found = owners.find(inode);
        if (found == owners.end()) continue;
        const ProcessId holder = std::strtoull(pid.c_str(), nullptr, 10);
        if (found->second.empty() || found->second.back() != holder) found->second.push_back(holder);
    }
}

}  // namespace

std::optional<std::vector<PortListener>> PosixPlatform::port_listeners(std::uint16_t port) {
    const std::optional<std::string> tcp4 = read_text_file("/proc/net/tcp");
    if (!tcp4) return std::nullopt;
    std::vector<ProcNetListener> rows = loopback_listeners(*tcp4, ProcNetFamily::ipv4, port);
    // Missing without an IPv6 stack, and then nothing can listen on ::1 either.
    if (const std::optional<std::string> tcp6 = read_text_file("/proc/net/tcp6")) {
        for (const ProcNetListener& row : loopback_listeners(*tcp6, ProcNetFamily::ipv6, port)) rows.push_back(row);
    }
    if (rows.empty()) return std::vector<PortListener>{};

    std::map<std::uint64_t, std::vector<ProcessId>> owners;
    for (const ProcNetListener& row : rows) owners[row.inode];
    DirHandle proc = open_dir("/proc");
    if (!proc) return std::nullopt;
    while (const dirent* entry = ::readdir(proc.get())) {
        if (is_number(entry->d_name)) add_holder(entry->d_name, owners);
    }
    const uid_t account = ::geteuid();
    std::vector<PortListener> listeners;
    for (const ProcNetListener& row : rows) listeners.push_back({owners[row.inode], row.uid != account});
    return listeners;
}

std::optional<ProcessId> PosixPlatform::parent_process(ProcessId pid) {
    const std::optional<std::string> stat = read_text_file("/proc/" + std::to_string(pid) + "/stat");
    if (!stat) return std::nullopt;
    // "pid (comm) state ppid ...": comm may hold spaces and parentheses, so parse after the last ')'.
    const std::size_t close = stat->rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream rest(stat->substr(close + 1));
    std::string state;
    unsigned long long ppid = 0;
    if (!(rest >> state >> ppid)) return std::nullopt;
    return static_cast<ProcessId>(ppid);
}

}  // namespace ostrelo::platform
