// Server launch and kill on Win32: CreateProcessW with no console window and a piped error
// stream, inside a job object that ends with the host and takes what the server started along.
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_command_line.h"
#include "platform/win32/win32_platform.h"

namespace ostrelo::platform {
namespace {

class PipeReader final : public ByteReader {
public:
    explicit PipeReader(UniqueHandle pipe) : m_pipe(std::move(pipe)) {}

    Result<std::size_t> read(char* buffer, std::size_t capacity) override {
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(capacity, 1u << 30));
        for (;;) {
            DWORD got = 0;
            if (!::ReadFile(m_pipe.get(), buffer, want, &got, nullptr)) {
                const DWORD code = ::GetLastError();
                // The writer has closed its end: that is how a pipe ends on Windows.
                if (code == ERROR_BROKEN_PIPE) return std::size_t{0};
                return error_from_win32(code);
            }
            // A zero-byte write of the child reads as zero bytes; the stream goes on.
            if (got != 0 || want == 0) return static_cast<std::size_t>(got);
        }
    }

private:
    UniqueHandle m_pipe;
};

class Win32Child final : public ChildProcess {
public:
    Win32Child(PROCESS_INFORMATION info, UniqueHandle stderr_read, UniqueHandle job)
        : m_process(info.hProcess), m_thread(info.hThread), m_id(info.dwProcessId),
          m_stderr(std::make_unique<PipeReader>(std::move(stderr_read))), m_job(std::move(job)) {}
    // Closing the job would end the server; it stays open until the host itself ends.
    ~Win32Child() override { m_job.release(); }

    ProcessId id() const override { return m_id; }
    std::unique_ptr<ByteReader> take_stderr() override { return std::move(m_stderr); }

    Result<void> kill() override {
        // The workers the server started first; the server's own outcome decides below.
        if (m_job.valid()) ::TerminateJobObject(m_job.get(), 1);
        if (::TerminateProcess(m_process.get(), 1)) return {};
        const DWORD terminate_error = ::GetLastError();
        // An ended process refuses to be terminated; a zero-time wait tells it apart from
        // a real refusal.
        const DWORD wait =
            terminate_error == ERROR_ACCESS_DENIED ? ::WaitForSingleObject(m_process.get(), 0) : WAIT_FAILED;
        return terminate_outcome(false, terminate_error, wait, wait == WAIT_FAILED ? ::GetLastError() : 0);
    }

    Result<ExitStatus> wait_for_exit() override {
        if (::WaitForSingleObject(m_process.get(), INFINITE) != WAIT_OBJECT_0) return last_win32_error();
        DWORD code = 0;
        if (!::GetExitCodeProcess(m_process.get(), &code)) return last_win32_error();
        return ExitStatus{false, static_cast<std::int64_t>(code)};
    }

    std::optional<ExitStatus> ended() override {
        if (::WaitForSingleObject(m_process.get(), 0) != WAIT_OBJECT_0) return std::nullopt;
        DWORD code = 0;
        if (!::GetExitCodeProcess(m_process.get(), &code)) return std::nullopt;
        return ExitStatus{false, static_cast<std::int64_t>(code)};
    }

    // Windows keeps no zombie; the handle pins the id until the host drops it. What the server
    // left in its job goes now.
    void reap() override {
        if (m_job.valid()) ::TerminateJobObject(m_job.get(), 1);
    }

private:
    UniqueHandle m_process;
    UniqueHandle m_thread;
    ProcessId m_id;
    std::unique_ptr<ByteReader> m_stderr;
    UniqueHandle m_job;
};

// A job whose processes all end when its last handle closes, which at the latest is when the
// host ends, however it ends. None when the system refuses one; the server then runs without.
UniqueHandle kill_on_close_job() {
    UniqueHandle job(::CreateJobObjectW(nullptr, nullptr));
    if (!job.valid()) return {};
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits)) return {};
    return job;
}

std::wstring system_folder(UINT(WINAPI* query)(LPWSTR, UINT)) {
    std::wstring buffer(MAX_PATH, L'\0');
    UINT n = query(buffer.data(), static_cast<UINT>(buffer.size()));
    if (n >= buffer.size()) {
        buffer.resize(n);
        n = query(buffer.data(), static_cast<UINT>(buffer.size()));
    }
    buffer.resize(n < buffer.size() ? n : 0);
    return buffer;
}

std::wstring environment_variable(const wchar_t* name) {
    const DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return {};
    std::wstring value(size, L'\0');
    const DWORD n = ::GetEnvironmentVariableW(name, value.data(), size);
    value.resize(n < size ? n : 0);
    return value;
}

bool is_plain_file(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The full path of a bare program name, found as program_search_folders orders them.
Result<std::wstring> find_program(Win32Platform& os, std::wstring_view name) {
    std::wstring exe_folder;
    if (const std::optional<std::string> exe = os.executable_path()) {
        exe_folder = to_wide(*exe);
        const std::size_t cut = exe_folder.find_last_of(L"\\/");
        exe_folder.resize(cut == std::wstring::npos ? 0 : cut);
    }
    const std::wstring file = with_exe_suffix(name);
    for (std::wstring folder :
         program_search_folders(exe_folder, system_folder(::GetSystemDirectoryW), system_folder(::GetWindowsDirectoryW),
                                environment_variable(L"PATH"))) {
        if (folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
        std::wstring candidate = folder + file;
        if (is_plain_file(candidate)) return candidate;
    }
    return error_from_win32(ERROR_FILE_NOT_FOUND);
}

// An inheritable copy of one of our standard handles, or null when we have none.
UniqueHandle inheritable_copy(DWORD which) {
    const HANDLE own = ::GetStdHandle(which);
    if (own == nullptr || own == INVALID_HANDLE_VALUE) return {};
    HANDLE copy = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), own, ::GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
        return {};
    }
    return UniqueHandle(copy);
}

// The list of handles a child may inherit (PROC_THREAD_ATTRIBUTE_HANDLE_LIST), so that only
// its three standard streams go to it, not every inheritable handle the host happens to hold.
class InheritList {
public:
    explicit InheritList(std::vector<HANDLE> handles) : m_handles(std::move(handles)) {}
    InheritList(const InheritList&) = delete;
    InheritList& operator=(const InheritList&) = delete;
    ~InheritList() {
        if (m_ready) ::DeleteProcThreadAttributeList(attributes());
    }

    Result<LPPROC_THREAD_ATTRIBUTE_LIST> build() {
        SIZE_T size = 0;
        ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        m_storage.resize(size);
        if (!::InitializeProcThreadAttributeList(attributes(), 1, 0, &size)) return last_win32_error();
        m_ready = true;
        if (!::UpdateProcThreadAttribute(attributes(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, m_handles.data(),
                                         m_handles.size() * sizeof(HANDLE), nullptr, nullptr)) {
            return last_win32_error();
        }
        return attributes();
    }

private:
    LPPROC_THREAD_ATTRIBUTE_LIST attributes() {
        return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(m_storage.data());
    }

    std::vector<HANDLE> m_handles;  // must stay put while the list refers to it
    std::vector<unsigned char> m_storage;
    bool m_ready = false;
};

}  // namespace

Result<std::unique_ptr<ChildProcess>> Win32Platform::spawn_server(const SpawnRequest& request) {
    std::wstring program = to_wide(request.program);
    if (is_bare_program_name(program)) {
        Result<std::wstring> found = find_program(*this, program);
        if (!found) return found.error();
        program = std::move(found).value();
    }
    std::vector<std::wstring> args;
    for (const std::string& arg : request.args) args.push_back(to_wide(arg));
    std::wstring command_line = build_command_line(program, args);

    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    // Our end of the pipe stays in the host; only the write end goes to the child.
    HANDLE read_end = nullptr, write_end = nullptr;
    if (!::CreatePipe(&read_end, &write_end, &inheritable, 0)) return last_win32_error();
    UniqueHandle stderr_read(read_end), stderr_write(write_end);
    if (!::SetHandleInformation(stderr_read.get(), HANDLE_FLAG_INHERIT, 0)) return last_win32_error();

    UniqueHandle null_out(::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                        OPEN_EXISTING, 0, nullptr));
    if (!null_out.valid()) return last_win32_error();
    UniqueHandle stdin_copy = inheritable_copy(STD_INPUT_HANDLE);

    std::vector<HANDLE> passed{null_out.get(), stderr_write.get()};
    if (stdin_copy.valid()) passed.push_back(stdin_copy.get());
    InheritList inherit(passed);
    Result<LPPROC_THREAD_ATTRIBUTE_LIST> attributes = inherit.build();
    if (!attributes) return attributes.error();

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = stdin_copy.get();
    startup.StartupInfo.hStdOutput = null_out.get();
    startup.StartupInfo.hStdError = stderr_write.get();
    startup.lpAttributeList = attributes.value();

    const std::wstring working_dir = request.working_dir ? to_wide(*request.working_dir) : std::wstring();
    PROCESS_INFORMATION info{};
    // The found path goes in as the application name, so CreateProcessW searches nothing
    // itself (its own search would include the current directory).
    // Started suspended, so it is in the job before it can start anything of its own.
    if (!::CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                          CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT | CREATE_SUSPENDED, nullptr,
                          request.working_dir ? working_dir.c_str() : nullptr, &startup.StartupInfo, &info)) {
        return last_win32_error();
    }
    UniqueHandle job = kill_on_close_job();
    if (job.valid() && !::AssignProcessToJobObject(job.get(), info.hProcess)) job.reset();
    ::ResumeThread(info.hThread);
    // The child's copies are its own now; ours would keep the pipe from ever ending.
    stderr_write.reset();
    return std::unique_ptr<ChildProcess>(std::make_unique<Win32Child>(info, std::move(stderr_read), std::move(job)));
}

}  // namespace ostrelo::platform
