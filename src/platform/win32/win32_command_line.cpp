/*
 * Prepares what is needed to start a program on Windows and interprets the result of ending one.
 * build_command_line applies quote_argument to the program and each argument, while the name
 * helpers and the folder list serve a lookup done by the caller. The functions work only on their
 * parameters and touch neither the file system nor the process.
 */
#include "platform/win32/win32_command_line.h"

#include <cwctype>

#include "platform/win32/win32_platform.h"

namespace ostrelo::platform {

std::wstring quote_argument(std::wstring_view arg) {
    // An empty argument must still be quoted, or it would vanish between two spaces.
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) return std::wstring(arg);
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count only before a quote: double them there, and escape the quote.
        if (c == L'"') out.append(backslashes * 2 + 1, L'\\');
        else out.append(backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');  // they precede the closing quote
    out += L'"';
    return out;
}

std::wstring build_command_line(std::wstring_view program, const std::vector<std::wstring>& args) {
    std::wstring line = quote_argument(program);
    for (const std::wstring& arg : args) {
        line += L' ';
        line += quote_argument(arg);
    }
    return line;
}

bool is_bare_program_name(std::wstring_view program) {
    // The colon rules out drive-relative names such as C:tool as well.
    return !program.empty() && program.find_first_of(L"\\/:") == std::wstring_view::npos;
}

std::wstring with_exe_suffix(std::wstring_view name) {
    std::wstring out(name);
    if (out.size() >= 4) {
        std::wstring tail = out.substr(out.size() - 4);
        for (wchar_t& c : tail) c = static_cast<wchar_t>(std::towlower(c));
        if (tail == L".exe") return out;
    }
    return out + L".exe";
}

std::vector<std::wstring> program_search_folders(std::wstring_view exe_folder, std::wstring_view system_folder,
                                                 std::wstring_view windows_folder, std::wstring_view path_variable) {
    std::vector<std::wstring> folders;
    for (std::wstring_view fixed : {exe_folder, system_folder, windows_folder}) {
        if (!fixed.empty()) folders.emplace_back(fixed);
    }
    std::size_t start = 0;
    // The bound includes the end position so that the last entry, which has no semicolon after it,
    // is handled; `start` then becomes size + 1 and the loop ends.
    while (start <= path_variable.size()) {
        std::size_t end = path_variable.find(L';', start);
        if (end == std::wstring_view::npos) end = path_variable.size();
        std::wstring entry;
        for (const wchar_t c : path_variable.substr(start, end - start)) {
            if (c != L'"') entry += c;  // "C:\Program Files\x" style entries
        }
        if (!entry.empty()) folders.push_back(std::move(entry));
        start = end + 1;
    }
    return folders;
}

Result<void> terminate_outcome(bool terminated, DWORD terminate_error, DWORD wait_result, DWORD wait_error) {
    if (terminated) return {};
    // The wait values matter only for an access-denied refusal; other errors are reported without
    // looking at them.
    if (terminate_error != ERROR_ACCESS_DENIED) return error_from_win32(terminate_error);
    if (wait_result == WAIT_OBJECT_0 || wait_result == WAIT_TIMEOUT) return {};
    // A failed wait has its own error code to report; for other unexpected wait results the
    // original refusal is returned.
    return error_from_win32(wait_result == WAIT_FAILED ? wait_error : terminate_error);
}

}  // namespace ostrelo::platform
