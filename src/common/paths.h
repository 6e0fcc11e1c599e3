// Path text helpers for both path styles, pure so that Windows paths are tested on Linux.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace ostrelo {

using platform::PathStyle;

// The folder that holds `path`, or none when `path` is a root (POSIX "/", a Windows drive
// root "C:\", a bare prefix "C:" or "\\server\share\") or has no component to remove.
// Trailing separators are ignored: parent("C:\tools\") is "C:\".
std::optional<std::string> parent_folder(std::string_view path, PathStyle style);

// `base` joined with `relative` as written: one separator of the style in between unless `base`
// already ends with one. The relative part keeps its own separators.
std::string join_path(std::string_view base, std::string_view relative, PathStyle style);

// A path as the log lines show it: its text, with every part that is not valid Unicode
// replaced by U+FFFD.
std::string display_form(std::string_view path);

}  // namespace ostrelo
