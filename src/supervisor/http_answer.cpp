/*
 * Fetches one HTTP answer and judges whether it is the app's status reply. http_get_loopback
 * connects and passes the time left to http_get, which sends the request and, after each read,
 * parses everything received so far until the answer is complete or malformed. The parser keeps no
 * state between calls, so it must be given the text from the first byte each time.
 */
#include "supervisor/http_answer.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include <nlohmann/json.hpp>

namespace ostrelo {
namespace {

// 1,048,576 bytes, applied separately to a head that has not ended, a single chunk, a declared
// length and a body that runs to the end of the stream.
constexpr std::size_t kMaxAnswerBytes = 1 << 20;

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// Decodes a chunked body (RFC 9112 section 7.1); trailers are ignored.
HttpParse dechunk(std::string_view raw, std::string& body) {
    body.clear();
    // For "4\r\nabcd\r\n0\r\n" this moves from 0 to 3 (the data) to 9 (the next size line), where
    // the zero size ends the body as "abcd".
    std::size_t at = 0;
    for (;;) {
        const std::size_t eol = raw.find("\r\n", at);
        if (eol == std::string_view::npos) return HttpParse::incomplete;
        const std::string_view size_line = raw.substr(at, eol - at);  // size, then any extensions after ';'
        const std::string size_text(trim(size_line.substr(0, size_line.find(';'))));
        char* end = nullptr;
        const unsigned long long size = std::strtoull(size_text.c_str(), &end, 16);
        // The number must fill the whole text: "1a" gives 26, "1g" is refused. Testing the range
        // here also keeps the additions below from overflowing.
        if (size_text.empty() || *end != '\0' || size > kMaxAnswerBytes) return HttpParse::malformed;
        at = eol + 2;
        // The zero chunk ends the body at once, without waiting for trailers or the closing blank
        // line.
        if (size == 0) return HttpParse::complete;
        // The 2 is the line end after the data; until that has arrived too, the chunk counts as
        // incomplete.
        if (raw.size() < at + size + 2) return HttpParse::incomplete;
        if (raw.substr(at + size, 2) != "\r\n") return HttpParse::malformed;
        body.append(raw.substr(at, size));
        at += size + 2;
    }
}

}  // namespace

// Splits head from body at the first blank line, then finds the body's end by chunks, by length or
// by the end of the stream, in that order. `out` may already hold a status or part of a body when
// the result is not complete, so read it only on complete.
HttpParse parse_http_answer(std::string_view raw, bool at_end, HttpAnswer& out) {
    const std::size_t head_end = raw.find("\r\n\r\n");
    if (head_end == std::string_view::npos) {
        return (at_end || raw.size() > kMaxAnswerBytes) ? HttpParse::malformed : HttpParse::incomplete;
    }
    const std::string_view head = raw.substr(0, head_end);
    const std::string_view rest = raw.substr(head_end + 4);

    // Status line: "HTTP/1.x SSS reason".
    const std::size_t first_eol = std::min(head.find("\r\n"), head.size());
    const std::string_view status_line = head.substr(0, first_eol);
    // In "HTTP/1.1 200 OK" the space sits at index 8 and the code at 9 to 11, hence the minimum of
    // 12 characters.
    if (status_line.substr(0, 5) != "HTTP/" || status_line.size() < 12 || status_line[8] != ' ') {
        return HttpParse::malformed;
    }
    const std::string_view code = status_line.substr(9, 3);
    if (!std::all_of(code.begin(), code.end(), [](unsigned char c) { return std::isdigit(c); })) {
        return HttpParse::malformed;
    }
    out.status = std::atoi(std::string(code).c_str());

    std::optional<unsigned long long> length;
    bool chunked = false;
    std::size_t at = first_eol;
    while (at < head.size()) {
        // `at` rests on the line end before the next field, on the first pass the one that closes
        // the status line.
        at += 2;
        const std::size_t eol = std::min(head.find("\r\n", at), head.size());
        const std::string_view field = head.substr(at, eol - at);
        at = eol;
        const std::size_t colon = field.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string name = lower(trim(field.substr(0, colon)));
        const std::string value = lower(trim(field.substr(colon + 1)));
        if (name == "content-length") {
            char* end = nullptr;
            length = std::strtoull(value.c_str(), &end, 10);
            // Parsing stops at the first character that is no digit, so a value such as "12, 12"
            // is refused rather than read as 12.
            if (value.empty() || *end != '\0') return HttpParse::malformed;
        } else if (name == "transfer-encoding" && value.find("chunked") != std::string::npos) {
            chunked = true;
        }
    }

    // Chunked encoding wins over a Content-Length, which is then not used. Once the stream has
    // ended, an unfinished body can no longer be completed.
    if (chunked) {
        const HttpParse state = dechunk(rest, out.body);
        return (state == HttpParse::incomplete && at_end) ? HttpParse::malformed : state;
    }
    if (length) {
        if (*length > kMaxAnswerBytes) return HttpParse::malformed;
        if (rest.size() < *length) return at_end ? HttpParse::malformed : HttpParse::incomplete;
        // Bytes past the declared length are dropped: with a length of 5 and 8 bytes received, the
        // first 5 are the body.
        out.body = std::string(rest.substr(0, *length));
        return HttpParse::complete;
    }
    // With neither framing, only the end of the stream marks the end of the body.
    if (!at_end) return rest.size() > kMaxAnswerBytes ? HttpParse::malformed : HttpParse::incomplete;
    out.body = std::string(rest);
    return HttpParse::complete;
}

bool is_app_status_answer(const HttpAnswer& answer) {
    if (answer.status < 200 || answer.status > 299) return false;
    // With exceptions off, a body that is not JSON yields a discarded value, which is no object
    // and so gives false. The value of "ready" is not looked at: {"ready": false} counts as well.
    const nlohmann::json body = nlohmann::json::parse(answer.body, nullptr, /*allow_exceptions=*/false);
    return body.is_object() && body.contains("ready");
}

std::optional<HttpAnswer> http_get(platform::TcpStream& stream, std::uint16_t port, std::string_view path,
                                   std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    // Fixed once, so a peer that sends a few bytes at a time does not gain a fresh time-out with
    // each read.
    const Clock::time_point deadline = Clock::now() + timeout;
    const auto remaining = [&] {
        return std::max(std::chrono::milliseconds(0),
                        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
    };

    const std::string request = "GET " + std::string(path) + " HTTP/1.1\r\nHost: localhost:" + std::to_string(port) +
                                "\r\nAccept: application/json\r\nConnection: close\r\n\r\n";
    if (!stream.write_all(request)) return std::nullopt;

    std::string raw;
    char buffer[4096];
    for (;;) {
        const std::chrono::milliseconds left = remaining();
        if (left.count() == 0) return std::nullopt;
        Result<std::size_t> got = stream.read(buffer, sizeof buffer, left);
        if (!got) return std::nullopt;
        // A read of zero bytes means the peer closed the stream; the parser still runs once more,
        // since that may be what completes the answer.
        const bool at_end = got.value() == 0;
        raw.append(buffer, got.value());
        HttpAnswer answer;
        switch (parse_http_answer(raw, at_end, answer)) {
            case HttpParse::complete: return answer;
            case HttpParse::malformed: return std::nullopt;
            case HttpParse::incomplete:
                if (at_end) return std::nullopt;
                break;
        }
    }
}

std::optional<HttpAnswer> http_get_loopback(platform::Platform& os, platform::LoopbackAddress address,
                                            std::uint16_t port, std::string_view path,
                                            std::chrono::milliseconds timeout) {
    const auto start = std::chrono::steady_clock::now();
    Result<std::unique_ptr<platform::TcpStream>> connected = os.connect_loopback(address, port, timeout);
    if (!connected) return std::nullopt;
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // With a time-out of 2000 ms and 300 ms spent connecting, 1700 ms remain; a connect that used
    // it all leaves zero, not a negative time.
    return http_get(*connected.value(), port, path, std::max(std::chrono::milliseconds(0), timeout - spent));
}

}  // namespace ostrelo
