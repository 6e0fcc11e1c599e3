// The host's one log routine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace ostrelo {

using ProjectRoot = std::optional<std::string>;

inline constexpr std::string_view kLogFolder = "logs";
inline constexpr std::string_view kLogFile = "ostrelo_app.log";
// The log stays under this size: a line that would take it over first moves the file to
// kOlderLogFile (replacing the one before), so at most twice this lies on the disk.
inline constexpr std::uint64_t kLogLimitBytes = 2 * 1024 * 1024;
inline constexpr std::string_view kOlderLogFile = "ostrelo_app.log.1";

// Writes `message` and a line feed to the error stream, and with a known root appends the same
// line to <root>/logs/ostrelo_app.log, creating the folder when missing and rotating the file
// at kLogLimitBytes. Every failure is dropped silently; the file is opened and closed per line.
void append_host_log(platform::Platform& os, const ProjectRoot& root, std::string_view message);

// The line for the error stream alone (time-out, shutdown and kill messages).
void write_error_line(platform::Platform& os, std::string_view message);

}  // namespace ostrelo
