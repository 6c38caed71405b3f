// Quoting of the restart command line, proven by the runtime's own splitting and by a real
// launcher started with it.
#include "launch_process.h"

#include "temp_folder.h"

#include <shellapi.h>

#include <gtest/gtest.h>

namespace {

using tollwick::testing::fromLinuxPath;

// Splits a command line with the system's own parser, so the quoting is checked against Windows
// and not against a second copy of its rules.
std::vector<std::wstring> split(const std::wstring& commandLine) {
    int count = 0;
    wchar_t** parts = CommandLineToArgvW(commandLine.c_str(), &count);
    // The strings are copied before the block that holds them is freed.
    std::vector<std::wstring> result(parts, parts + count);
    LocalFree(parts);
    return result;
}

// Used both by the splitting test and by the one that starts a real process. The entries cover
// blanks, tabs, an empty argument, quotes, and backslashes before a quote, at the end and in the
// middle.
const std::vector<std::wstring> awkwardArguments = {
    L"plain",
    L"with blank",
    L"",
    L"tab\there",
    L"say \"hi\"",
    L"\"",
    L"ends\\",
    L"ends with \\",
    L"back\\\\slashes\\\\",
    L"\\\"mixed\\\\\"",
    L"--workdir",
    L"C:\\Program Files\\Ostrel\\",
    // Only the launcher's path has its slashes turned; the arguments keep theirs.
    L"https://x/y",
    L"a/b c",
    L"caf\u00e9 \u4e2d",
    L"a\\b c\\\\\"d",
};

// Fixes the exact text of the result. Backslashes alone do not call for quotes, so
// "C:\dir\file.exe" stays as it is, while the final backslash of "dir with blank\" is doubled to
// keep it from escaping the closing quote.
TEST(QuoteIfContainsSpaceTest, SimpleArgumentsComeOutAsBefore) {
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"plain", L"plain"},
        {L"with blank", L"\"with blank\""},
        {L"C:\\dir\\file.exe", L"C:\\dir\\file.exe"},
        {L"C:\\Program Files\\x.exe", L"\"C:\\Program Files\\x.exe\""},
        {L"", L"\"\""},
        {L"tab\tx", L"\"tab\tx\""},
        {L"a\"b", L"\"a\\\"b\""},
        {L"dir with blank\\", L"\"dir with blank\\\\\""},
    };
    for (const auto& [argument, quoted] : cases) {
        SCOPED_TRACE(std::string(argument.begin(), argument.end()));
        EXPECT_EQ(quoteIfContainsSpace(argument), quoted);
    }
}

TEST(QuoteIfContainsSpaceTest, RuntimeSplitsQuotedArgumentsBackUnchanged) {
    // A program name has to come first, because the parser reads the first entry by different
    // rules from the arguments. It also explains the offset of one below.
    std::wstring commandLine = L"launcher.exe";
    for (const std::wstring& argument : awkwardArguments) {
        commandLine += L" " + quoteIfContainsSpace(argument);
    }
    std::vector<std::wstring> parts = split(commandLine);
    ASSERT_EQ(parts.size(), awkwardArguments.size() + 1);
    for (size_t i = 0; i < awkwardArguments.size(); ++i) {
        EXPECT_EQ(parts[i + 1], awkwardArguments[i]) << i;
    }
}

class LaunchProcessTest : public tollwick::testing::TempFolderTest {};

TEST_F(LaunchProcessTest, LauncherReceivesItsPathWithBackslashesAndEveryArgumentUnchanged) {
    const std::wstring folderWithBlank = in(L"Ostrel Launcher");
    ASSERT_TRUE(CreateDirectoryW(folderWithBlank.c_str(), nullptr));
    const std::wstring launcher = folderWithBlank + L"\\Launcher.exe";
    // The copy lies in a folder with a blank in its name, so the start only works if the path is
    // quoted.
    ASSERT_TRUE(CopyFileW(fromLinuxPath(FAKE_LAUNCHER_EXE).c_str(), launcher.c_str(), FALSE));
    const std::wstring record = in(L"record.txt");
    // Must be set before the launch: the new process inherits the environment as it is at that
    // moment.
    SetEnvironmentVariableW(L"TOLLWICK_LAUNCHER_RECORD", record.c_str());

    std::wstring path = launcher;
    // Forward slashes go in, and the check after the call expects the caller's own string to have
    // been turned back.
    std::replace(path.begin(), path.end(), L'\\', L'/');
    launchProcess(path, awkwardArguments);
    EXPECT_EQ(path, launcher);

    // launchProcess does not wait for the process, so the test polls for the record for up to 500
    // times 20 ms, about ten seconds.
    for (int i = 0; i < 500 && !tollwick::testing::fileExists(record); ++i) {
        Sleep(20);
    }
    SetEnvironmentVariableW(L"TOLLWICK_LAUNCHER_RECORD", nullptr);
    const std::string bytes = tollwick::testing::readFile(record);
    ASSERT_FALSE(bytes.empty()) << "the launcher did not start";
    std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
    std::vector<std::wstring> entries;
    // Each entry is its length, a colon, the text and a line feed. For "5:plain" at 0 the colon is
    // at 1, the length is 5, and the next entry starts at 1 + 1 + 5 + 1 = 8.
    for (size_t at = 0; at < text.size();) {
        const size_t colon = text.find(L':', at);
        const size_t length = std::stoul(text.substr(at, colon - at));
        entries.push_back(text.substr(colon + 1, length));
        at = colon + 1 + length + 1;
    }
    // Two entries come before the arguments: the whole command line and the program's own path.
    ASSERT_EQ(entries.size(), awkwardArguments.size() + 2);
    // The 2 added to the length makes room for the quotes around the path.
    EXPECT_EQ(entries[0].substr(0, launcher.size() + 2), L"\"" + launcher + L"\"");
    EXPECT_EQ(entries[1], launcher);
    for (size_t i = 0; i < awkwardArguments.size(); ++i) {
        EXPECT_EQ(entries[i + 2], awkwardArguments[i]) << i;
    }
}

TEST_F(LaunchProcessTest, PathWithoutArgumentsIsTheWholeCommandLine) {
    const std::wstring launcher = in(L"Launcher.exe");
    ASSERT_TRUE(CopyFileW(fromLinuxPath(FAKE_LAUNCHER_EXE).c_str(), launcher.c_str(), FALSE));
    const std::wstring record = in(L"record.txt");
    SetEnvironmentVariableW(L"TOLLWICK_LAUNCHER_RECORD", record.c_str());
    std::wstring path = launcher;
    launchProcess(path, {});
    for (int i = 0; i < 500 && !tollwick::testing::fileExists(record); ++i) {
        Sleep(20);
    }
    SetEnvironmentVariableW(L"TOLLWICK_LAUNCHER_RECORD", nullptr);
    const std::string bytes = tollwick::testing::readFile(record);
    std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
    // The first record entry is the whole command line, so a trailing blank would fail here. The
    // path is expected without quotes, which holds only while the temporary folder's path has no
    // blank.
    EXPECT_EQ(text.substr(0, text.find(L'\n')), std::to_wstring(launcher.size()) + L":" + launcher);
}

} // namespace
