// Paths of any length for the system's wide calls, which the program and
// the archiver both make. A path past what a folder's path may hold
// without it (MAX_PATH - 12, room for an 8.3 name) goes to the calls as its
// full path in the \\?\ form, which the system takes up to 32,767
// characters whatever the caller's manifest and the machine's settings say.
#pragma once
#include <windows.h>

#include <cwchar>
#include <string>

namespace long_path {

constexpr std::size_t kLongFrom = MAX_PATH - 12;

inline bool startsWith(const std::wstring& text, const wchar_t* prefix) {
  return text.compare(0, std::wcslen(prefix), prefix) == 0;
}

inline bool isDriveAt(const std::wstring& path, std::size_t at) {
  wchar_t letter = at < path.size() ? path[at] : 0;
  bool isLetter = (letter >= L'A' && letter <= L'Z') || (letter >= L'a' && letter <= L'z');
  return isLetter && at + 1 < path.size() && path[at + 1] == L':';
}

// The full path the system makes of a path ("." and ".." resolved, a
// relative one in the current folder); empty where it makes none.
inline std::wstring fullPathOf(const std::wstring& path) {
  std::wstring full;
  DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  while (needed > full.size()) {
    full.resize(needed);
    needed = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
  }
  full.resize(needed);
  return full;
}

// Whether a full path names a device (\\.\AUX, which the system makes of
// C:\t\AUX.txt on most versions of Windows), not a file on a drive.
inline bool namesDevice(const std::wstring& full) {
  return startsWith(full, L"\\\\.\\") && !isDriveAt(full, 4);
}

// The \\?\ form of a full path: \\?\C:\..., \\?\UNC\server\share\....
inline std::wstring longForm(const std::wstring& full) {
  if (startsWith(full, L"\\\\.\\")) return L"\\\\?\\" + full.substr(4);
  if (startsWith(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// The path for a wide call: as given where it is short or in the \\?\ form
// already, else in that form.
inline std::wstring forWideCalls(const std::wstring& given) {
  if (startsWith(given, L"\\\\?\\")) return given;
  std::wstring full = fullPathOf(given);
  return full.size() < kLongFrom ? given : longForm(full);
}

// A path the system gave back in the \\?\ form, in the usual one.
inline std::wstring usualForm(const std::wstring& path) {
  if (startsWith(path, L"\\\\?\\UNC\\")) return L"\\\\" + path.substr(8);
  if (startsWith(path, L"\\\\?\\") && isDriveAt(path, 4)) return path.substr(4);
  return path;
}

}  // namespace long_path
