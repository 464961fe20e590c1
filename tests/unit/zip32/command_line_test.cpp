/*
 * Unit tests for parseCommandLine, which turns one command-line string into a ParsedCommandLine
 * holding ok, an error text and the parsed commandLine (level, quiet, junkPaths, archive, inputs
 * and encryption). Each test feeds lines and compares the fields, or expects ok to be false with a
 * non-empty error. The password tests also require that no error message echoes the password it
 * refused.
 */
#include "command_line.h"

#include <gtest/gtest.h>

namespace zip32 {
namespace {

// Every row without a digit switch expects level 6, so 6 is the default. Switches may be grouped,
// as in -qj. A quoted span joins the text around it into one token, so a"b c"d.zip gives ab
// cd.zip. Brackets and wildcards pass through unchanged.
TEST(CommandLineTest, ParsesTheLinesTheProgramComposes) {
  struct Case {
    const char* line;
    int level;
    bool quiet, junk;
    const char* archive;
    std::vector<std::string> inputs;
  } cases[] = {
      {R"(-6 -j "C:\Data\report.zip" "C:\Data\report.txt")",
       6,
       false,
       true,
       R"(C:\Data\report.zip)",
       {R"(C:\Data\report.txt)"}},
      {R"(-9 -q -j "D:\Out\my report.zip" "C:\My Data\[[]copy] memo.txt")",
       9,
       true,
       true,
       R"(D:\Out\my report.zip)",
       {R"(C:\My Data\[[]copy] memo.txt)"}},
      {"-0 a.zip b c", 0, false, false, "a.zip", {"b", "c"}},
      {"  -qj\ta.zip   \"x y\"  ", 6, true, true, "a.zip", {"x y"}},
      {R"(a.zip "-j")", 6, false, false, "a.zip", {"-j"}},  // quoted: a name, not a switch
      {R"(-1 "C:\表\ソ.zip" C:\表\*.txt)", 1, false, false, R"(C:\表\ソ.zip)", {R"(C:\表\*.txt)"}},
      {R"(a"b c"d.zip e)", 6, false, false, "ab cd.zip", {"e"}},
  };
  // ASSERT stops at the first line that fails to parse and reports the parser's own error, since
  // the field checks after it would be meaningless.
  for (const Case& c : cases) {
    ParsedCommandLine parsed = parseCommandLine(c.line);
    ASSERT_TRUE(parsed.ok) << c.line << ": " << parsed.error;
    EXPECT_EQ(parsed.commandLine.level, c.level) << c.line;
    EXPECT_EQ(parsed.commandLine.quiet, c.quiet) << c.line;
    EXPECT_EQ(parsed.commandLine.junkPaths, c.junk) << c.line;
    EXPECT_EQ(parsed.commandLine.archive, c.archive) << c.line;
    EXPECT_EQ(parsed.commandLine.inputs, c.inputs) << c.line;
  }
}

// Refused: blank lines, a line with no archive, and an archive with no input after it. Also
// refused: an unknown switch, a level above 9, -6q1, a bare dash, an unclosed quote and an empty
// quoted token.
TEST(CommandLineTest, RejectsBadLines) {
  for (const char* line :
       {"", "   ", "-6", "-6 -j", "-6 a.zip", "-x a.zip b", "-10 a.zip b", "-6q1 a.zip b",
        "- a.zip b", R"(-6 "a.zip b)", R"(-6 a.zip "b)", R"(-6 "" b)", R"(-6 a.zip "")"}) {
    ParsedCommandLine parsed = parseCommandLine(line);
    EXPECT_FALSE(parsed.ok) << line;
    EXPECT_FALSE(parsed.error.empty()) << line;
  }
}

// -P takes the rest of its token as the password. Inside a quoted span a doubled quote gives one
// literal quote, so -P"say ""hi""" yields say "hi". With -P the method is Aes256, -T in either
// order makes it Traditional, and a line without -P leaves it None.
TEST(CommandLineTest, ReadsThePasswordAndTheMethod) {
  // kAesMaxPassword characters is the longest password accepted for AES. The Traditional row adds
  // one more character and still parses, while the refusal test's AES line with kAesMaxPassword +
  // 1 characters fails.
  const std::string longest(kAesMaxPassword, 'p');
  struct Case {
    std::string line;
    EncryptionMethod method;
    std::string password;
  } cases[] = {
      {R"(-6 -j -P"secret" "a.zip" "b")", EncryptionMethod::Aes256, "secret"},
      {R"(-6 -q -j -T -P"pass word" "a.zip" "b")", EncryptionMethod::Traditional, "pass word"},
      {R"(-P"x y" -T a.zip b)", EncryptionMethod::Traditional, "x y"},
      {R"(-qjP"x y" a.zip b)", EncryptionMethod::Aes256, "x y"},
      {R"(-Pplain a.zip b)", EncryptionMethod::Aes256, "plain"},
      {R"(-P"say ""hi""" a.zip b)", EncryptionMethod::Aes256, "say \"hi\""},
      {R"(-P"""" a.zip b)", EncryptionMethod::Aes256, "\""},
      {R"(-P"a"b"c d" a.zip b)", EncryptionMethod::Aes256, "abc d"},
      {R"(-P"日本語 の表" a.zip b)", EncryptionMethod::Aes256, "日本語 の表"},
      {"-P" + longest + " a.zip b", EncryptionMethod::Aes256, longest},
      {"-T -P" + longest + "p a.zip b", EncryptionMethod::Traditional, longest + "p"},
      {R"(-6 -j "a.zip" "b")", EncryptionMethod::None, ""},
  };
  for (const Case& c : cases) {
    ParsedCommandLine parsed = parseCommandLine(c.line);
    ASSERT_TRUE(parsed.ok) << c.line << ": " << parsed.error;
    EXPECT_EQ(parsed.commandLine.encryption.method, c.method) << c.line;
    EXPECT_EQ(parsed.commandLine.encryption.password, c.password) << c.line;
    EXPECT_EQ(parsed.commandLine.archive, "a.zip") << c.line;
    EXPECT_EQ(parsed.commandLine.inputs, std::vector<std::string>{"b"}) << c.line;
  }
  // A token that begins with a quote is a name, whatever it holds.
  ParsedCommandLine quoted = parseCommandLine(R"("-Pword" b c)");
  ASSERT_TRUE(quoted.ok);
  EXPECT_EQ(quoted.commandLine.archive, "-Pword");
  EXPECT_EQ(quoted.commandLine.encryption.method, EncryptionMethod::None);
}

// Refused: -P with nothing or only an empty quoted pair after it, -T without -P, an unknown letter
// before P, an unclosed quote, an AES password one over the limit, and a password with no archive
// or no input. The error must contain neither secret nor sss, so a run of the long password cannot
// slip into it either.
TEST(CommandLineTest, RefusesABadPasswordWithoutNamingIt) {
  for (const std::string& line :
       {std::string(R"(-P a.zip b)"), std::string(R"(-P"" a.zip b)"), std::string(R"(-T a.zip b)"),
        std::string(R"(-xP"secret" a.zip b)"), std::string(R"(-P"secret a.zip b)"),
        "-P" + std::string(kAesMaxPassword + 1, 's') + " a.zip b", std::string(R"(-P"secret")"),
        std::string(R"(-P"secret" a.zip)")}) {
    ParsedCommandLine parsed = parseCommandLine(line);
    EXPECT_FALSE(parsed.ok) << line;
    EXPECT_FALSE(parsed.error.empty()) << line;
    EXPECT_EQ(parsed.error.find("secret"), std::string::npos) << parsed.error;
    EXPECT_EQ(parsed.error.find("sss"), std::string::npos) << parsed.error;
  }
}

}  // namespace
}  // namespace zip32
