#include "supervisor/host_log.h"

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
    os.append_to_file(join_path(folder, kLogFile, os.path_style()), line);
}

}  // namespace ostrelo
