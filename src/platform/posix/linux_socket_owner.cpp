// Which process listens on a loopback port, read from /proc.
#include <dirent.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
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

// Whether process `pid` holds one of `inodes`; none when its descriptors cannot be listed.
std::optional<bool> holds_socket(const std::string& pid, const std::set<std::uint64_t>& inodes) {
    const std::string fd_dir = "/proc/" + pid + "/fd";
    DirHandle dir = open_dir(fd_dir);
    if (!dir) return std::nullopt;
    char target[64];
    while (const dirent* entry = ::readdir(dir.get())) {
        if (!is_number(entry->d_name)) continue;
        const std::string link = fd_dir + "/" + entry->d_name;
        const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
        if (n <= 0) continue;
        target[n] = '\0';
        unsigned long long inode = 0;
        if (std::sscanf(target, "socket:[%llu]", &inode) == 1 && inodes.count(inode) != 0) return true;
    }
    return false;
}

}  // namespace

std::optional<std::vector<ProcessId>> PosixPlatform::listening_socket_owners(std::uint16_t port) {
    const std::optional<std::string> tcp4 = read_text_file("/proc/net/tcp");
    if (!tcp4) return std::nullopt;
    std::set<std::uint64_t> inodes = loopback_listener_inodes(*tcp4, ProcNetFamily::ipv4, port);
    if (const std::optional<std::string> tcp6 = read_text_file("/proc/net/tcp6")) {
        for (std::uint64_t inode : loopback_listener_inodes(*tcp6, ProcNetFamily::ipv6, port)) {
            inodes.insert(inode);
        }
    }
    if (inodes.empty()) return std::vector<ProcessId>{};

    DirHandle proc = open_dir("/proc");
    if (!proc) return std::nullopt;
    std::vector<ProcessId> owners;
    while (const dirent* entry = ::readdir(proc.get())) {
        if (!is_number(entry->d_name)) continue;
        if (holds_socket(entry->d_name, inodes).value_or(false)) {
            owners.push_back(std::strtoull(entry->d_name, nullptr, 10));
        }
    }
    // A listener whose owner we cannot see (another user, another pid namespace) is unknown.
    if (owners.empty()) return std::nullopt;
    return owners;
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
