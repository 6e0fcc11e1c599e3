/*
 * Sets the server's environment, builds its argument list and starts it, with the outcome written
 * to the host log. A failed start becomes a null pointer, so the caller tests the pointer and the
 * reason is found only in the log.
 */
#include "supervisor/server_launch.h"

namespace ostrelo {

Result<void> prepare_server_environment(platform::Platform& os) {
    for (const EnvironmentSetting& setting : kServerEnvironment) {
        if (Result<void> set = os.set_env(std::string(setting.name), std::string(setting.value)); !set) {
            // Settings made before the failing one stay in place; nothing is rolled back.
            return set;
        }
    }
    return {};
}

std::vector<std::string> server_arguments() { return {"-m", "pelmar.server", "--verbose"}; }

std::unique_ptr<platform::ChildProcess> spawn_backend_server(platform::Platform& os, const std::string& program,
                                                             const ProjectRoot& root) {
    platform::SpawnRequest request{program, server_arguments(), root};
    Result<std::unique_ptr<platform::ChildProcess>> child = os.spawn_server(request);
    if (!child) {
        append_host_log(os, root,
                        "[ostrelo] Failed to spawn Python server: " + child.error().message +
                            ". Make sure 'python' is in PATH (conda activate base).");
        return nullptr;
    }
    // The id is read here, before the move below empties `child`.
    append_host_log(os, root, "[ostrelo] Python server spawned (PID: " + std::to_string(child.value()->id()) + ")");
    return std::move(child).value();
}

}  // namespace ostrelo
