// Copies the server's error stream into the host log, line by line.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "supervisor/host_log.h"

namespace ostrelo {

inline constexpr std::size_t kStderrReadBuffer = 8192;
inline constexpr std::string_view kServerLinePrefix = "[server] ";

// Splits a byte stream into lines at LF, dropping the LF and one CR right before it. A line
// may span any number of chunks, so a multi-byte character cut by a read boundary stays whole.
class LineSplitter {
public:
    using Sink = std::function<void(std::string_view line)>;

    explicit LineSplitter(Sink sink) : m_sink(std::move(sink)) {}
    void feed(std::string_view chunk);
    // Hands on a last line without LF, if any; call once at the end of the stream.
    void finish();

private:
    void emit(std::string_view line);

    Sink m_sink;
    std::string m_pending;
};

// The log message for one line of the server: the prefix and the line, with every invalid
// UTF-8 sequence replaced by U+FFFD.
std::string server_log_message(std::string_view line);

// Body of the reader thread: copies every line of `pipe` as "[server] <line>" until the end of
// the stream or a read error, then closes the pipe. Invalid UTF-8 does not stop the copy.
void pump_backend_stderr(platform::Platform& os, ProjectRoot root, std::unique_ptr<platform::ByteReader> pipe);

}  // namespace ostrelo
