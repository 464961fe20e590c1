/*
 * Checks a password typed twice, and turns it into the archiver's password switches.
 */
#include "archive/password.h"

std::string passwordProblem(const std::string& password, const std::string& again,
                            PasswordMethod method) {
  if (password.empty()) return "パスワードを入力してください。";
  if (password != again) return "パスワードが一致しません。";
  // Only AES-256 has this limit, and size() counts bytes, so a character of several bytes counts
  // once per byte.
  if (method == PasswordMethod::Aes256 && password.size() > kAesMaxPasswordBytes)
    return "AES-256 のパスワードは 99 バイトまでです。";
  return {};
}

std::string passwordSwitches(const std::string& password, PasswordMethod method) {
  if (password.empty()) return {};
  std::string switches = method == PasswordMethod::Traditional ? "-T -P\"" : "-P\"";
  // For example, a"b becomes -P"a""b" followed by one space.
  for (char c : password) switches += c == '"' ? std::string("\"\"") : std::string(1, c);
  return switches + "\" ";
}
