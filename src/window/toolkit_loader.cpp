#include <dlfcn.h>

#include "window/backend.h"

namespace ostrelo::window {

Result<BuildApplication*> load_toolkit() {
    // Kept loaded for the life of the program: the window and its callbacks live in it.
    void* module = ::dlopen(kToolkitModule, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) return Error{0, std::string("cannot load the window toolkit: ") + ::dlerror()};
    auto* entry = reinterpret_cast<ToolkitEntry*>(::dlsym(module, kToolkitEntry));
    if (entry == nullptr) return Error{0, std::string("the window toolkit has no entry: ") + kToolkitEntry};
    return entry();
}

}  // namespace ostrelo::window
