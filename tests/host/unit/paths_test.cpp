/*
 * Checks the text helpers for paths and for UTF-8 repair. The path functions take the style as an
 * argument, so Windows and POSIX rules are both tested on one system, with paths that needn't
 * exist. The repair tests run the validity check and the repair on the same input and hold the two
 * to the same answer.
 */
#include <gtest/gtest.h>

#include "common/paths.h"
#include "common/utf8.h"

namespace ostrelo {
namespace {

struct ParentCase {
    PathStyle style;
    const char* path;
    // Empty when nothing lies above, as for "/" or a bare name like "host". A loop that walks
    // upwards can end on that.
    std::optional<std::string> parent;
};

void PrintTo(const ParentCase& c, std::ostream* out) { *out << c.path; }

class ParentFolder : public ::testing::TestWithParam<ParentCase> {};

TEST_P(ParentFolder, MatchesTheFolderAbove) {
    const ParentCase& c = GetParam();
    EXPECT_EQ(parent_folder(c.path, c.style), c.parent) << c.path;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    BothStyles, ParentFolder,
    ::testing::Values(ParentCase{PathStyle::windows, R"(C:\tools\studio\bin\host.exe)", R"(C:\tools\studio\bin)"},
                      ParentCase{PathStyle::windows, R"(C:\tools)", R"(C:\)"},
                      ParentCase{PathStyle::windows, R"(C:\tools\)", R"(C:\)"},
                      ParentCase{PathStyle::windows, R"(C:\)", std::nullopt},
                      ParentCase{PathStyle::windows, "C:", std::nullopt},
                      ParentCase{PathStyle::windows, "C:/work/x", "C:/work"},
                      ParentCase{PathStyle::windows, R"(\\server\share\dir\file)", R"(\\server\share\dir)"},
                      ParentCase{PathStyle::windows, R"(\\server\share\dir)", R"(\\server\share\)"},
                      ParentCase{PathStyle::windows, R"(\\server\share\)", std::nullopt},
                      ParentCase{PathStyle::windows, R"(\\?\C:\x\y)", R"(\\?\C:\x)"},
                      ParentCase{PathStyle::windows, R"(\\?\C:\)", std::nullopt},
                      ParentCase{PathStyle::posix, "/opt/ostrelo/bin/ostrelo", "/opt/ostrelo/bin"},
                      ParentCase{PathStyle::posix, "/opt", "/"},
                      ParentCase{PathStyle::posix, "/", std::nullopt},
                      ParentCase{PathStyle::posix, "/a//b/", "/a"},
                      ParentCase{PathStyle::posix, "host", std::nullopt},
                      // A backslash is an ordinary character in a POSIX name.
                      ParentCase{PathStyle::posix, R"(/a\b/c)", R"(/a\b)"}));
// clang-format on

TEST(JoinPath, KeepsTheRelativePartAsWritten) {
    // Only the separator between the two parts follows the style; the slashes inside the relative
    // part stay.
    EXPECT_EQ(join_path(R"(C:\work\studio)", ".venv/Scripts/python.exe", PathStyle::windows),
              R"(C:\work\studio\.venv/Scripts/python.exe)");
    // A root already ends in a separator, so no second one is added.
    EXPECT_EQ(join_path(R"(C:\)", "pelmar", PathStyle::windows), R"(C:\pelmar)");
    EXPECT_EQ(join_path("/", "pelmar", PathStyle::posix), "/pelmar");
    EXPECT_EQ(join_path("/srv/studio", "logs", PathStyle::posix), "/srv/studio/logs");
}

struct Utf8Case {
    const char* name;
    // A hex escape in a literal takes every hex digit that follows, so the row with 80 before the
    // letter b has to split its literal.
    std::string input;
    std::string repaired;
};

void PrintTo(const Utf8Case& c, std::ostream* out) { *out << c.name; }

class Utf8Repair : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Repair, ReplacesEachBadSequence) {
    const Utf8Case& c = GetParam();
    EXPECT_EQ(to_valid_utf8(c.input), c.repaired);
    // Text is valid exactly when the repair leaves it unchanged, which spares the table a column
    // for validity.
    EXPECT_EQ(is_valid_utf8(c.input), c.input == c.repaired);
    // The result of a repair has to pass the check itself.
    EXPECT_TRUE(is_valid_utf8(to_valid_utf8(c.input)));
}

// The UTF-8 bytes of the replacement character U+FFFD. One stands for each bad sequence, not each
// byte: the cut-off E2 82 gives one. C0 AF gives two, since C0 can't start a character, and F4 90
// 80 80 gives four, since F4 followed by 90 would lie above the highest code point.
const std::string kFffd = "\xEF\xBF\xBD";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, Utf8Repair,
    ::testing::Values(Utf8Case{"ascii", "plain", "plain"},
                      Utf8Case{"multibyte", "gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x8E\xA8", "gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x8E\xA8"},
                      Utf8Case{"latin1_byte", "caf\xE9!", "caf" + kFffd + "!"},
                      Utf8Case{"truncated_at_end", "ab\xE2\x82", "ab" + kFffd},
                      Utf8Case{"truncated_then_ascii", "\xE2\x82x", kFffd + "x"},
                      Utf8Case{"overlong", "\xC0\xAF", kFffd + kFffd},
                      Utf8Case{"above_max", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
                      Utf8Case{"stray_continuation", "a\x80" "b", "a" + kFffd + "b"},
                      // An unpaired surrogate as a Windows path carries it is one unit.
                      Utf8Case{"encoded_surrogate", "C:\\x\xED\xA0\x80y", "C:\\x" + kFffd + "y"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace ostrelo
