// The launch contract of the generation server.
#pragma once

#include <memory>

#include "supervisor/host_log.h"

namespace ostrelo {

// Set in the host's own environment before anything else; the server inherits them.
struct EnvironmentSetting {
    std::string_view name, value;
};
inline constexpr EnvironmentSetting kServerEnvironment[] = {
    {"FLASH_ATTENTION_SKIP_CUDA_BUILD_CHECK", "TRUE"},
    {"TQDM_DISABLE", "1"},
    {"HF_HUB_DISABLE_PROGRESS_BARS", "1"},
};

// Sets the variables above in order; the first failure is returned.
Result<void> prepare_server_environment(platform::Platform& os);

// The server's arguments after the interpreter.
std::vector<std::string> server_arguments();

// Starts "<program> -m pelmar.server --verbose" in the project root (or the host's own working
// directory without one), writes the one log line about it and returns the child, or nothing.
std::unique_ptr<platform::ChildProcess> spawn_backend_server(platform::Platform& os, const std::string& program,
                                                             const ProjectRoot& root);

}  // namespace ostrelo
