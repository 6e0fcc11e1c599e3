// The framework's setup hook: starts the watch over the server for the window "main".
#pragma once

#include "supervisor/server_watch.h"
#include "window/app.h"

namespace ostrelo {

inline constexpr std::string_view kMainWindowLabel = "main";

// Looks up the window "main" and starts the waiter and the watch of the server in `plan`'s
// slot, on detached threads. Each failing is fatal for the host, so they come back as errors.
Result<void> on_app_setup(platform::Platform& os, window::App& app, const SupervisorPlan& plan);

}  // namespace ostrelo
