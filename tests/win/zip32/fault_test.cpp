// zip32j.dll beside a zip32.dll that runs out of memory while it reports
// progress: the progress callback between the two may not throw (on i686
// the exception could not pass zip32.dll and would end the process). The
// same zip32.dll, an old engine, stands for one that lies in a caller's own
// folder while the caller loads the real pair (lib\) by its full path.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/win/support/memory_exhausted.h"
#include "zip32_api.h"

namespace {

template <typename Proc>
Proc entry(HMODULE module, const char* name) {
  return reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

TEST(ProgressCallback, MemoryRunningOutInsideItEndsTheCallWithItsCode) {
  if (!MemoryExhausted::exhaustible()) GTEST_SKIP() << "only a 32-bit process runs out of memory";
  HMODULE library = LoadLibraryA("zip32j.dll");
  ASSERT_NE(library, nullptr);
  auto zip = entry<ZipProc>(library, "Zip");
  auto getRunning = entry<ZipGetRunningProc>(library, "ZipGetRunning");
  ASSERT_TRUE(zip && getRunning);
  char output[256] = "";
  EXPECT_EQ(zip(nullptr, "-6 -j out.zip in.txt", output, sizeof output), 10);
  EXPECT_STREQ(output, "メモリが足りません。");
  EXPECT_EQ(getRunning(), 0);
  FreeLibrary(library);
}

// An engine older than 1.1 would leave the password out: the call stops first.
TEST(OldEngine, APasswordIsNotHandedToAnEngineThatIgnoresIt) {
  HMODULE library = LoadLibraryA("zip32j.dll");
  ASSERT_NE(library, nullptr);
  auto zip = entry<ZipProc>(library, "Zip");
  ASSERT_TRUE(zip);
  char output[256] = "";
  EXPECT_EQ(zip(nullptr, "-6 -q -j out.zip in.txt", output, sizeof output), 0);
  EXPECT_EQ(zip(nullptr, "-6 -q -j -P\"secret\" out.zip in.txt", output, sizeof output), 9);
  EXPECT_STREQ(output, "zip32.dllが古く、パスワードを扱えません。");
  FreeLibrary(library);
}

std::string exeFolder() {
  char path[MAX_PATH * 4] = "";
  GetModuleFileNameA(nullptr, path, sizeof path);
  std::string text = path;
  return text.substr(0, text.find_last_of('\\') + 1);
}

// zip32j.dll loaded by its full path makes the archive with the zip32.dll
// beside it, though the caller's own folder, searched first, and its
// current folder hold another one.
TEST(EngineLibrary, TheZip32DllBesideZip32jDllIsTheOneUsed) {
  const std::string folder = exeFolder();
  ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str()));
  HMODULE library = LoadLibraryA((folder + "lib\\zip32j.dll").c_str());
  ASSERT_NE(library, nullptr);
  auto zip = entry<ZipProc>(library, "Zip");
  ASSERT_NE(zip, nullptr);
  const std::string input = folder + "lib\\input.txt", archive = folder + "lib\\input.zip";
  HANDLE file = CreateFileA(input.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD done = 0;
  WriteFile(file, "beside", 6, &done, nullptr);
  CloseHandle(file);
  DeleteFileA(archive.c_str());
  char output[256] = "";
  EXPECT_EQ(zip(nullptr, ("-6 -q -j \"" + archive + "\" \"" + input + "\"").c_str(), output,
                sizeof output),
            0)
      << output;
  EXPECT_NE(GetFileAttributesA(archive.c_str()), INVALID_FILE_ATTRIBUTES) << output;
  FreeLibrary(library);
  DeleteFileA(archive.c_str());
  DeleteFileA(input.c_str());
}

}  // namespace
