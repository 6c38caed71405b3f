// Parsing, printing and the value operations of path.
#include "filesystem/path.h"

#include <gtest/gtest.h>

#include <utf8.h>

namespace ostrel::filesystem {
namespace {

using Components = std::vector<std::string>;

// Tables of texts go through the parsers, and the root, the components and both printed forms of
// the result are compared. expectParsed does this for the Windows and POSIX tables and also reads
// each printed generic form back, so the generic parser is tested there as well as by its own
// table. The later tests build values with the parsers, or by setting the fields directly, and
// check joining, parents, extensions, normalisation and the splitters.
struct ParseCase {
    std::string text;
    std::string root;
    Components components;
    std::string windows;
    std::string generic;
};

// The value, both printed forms, and the generic form parsing back to the same value.
void expectParsed(const path& p, const ParseCase& c) {
    EXPECT_EQ(p.root, c.root);
    EXPECT_EQ(p.components, c.components);
    EXPECT_EQ(p.windows_string(), c.windows);
    EXPECT_EQ(p.generic_string(), c.generic);
    // Nothing may be lost in the generic form: a bare drive prints as "/D", and reading that back
    // must give root D with no components, not a relative name.
    EXPECT_EQ(path::from_generic_string(p.generic_string()), p);
}

TEST(PathTest, WindowsFormParsesAndPrints) {
    // A drive root is the one character before the colon, kept without the colon, and "D:x" counts
    // as rooted. Two leading backslashes are a root; one backslash or two forward slashes are
    // skipped like other separators. An empty value prints as "." in the Windows form but as
    // nothing in the generic form.
    const ParseCase cases[] = {
        {"D:\\Users\\a\\", "D", {"Users", "a"}, "D:\\Users\\a", "/D/Users/a"},
        {"D:", "D", {}, "D:", "/D"},
        {"D:\\", "D", {}, "D:", "/D"},
        {"D:x", "D", {"x"}, "D:\\x", "/D/x"},
        {"a\\b/./c", "", {"a", "b", "c"}, "a\\b\\c", "a/b/c"},
        {"\\\\server\\share\\f.txt",
         "\\\\",
         {"server", "share", "f.txt"},
         "\\\\server\\share\\f.txt",
         "/\\\\/server/share/f.txt"},
        {"\\a", "", {"a"}, "a", "a"},
        {"//server/share", "", {"server", "share"}, "server\\share", "server/share"},
        {".", "", {}, ".", ""},
        {"", "", {}, ".", ""},
        {"a\\..\\b", "", {"a", "..", "b"}, "a\\..\\b", "a/../b"},
        {"C:\\\\dir//\\file", "C", {"dir", "file"}, "C:\\dir\\file", "/C/dir/file"},
        {"?:rest", "?", {"rest"}, "?:\\rest", "/?/rest"},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        expectParsed(path::from_windows_string(c.text), c);
    }
}

TEST(PathTest, PosixFormParses) {
    // The leading slash becomes a root named "/". The generic form then shows three slashes: one
    // to open the root, the root itself, and one to close it. A backslash is an ordinary character
    // here, so "a\b" stays one component.
    const ParseCase cases[] = {
        {"/var/log/", "/", {"var", "log"}, "/:\\var\\log", "///var/log"},
        {"/", "/", {}, "/:", "//"},
        {"updateLog.txt", "", {"updateLog.txt"}, "updateLog.txt", "updateLog.txt"},
        {"a//./b/", "", {"a", "b"}, "a\\b", "a/b"},
        {"a\\b", "", {"a\\b"}, "a\\b", "a\\b"},
        {"", "", {}, ".", ""},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        expectParsed(path::from_posix_string(c.text), c);
    }
}

TEST(PathTest, GenericFormParsesRootsBetweenTheFirstSlashes) {
    struct Case {
        std::string text;
        std::string root;
        Components components;
    };
    // The root is the text between the first slash and the next. Where that text is empty, as in
    // "/" or "//x/y", the root is "/", which lets a printed POSIX root be read back.
    const Case cases[] = {
        {"/D/a/b", "D", {"a", "b"}},
        {"/D", "D", {}},
        {"//", "/", {}},
        {"/", "/", {}},
        {"///x", "/", {"x"}},
        {"//x/y", "/", {"x", "y"}},
        {"/\\\\/server/share", "\\\\", {"server", "share"}},
        {"a/./b", "", {"a", "b"}},
        {"", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        path p = path::from_generic_string(c.text);
        EXPECT_EQ(p.root, c.root);
        EXPECT_EQ(p.components, c.components);
    }
}

TEST(PathTest, WideWindowsFormConvertsFromUtf16) {
    path p = path::from_windows_string(std::wstring(L"C:\\caf\u00e9\\x"));
    EXPECT_EQ(p.root, "C");
    // U+00E9 is one UTF-16 unit but two bytes in the UTF-8 components.
    EXPECT_EQ(p.components, (Components{"caf\xc3\xa9", "x"}));

    std::wstring unpaired = L"a";
    unpaired.push_back(static_cast<wchar_t>(0xD800));
    EXPECT_THROW(path::from_windows_string(unpaired), utf8::invalid_utf16);
}

TEST(PathTest, JoinReplacesWithARootedPathAndAppendsARelativeOne) {
    path base = path::from_windows_string(std::string("D:\\a"));
    // The operator changes its left side, so these expectations work on copies and base keeps its
    // value.
    EXPECT_EQ((path(base) /= path::from_windows_string(std::string("b\\c"))).windows_string(),
              "D:\\a\\b\\c");
    EXPECT_EQ((path(base) /= path::from_windows_string(std::string("E:\\x"))).windows_string(),
              "E:\\x");
    EXPECT_EQ((base / "logs/updateLog.txt").windows_string(), "D:\\a\\logs\\updateLog.txt");
    // A string operand is read in the POSIX form. The generic form would have taken x for the
    // root.
    EXPECT_EQ((base / "/x").windows_string(), "/:\\x");

    path self = base;
    self /= self;
    EXPECT_EQ(self, base);
    path relative = path::from_posix_string("a/b");
    // The components are appended to the same vector they are read from, which may move while it
    // grows; the result must still hold both names twice.
    relative /= relative;
    EXPECT_EQ(relative.generic_string(), "a/b/a/b");
}

TEST(PathTest, ParentPathDropsTheLastComponentOrEverything) {
    EXPECT_EQ(path::from_windows_string(std::string("D:\\a")).parent_path().windows_string(), "D:");
    // With no component left to drop, the root goes too, so climbing from D:\a passes D: and ends
    // at the empty path.
    EXPECT_EQ(path::from_windows_string(std::string("D:")).parent_path(), path());
    EXPECT_EQ(path::from_posix_string("a").parent_path(), path());
    EXPECT_EQ(path::from_posix_string("/a/b").parent_path().generic_string(), "///a");
}

TEST(PathTest, ExtensionIsTheTextFromTheLastDot) {
    // The last component alone counts, so the dot in "dir.d/file" is ignored. A dot at the start
    // of a name begins no extension, while one at the end is an extension by itself.
    const std::pair<std::string, std::string> cases[] = {
        {"updateLog.txt", ".txt"},
        {"archive.tar.gz", ".gz"},
        {"README", ""},
        {".is_writable_check", ""},
        {"name.", "."},
        {"dir.d/file", ""},
    };
    for (const auto& [text, extension] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(path::from_posix_string(text).extension(), extension);
    }
    path rootOnly;
    // Without components the root is searched in their place.
    rootOnly.root = "x.y";
    EXPECT_EQ(rootOnly.extension(), ".y");
}

TEST(PathTest, LexicallyNormalRemovesDotDotWithItsPredecessor) {
    // A ".." with nothing before it stays in a relative path but vanishes directly under a root.
    // In "a/../../b" the first one cancels a and the second is kept.
    const std::pair<std::string, std::string> cases[] = {
        {"a/../b", "b"},
        {"../../a", "../../a"},
        {"a/b/../..", ""},
        {"/../x", "///x"},
        {"a/b/../../c", "c"},
        {"a/../../b", "../b"},
        {"/a/../../b/./c", "///b/c"},
    };
    for (const auto& [text, normal] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(path::from_posix_string(text).lexically_normal().generic_string(), normal);
    }
    path withDot;
    // Set by hand because the parsers drop "." before it reaches the components.
    withDot.components = {"a", ".", "b"};
    EXPECT_EQ(withDot.lexically_normal().components, (Components{"a", "b"}));
}

TEST(PathTest, SplittersSkipSeparatorsAndDropDots) {
    Components parts;
    // Index 3 is the second backslash, so "ab" is not looked at. The position must end at 10, the
    // length of the text, past the closing separator.
    size_t pos = 3;
    size_t start = 3;
    split_windows_components(pos, start, parts, "ab\\\\c/./d\\");
    EXPECT_EQ(parts, (Components{"c", "d"}));
    EXPECT_EQ(pos, 10u);

    parts.clear();
    pos = start = 0;
    split_posix_components(pos, start, parts, "//");
    EXPECT_TRUE(parts.empty());
}

} // namespace
} // namespace ostrel::filesystem
