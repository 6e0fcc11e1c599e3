#include <dirent.h>
#include <dlfcn.h>

#include <cstdlib>
#include <string_view>

#include "window/backend.h"

namespace ostrelo::window {
namespace {

// True when the machine has a GPU render node: without one, OpenGL is a software rasteriser.
bool has_render_node() {
    DIR* dri = ::opendir("/dev/dri");
    if (dri == nullptr) return false;
    bool found = false;
    while (const dirent* entry = ::readdir(dri)) {
        if (std::string_view(entry->d_name).rfind("renderD", 0) == 0) {
            found = true;
            break;
        }
    }
    ::closedir(dri);
    return found;
}

}  // namespace

void choose_page_rendering() {
    // The page's painting on "GPU" that is itself the CPU compiles a shader for every new kind of
    // drawing, hundreds of milliseconds the first time the landing is drawn; painting on the CPU
    // does not. A choice the user made in the environment stands.
    if (!has_render_node()) ::setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", 0);
}

Result<BuildApplication*> load_toolkit() {
    // Kept loaded for the life of the program: the window and its callbacks live in it.
    void* module = ::dlopen(kToolkitModule, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) return Error{0, std::string("cannot load the window toolkit: ") + ::dlerror()};
    auto* entry = reinterpret_cast<ToolkitEntry*>(::dlsym(module, kToolkitEntry));
    if (entry == nullptr) return Error{0, std::string("the window toolkit has no entry: ") + kToolkitEntry};
    return entry();
}

}  // namespace ostrelo::window
