// Runs one Zip call in a process of its own and holds it in the middle
// until told to go on: the cross-process busy test's other process.
//   zip32_busy_helper <started event> <release event> <command line> [end-thread]
// With end-thread the call runs on a thread of its own, which is ended
// inside the call (TerminateThread, a caller's "force stop"); once told to
// go on, the helper answers whether the library is still busy for itself.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "zip32_api.h"

namespace {

HANDLE gStarted, gRelease;
ZipProc gZip;
const char* gLine;

void CALLBACK holdInsideZip(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  SetEvent(gStarted);
  WaitForSingleObject(gRelease, 30000);
}

DWORD WINAPI callZip(void*) {
  char output[256];
  return static_cast<DWORD>(gZip(nullptr, gLine, output, sizeof output));
}

// Ends the thread of a quiet call once the call is under way.
int endThreadInsideZip(ZipGetRunningProc getRunning) {
  HANDLE thread = CreateThread(nullptr, 0, &callZip, nullptr, 0, nullptr);
  if (!thread) return 102;
  for (int waited = 0; !getRunning() && waited < 20000; waited += 5) Sleep(5);
  Sleep(200);  // well inside: the archive's temporary file is being written
  if (WaitForSingleObject(thread, 0) == WAIT_OBJECT_0) return 103;  // done too soon
  TerminateThread(thread, 99);
  WaitForSingleObject(thread, 10000);
  SetEvent(gStarted);
  WaitForSingleObject(gRelease, 30000);
  return getRunning();  // the thread's handle stays open, as a killer's would
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) return 100;
  gStarted = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[1]);
  gRelease = OpenEventA(SYNCHRONIZE, FALSE, argv[2]);
  HMODULE library = LoadLibraryA("zip32j.dll");
  if (!gStarted || !gRelease || !library) return 101;
  gZip = reinterpret_cast<ZipProc>(reinterpret_cast<void*>(GetProcAddress(library, "Zip")));
  gLine = argv[3];
  if (argc == 5 && std::strcmp(argv[4], "end-thread") == 0)
    return endThreadInsideZip(reinterpret_cast<ZipGetRunningProc>(
        reinterpret_cast<void*>(GetProcAddress(library, "ZipGetRunning"))));
  SetTimer(nullptr, 0, 10, &holdInsideZip);
  char output[256];
  int result = gZip(nullptr, argv[3], output, sizeof output);
  std::fprintf(stderr, "zip32_busy_helper: [%s] gives %d: %s\n", argv[3], result, output);
  FreeLibrary(library);
  CloseHandle(gStarted);
  CloseHandle(gRelease);
  return result;
}
