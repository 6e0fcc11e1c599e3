// Splitting and copying the server's error stream.
#include <gtest/gtest.h>

#include "fake_platform.h"
#include "supervisor/stderr_pump.h"

namespace ostrelo {
namespace {

using testing::FakePlatform;
using testing::FakeReader;

std::vector<std::string> split(const std::vector<std::string>& chunks) {
    std::vector<std::string> lines;
    LineSplitter splitter([&](std::string_view line) { lines.emplace_back(line); });
    for (const std::string& chunk : chunks) splitter.feed(chunk);
    splitter.finish();
    return lines;
}

struct SplitCase {
    const char* name;
    std::vector<std::string> chunks;
    std::vector<std::string> lines;
};

void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.name; }

class Splitter : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Splitter, CutsAtLineFeeds) { EXPECT_EQ(split(GetParam().chunks), GetParam().lines); }

INSTANTIATE_TEST_SUITE_P(
    Table, Splitter,
    ::testing::Values(SplitCase{"crlf_then_last_line_without_lf", {"progress\r\ndone"}, {"progress", "done"}},
                      SplitCase{"only_one_cr_removed", {"a\r\r\n"}, {"a\r"}},
                      SplitCase{"lone_cr_is_text", {"50%\r60%\n"}, {"50%\r60%"}},
                      SplitCase{"empty_lines_kept", {"\n\r\n\n"}, {"", "", ""}},
                      SplitCase{"line_across_chunks", {"hel", "lo wor", "ld\nnext\n"}, {"hello world", "next"}},
                      SplitCase{"cr_and_lf_in_different_chunks", {"x\r", "\ny"}, {"x", "y"}},
                      SplitCase{"nothing", {}, {}},
                      SplitCase{"trailing_lf_gives_no_extra_line", {"one\n"}, {"one"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StderrPump, CopiesEveryLineWithThePrefix) {
    FakePlatform os(platform::PathStyle::posix);
    os.directories.insert("/srv/studio");
    auto reader = std::make_unique<FakeReader>(std::vector<std::string>{"progress\r\n", "done"});
    std::shared_ptr<bool> closed = reader->closed_flag();
    pump_backend_stderr(os, std::string("/srv/studio"), std::move(reader));
    EXPECT_EQ(os.file_contents["/srv/studio/logs/ostrelo_app.log"], "[server] progress\n[server] done\n");
    EXPECT_EQ(os.stderr_text, "[server] progress\n[server] done\n");
    EXPECT_TRUE(*closed);
}

// A line in a legacy code page no longer ends the copy: it is repaired and the lines after it
// still arrive.
TEST(StderrPump, InvalidUtf8LineIsRepairedAndCopyingGoesOn) {
    FakePlatform os(platform::PathStyle::posix);
    pump_backend_stderr(os, std::nullopt,
                        std::make_unique<FakeReader>(std::vector<std::string>{"before\n", "Fehler: Gr\xF6\xDF" "e\n", "after\n"}));
    EXPECT_EQ(os.stderr_text, "[server] before\n[server] Fehler: Gr\xEF\xBF\xBD\xEF\xBF\xBD" "e\n[server] after\n");
}

// The pipe is read through 8 KiB; a character cut by that boundary must come out whole.
TEST(StderrPump, MultiByteCharacterAcrossTheReadBoundaryStaysWhole) {
    FakePlatform os(platform::PathStyle::posix);
    std::string stream(kStderrReadBuffer - 1, 'x');
    stream += "\xE2\x82\xAC tail\n";  // the euro sign starts at byte 8191
    auto reader = std::make_unique<FakeReader>(std::vector<std::string>{stream});
    std::shared_ptr<std::size_t> largest = reader->largest_request;
    pump_backend_stderr(os, std::nullopt, std::move(reader));
    EXPECT_EQ(*largest, kStderrReadBuffer);
    EXPECT_EQ(os.stderr_text, "[server] " + std::string(kStderrReadBuffer - 1, 'x') + "\xE2\x82\xAC tail\n");
}

TEST(StderrPump, ReadErrorEndsTheCopyAfterWhatArrived) {
    FakePlatform os(platform::PathStyle::posix);
    auto reader = std::make_unique<FakeReader>(std::vector<std::string>{"one\n", "partial"}, Error{5, "I/O error"});
    std::shared_ptr<bool> closed = reader->closed_flag();
    pump_backend_stderr(os, std::nullopt, std::move(reader));
    EXPECT_EQ(os.stderr_text, "[server] one\n[server] partial\n");
    EXPECT_TRUE(*closed);
}

}  // namespace
}  // namespace ostrelo
