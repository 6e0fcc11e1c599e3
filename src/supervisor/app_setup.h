// The framework's setup hook: starts the readiness waiter for the window "main".
#pragma once

#include <optional>

#include "supervisor/readiness.h"
#include "window/app.h"

namespace ostrelo {

inline constexpr std::string_view kMainWindowLabel = "main";

struct WaiterPlan {
    ProjectRoot root;                            // the waiter's own copy
    std::optional<platform::ProcessId> backend;  // the server we started, if any
    ReadinessOptions options;
};

// Looks up the window "main" and starts the waiter on a detached thread. Either failing is
// fatal for the host, so both come back as errors.
Result<void> on_app_setup(platform::Platform& os, window::App& app, const WaiterPlan& plan);

}  // namespace ostrelo
