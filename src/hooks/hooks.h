// What differs between the program and its test build: the program uses the fixed values,
// the test build (tests/host/probe) can shorten the wait and watch the window.
#pragma once

#include <memory>

#include "supervisor/readiness.h"
#include "window/backend.h"

namespace ostrelo::hooks {

ReadinessOptions readiness_options();
std::shared_ptr<window::WindowObserver> window_observer();

}  // namespace ostrelo::hooks
