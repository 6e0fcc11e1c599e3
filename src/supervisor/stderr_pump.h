// Copies the server's error stream into the host log, line by line.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "supervisor/host_log.h"

namespace ostrelo {

inline constexpr std::size_t kStderrReadBuffer = 8192;
inline constexpr std::string_view kServerLinePrefix = "[server] ";
// The longest line the copy holds; a longer one goes on as the next line, so a server that
// never writes a line feed cannot make the host hold its whole output.
inline constexpr std::size_t kMaxServerLine = 64 * 1024;

// Splits a byte stream into lines at LF, dropping the LF and one CR right before it. A line
// may span any number of chunks, so a multi-byte character cut by a read boundary stays whole.
// A line longer than `max_line` bytes is cut before the character that would cross the limit
// (at most `max_line` bytes each), and the rest of it continues as the next line.
class LineSplitter {
public:
    using Sink = std::function<void(std::string_view line)>;

    explicit LineSplitter(Sink sink, std::size_t max_line = kMaxServerLine);
    void feed(std::string_view chunk);
    // Hands on the text held since the last LF as a line, if any; call once at the end of
    // the stream. Without this call the held text is dropped.
    void finish();

private:
    void hold(std::string_view text);
    void end_line();

    Sink m_sink;
    std::size_t m_max_line;
    std::string m_pending;
    bool m_cr_waiting = false;  // the last chunk ended in a CR whose LF may come next
};

// The log message for one line of the server: the prefix and the line, with every invalid
// UTF-8 sequence replaced by U+FFFD and every control character escaped, so the line cannot
// move the cursor, hide text or start a line of its own in a terminal or a log viewer.
std::string server_log_message(std::string_view line);

// Set once the copy has written its last line and closed the pipe. The exit path waits for it
// after killing the server, so the host does not end while the copy still holds the server's
// last words or is in the middle of writing them.
class StderrCopyEnd {
public:
    void mark();
    // True when the copy ended within `limit`.
    bool wait_for(std::chrono::milliseconds limit);

private:
    std::mutex m_mutex;
    std::condition_variable m_marked;
    bool m_ended = false;
};

// Body of the reader thread: copies every line of `pipe` as "[server] <line>" until the end of
// the stream, where a last line without LF is still copied, or a read error, where it is not.
// Then closes the pipe and marks `end`, if given. Invalid UTF-8 does not stop the copy.
void pump_backend_stderr(platform::Platform& os, ProjectRoot root, std::unique_ptr<platform::ByteReader> pipe,
                         std::shared_ptr<StderrCopyEnd> end = nullptr);

}  // namespace ostrelo
