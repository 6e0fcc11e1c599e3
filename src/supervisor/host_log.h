// The host's one log routine.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace ostrelo {

using ProjectRoot = std::optional<std::string>;

inline constexpr std::string_view kLogFolder = "logs";
inline constexpr std::string_view kLogFile = "ostrelo_app.log";

// Writes `message` and a line feed to the error stream, and with a known root appends the same
// line to <root>/logs/ostrelo_app.log, creating the folder when missing. Every failure is
// dropped silently; the file is opened and closed per line.
void append_host_log(platform::Platform& os, const ProjectRoot& root, std::string_view message);

// The line for the error stream alone (time-out, shutdown and kill messages).
void write_error_line(platform::Platform& os, std::string_view message);

}  // namespace ostrelo
