#include "platform/posix/posix_platform.h"

#include <fcntl.h>
#include <pthread.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

namespace ostrelo::platform {

Error error_from_errno(int code) { return Error{code, std::strerror(code)}; }

namespace {

// Writes everything unless the descriptor fails; a signal in between is no failure.
bool write_all(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Started with 0, 1 or 2 closed, the next file opened would get that number, and every later
// write to the error stream would land in it (the server's pipe, then WebKit's shared memory).
// The null device takes the numbers instead, so such writes go nowhere.
void open_null_device_on_closed_standard_streams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int null_device = ::open("/dev/null", O_RDWR);  // the lowest free number: this one
        if (null_device > fd) {
            ::dup2(null_device, fd);
            ::close(null_device);
        }
    }
}

}  // namespace

PosixPlatform::PosixPlatform() {
    open_null_device_on_closed_standard_streams();
    // A reader of our redirected error stream may go away; that must not end the host.
    // Children get the default disposition back at spawn (see posix_process.cpp).
    std::signal(SIGPIPE, SIG_IGN);
}

InterpreterLayout PosixPlatform::interpreter_layout() const {
    return {".venv/bin/python", "miniconda3/bin/python", "python3"};
}

std::optional<std::string> PosixPlatform::executable_path() {
    std::string buffer(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) return std::nullopt;
    buffer.resize(static_cast<std::size_t>(n));
    return buffer;
}

bool PosixPlatform::is_directory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PosixPlatform::exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::optional<std::string> PosixPlatform::profile_dir() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return std::string(home);
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
        return std::string(pw->pw_dir);
    }
    return std::nullopt;
}

Result<void> PosixPlatform::set_env(const std::string& name, const std::string& value) {
    if (::setenv(name.c_str(), value.c_str(), 1) != 0) return error_from_errno(errno);
    return {};
}

bool PosixPlatform::create_directories(const std::string& path) {
    if (path.empty()) return false;
    // Walk the components and create each one that is missing.
    for (std::size_t i = 1; i <= path.size(); ++i) {
        if (i != path.size() && path[i] != '/') continue;
        const std::string prefix = path.substr(0, i);
        if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    return is_directory(path);
}

bool PosixPlatform::append_to_file(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    const bool written = write_all(fd, bytes);
    return ::close(fd) == 0 && written;
}

std::optional<std::uint64_t> PosixPlatform::file_size(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

bool PosixPlatform::replace_file(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

void PosixPlatform::write_stderr(std::string_view bytes) { write_all(STDERR_FILENO, bytes); }

void PosixPlatform::sleep_for(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

namespace {
void* run_function(void* arg) {
    (*static_cast<std::function<void()>*>(arg))();
    return nullptr;
}
}  // namespace

Result<void> PosixPlatform::run_on_thread_with_stack(std::size_t stack_bytes, std::function<void()> work) {
    pthread_attr_t attr;
    if (int rc = pthread_attr_init(&attr); rc != 0) return error_from_errno(rc);
    int rc = pthread_attr_setstacksize(&attr, stack_bytes);
    pthread_t thread{};
    if (rc == 0) rc = pthread_create(&thread, &attr, run_function, &work);
    pthread_attr_destroy(&attr);
    if (rc != 0) return error_from_errno(rc);
    pthread_join(thread, nullptr);
    return {};
}

Result<void> PosixPlatform::start_detached_thread(std::function<void()> work) {
    try {
        std::thread(std::move(work)).detach();
    } catch (const std::system_error& e) {
        return Error{e.code().value(), e.code().message()};
    }
    return {};
}

Platform& host_platform() {
    static PosixPlatform platform;
    return platform;
}

}  // namespace ostrelo::platform
