#include "supervisor/stderr_pump.h"

#include <vector>

#include "common/utf8.h"

namespace ostrelo {

void LineSplitter::feed(std::string_view chunk) {
    std::size_t start = 0;
    for (std::size_t lf = chunk.find('\n'); lf != std::string_view::npos; lf = chunk.find('\n', start)) {
        if (m_pending.empty()) {
            emit(chunk.substr(start, lf - start));
        } else {
            m_pending.append(chunk.substr(start, lf - start));
            emit(m_pending);
            m_pending.clear();
        }
        start = lf + 1;
    }
    m_pending.append(chunk.substr(start));
}

void LineSplitter::finish() {
    if (m_pending.empty()) return;
    // No LF ended it, so a trailing CR is part of the text.
    std::string last;
    last.swap(m_pending);
    m_sink(last);
}

void LineSplitter::emit(std::string_view line) {
    // The LF is already gone; drop one CR right before it.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    m_sink(line);
}

std::string server_log_message(std::string_view line) {
    std::string message(kServerLinePrefix);
    message += to_valid_utf8(line);
    return message;
}

void pump_backend_stderr(platform::Platform& os, ProjectRoot root, std::unique_ptr<platform::ByteReader> pipe) {
    LineSplitter lines([&](std::string_view line) { append_host_log(os, root, server_log_message(line)); });
    std::vector<char> buffer(kStderrReadBuffer);
    for (;;) {
        Result<std::size_t> got = pipe->read(buffer.data(), buffer.size());
        if (!got || got.value() == 0) break;
        lines.feed(std::string_view(buffer.data(), got.value()));
    }
    lines.finish();
    pipe.reset();
}

}  // namespace ostrelo
