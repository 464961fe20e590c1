/*
 * Checks the wildcard matcher and the path helpers on Shift-JIS text, where the second byte of a
 * two-byte character can equal "\\", "[" or another ASCII delimiter. Each pattern is compiled with
 * the shared code page and then matched against a name, tested for wildness or reduced to its
 * literal text. The path helpers split, strip or fold names with the same code page, and
 * copyMessage cuts a message to fit a buffer size.
 */
#include "pattern.h"

#include <gtest/gtest.h>

#include "code_page.h"
#include "system_prefix.h"

namespace zip32 {
namespace {

// One code page object serves every test. It is passed by reference to compile and to each path
// helper.
const ShiftJis kShiftJis;

// One row of the match table: a pattern, a name, and whether the name must match it.
struct MatchCase {
  const char* pattern;
  const char* name;
  // The rows show that letters match regardless of case: "*.txt" takes "report.TXT".
  bool matches;
};

// Shift-JIS literals: 表 is 95 5C, ソ is 83 5C, ー is 81 5B, ゼ is 83 5B.
const MatchCase kMatchCases[] = {
    {"*.txt", "report.txt", true},
    {"*.txt", "report.TXT", true},
    {"*.txt", "report.txt.zip", false},
    {"*", "", true},
    {"a*b*c", "aXbYbZc", true},
    {"a*b*c", "aXbYbZ", false},
    {"????.txt", "memo.txt", true},
    {"???.txt", "memo.txt", false},
    {"?.txt", "表.txt", true},  // one character, two bytes
    {"??.txt", "表.txt", false},
    {"[abc]1", "b1", true},
    {"[!abc]1", "b1", false},
    {"[^abc]1", "d1", true},
    {"[a-f]x", "Dx", true},
    {"[a-f]x", "gx", false},
    {"[[]copy] memo.txt", "[copy] memo.txt", true},
    {"[[]copy] memo.txt", "c memo.txt", false},
    {"[]]x", "]x", true},
    {"データー[[]1].txt", "データー[1].txt", true},  // the trail "[" of ー opens no set
    {"データー*", "データー[1].txt", true},
    {"ソフト表", "ソフト表", true},  // trail "\" bytes are no delimiters
    {"[表ソ]x", "ソx", true},
    {"[表ソ]x", "\x83x", false},
    {"*ー", "データー", true},
};

TEST(PatternTest, MatchesCharactersNotBytes) {
  for (const MatchCase& c : kMatchCases) {
    std::optional<Pattern> pattern = Pattern::compile(c.pattern, kShiftJis);
    // ASSERT ends the loop at the first pattern that fails to compile, because the next line
    // dereferences the optional.
    ASSERT_TRUE(pattern.has_value()) << c.pattern;
    EXPECT_EQ(pattern->matches(c.name), c.matches) << c.pattern << " / " << c.name;
  }
}

// A "[" with no "]" after it makes the pattern invalid. In "x[[]y[z" the first "[[]" is a closed
// set, but the later "[z" never closes.
TEST(PatternTest, UnclosedSetIsRejected) {
  // Wrapped in braces, the loop body would also cover the line after it.
  for (const char* text : {"[abc", "a[", "[!", "x[[]y[z"})
    EXPECT_FALSE(Pattern::compile(text, kShiftJis).has_value()) << text;
  // The trail byte of ー is no opening bracket.
  EXPECT_TRUE(Pattern::compile("データー", kShiftJis).has_value());
}

// A pattern is not wild when every set in it holds only "["; it then reduces to its literal text.
// In "[[][[]x]].txt" the two sets give "[[", and the "]]" outside any set stays as written.
TEST(PatternTest, EscapedBracketsAreLiteral) {
  struct Case {
    const char* pattern;
    // When this is true, the pattern has no literal to compare, and the row's literal is nullptr.
    bool wild;
    const char* literal;
  } cases[] = {
      {"[[]copy] memo.txt", false, "[copy] memo.txt"},
      {"データー[[]1].txt", false, "データー[1].txt"},
      {"[[][[]x]].txt", false, "[[x]].txt"},
      {"a*.txt", true, nullptr},
      {"a?.txt", true, nullptr},
      {"[ab].txt", true, nullptr},
      {"x[1]", true, nullptr},  // a set of one: no escape but of "["
      {"[!a].txt", true, nullptr},
  };
  for (const Case& c : cases) {
    // Compiling each of these patterns must succeed, because the optional is dereferenced without
    // a check.
    Pattern pattern = *Pattern::compile(c.pattern, kShiftJis);
    EXPECT_EQ(pattern.isWild(), c.wild) << c.pattern;
    // literal() is compared only for non-wild patterns, since wild rows carry nullptr.
    if (!c.wild) {
      EXPECT_EQ(pattern.literal(), c.literal);
    }
  }
}

TEST(PathPartsTest, DelimitersThatAreTrailBytesDoNotSplit) {
  // The "\\" bytes inside ソ and 表 are second bytes of characters. Only the two real separators
  // split the path.
  EXPECT_EQ(leafName("C:\\ソフト\\表.txt", kShiftJis), "表.txt");
  EXPECT_EQ(folderPart("C:\\ソフト\\表.txt", kShiftJis), "C:\\ソフト\\");
  // The path ends in ソ, whose second byte looks like "\\". Read byte by byte, the leaf name would
  // come out empty.
  EXPECT_EQ(leafName("C:\\ソ", kShiftJis), "ソ");
  // "/" separates path parts as well as "\\".
  EXPECT_EQ(leafName("/tmp/x/a.txt", kShiftJis), "a.txt");
  // A name without a separator has an empty folder part.
  EXPECT_EQ(folderPart("a.txt", kShiftJis), "");
  // Only the ASCII letters are lowered. The two bytes of 表 come through as they were.
  EXPECT_EQ(foldCase("ABC表Z", kShiftJis), "abc表z");
}

// The "\\\\?\\" and "\\\\.\\" prefixes are dropped before a drive letter, and "UNC\\" after them
// (in either case) becomes "\\\\". Device names, volume names, plain UNC paths, a "?" inside a
// path and a bare prefix come back unchanged.
TEST(PathPartsTest, SystemPrefixesStandForThePathAfterThem) {
  struct Case {
    const char* written;
    const char* path;
  } cases[] = {
      {"\\\\?\\C:\\t\\a.txt", "C:\\t\\a.txt"},
      {"\\\\.\\c:\\t\\a.txt", "c:\\t\\a.txt"},
      {"\\\\?\\UNC\\server\\share\\a.txt", "\\\\server\\share\\a.txt"},
      {"\\\\?\\unc\\server\\share", "\\\\server\\share"},
      {"\\\\.\\UNC\\server\\share\\表.txt", "\\\\server\\share\\表.txt"},
      {"\\\\.\\COM1", "\\\\.\\COM1"},  // a device stays one
      {"\\\\?\\Volume{1}\\a.txt", "\\\\?\\Volume{1}\\a.txt"},
      {"\\\\server\\share\\a.txt", "\\\\server\\share\\a.txt"},
      {"C:\\?\\a.txt", "C:\\?\\a.txt"},
      {"\\\\?\\", "\\\\?\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(withoutSystemPrefix(c.written), c.path) << c.written;
}

// "a表b" is four bytes, and the size counts the terminating zero. Size 3 leaves room for "a" plus
// one byte, which is too little for 表, so the copy stops after "a". Size 4 takes "a表", and size 1
// gives only the terminator.
TEST(CopyMessageTest, CutsAtACharacterAndNeverPastTheSize) {
  struct Case {
    std::size_t size;
    const char* expected;
  } cases[] = {{1, ""}, {2, "a"}, {3, "a"}, {4, "a表"}, {6, "a表b"}, {64, "a表b"}};
  for (const Case& c : cases) {
    char buffer[8];
    // The buffer is filled with "#" so that any byte written past the size would show.
    std::fill(std::begin(buffer), std::end(buffer), '#');
    copyMessage("a表b", buffer, c.size, kShiftJis);
    EXPECT_STREQ(buffer, c.expected) << c.size;
    // Every byte from index size up to the end of the buffer must still be "#".
    for (std::size_t i = std::min<std::size_t>(c.size, 8); i < 8; ++i)
      EXPECT_EQ(buffer[i], '#') << c.size;
  }
  // With a null buffer and size zero, the call must only return; nothing is checked afterwards.
  copyMessage("abc", nullptr, 0, kShiftJis);  // no buffer, no write
}

}  // namespace
}  // namespace zip32
