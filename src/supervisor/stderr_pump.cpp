#include "supervisor/stderr_pump.h"

#include <cassert>
#include <cstdint>
#include <vector>

#include "common/utf8.h"

namespace ostrelo {
namespace {

// Where to cut `text` (longer text follows) so that a well-started multi-byte character at
// its end stays whole for the next line: before that character's lead byte, else at the end.
std::size_t cut_point(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    std::size_t continuation = 0;
    while (continuation < 3 && continuation < text.size() && (byte(text.size() - 1 - continuation) & 0xC0) == 0x80) {
        ++continuation;
    }
    if (continuation == text.size()) return text.size();
    const std::size_t lead_at = text.size() - 1 - continuation;
    const std::uint8_t lead = byte(lead_at);
    const std::size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 1;
    return lead >= 0xC2 && lead <= 0xF4 && length > continuation + 1 ? lead_at : text.size();
}

}  // namespace

LineSplitter::LineSplitter(Sink sink, std::size_t max_line) : m_sink(std::move(sink)), m_max_line(max_line) {
    assert(max_line >= 4 && "a cut line must keep room for one whole character");
}

void LineSplitter::feed(std::string_view chunk) {
    while (!chunk.empty()) {
        const std::size_t lf = chunk.find('\n');
        std::string_view text = chunk.substr(0, lf);
        // The CR that ended the last chunk is text unless this LF follows it at once.
        if (m_cr_waiting && lf != 0) hold("\r");
        m_cr_waiting = false;
        if (lf == std::string_view::npos) {
            // Its LF may come with the next chunk; until then the CR is not held, so it cannot
            // push a line that fits over the limit.
            if (text.back() == '\r') {
                text.remove_suffix(1);
                m_cr_waiting = true;
            }
            hold(text);
            return;
        }
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);  // one CR right before the LF
        hold(text);
        end_line();
        chunk.remove_prefix(lf + 1);
    }
}

void LineSplitter::finish() {
    // No LF ended it, so a trailing CR is part of the text.
    if (m_cr_waiting) hold("\r");
    m_cr_waiting = false;
    if (!m_pending.empty()) end_line();
}

void LineSplitter::hold(std::string_view text) {
    while (m_pending.size() + text.size() > m_max_line) {
        // More of this line follows the limit, so what is held goes out as a line of its own.
        const std::size_t room = m_max_line - m_pending.size();
        m_pending.append(text.substr(0, room));
        text.remove_prefix(room);
        const std::size_t cut = cut_point(m_pending);
        m_sink(std::string_view(m_pending).substr(0, cut));
        m_pending.erase(0, cut);
    }
    m_pending.append(text);
}

void LineSplitter::end_line() {
    m_sink(m_pending);
    m_pending.clear();
}

std::string server_log_message(std::string_view line) {
    std::string message(kServerLinePrefix);
    message += escape_control_characters(to_valid_utf8(line));
    return message;
}

void StderrCopyEnd::mark() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ended = true;
    }
    m_marked.notify_all();
}

bool StderrCopyEnd::wait_for(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_marked.wait_for(lock, limit, [this] { return m_ended; });
}

namespace {

void copy_lines(platform::Platform& os, const ProjectRoot& root, platform::ByteReader& pipe) {
    LineSplitter lines([&](std::string_view line) { append_host_log(os, root, server_log_message(line)); });
    std::vector<char> buffer(kStderrReadBuffer);
    for (;;) {
        Result<std::size_t> got = pipe.read(buffer.data(), buffer.size());
        if (!got) return;  // a read error ends the copy; what the line held so far is dropped
        if (got.value() == 0) break;
        lines.feed(std::string_view(buffer.data(), got.value()));
    }
    lines.finish();
}

}  // namespace

void pump_backend_stderr(platform::Platform& os, ProjectRoot root, std::unique_ptr<platform::ByteReader> pipe,
                         std::shared_ptr<StderrCopyEnd> end) {
    copy_lines(os, root, *pipe);
    pipe.reset();
    if (end) end->mark();
}

}  // namespace ostrelo
