#include "supervisor/host_log.h"

#include <mutex>

#include "common/paths.h"

namespace ostrelo {

void write_error_line(platform::Platform& os, std::string_view message) {
    std::string line(message);
    line += '\n';
    os.write_stderr(line);  // one write, so lines of different threads never interleave
}

void append_host_log(platform::Platform& os, const ProjectRoot& root, std::string_view message) {
    std::string line(message);
    line += '\n';
    os.write_stderr(line);
    if (!root) return;
    const std::string folder = join_path(*root, kLogFolder, os.path_style());
    os.create_directories(folder);  // a failure shows in the append below
    const std::string file = join_path(folder, kLogFile, os.path_style());
    // The copies of two servers' streams may meet here during a restart: one rotation at a time.
    static std::mutex rotation;
    std::lock_guard<std::mutex> lock(rotation);
    if (const std::optional<std::uint64_t> size = os.file_size(file); size && *size + line.size() > kLogLimitBytes) {
        os.replace_file(file, join_path(folder, kOlderLogFile, os.path_style()));
    }
    os.append_to_file(file, line);
}

}  // namespace ostrelo
