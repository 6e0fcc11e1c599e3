/*
 * Feeds raw bytes to the HTTP answer parser and checks whether they are complete, incomplete or
 * malformed, then checks which answers count as the app's status. The parser gets the bytes
 * received so far and a flag for the end of the stream, and the two together decide the outcome.
 * The table covers a body with a stated length, a chunked one and one that runs until the close.
 * The status check is given answers built by hand, so it doesn't depend on the parser.
 */
#include <gtest/gtest.h>

#include "supervisor/http_answer.h"

namespace ostrelo {
namespace {

struct ParseCase {
    const char* name;
    std::string raw;
    // True once no more bytes can come. With 5 of 10 promised body bytes the answer is incomplete
    // while this is false and malformed when it is true. A body without a length is complete only
    // when it is true.
    bool at_end;
    HttpParse state;
    int status;
    // Holds the decoded body. Chunk sizes are hexadecimal: 4 bytes and then A, which is 10, join
    // to the 14 bytes of {"ready":true}, and the ";x=y" after the size is skipped.
    std::string body;
};

void PrintTo(const ParseCase& c, std::ostream* out) { *out << c.name; }

class HttpAnswerParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(HttpAnswerParse, ReadsStatusAndBody) {
    const ParseCase& c = GetParam();
    HttpAnswer answer;
    ASSERT_EQ(parse_http_answer(c.raw, c.at_end, answer), c.state);
    // Status and body are compared for complete answers only; the zeros and empty strings in the
    // other rows are fillers.
    if (c.state == HttpParse::complete) {
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.body, c.body);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, HttpAnswerParse,
    ::testing::Values(
        ParseCase{"content_length", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}", false, HttpParse::complete, 200, "{}"},
        ParseCase{"header_names_any_case", "HTTP/1.0 204 No\r\ncontent-LENGTH:  0 \r\n\r\n", false, HttpParse::complete, 204, ""},
        ParseCase{"body_still_coming", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n{\"rea", false, HttpParse::incomplete, 0, ""},
        ParseCase{"body_cut_short", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n{\"rea", true, HttpParse::malformed, 0, ""},
        ParseCase{"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\n{\"re\r\nA;x=y\r\nady\":true}\r\n0\r\n\r\n",
                  false, HttpParse::complete, 200, "{\"ready\":true}"},
        ParseCase{"chunked_unfinished", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\n{\"re", false,
                  HttpParse::incomplete, 0, ""},
        ParseCase{"until_close", "HTTP/1.0 200 OK\r\n\r\n{\"ready\":1}", true, HttpParse::complete, 200, "{\"ready\":1}"},
        ParseCase{"until_close_open", "HTTP/1.0 200 OK\r\n\r\n{\"ready\":1}", false, HttpParse::incomplete, 0, ""},
        ParseCase{"headers_unfinished", "HTTP/1.1 200 OK\r\nContent-", false, HttpParse::incomplete, 0, ""},
        ParseCase{"not_http", "SSH-2.0-OpenSSH_9.2\r\n\r\n", false, HttpParse::malformed, 0, ""},
        ParseCase{"bad_status", "HTTP/1.1 2x0 OK\r\n\r\n", true, HttpParse::malformed, 0, ""},
        ParseCase{"bad_length", "HTTP/1.1 200 OK\r\nContent-Length: many\r\n\r\n", false, HttpParse::malformed, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(AppStatusAnswer, NeedsSuccessAndAJsonObjectWithReady) {
    // Only the presence of "ready" counts, not its value: false and null pass as well.
    EXPECT_TRUE(is_app_status_answer({200, R"({"ready": false, "phase": "warming"})"}));
    EXPECT_TRUE(is_app_status_answer({204, R"({"ready": null})"}));
    EXPECT_FALSE(is_app_status_answer({404, R"({"ready": true})"}));
    // Success means a 2xx status, so a redirect is refused even with a fitting body.
    EXPECT_FALSE(is_app_status_answer({301, R"({"ready": true})"}));
    EXPECT_FALSE(is_app_status_answer({200, R"([{"ready": true}])"}));
    EXPECT_FALSE(is_app_status_answer({200, R"({"status": "ok"})"}));
    // Broken JSON must give false, not an exception.
    EXPECT_FALSE(is_app_status_answer({200, R"({"ready": tr)"}));
}

}  // namespace
}  // namespace ostrelo
