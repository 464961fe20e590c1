// The prefixes a Windows path may be written with: \\?\C:\... and
// \\.\C:\... stand for C:\..., \\?\UNC\server\share\... and
// \\.\UNC\server\share\... for \\server\share\.... Scripts and other
// programs pass paths so; the program and the archiver both take such a
// path for the one it stands for, so that no prefix is shown, stored or
// read as a wildcard. Any other path (a device's, a volume's) is left as
// it is.
#pragma once
#include <string>

inline std::string withoutSystemPrefix(const std::string& path) {
  auto startsWith = [&](const char* prefix, std::size_t length) {
    if (path.size() < length) return false;
    for (std::size_t i = 0; i < length; ++i) {
      char c = path[i], p = prefix[i];
      if (c != p && !(p >= 'A' && p <= 'Z' && c == p - 'A' + 'a')) return false;
    }
    return true;
  };
  bool prefixed = startsWith("\\\\?\\", 4) || startsWith("\\\\.\\", 4);
  if (!prefixed) return path;
  if (startsWith("\\\\?\\UNC\\", 8) || startsWith("\\\\.\\UNC\\", 8))
    return "\\\\" + path.substr(8);
  char letter = path.size() > 5 ? static_cast<char>(path[4] | 0x20) : 0;
  if (letter >= 'a' && letter <= 'z' && path[5] == ':') return path.substr(4);
  return path;
}
