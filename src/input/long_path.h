#pragma once
// Long-name expansion of a command-line argument: every component that the
// file system knows is replaced by its long name in its stored case (or by
// its short name where the code page cannot spell the long one), from the
// last one backwards, up to the first that cannot be found.
#include <string>

#include "os/file_system.h"

// The path is first made the full path the system makes of it, as a
// shortcut or a batch file passes it: a relative one (report.txt,
// sub\report.txt, \dir\x, C:x) or one with forward slashes names a path
// in the current directory, "." and ".." are resolved (the walk would put
// the name of the folder that C:\p\q\.. stands for in place of ".."), and
// the system's prefixes (\\?\, \\.\) are taken off. The walk stops at the
// drive ("C:") or share ("\\server\share") prefix, which stays as written;
// a path whose last component cannot be found is returned as it stands.
std::string ExpandLongPath(const std::string& path, FileSystem& files);
