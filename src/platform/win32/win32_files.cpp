// File-system queries, the log file and the error stream on Win32.
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_platform.h"

namespace ostrelo::platform {
namespace {

// Opens whatever is at `path` for no access at all, following symbolic links and junctions
// (FILE_FLAG_BACKUP_SEMANTICS lets it open folders too).
UniqueHandle open_for_query(const std::string& path) {
    return UniqueHandle(::CreateFileW(to_wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Writes everything in chunks WriteFile takes; false at the first failed or empty write.
bool write_all(HANDLE handle, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        if (!::WriteFile(handle, bytes.data() + done, chunk, &written, nullptr) || written == 0) return false;
        done += written;
    }
    return true;
}

}  // namespace

bool Win32Platform::is_directory(const std::string& path) {
    if (path.empty()) return false;
    UniqueHandle handle = open_for_query(path);
    if (!handle.valid()) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    return ::GetFileInformationByHandle(handle.get(), &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool Win32Platform::exists(const std::string& path) {
    if (path.empty()) return false;
    if (open_for_query(path).valid()) return true;
    // Something held open without sharing (a page file, say) is still there.
    return ::GetLastError() == ERROR_SHARING_VIOLATION;
}

bool Win32Platform::create_directories(const std::string& path) {
    std::wstring wide = to_wide(path);
    while (!wide.empty() && is_separator(wide.back())) wide.pop_back();
    if (wide.empty()) return false;
    if (::CreateDirectoryW(wide.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS) {
        return is_directory(path);
    }
    if (::GetLastError() != ERROR_PATH_NOT_FOUND) return false;
    // The parent is missing: make it first, then try again.
    const std::size_t cut = wide.find_last_of(L"\\/");
    if (cut == std::wstring::npos || cut == 0) return false;
    if (!create_directories(from_wide(std::wstring_view(wide).substr(0, cut)))) return false;
    if (!::CreateDirectoryW(wide.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) return false;
    return is_directory(path);
}

bool Win32Platform::append_to_file(const std::string& path, std::string_view bytes) {
    // Append-only access: every write lands at the current end, even with other writers.
    // Viewers, other writers and deleters are never locked out.
    UniqueHandle file(::CreateFileW(to_wide(path).c_str(), FILE_APPEND_DATA,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid() || !write_all(file.get(), bytes)) return false;
    return ::CloseHandle(file.release()) != 0;
}

std::optional<std::uint64_t> Win32Platform::file_size(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA info{};
    if (!::GetFileAttributesExW(to_wide(path).c_str(), GetFileExInfoStandard, &info)) return std::nullopt;
    return (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

bool Win32Platform::replace_file(const std::string& from, const std::string& to) {
    // The log is opened with FILE_SHARE_DELETE, so a reader holding it does not stop the rename.
    return ::MoveFileExW(to_wide(from).c_str(), to_wide(to).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

void Win32Platform::write_stderr(std::string_view bytes) {
    // A windowed program usually has no error stream at all; then this does nothing.
    const HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
    if (err == nullptr || err == INVALID_HANDLE_VALUE) return;
    write_all(err, bytes);
}

}  // namespace ostrelo::platform
