/*
 * Checks two password helpers against tables of rows, each run on its own in a loop.
 * passwordProblem must give back an empty text exactly when a pair is acceptable.
 * MakeCommandLine's line is compared whole against the expected text.
 */
#include "archive/password.h"

#include <gtest/gtest.h>

#include "archive/archive_name.h"

namespace {

// The rows pit a password of exactly kAesMaxPasswordBytes bytes against one a byte longer. The
// longer one is refused for Aes256 and accepted for Traditional, so the limit applies to AES only.
TEST(PasswordProblem, EmptyDifferentOrTooLongForAesIsRefused) {
  const std::string longest(kAesMaxPasswordBytes, 'p');
  struct Case {
    std::string password, again;
    PasswordMethod method;
    bool fine;
  } cases[] = {
      {"secret", "secret", PasswordMethod::Aes256, true},
      {"", "", PasswordMethod::Aes256, false},
      {"secret", "secreT", PasswordMethod::Traditional, false},
      {"secret", "", PasswordMethod::Aes256, false},
      {longest, longest, PasswordMethod::Aes256, true},
      {longest + "p", longest + "p", PasswordMethod::Aes256, false},
      {longest + "p", longest + "p", PasswordMethod::Traditional, true},
      {"日本語 \"の\" 表", "日本語 \"の\" 表", PasswordMethod::Aes256, true},
  };
  for (const Case& c : cases) {
    std::string problem = passwordProblem(c.password, c.again, c.method);
    EXPECT_EQ(problem.empty(), c.fine) << c.password;
    if (!c.password.empty()) {
      // A refusal's message must never contain the password text itself.
      EXPECT_EQ(problem.find(c.password), std::string::npos) << problem;
    }
  }
}

// With no password the line is exactly what it was; with one, its switches
// come after -j, each " of the password doubled inside the quotes.
TEST(MakeCommandLineWithPassword, SwitchesFollowJunkPaths) {
  struct Case {
    std::string password;
    PasswordMethod method;
    bool quiet;
    const char* line;
  } cases[] = {
      {"", PasswordMethod::Aes256, false, R"(-6 -j "C:\a.zip" "C:\a.txt")"},
      {"", PasswordMethod::Traditional, true, R"(-6 -q -j "C:\a.zip" "C:\a.txt")"},
      {"secret", PasswordMethod::Aes256, false, R"(-6 -j -P"secret" "C:\a.zip" "C:\a.txt")"},
      {"pass word", PasswordMethod::Traditional, true,
       R"(-6 -q -j -T -P"pass word" "C:\a.zip" "C:\a.txt")"},
      {"say \"hi\"", PasswordMethod::Aes256, false,
       R"(-6 -j -P"say ""hi""" "C:\a.zip" "C:\a.txt")"},
      {"表ソ", PasswordMethod::Aes256, false, R"(-6 -j -P"表ソ" "C:\a.zip" "C:\a.txt")"},
  };
  for (const Case& c : cases) {
    // Only NoDialog, Password and Method differ from the defaults. In the expected lines, NoDialog
    // adds -q and Traditional adds -T before -P.
    TArchiveOptions options;
    options.NoDialog = c.quiet;
    options.Password = c.password;
    options.Method = c.method;
    EXPECT_EQ(MakeCommandLine("C:\\a.txt", "C:\\a.zip", options), c.line);
  }
}

}  // namespace
