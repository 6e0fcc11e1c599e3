// Where the host finds the server package: the executable's folder or one of its ancestors.
#pragma once

#include "supervisor/host_log.h"

namespace ostrelo {

inline constexpr std::string_view kServerPackage = "pelmar";
// The executable's folder and up to five of its ancestors.
inline constexpr int kRootSearchFolders = 6;

// The first folder, from the executable's own upward, that holds a directory "pelmar".
ProjectRoot find_project_root(platform::Platform& os);

}  // namespace ostrelo
