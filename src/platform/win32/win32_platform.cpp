// Identity, environment, threads and small system queries on Win32.
#include "platform/win32/win32_platform.h"

#include <process.h>
#include <shlobj.h>

#include "platform/win32/wide_text.h"

namespace ostrelo::platform {

Error error_from_win32(DWORD code) {
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
    // here, hence the cast of `&text` below and the LocalFree once the text is copied.
    wchar_t* text = nullptr;
    const DWORD n =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = n != 0 ? from_wide(std::wstring_view(text, n)) : "Windows error " + std::to_string(code);
    if (text != nullptr) ::LocalFree(text);
    // The callers put the text into sentences of their own.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
        message.pop_back();
    }
    // Only after the line break is gone can the full stop be last: "Access is denied.\r\n" ends up
    // as "Access is denied".
    if (!message.empty() && message.back() == '.') message.pop_back();
    return Error{static_cast<int>(code), message};
}

InterpreterLayout Win32Platform::interpreter_layout() const {
    return {".venv/Scripts/python.exe", "AppData/Local/Programs/Miniconda3/python.exe", "python"};
}

std::optional<std::string> Win32Platform::executable_path() {
    // The path may be longer than MAX_PATH; grow until it fits (the API truncates silently).
    for (DWORD size = MAX_PATH; size <= 32768; size *= 2) {
        std::wstring buffer(size, L'\0');
        const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), size);
        if (n == 0) return std::nullopt;
        // A result equal to `size` means the path was cut off. A 300-character path fills the 260
        // buffer, then returns 300 from the 520 one, which is accepted.
        if (n < size) return from_wide(std::wstring_view(buffer.data(), n));
    }
    return std::nullopt;
}

std::optional<std::string> Win32Platform::profile_dir() {
    PWSTR path = nullptr;
    const HRESULT hr = ::SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &path);
    std::optional<std::string> result;
    if (SUCCEEDED(hr) && path != nullptr) result = from_wide(path);
    ::CoTaskMemFree(path);  // also owed on failure
    return result;
}

Result<void> Win32Platform::set_env(const std::string& name, const std::string& value) {
    // An empty `value` sets an empty variable, since only a null pointer would remove it.
    // spawn_server passes no environment block, so servers started later inherit the change.
    if (!::SetEnvironmentVariableW(to_wide(name).c_str(), to_wide(value).c_str())) return last_win32_error();
    return {};
}

void Win32Platform::sleep_for(std::chrono::milliseconds duration) { ::Sleep(static_cast<DWORD>(duration.count())); }

namespace {

// Borrows the function: run_on_thread_with_stack owns it and waits for the thread to end.
unsigned __stdcall run_function(void* arg) {
    (*static_cast<std::function<void()>*>(arg))();
    return 0;
}

unsigned __stdcall run_and_delete(void* arg) {
    // Owns the function from here on, so it is deleted on the thread that ran it.
    std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(arg));
    (*work)();
    return 0;
}

// _beginthreadex rather than CreateThread, so the C runtime is set up for the thread.
Result<UniqueHandle> begin_thread(unsigned(__stdcall* body)(void*), void* arg, std::size_t stack_bytes) {
    // With the flag, `stack_bytes` is the address space reserved for the stack; without it, it
    // would be the amount committed up front. Zero takes the program's default.
    const unsigned flags = stack_bytes != 0 ? STACK_SIZE_PARAM_IS_A_RESERVATION : 0;
    const std::uintptr_t handle =
        ::_beginthreadex(nullptr, static_cast<unsigned>(stack_bytes), body, arg, flags, nullptr);
    if (handle == 0) {
        const DWORD code = ::GetLastError();
        // The fallback keeps a failed start from being reported with code 0.
        return error_from_win32(code != 0 ? code : ERROR_NOT_ENOUGH_MEMORY);
    }
    return UniqueHandle(reinterpret_cast<HANDLE>(handle));
}

}  // namespace

Result<void> Win32Platform::run_on_thread_with_stack(std::size_t stack_bytes, std::function<void()> work) {
    // The thread gets the address of the local `work`, so this function must not return before the
    // wait below has ended.
    Result<UniqueHandle> thread = begin_thread(run_function, &work, stack_bytes);
    if (!thread) return thread.error();
    ::WaitForSingleObject(thread.value().get(), INFINITE);
    return {};
}

Result<void> Win32Platform::start_detached_thread(std::function<void()> work) {
    // Moved to the heap because the caller may return long before the thread has finished.
    auto owned = std::make_unique<std::function<void()>>(std::move(work));
    Result<UniqueHandle> thread = begin_thread(run_and_delete, owned.get(), 0);
    // No thread took the function over, so `owned` still frees it.
    if (!thread) return thread.error();
    // The thread may already have deleted the function by now; release only drops the pointer and
    // never touches the object.
    owned.release();  // the thread deletes it; closing our handle detaches the thread
    return {};
}

Platform& host_platform() {
    // Built on the first call, which the language makes safe between threads; later calls return
    // the same object.
    static Win32Platform platform;
    return platform;
}

}  // namespace ostrelo::platform
