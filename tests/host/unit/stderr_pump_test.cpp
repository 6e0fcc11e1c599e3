// Splitting and copying the server's error stream.
#include <gtest/gtest.h>

#include "fake_platform.h"
#include "supervisor/stderr_pump.h"

namespace ostrelo {
namespace {

using testing::FakePlatform;
using testing::FakeReader;

// Checks the path of the server's error stream from raw chunks to finished lines. The helper feeds
// each chunk to a LineSplitter and then calls finish, which hands over a last line that has no
// line feed; without that call "progress\r\ndone" would lose "done". The Copy table and the single
// tests run the whole pump over a FakeReader, where lines also get the "[server] " prefix, control
// characters are escaped and invalid UTF-8 is repaired. Chunk borders carry no meaning in either
// part.
std::vector<std::string> split(const std::vector<std::string>& chunks, std::size_t max_line = kMaxServerLine) {
    std::vector<std::string> lines;
    LineSplitter splitter([&](std::string_view line) { lines.emplace_back(line); }, max_line);
    for (const std::string& chunk : chunks) splitter.feed(chunk);
    splitter.finish();
    return lines;
}

struct SplitCase {
    const char* name;
    std::vector<std::string> chunks;
    std::vector<std::string> lines;
    // Counted in bytes, without the line ending: eight letters followed by CR LF are one line at a
    // limit of 8, with no empty line after it.
    std::size_t max_line = kMaxServerLine;
};

void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.name; }

class Splitter : public ::testing::TestWithParam<SplitCase> {};

// A line feed ends a line and takes one CR before it along, so "a\r\r\n" gives "a\r". At a limit
// of 8, "abcdef" plus the three-byte euro sign would be 9 bytes, so the cut moves back to 6 and
// the sign opens the next line. With five letters it ends exactly at 8 and stays.
TEST_P(Splitter, CutsAtLineFeeds) { EXPECT_EQ(split(GetParam().chunks, GetParam().max_line), GetParam().lines); }

// Three bytes long, so it can straddle the limit of 8 used in the table.
const std::string kEuro = "\xE2\x82\xAC";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, Splitter,
    ::testing::Values(SplitCase{"crlf_then_last_line_without_lf", {"progress\r\ndone"}, {"progress", "done"}},
                      SplitCase{"only_one_cr_removed", {"a\r\r\n"}, {"a\r"}},
                      SplitCase{"lone_cr_is_text", {"50%\r60%\n"}, {"50%\r60%"}},
                      SplitCase{"empty_lines_kept", {"\n\r\n\n"}, {"", "", ""}},
                      SplitCase{"line_across_chunks", {"hel", "lo wor", "ld\nnext\n"}, {"hello world", "next"}},
                      SplitCase{"cr_and_lf_in_different_chunks", {"x\r", "\ny"}, {"x", "y"}},
                      SplitCase{"nothing", {}, {}},
                      SplitCase{"trailing_lf_gives_no_extra_line", {"one\n"}, {"one"}},
                      // Lines longer than the limit: the rest goes on as the next line.
                      SplitCase{"exactly_the_limit_is_one_line", {"abcdefgh\n"}, {"abcdefgh"}, 8},
                      SplitCase{"long_line_cut_into_pieces", {"abcdefghijklmnopqrs\nt\n"}, {"abcdefgh", "ijklmnop", "qrs", "t"}, 8},
                      SplitCase{"long_line_across_chunks", {"abcde", "fghij", "k"}, {"abcdefgh", "ijk"}, 8},
                      SplitCase{"limit_reached_then_crlf", {"abcdefgh", "\r\n"}, {"abcdefgh"}, 8},
                      SplitCase{"limit_reached_then_cr_and_lf_apart", {"abcdefgh\r", "\nz"}, {"abcdefgh", "z"}, 8},
                      SplitCase{"cr_at_the_limit_is_text_before_more", {"abcdefgh\r", "z\n"}, {"abcdefgh", "\rz"}, 8},
                      SplitCase{"cut_moves_before_a_split_character", {"abcdef" + kEuro + "z\n"}, {"abcdef", kEuro + "z"}, 8},
                      SplitCase{"whole_character_at_the_limit_stays", {"abcde" + kEuro + "z\n"}, {"abcde" + kEuro, "z"}, 8},
                      SplitCase{"stray_continuation_bytes_do_not_move_the_cut", {"abcdef\x80\x80z\n"}, {"abcdef\x80\x80", "z"}, 8},
                      SplitCase{"trailing_cr_at_the_end_is_text", {"a\r"}, {"a\r"}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// What reaches the error stream (and the log) for one whole stream of the server.
struct CopyCase {
    const char* name;
    // What the server wrote, in pieces that may end in the middle of a line.
    std::vector<std::string> chunks;
    std::optional<Error> read_error;  // instead of the end of the stream
    // The complete expected text, with prefixes and escapes. An unfinished last line appears when
    // the stream ends normally but is missing after a read error.
    std::string copied;
};

void PrintTo(const CopyCase& c, std::ostream* out) { *out << c.name; }

class Copy : public ::testing::TestWithParam<CopyCase> {};

TEST_P(Copy, WritesWhatTheServerSaid) {
    const CopyCase& c = GetParam();
    FakePlatform os(platform::PathStyle::posix);
    auto reader = std::make_unique<FakeReader>(c.chunks, c.read_error);
    // Taken before the reader is moved into the pump, because the pointer is empty afterwards. The
    // shared flag outlives the reader.
    std::shared_ptr<bool> closed = reader->closed_flag();
    pump_backend_stderr(os, std::nullopt, std::move(reader));
    EXPECT_EQ(os.stderr_text, c.copied);
    // Must hold for the read error cases as well as for a normal end.
    EXPECT_TRUE(*closed);
}

// Exactly as long as the limit, so two in a row are cut where the second begins and anything after
// them starts a third line.
const std::string k64KiB(kMaxServerLine, 'x');
const Error kIoError{5, "Input/output error"};

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, Copy,
    ::testing::Values(
        CopyCase{"long_line_cut_at_64_KiB", {k64KiB + k64KiB + "tail\n"}, std::nullopt,
                 "[server] " + k64KiB + "\n[server] " + k64KiB + "\n[server] tail\n"},
        // Nothing beyond the limit is held: the pieces are out before the stream ends.
        CopyCase{"long_line_pieces_written_before_a_read_error", {k64KiB, k64KiB, "never ended"}, kIoError,
                 "[server] " + k64KiB + "\n[server] " + k64KiB + "\n"},
        CopyCase{"carriage_return_escaped", {"50%\r99%\r\n"}, std::nullopt, "[server] 50%\\x0d99%\n"},
        CopyCase{"escape_sequence_escaped", {"\x1b[2K\x1b[1A[ostrelo] Python server killed\n"}, std::nullopt,
                 "[server] \\x1b[2K\\x1b[1A[ostrelo] Python server killed\n"},
        CopyCase{"nul_backspace_and_del_escaped", {std::string("a\0b\bc\x7f" "d\n", 8)}, std::nullopt,
                 "[server] a\\x00b\\x08c\\x7fd\n"},
        CopyCase{"c1_control_escaped_other_text_kept", {"\xC2\x9B" "31m caf\xC3\xA9\tok\n"}, std::nullopt,
                 "[server] \\u009b31m caf\xC3\xA9\tok\n"},
        // The line and bidirectional controls: a forged second line, or text turned round.
        CopyCase{"line_separator_escaped", {"a\xE2\x80\xA8[ostrelo] Python server killed\n"}, std::nullopt,
                 "[server] a\\u2028[ostrelo] Python server killed\n"},
        CopyCase{"paragraph_separator_escaped", {"a\xE2\x80\xA9" "b\n"}, std::nullopt, "[server] a\\u2029b\n"},
        CopyCase{"right_to_left_override_escaped", {"\xE2\x80\xAEgnp.exe\n"}, std::nullopt, "[server] \\u202egnp.exe\n"},
        CopyCase{"embeddings_and_overrides_escaped", {"\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD\n"},
                 std::nullopt, "[server] \\u202a\\u202b\\u202c\\u202d\n"},
        CopyCase{"isolates_escaped", {"\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9\n"}, std::nullopt,
                 "[server] \\u2066\\u2067\\u2068\\u2069\n"},
        CopyCase{"marks_escaped", {"\xE2\x80\x8E\xE2\x80\x8F\xD8\x9C\n"}, std::nullopt,
                 "[server] \\u200e\\u200f\\u061c\n"},
        // Their neighbours stay: a dash, a zero-width joiner, an Arabic letter, a word joiner.
        CopyCase{"neighbours_of_the_controls_kept", {"\xE2\x80\x94\xE2\x80\x8D\xD8\xA7\xE2\x81\xA0\n"}, std::nullopt,
                 "[server] \xE2\x80\x94\xE2\x80\x8D\xD8\xA7\xE2\x81\xA0\n"},
        CopyCase{"partial_character_at_the_end_finishes_the_line", {"saved to /tmp/\xE2\x82"}, std::nullopt,
                 "[server] saved to /tmp/\xEF\xBF\xBD\n"},
        CopyCase{"read_error_drops_the_partial_line", {"one\n", "partial"}, kIoError, "[server] one\n"},
        CopyCase{"read_error_keeps_the_lines_of_its_last_chunk", {"one\ntwo\nthr"}, kIoError,
                 "[server] one\n[server] two\n"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(StderrPump, CopiesEveryLineWithThePrefixIntoTheLog) {
    FakePlatform os(platform::PathStyle::posix);
    os.directories.insert("/srv/studio");
    // The three chunks cover a CR LF ending, an escape sequence and a last line without a line
    // feed.
    pump_backend_stderr(os, std::string("/srv/studio"),
                        std::make_unique<FakeReader>(std::vector<std::string>{"progress\r\n", "bad\x1b[0m\n", "done"}));
    const std::string copied = "[server] progress\n[server] bad\\x1b[0m\n[server] done\n";
    // The log receives the same escaped text as the error stream, prefix included.
    EXPECT_EQ(os.file_contents["/srv/studio/logs/ostrelo_app.log"], copied);
    EXPECT_EQ(os.stderr_text, copied);
}

// A line in a legacy code page no longer ends the copy: it is repaired and the lines after it
// still arrive.
TEST(StderrPump, InvalidUtf8LineIsRepairedAndCopyingGoesOn) {
    FakePlatform os(platform::PathStyle::posix);
    pump_backend_stderr(os, std::nullopt,
                        std::make_unique<FakeReader>(std::vector<std::string>{"before\n",
                                                                              "Fehler: Gr\xF6\xDF"
                                                                              "e\n",
                                                                              "after\n"}));
    // Neither \xF6 nor \xDF starts a valid sequence here, so each becomes its own U+FFFD. The
    // literal is broken before the "e" because a hex escape would take that letter as another
    // digit.
    EXPECT_EQ(os.stderr_text,
              "[server] before\n[server] Fehler: Gr\xEF\xBF\xBD\xEF\xBF\xBD"
              "e\n[server] after\n");
}

// The pipe is read through 8 KiB; a character cut by that boundary must come out whole.
TEST(StderrPump, MultiByteCharacterAcrossTheReadBoundaryStaysWhole) {
    FakePlatform os(platform::PathStyle::posix);
    // Puts the first byte of the euro sign at the end of one full read and its other two bytes in
    // the next. The line stays far below the length limit, so no cut interferes.
    std::string stream(kStderrReadBuffer - 1, 'x');
    stream += "\xE2\x82\xAC tail\n";  // the euro sign starts at byte 8191
    auto reader = std::make_unique<FakeReader>(std::vector<std::string>{stream});
    // Copied out before the move, like the closed flag in the Copy test.
    std::shared_ptr<std::size_t> largest = reader->largest_request;
    pump_backend_stderr(os, std::nullopt, std::move(reader));
    // Proves that reads really ask for this size; with a larger one the character would not be
    // split and the test would show nothing.
    EXPECT_EQ(*largest, kStderrReadBuffer);
    EXPECT_EQ(os.stderr_text, "[server] " + std::string(kStderrReadBuffer - 1, 'x') + "\xE2\x82\xAC tail\n");
}

}  // namespace
}  // namespace ostrelo
