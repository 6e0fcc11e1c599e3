// Stands in for "python -m pelmar.server --verbose" in the tests under wine. It writes what it
// was started with to "fake_server_report.txt" in its working directory, then acts as the
// variable OSTRELO_FAKE_SERVER says:
//   lines   writes a fixed set of error-stream lines and exits
//   wait    writes one line and waits to be killed
//   exit    exits at once with code 3
//   worker  starts a copy of itself that waits (as a server's worker would), names its pid in
//           the report as "worker=" and waits to be killed
//   listen  listens on 127.0.0.1 (a free port, named in the report) and answers every request
//           as the server's readiness route does
// winsock2.h must come before windows.h.
#include <winsock2.h>

#include <windows.h>

#include <optional>
#include <string>

#include "loopback_listener.h"
#include "platform/win32/wide_text.h"

namespace {

using ostrelo::platform::from_wide;

std::string env(const wchar_t* name) {
    wchar_t buffer[4096];
    const DWORD n = ::GetEnvironmentVariableW(name, buffer, 4096);
    if (n == 0 || n >= 4096) return "<unset>";
    return from_wide(std::wstring_view(buffer, n));
}

std::string handle_kind(DWORD which) {
    const HANDLE h = ::GetStdHandle(which);
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return "none";
    DWORD mode = 0;
    if (::GetConsoleMode(h, &mode)) return "console";
    switch (::GetFileType(h)) {
        case FILE_TYPE_CHAR: return "char";
        case FILE_TYPE_PIPE: return "pipe";
        case FILE_TYPE_DISK: return "disk";
        default: return "unknown";
    }
}

void write_raw(DWORD which, std::string_view bytes) {
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(which), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

// Written under another name first, so a reader never sees half a report.
void write_report(const std::string& text) {
    const HANDLE file = ::CreateFileW(L"fake_server_report.tmp", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    ::CloseHandle(file);
    ::MoveFileExW(L"fake_server_report.tmp", L"fake_server_report.txt", MOVEFILE_REPLACE_EXISTING);
}

// One connection: read up to the end of the request head, answer, close. A probe that sends
// nothing and closes gets no answer.
void serve_one(SOCKET listener) {
    const SOCKET peer = ::accept(listener, nullptr, nullptr);
    if (peer == INVALID_SOCKET) return;
    std::string request;
    char buffer[1024];
    while (request.find("\r\n\r\n") == std::string::npos) {
        const int n = ::recv(peer, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, static_cast<std::size_t>(n));
    }
    if (request.find("\r\n\r\n") != std::string::npos) {
        const std::string body = "{\"ready\": false}";
        const std::string answer =
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
            "\r\nConnection: close\r\n\r\n" + body;
        ::send(peer, answer.data(), static_cast<int>(answer.size()), 0);
    }
    ::closesocket(peer);
}

// A copy of this program that only waits; none when it cannot be started.
std::optional<DWORD> start_worker() {
    wchar_t exe[4096];
    const DWORD n = ::GetModuleFileNameW(nullptr, exe, 4096);
    if (n == 0 || n >= 4096) return std::nullopt;
    std::wstring command_line = L"\"" + std::wstring(exe, n) + L"\" --worker";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(exe, command_line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                          &startup, &info)) {
        return std::nullopt;
    }
    ::CloseHandle(info.hThread);
    ::CloseHandle(info.hProcess);
    return info.dwProcessId;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 2 && std::wstring_view(argv[1]) == L"--worker") {
        ::Sleep(INFINITE);
        return 0;
    }
    std::string report;
    for (int i = 1; i < argc; ++i) report += "arg=" + from_wide(argv[i]) + "\n";
    wchar_t buffer[4096];
    DWORD n = ::GetCurrentDirectoryW(4096, buffer);
    report += "cwd=" + from_wide(std::wstring_view(buffer, n)) + "\n";
    n = ::GetModuleFileNameW(nullptr, buffer, 4096);
    report += "exe=" + from_wide(std::wstring_view(buffer, n)) + "\n";
    for (const wchar_t* name :
         {L"FLASH_ATTENTION_SKIP_CUDA_BUILD_CHECK", L"TQDM_DISABLE", L"HF_HUB_DISABLE_PROGRESS_BARS"}) {
        report += "env:" + from_wide(name) + "=" + env(name) + "\n";
    }
    report += "stdin=" + handle_kind(STD_INPUT_HANDLE) + "\n";
    report += "stdout=" + handle_kind(STD_OUTPUT_HANDLE) + "\n";
    report += "stderr=" + handle_kind(STD_ERROR_HANDLE) + "\n";
    report += std::string("console_window=") + (::GetConsoleWindow() != nullptr ? "yes" : "no") + "\n";

    const std::string mode = env(L"OSTRELO_FAKE_SERVER");
    std::optional<ostrelo::win32_testing::LoopbackListener> listener;
    if (mode == "worker") {
        const std::optional<DWORD> worker = start_worker();
        if (!worker) return 5;
        report += "worker=" + std::to_string(*worker) + "\n";
    }
    if (mode == "listen") {
        listener.emplace();
        if (listener->port() == 0) return 4;
        report += "port=" + std::to_string(listener->port()) + "\n";
    }
    write_report(report);

    write_raw(STD_OUTPUT_HANDLE, "stdout must go nowhere\n");
    if (mode == "lines") {
        write_raw(STD_ERROR_HANDLE, "progress\r\n");
        write_raw(STD_ERROR_HANDLE, "");  // a zero-byte write is not the end of the stream
        write_raw(STD_ERROR_HANDLE, "caf\xC3\xA9 ready\n\n");
        write_raw(STD_ERROR_HANDLE, "legacy \xE9t\xE9\n");  // a code-page line, not UTF-8
        write_raw(STD_ERROR_HANDLE, "done");
        return 0;
    }
    if (mode == "exit") return 3;
    if (mode == "listen") {
        for (;;) serve_one(listener->socket());
    }
    write_raw(STD_ERROR_HANDLE, "waiting\n");
    ::Sleep(INFINITE);
    return 0;
}
