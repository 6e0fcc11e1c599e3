// The little HTTP/1.1 client the peer check needs: one GET, one answer.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace ostrelo {

struct HttpAnswer {
    int status = 0;
    std::string body;  // de-chunked
};

enum class HttpParse { incomplete, complete, malformed };

// Parses the bytes received so far. `at_end` says the peer closed the stream, which completes
// an answer that has neither Content-Length nor chunked encoding.
HttpParse parse_http_answer(std::string_view raw, bool at_end, HttpAnswer& out);

// True for a 2xx answer whose body is a JSON object with the field "ready".
bool is_app_status_answer(const HttpAnswer& answer);

// GET `path` over `stream` with Host "localhost:<port>"; none on any failure or when `timeout`
// runs out.
std::optional<HttpAnswer> http_get(platform::TcpStream& stream, std::uint16_t port, std::string_view path,
                                   std::chrono::milliseconds timeout);

// The same from `address`:`port`, connecting first; `timeout` covers the connect too.
std::optional<HttpAnswer> http_get_loopback(platform::Platform& os, platform::LoopbackAddress address,
                                            std::uint16_t port, std::string_view path,
                                            std::chrono::milliseconds timeout);

}  // namespace ostrelo
