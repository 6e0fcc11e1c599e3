/*
 * Climbs from the executable's folder and stops at the first one holding the server package, after
 * six folders, or where no parent is left.
 */
#include "supervisor/project_root.h"

#include "common/paths.h"

namespace ostrelo {

ProjectRoot find_project_root(platform::Platform& os) {
    const std::optional<std::string> exe = os.executable_path();
    if (!exe) return std::nullopt;
    std::optional<std::string> folder = parent_folder(*exe, os.path_style());
    for (int tested = 0; folder && tested < kRootSearchFolders; ++tested) {
        if (os.is_directory(join_path(*folder, kServerPackage, os.path_style()))) return folder;
        folder = parent_folder(*folder, os.path_style());
    }
    return std::nullopt;
}

}  // namespace ostrelo
