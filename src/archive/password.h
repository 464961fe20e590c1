#pragma once
// The password the archives are protected by: how the user's choice is
// checked and how it goes into the archiver's command line. Held only in
// memory, for as long as the window: never stored, logged or shown.
#include <string>

enum class PasswordMethod {
  Aes256,       // AES-256 in the WinZip AES format
  Traditional,  // the traditional PKWARE kind: weak, but Windows' own ZIP folder opens it
};

// 7-Zip takes no longer password for AES-256, bytes of the code page.
constexpr size_t kAesMaxPasswordBytes = 99;

// What is wrong with a password typed twice, in the user's words; empty
// when it can be used. Never names the password.
std::string passwordProblem(const std::string& password, const std::string& again,
                            PasswordMethod method);

// The archiver's switches for a password: nothing without one, else
//   -P"secret"  or  -T -P"secret"
// followed by one space; inside the quotes each " of the password is doubled.
std::string passwordSwitches(const std::string& password, PasswordMethod method);
