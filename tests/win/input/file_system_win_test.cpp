// The Win32 file system and the walks over it, on a real folder tree made in
// the temporary folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "input/command_line.h"
#include "input/folder_walk.h"
#include "input/long_path.h"
#include "os/file_system.h"

namespace {

using Paths = std::vector<std::string>;

// A key state whose escapeDown always answers false, so no walk here is broken off by a key.
class NoEscape : public KeyState {
 public:
  bool escapeDown() override { return false; }
};

// Makes a folder the current one for its lifetime.
class CurrentDirectory {
 public:
  // The first call, given no buffer, returns the size needed with its terminating null; the second
  // returns the length without it, and the resize drops the null.
  explicit CurrentDirectory(const std::string& folder)
      : previous_(GetCurrentDirectoryA(0, nullptr), '\0') {
    previous_.resize(GetCurrentDirectoryA(static_cast<DWORD>(previous_.size()), previous_.data()));
    EXPECT_TRUE(SetCurrentDirectoryA(folder.c_str())) << folder;
  }
  // Restores the folder that was current when this object was made, even when a test fails in
  // between.
  ~CurrentDirectory() { SetCurrentDirectoryA(previous_.c_str()); }
  CurrentDirectory(const CurrentDirectory&) = delete;
  CurrentDirectory& operator=(const CurrentDirectory&) = delete;

 private:
  std::string previous_;
};

// Same two-call sizing as above; a path the system cannot resolve gives 0 and so an empty string.
std::string longForm(const std::string& path) {
  std::string buffer(GetLongPathNameA(path.c_str(), nullptr, 0), '\0');
  buffer.resize(GetLongPathNameA(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size())));
  return buffer;
}

std::string shortForm(const std::string& path) {
  std::string buffer(GetShortPathNameA(path.c_str(), nullptr, 0), '\0');
  buffer.resize(GetShortPathNameA(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size())));
  return buffer;
}

//   root\a.txt, root\Long File Name.txt, root\h.txt (hidden),
//   root\sub\inner.txt, root\表\x.txt, root\hid (hidden folder, 18)\y.txt
// (Wine ignores the read-only bit of a folder, so the folder that carries a
// second bit is a hidden one here.)
class FolderTree : public ::testing::Test {
 protected:
  // Runs once for the whole suite. The temporary folder is taken in its long form so that it
  // matches the long paths ExpandLongPath returns, and the process id keeps the trees of parallel
  // runs apart.
  static void SetUpTestSuite() {
    std::string temp(MAX_PATH + 1, '\0');
    temp.resize(GetTempPathA(static_cast<DWORD>(temp.size()), temp.data()));
    root = longForm(temp) + "selvat-input-" + std::to_string(GetCurrentProcessId());
    makeFolder(root);
    for (const char* file : {"a.txt", "Long File Name.txt", "h.txt"}) makeFile(root + "\\" + file);
    SetFileAttributesA((root + "\\h.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
    for (const char* folder : {"sub", "表", "hid"}) makeFolder(root + "\\" + folder);
    makeFile(root + "\\sub\\inner.txt");
    makeFile(root + "\\表\\x.txt");
    makeFile(root + "\\hid\\y.txt");
    // 18 is the directory bit (16) plus the hidden bit (2), which AttributesOfTheTree checks.
    SetFileAttributesA((root + "\\hid").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY);
  }

  // The hidden bits are cleared first. Files go before their folders, and the empty name, coming
  // last, removes the root itself.
  static void TearDownTestSuite() {
    SetFileAttributesA((root + "\\hid").c_str(), FILE_ATTRIBUTE_DIRECTORY);
    SetFileAttributesA((root + "\\h.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
    for (const char* file :
         {"sub\\inner.txt", "表\\x.txt", "hid\\y.txt", "a.txt", "Long File Name.txt", "h.txt"})
      DeleteFileA((root + "\\" + file).c_str());
    for (const char* folder : {"sub", "表", "hid", ""})
      RemoveDirectoryA((root + "\\" + folder).c_str());
  }

  static void makeFolder(const std::string& path) {
    ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr)) << path;
  }
  static void makeFile(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    CloseHandle(file);
  }

  // Admitted and refused paths go into one list, refused ones marked, and the list is sorted so
  // that the order of the walk does not matter. The sort is by byte, so capitals come before lower
  // case.
  static Paths listedSorted(const std::string& folder, bool includeSubfolders) {
    NoEscape keys;
    Paths admitted;
    listFolder(
        folder, includeSubfolders, systemFileSystem(), keys,
        [&](const std::string& path) { admitted.push_back(path); },
        [&](const std::string& path, const std::string&) {
          admitted.push_back("refused " + path);
        });
    std::sort(admitted.begin(), admitted.end());
    return admitted;
  }

  static std::string at(const std::string& relative) { return root + "\\" + relative; }

  inline static std::string root;
};

TEST_F(FolderTree, AttributesOfTheTree) {
  FileSystem& files = systemFileSystem();
  // 16 is FILE_ATTRIBUTE_DIRECTORY, and 0xFFFFFFFF is INVALID_FILE_ATTRIBUTES, the answer for a
  // path that does not exist.
  EXPECT_EQ(files.attributesOf(at("sub")), 16u);
  EXPECT_EQ(files.attributesOf(at("表")), 16u);
  EXPECT_EQ(files.attributesOf(at("hid")), 18u);
  EXPECT_EQ(files.attributesOf(at("h.txt")) & FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(files.attributesOf(at("missing")), 0xFFFFFFFFu);
}

TEST_F(FolderTree, ListsFilesHiddenIncludedWithoutSubfolders) {
  // "Long File Name.txt" sorts first because 'L' (0x4C) is below 'a' (0x61).
  EXPECT_EQ(listedSorted(root, false), (Paths{at("Long File Name.txt"), at("a.txt"), at("h.txt")}));
}

TEST_F(FolderTree, EntersPlainFoldersAndAdmitsAHiddenOneAsAnEntry) {
  // The root is given with a trailing backslash. The hidden folder hid comes back as one entry,
  // and its y.txt does not.
  EXPECT_EQ(listedSorted(root + "\\", true),
            (Paths{at("Long File Name.txt"), at("a.txt"), at("h.txt"), at("hid"),
                   at("sub\\inner.txt"), at("表\\x.txt")}));
}

TEST_F(FolderTree, AFolderEndingIn表IsListed) {
  // In the code page, 表 ends in the byte of a backslash, so the folder's name must not be split at
  // that byte.
  EXPECT_EQ(listedSorted(at("表"), false), Paths{at("表\\x.txt")});
}

TEST_F(FolderTree, SearchOfNothingYieldsNothing) {
  FileEntry entry;
  // Both a pattern under a missing folder and an empty pattern give a search with no first entry.
  EXPECT_FALSE(systemFileSystem().search(at("missing\\*.*"))->next(entry));
  EXPECT_FALSE(systemFileSystem().search("")->next(entry));
}

TEST_F(FolderTree, ShortNamesBecomeLongOnes) {
  const std::string file = at("Long File Name.txt");
  const std::string shortFile = shortForm(file);
  ASSERT_FALSE(shortFile.empty());
  // The name has spaces, so its short form is surely different from the long one.
  ASSERT_NE(shortFile, file);
  EXPECT_EQ(ExpandLongPath(shortFile, systemFileSystem()), file);

  std::string upper = file;
  CharUpperBuffA(upper.data(), static_cast<DWORD>(upper.size()));
  // A name in the wrong case comes back in the case stored on disk.
  EXPECT_EQ(ExpandLongPath(upper, systemFileSystem()), file) << "stored case";
  EXPECT_EQ(ExpandLongPath(at("表\\X.TXT"), systemFileSystem()), at("表\\x.txt"));
  // A path the system cannot find is returned as given.
  EXPECT_EQ(ExpandLongPath(at("nosuch\\x.txt"), systemFileSystem()), at("nosuch\\x.txt"));
}

TEST_F(FolderTree, RelativeArgumentsNameThePathInTheCurrentFolder) {
  // Relative arguments below are resolved against the root, and the old current folder comes back
  // at the end of the test.
  CurrentDirectory inRoot(root);

  Paths log;
  // The first token, the program's name, is not admitted. The forward slash and the lower-cased
  // names still reach the stored paths, and a file that does not exist is still handed on as a
  // file.
  addCommandLineArguments(
      u8"selvat.exe \"long file name.txt\" SUB \"sub/INNER.TXT\" 表\\x.txt not-here.txt",
      systemFileSystem(), [&](const std::string& p) { log.push_back("file " + p); },
      [&](const std::string& p) { log.push_back("folder " + p); },
      [&](const std::string& p, const std::string&) { log.push_back("refused " + p); });

  EXPECT_EQ(log, (Paths{"file " + at("Long File Name.txt"), "folder " + at("sub"),
                        "file " + at("sub\\inner.txt"), "file " + at("表\\x.txt"),
                        "file " + at("not-here.txt")}));
}

// Arguments as batch files, shortcuts and scripts write them: each is
// admitted as the path the system reaches by it.
TEST_F(FolderTree, ArgumentsAsScriptsWriteThem) {
  // Each argument is given in quotes on its own command line, so every case logs exactly one line.
  struct Case {
    std::string argument, admitted;
  } cases[] = {
      {at("sub\\..\\a.txt"), "file " + at("a.txt")},
      {at("sub\\.\\inner.txt"), "file " + at("sub\\inner.txt")},
      {at("hid\\..\\sub"), "folder " + at("sub")},
      {"\\\\?\\" + at("a.txt"), "file " + at("a.txt")},
      {"\\\\.\\" + at("sub"), "folder " + at("sub")},
      {at("a.txt."), "file " + at("a.txt")},
      {at("LONG FILE NAME.TXT "), "file " + at("Long File Name.txt")},
  };
  for (const Case& c : cases) {
    Paths log;
    addCommandLineArguments(
        "selvat.exe \"" + c.argument + "\"", systemFileSystem(),
        [&](const std::string& p) { log.push_back("file " + p); },
        [&](const std::string& p) { log.push_back("folder " + p); },
        [&](const std::string& p, const std::string&) { log.push_back("refused " + p); });
    EXPECT_EQ(log, Paths{c.admitted}) << c.argument;
  }
}

// Folders and files past 260 characters: their attributes, the walk over
// them and their long names, as for any other.
TEST_F(FolderTree, PathsPastMaxPath) {
  auto wide = [](const std::string& path) {
    std::wstring text(path.begin(), path.end());  // ASCII
    return L"\\\\?\\" + text;
  };
  // Each step adds a backslash and 100 more characters, and the chain stops at the first folder
  // whose path reaches 300.
  std::vector<std::string> folders{at(std::string(100, 'l'))};
  while (folders.back().size() < 300)
    folders.push_back(folders.back() + "\\" + std::string(100, 'l'));
  for (const std::string& folder : folders)
    ASSERT_TRUE(CreateDirectoryW(wide(folder).c_str(), nullptr)) << folder.size();
  const std::string deep = folders.back(), file = deep + "\\Long Name.txt";
  HANDLE made = CreateFileW(wide(file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(made, INVALID_HANDLE_VALUE);
  CloseHandle(made);
  FileSystem& files = systemFileSystem();
  EXPECT_EQ(files.attributesOf(deep), 16u);
  EXPECT_EQ(listedSorted(deep, false), Paths{file});
  EXPECT_EQ(ExpandLongPath(deep + "\\LONG NAME.TXT", files), file);
  EXPECT_EQ(ExpandLongPath(deep + "\\sub\\..\\.\\Long Name.txt", files), file);
  // The short form of the deep file must itself expand back to the long one.
  std::optional<std::string> shortPath = files.shortPathOf(file);
  ASSERT_TRUE(shortPath.has_value());
  EXPECT_EQ(ExpandLongPath(*shortPath, files), file);
  DeleteFileW(wide(file).c_str());
  // Folders are removed deepest first, since a folder must be empty to be removed.
  for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder)
    RemoveDirectoryW(wide(*folder).c_str());
}

// Wine's GetFullPathNameA fails for a result beyond MAX_PATH; then the path
// stays as given, but it is never cut.
TEST_F(FolderTree, FullPathIsWholeOrUnchanged) {
  CurrentDirectory inRoot(root);
  FileSystem& files = systemFileSystem();
  EXPECT_EQ(files.fullPathOf("x.txt"), at("x.txt"));
  EXPECT_EQ(files.fullPathOf("sub/../x.txt"), at("x.txt"));
  // At 200, 250 and 300 characters the result must be either the whole full path or the relative
  // name as given, never a cut one.
  for (size_t length : {200u, 250u, 300u}) {
    std::string relative(length, 'n');
    std::string full = files.fullPathOf(relative);
    EXPECT_TRUE(full == relative || full == at(relative)) << length << ": " << full;
  }
  // An empty path stays empty rather than becoming the current folder.
  EXPECT_EQ(files.fullPathOf(""), "");
}

}  // namespace
