/*
 * Runs ExpandLongPath against a FakeFileSystem that knows the long name each search may find. It
 * checks the returned path, the exact order of the patterns searched, and that every search was
 * closed again. Cases cover short names, case changes, UNC and prefixed paths, relative and
 * forward-slash arguments, and "." and ".." components.
 */
#include "input/long_path.h"

#include <gtest/gtest.h>

#include "fake_file_system.h"

namespace {

using Paths = std::vector<std::string>;

// One answer of the file system: a search on exactly this pattern yields a single entry with this
// name.
struct Lookup {
  const char* path;
  const char* longName;
};

// known may hold paths that must never be searched, such as "C:" or an unresolved "..". Listing
// them in known but leaving them out of lookups proves the walk skips them.
struct ExpandCase {
  const char* argument;
  std::vector<Lookup> known;  // what the file system finds
  Paths lookups;              // the searches expected, in order
  const char* result;
};

// In the first case the whole path is searched, then its parent "C:\PROGRA~1". Each found name
// replaces its component, giving "C:\Program Files\Summary of May.txt", and the walk stops above
// the drive. A search that finds nothing ends the walk with the rest kept as written. With a
// trailing backslash, only "C:\PROGRA~1\" is searched, and its answer is keyed without the slash,
// so nothing changes. A relative argument still comes back in full form, as "missing.txt" becomes
// "C:\Work\missing.txt".
const ExpandCase kExpandCases[] = {
    {"C:\\PROGRA~1\\Summary of May.txt",
     {{"C:\\PROGRA~1\\Summary of May.txt", "Summary of May.txt"},
      {"C:\\PROGRA~1", "Program Files"}},
     {"C:\\PROGRA~1\\Summary of May.txt", "C:\\PROGRA~1"},
     "C:\\Program Files\\Summary of May.txt"},
    {"C:\\Reports\\SUMMAR~1.TXT",
     {{"C:\\Reports\\SUMMAR~1.TXT", "Summary of May.txt"}, {"C:\\Reports", "Reports"}},
     {"C:\\Reports\\SUMMAR~1.TXT", "C:\\Reports"},
     "C:\\Reports\\Summary of May.txt"},
    {"c:\\data\\report.txt",
     {{"c:\\data\\report.txt", "Report.txt"}, {"c:\\data", "Data"}},
     {"c:\\data\\report.txt", "c:\\data"},
     "c:\\Data\\Report.txt"},
    {"\\\\server\\share\\DOCUME~1\\memo.txt",
     {{"\\\\server\\share\\DOCUME~1\\memo.txt", "memo.txt"},
      {"\\\\server\\share\\DOCUME~1", "Documents"},
      {"\\\\server\\share", "share"}},
     {"\\\\server\\share\\DOCUME~1\\memo.txt", "\\\\server\\share\\DOCUME~1"},
     "\\\\server\\share\\Documents\\memo.txt"},
    {"C:\\PROGRA~1\\", {{"C:\\PROGRA~1", "Program Files"}}, {"C:\\PROGRA~1\\"}, "C:\\PROGRA~1\\"},
    {"C:\\NOSUCH\\file.txt", {}, {"C:\\NOSUCH\\file.txt"}, "C:\\NOSUCH\\file.txt"},
    {"C:\\DATA\\*.TXT",
     {{"C:\\DATA\\*.TXT", "a.txt"}, {"C:\\DATA", "Data"}},
     {"C:\\DATA\\*.TXT", "C:\\DATA"},
     "C:\\Data\\a.txt"},
    // The drive stands for its current directory: found or not, it stays.
    {"C:\\x.txt", {{"C:\\x.txt", "X.txt"}, {"C:", "Windows"}}, {"C:\\x.txt"}, "C:\\X.txt"},
    // 表 and ソ end in the byte of "\", which is no delimiter there.
    {"C:\\表\\ソ\\LONGFI~1.TXT",
     {{"C:\\表\\ソ\\LONGFI~1.TXT", "long file.txt"}, {"C:\\表\\ソ", "ソ"}, {"C:\\表", "表"}},
     {"C:\\表\\ソ\\LONGFI~1.TXT", "C:\\表\\ソ", "C:\\表"},
     "C:\\表\\ソ\\long file.txt"},
    // Relative and forward-slash arguments name a path in C:\Work.
    {"report.txt",
     {{"C:\\Work\\report.txt", "Report.txt"}, {"C:\\Work", "Work"}},
     {"C:\\Work\\report.txt", "C:\\Work"},
     "C:\\Work\\Report.txt"},
    {"sub\\report.txt",
     {{"C:\\Work\\sub\\report.txt", "report.txt"}, {"C:\\Work\\sub", "Sub"}, {"C:\\Work", "Work"}},
     {"C:\\Work\\sub\\report.txt", "C:\\Work\\sub", "C:\\Work"},
     "C:\\Work\\Sub\\report.txt"},
    {"C:/Data/a.txt",
     {{"C:\\Data\\a.txt", "A.txt"}, {"C:\\Data", "Data"}},
     {"C:\\Data\\a.txt", "C:\\Data"},
     "C:\\Data\\A.txt"},
    {"missing.txt", {}, {"C:\\Work\\missing.txt"}, "C:\\Work\\missing.txt"},
    // "." and ".." as batch files and shortcuts pass them ("%~dp0..\data"):
    // resolved first, never looked up (the system finds C:\p\q\.. as p).
    {"C:\\p\\q\\..\\c.txt",
     {{"C:\\p\\c.txt", "c.txt"}, {"C:\\p", "p"}, {"C:\\p\\q\\..", "p"}},
     {"C:\\p\\c.txt", "C:\\p"},
     "C:\\p\\c.txt"},
    {"C:\\p\\.\\r\\d.txt",
     {{"C:\\p\\r\\d.txt", "d.txt"}, {"C:\\p\\r", "r"}, {"C:\\p", "p"}, {"C:\\p\\.", "p"}},
     {"C:\\p\\r\\d.txt", "C:\\p\\r", "C:\\p"},
     "C:\\p\\r\\d.txt"},
    // The system's prefixes stand for the path after them.
    {"\\\\?\\C:\\Data\\A.TXT",
     {{"C:\\Data\\A.TXT", "a.txt"}, {"C:\\Data", "Data"}},
     {"C:\\Data\\A.TXT", "C:\\Data"},
     "C:\\Data\\a.txt"},
    {"\\\\.\\C:\\Data\\a.txt",
     {{"C:\\Data\\a.txt", "a.txt"}, {"C:\\Data", "Data"}},
     {"C:\\Data\\a.txt", "C:\\Data"},
     "C:\\Data\\a.txt"},
    {"\\\\?\\UNC\\server\\share\\DOCUME~1",
     {{"\\\\server\\share\\DOCUME~1", "Documents"}},
     {"\\\\server\\share\\DOCUME~1"},
     "\\\\server\\share\\Documents"},
};

// Each case gets a new FakeFileSystem, so patterns and openSearches hold only that case's
// searches. Every known name is answered with attribute 32.
TEST(ExpandLongPath, ReplacesKnownComponentsFromTheEndUpToTheRootPrefix) {
  for (const ExpandCase& c : kExpandCases) {
    FakeFileSystem files;
    for (const Lookup& known : c.known) files.answer(known.path, {{known.longName, 32}});
    EXPECT_EQ(ExpandLongPath(c.argument, files), c.result) << c.argument;
    EXPECT_EQ(files.patterns, c.lookups) << c.argument;
    // Zero means every FileSearch the expansion opened was destroyed before it returned.
    EXPECT_EQ(files.openSearches, 0);
  }
}

}  // namespace
