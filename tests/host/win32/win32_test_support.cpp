/*
 * Builds, inspects and tears down the real files, child processes and environment variables that
 * the Win32 tests work on. Paths and text travel as byte strings and are widened just before each
 * system call. Setup steps that cannot go on throw through one shared helper, while lookups report
 * absence as an empty optional, false or an empty list. Folder cleanup is a mutual recursion:
 * emptying a folder removes each entry as a tree, and removing a tree empties its folder first.
 * Temporary folders and environment changes are undone by destructors, so they must outlive
 * whatever uses them.
 */
#include "win32_test_support.h"

#include <stdexcept>
#include <thread>

#include "platform/win32/wide_text.h"

namespace ostrelo::win32_testing {

using platform::from_wide;
using platform::to_wide;
using platform::UniqueHandle;

namespace {

// Reads the thread's last error itself, so call it straight after the failing system call, before
// another call can replace that value.
[[noreturn]] void fail(const std::string& what, const std::string& path) {
    throw std::runtime_error(what + " failed for " + path + ": " + platform::last_win32_error().message);
}

std::string temp_base() {
    wchar_t buffer[MAX_PATH + 1];
    const DWORD n = ::GetTempPathW(MAX_PATH + 1, buffer);
    std::string base = from_wide(std::wstring_view(buffer, n));
    if (!base.empty() && base.back() == '\\') base.pop_back();
    return base;
}

// DeleteFileW refuses a read-only file, so the flag has to go first. The other attributes are
// kept.
void clear_read_only(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        ::SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    }
}

// Empties the folder but leaves the folder itself. One that cannot be listed, such as a missing
// one, counts as having nothing to remove.
void remove_children(const std::wstring& folder) {
    WIN32_FIND_DATAW entry{};
    const HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = entry.cFileName;
        // Following ".." would climb out of the folder and delete its parent's contents.
        if (name == L"." || name == L"..") continue;
        remove_tree(from_wide(folder + L"\\" + name));
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
}

}  // namespace

TempFolder::TempFolder() {
    static int counter = 0;
    const std::string base = temp_base();
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The process id keeps test programs running side by side apart, and the counter separates
        // folders within one process. CreateDirectoryW fails on an existing name, so a leftover
        // ending in -4242-1 just moves the loop on to -4242-2.
        m_path = base + "\\ostrelo-w32-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++counter);
        if (::CreateDirectoryW(to_wide(m_path).c_str(), nullptr)) return;
    }
    fail("CreateDirectoryW", m_path);
}

TempFolder::TempFolder(std::string existing_root) : m_path(std::move(existing_root)), m_remove_self(false) {
    while (m_path.size() > 3 && m_path.back() == '\\') m_path.pop_back();
    remove_children(to_wide(m_path));
}

TempFolder::~TempFolder() {
    if (m_remove_self) remove_tree(m_path);
    else remove_children(to_wide(m_path));
}

std::string TempFolder::operator/(const std::string& relative) const {
    if (!m_path.empty() && m_path.back() == '\\') return m_path + relative;
    return m_path + "\\" + relative;
}

void remove_tree(const std::string& path) {
    const std::wstring wide = to_wide(path);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    clear_read_only(wide);
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        // A junction or folder link is removed as a link; descending into it would delete the
        // contents of its target.
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) remove_children(wide);
        ::RemoveDirectoryW(wide.c_str());
    } else {
        ::DeleteFileW(wide.c_str());
    }
}

void make_folders(const std::string& path) {
    platform::Win32Platform os;
    if (!os.create_directories(path)) fail("create_directories", path);
}

void write_file(const std::string& path, const std::string& bytes) {
    // CREATE_ALWAYS replaces the contents of an existing file, and share mode 0 keeps others from
    // opening it until the handle closes.
    UniqueHandle file(
        ::CreateFileW(to_wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) fail("CreateFileW", path);
    DWORD written = 0;
    if (!::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size()) {
        fail("WriteFile", path);
    }
}

std::optional<std::string> read_file(const std::string& path) {
    // Sharing read, write and delete lets a test read a log that a running program still holds
    // open. An empty file gives an empty string, not nullopt.
    UniqueHandle file(::CreateFileW(to_wide(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return std::nullopt;
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) && got != 0) text.append(buffer, got);
    return text;
}

void copy_file(const std::string& from, const std::string& to) {
    if (!::CopyFileW(to_wide(from).c_str(), to_wide(to).c_str(), FALSE)) fail("CopyFileW", from + " -> " + to);
}

bool path_exists(const std::string& path) {
    return ::GetFileAttributesW(to_wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Searches depth first and returns full paths. The folder must not be empty, as its last character
// is read. Names are compared exactly, so Log.txt does not match log.txt.
std::vector<std::string> find_files(const std::string& folder, const std::string& name) {
    std::vector<std::string> found;
    WIN32_FIND_DATAW entry{};
    const std::wstring base = to_wide(folder.back() == '\\' ? folder.substr(0, folder.size() - 1) : folder);
    const HANDLE find = ::FindFirstFileW((base + L"\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return found;
    do {
        const std::wstring child = entry.cFileName;
        if (child == L"." || child == L"..") continue;
        const std::string full = from_wide(base + L"\\" + child);
        if (from_wide(child) == name) found.push_back(full);
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            for (std::string& deeper : find_files(full, name)) found.push_back(std::move(deeper));
        }
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
    return found;
}

std::string own_folder() {
    platform::Win32Platform os;
    std::string exe = os.executable_path().value();
    return exe.substr(0, exe.find_last_of('\\'));
}

std::string built_program(const std::string& file_name) { return own_folder() + "\\" + file_name; }

ProgramRun run_program(const std::string& program, const std::vector<std::string>& args, const std::string& working_dir,
                       std::chrono::milliseconds deadline) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read_end = nullptr, write_end = nullptr;
    if (!::CreatePipe(&read_end, &write_end, &inheritable, 0)) fail("CreatePipe", program);
    // Owned at once, so an exception further down closes both ends. The read end then stops being
    // inheritable, leaving the child only the write end.
    UniqueHandle out_read(read_end), out_write(write_end);
    ::SetHandleInformation(out_read.get(), HANDLE_FLAG_INHERIT, 0);

    // CreateProcessW may modify the command line in place, so it needs a writable buffer. The
    // quotes keep an argument with spaces in one piece.
    std::wstring line = L"\"" + to_wide(program) + L"\"";
    for (const std::string& arg : args) line += L" \"" + to_wide(arg) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out_write.get();
    startup.hStdError = out_write.get();
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(to_wide(program).c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                          to_wide(working_dir).c_str(), &startup, &info)) {
        fail("CreateProcessW", program);
    }
    UniqueHandle process(info.hProcess), thread(info.hThread);
    // The child has its own copy now. If this one stayed open, the reader would never see the end
    // of the pipe and the join below would hang.
    out_write.reset();

    ProgramRun run;
    // Drains the pipe while the main thread waits. A pipe holds a limited amount, so a child with
    // much output would otherwise block on writing until the deadline. Until the join, only this
    // thread touches run.output.
    std::thread reader([&] {
        char buffer[4096];
        DWORD got = 0;
        while (::ReadFile(out_read.get(), buffer, sizeof buffer, &got, nullptr) && got != 0)
            run.output.append(buffer, got);
    });
    // After the deadline the child is ended with exit code 99, and the second wait gives it time
    // to be gone before its exit code is read.
    if (::WaitForSingleObject(process.get(), static_cast<DWORD>(deadline.count())) != WAIT_OBJECT_0) {
        run.timed_out = true;
        ::TerminateProcess(process.get(), 99);
        ::WaitForSingleObject(process.get(), 5000);
    }
    reader.join();  // ends once every holder of the write end has gone
    ::GetExitCodeProcess(process.get(), &run.exit_code);
    return run;
}

// Looks before checking the clock, so a file already there gives true even with a zero deadline.
// Existing does not mean completely written.
bool wait_for_file(const std::string& path, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!path_exists(path)) {
        if (std::chrono::steady_clock::now() > end) return false;
        ::Sleep(10);
    }
    return true;
}

// "a\nb" gives a and b, "a\n" gives only a, and empty text gives no lines. A carriage return
// before the LF stays in the line.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t lf = text.find('\n', start);
        if (lf == std::string::npos) lf = text.size();
        lines.push_back(text.substr(start, lf - start));
        start = lf + 1;
    }
    return lines;
}

std::optional<std::string> get_env(const std::string& name) {
    const std::wstring wide = to_wide(name);
    // With no buffer the call returns the size including the terminator, and the second call
    // returns the length without it. For abc that is 4, then 3, so the resize drops the
    // terminator.
    const DWORD size = ::GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
    if (size == 0) return std::nullopt;
    std::wstring value(size, L'\0');
    const DWORD n = ::GetEnvironmentVariableW(wide.c_str(), value.data(), size);
    value.resize(n);
    return from_wide(value);
}

// The old value is looked up through m_name, since name has been moved from by then; m_name must
// therefore stay declared before m_old. A null value removes the variable.
ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value)
    : m_name(std::move(name)), m_old(get_env(m_name)) {
    ::SetEnvironmentVariableW(to_wide(m_name).c_str(), value ? to_wide(*value).c_str() : nullptr);
}

// A variable that was not set before is removed again, not left empty.
ScopedEnv::~ScopedEnv() {
    ::SetEnvironmentVariableW(to_wide(m_name).c_str(), m_old ? to_wide(*m_old).c_str() : nullptr);
}

}  // namespace ostrelo::win32_testing
