// The pure parts of starting a program on Windows: the command line and the program search.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace ostrelo::platform {

// One argument quoted so that the C runtime's parser gives it back unchanged.
std::wstring quote_argument(std::wstring_view arg);

// The program (quoted as argument zero) followed by the quoted arguments, space-separated.
std::wstring build_command_line(std::wstring_view program, const std::vector<std::wstring>& args);

// A name without any folder or drive part, looked up rather than used as it stands.
bool is_bare_program_name(std::wstring_view program);

// `name` with ".exe" appended unless it already ends with it (in any case).
std::wstring with_exe_suffix(std::wstring_view name);

// Where a bare program name is looked for, in order: the host executable's own folder, the
// system folder, the Windows folder, then each folder of PATH (quotes removed, empty entries
// skipped). The current directory is deliberately not among them.
std::vector<std::wstring> program_search_folders(std::wstring_view exe_folder, std::wstring_view system_folder,
                                                 std::wstring_view windows_folder, std::wstring_view path_variable);

// The kill rule: TerminateProcess refusing with ERROR_ACCESS_DENIED means the process has
// already ended when a zero-time wait on it still works (WAIT_OBJECT_0 or WAIT_TIMEOUT).
// Any other refusal, or a failing wait, is the error.
Result<void> terminate_outcome(bool terminated, DWORD terminate_error, DWORD wait_result, DWORD wait_error);

}  // namespace ostrelo::platform
