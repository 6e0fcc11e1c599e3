// The pure pieces of the Win32 layer: text conversion, command lines, the program search
// order and the kill rule.
// windows.h must come before the other Windows headers.
#include <windows.h>

#include <shellapi.h>

#include <gtest/gtest.h>

#include "platform/win32/wide_text.h"
#include "platform/win32/win32_command_line.h"
#include "win32_test_support.h"

namespace ostrelo {
namespace {

using namespace platform;

// Windows file names may hold any 16-bit units, even half of a surrogate pair, so a path must
// survive the trip through bytes unchanged.
TEST(WideText, RoundTripsKeepUnpairedSurrogates) {
    const std::wstring cases[] = {
        L"C:\\work\\studio",
        L"caf\u00e9 \u4e2d",
        L"\U0001F600 pair",
        std::wstring(L"lone ") + wchar_t(0xD800) + L" high",
        std::wstring(L"lone ") + wchar_t(0xDC00) + L" low",
        std::wstring(1, wchar_t(0xDBFF)),
    };
    for (const std::wstring& text : cases) EXPECT_EQ(to_wide(from_wide(text)), text);
    // A lone 0xD800 is written with the ordinary three-byte pattern, giving ED A0 80, which strict
    // UTF-8 forbids. A proper pair is joined first and becomes one four-byte sequence.
    EXPECT_EQ(from_wide(std::wstring(L"a") + wchar_t(0xD800)), "a\xED\xA0\x80");
    EXPECT_EQ(from_wide(L"\U0001F600"), "\xF0\x9F\x98\x80");
}

TEST(WideText, BytesThatAreNotUtf8BecomeReplacementCharacters) {
    // The literal is split because the b would otherwise be read as another hex digit of \xFF.
    EXPECT_EQ(to_wide("a\xFF"
                      "b"),
              L"a\uFFFDb");
    // Each malformed sequence here collapses to a single U+FFFD, not one per byte: the four bytes
    // in the last case still give one character.
    EXPECT_EQ(to_wide("\xC3"), L"\uFFFD");              // cut short
    EXPECT_EQ(to_wide("\xC0\xAF"), L"\uFFFD");          // overlong
    EXPECT_EQ(to_wide("\xF4\x90\x80\x80"), L"\uFFFD");  // above U+10FFFF
}

// Backslashes are doubled only where a quote follows. Two backslashes and a quote become five
// backslashes and a quote: four for the pair, one to escape the quote. A trailing backslash is
// doubled only when a closing quote is added, and an empty argument needs quotes or it would
// vanish.
TEST(CommandLine, QuotesAsTheRuntimeParses) {
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"pelmar.server", L"pelmar.server"},
        {L"", L"\"\""},
        {L"C:\\Program Files\\py\\python.exe", L"\"C:\\Program Files\\py\\python.exe\""},
        {L"a\"b", L"\"a\\\"b\""},
        {L"C:\\dir with space\\", L"\"C:\\dir with space\\\\\""},
        {L"back\\\\\"quote", L"\"back\\\\\\\\\\\"quote\""},
        {L"plain\\path\\", L"plain\\path\\"},
    };
    for (const auto& [arg, quoted] : cases) EXPECT_EQ(quote_argument(arg), quoted) << from_wide(arg);
    EXPECT_EQ(build_command_line(L"C:\\a b\\python.exe", {L"-m", L"pelmar.server", L"--verbose"}),
              L"\"C:\\a b\\python.exe\" -m pelmar.server --verbose");
}

// What the started program sees of a hard argument, read back by the system's own parser.
TEST(CommandLine, SurvivesTheSystemParser) {
    const std::vector<std::wstring> args{L"two words", L"tail\\", L"q\"uote", L"\\\\server\\share\\", L""};
    const std::wstring line = build_command_line(L"C:\\x y\\p.exe", args);
    int count = 0;
    wchar_t** parsed = ::CommandLineToArgvW(line.c_str(), &count);
    ASSERT_NE(parsed, nullptr);
    // One more than the arguments, for the program name. This has to stop the test on a mismatch,
    // because the loop below indexes parsed by the size of args.
    ASSERT_EQ(count, static_cast<int>(args.size()) + 1);
    EXPECT_EQ(std::wstring(parsed[0]), L"C:\\x y\\p.exe");
    for (std::size_t i = 0; i < args.size(); ++i) EXPECT_EQ(std::wstring(parsed[i + 1]), args[i]);
    ::LocalFree(parsed);
}

TEST(ProgramSearch, BareNamesAndSuffix) {
    for (const wchar_t* bare : {L"python", L"python3.11", L"py.EXE"}) EXPECT_TRUE(is_bare_program_name(bare));
    // C:python counts as a path because the drive prefix refers to that drive's current folder.
    for (const wchar_t* path : {L"C:python", L".\\python", L"bin/python", L"\\\\srv\\python", L""}) {
        EXPECT_FALSE(is_bare_program_name(path)) << from_wide(path);
    }
    EXPECT_EQ(with_exe_suffix(L"python"), L"python.exe");
    // The .11 is not taken for an extension; only an existing .exe, in any letter case, prevents
    // the suffix.
    EXPECT_EQ(with_exe_suffix(L"python3.11"), L"python3.11.exe");
    EXPECT_EQ(with_exe_suffix(L"Python.EXE"), L"Python.EXE");
}

// Fixed folders come first, then the PATH entries in order. The empty entry between the two
// semicolons is dropped, quotes around an entry are removed, and a trailing backslash is kept.
TEST(ProgramSearch, OrderWithoutTheCurrentFolder) {
    EXPECT_EQ(program_search_folders(L"C:\\app", L"C:\\Windows\\system32", L"C:\\Windows",
                                     L"C:\\one;;\"C:\\Program Files\\two\";C:\\three\\"),
              (std::vector<std::wstring>{L"C:\\app", L"C:\\Windows\\system32", L"C:\\Windows", L"C:\\one",
                                         L"C:\\Program Files\\two", L"C:\\three\\"}));
    EXPECT_EQ(program_search_folders(L"", L"S", L"W", L""), (std::vector<std::wstring>{L"S", L"W"}));
}

// The first four values after the name are passed to terminate_outcome; ok and code are what it
// must return.
struct KillCase {
    const char* name;
    bool terminated;
    DWORD terminate_error, wait_result, wait_error;
    bool ok;
    int code;  // of the error when not ok
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const KillCase& c, std::ostream* out) { *out << c.name; }

class KillRule : public ::testing::TestWithParam<KillCase> {};

// Ending a process that has already exited can be refused with access denied, so that refusal
// counts as success if the wait works, even when it times out. If the wait fails, its error is
// reported. Any other refusal stands, whatever the wait says.
TEST_P(KillRule, AccessDeniedWithWorkingWaitIsSuccess) {
    const KillCase& c = GetParam();
    const Result<void> outcome = terminate_outcome(c.terminated, c.terminate_error, c.wait_result, c.wait_error);
    EXPECT_EQ(outcome.ok(), c.ok);
    if (!c.ok) {
        EXPECT_EQ(outcome.error().code, c.code);
        EXPECT_FALSE(outcome.error().message.empty());
    }
}

// The case names become part of the test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, KillRule,
    ::testing::Values(KillCase{"terminated", true, 0, 0, 0, true, 0},
                      KillCase{"ended_already", false, ERROR_ACCESS_DENIED, WAIT_OBJECT_0, 0, true, 0},
                      KillCase{"denied_but_still_there", false, ERROR_ACCESS_DENIED, WAIT_TIMEOUT, 0, true, 0},
                      KillCase{"denied_and_wait_fails", false, ERROR_ACCESS_DENIED, WAIT_FAILED, ERROR_INVALID_HANDLE,
                               false, ERROR_INVALID_HANDLE},
                      KillCase{"other_refusal", false, ERROR_INVALID_HANDLE, WAIT_OBJECT_0, 0, false,
                               ERROR_INVALID_HANDLE}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ErrorText, SystemWordingWithoutLineBreakOrFullStop) {
    const Error error = error_from_win32(ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(error.code, ERROR_FILE_NOT_FOUND);
    // Stops here on an empty message, because back() below needs at least one character. The
    // wording itself is not compared, as it depends on the system language.
    ASSERT_FALSE(error.message.empty());
    EXPECT_EQ(error.message.find_first_of("\r\n"), std::string::npos);
    EXPECT_NE(error.message.back(), '.');
}

}  // namespace
}  // namespace ostrelo
