#include "engine_library.h"

#include <string>

namespace zip32 {

namespace {

// The folder zip32j.dll was loaded from, with its "\".
std::wstring libraryFolder() {
  HMODULE self = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&libraryFolder), &self);
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(self, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  return path.substr(0, path.find_last_of(L'\\') + 1);
}

// zip32.dll from beside zip32j.dll, by its full path: a caller that loads
// zip32j.dll from elsewhere gets its pair, never a zip32.dll that its own
// folder or current folder holds. The search only where there is none.
HMODULE loadEngine() {
  std::wstring beside = libraryFolder() + L"zip32.dll";
  if (beside.size() > 9 && GetFileAttributesW(beside.c_str()) != INVALID_FILE_ATTRIBUTES)
    return LoadLibraryExW(beside.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  return LoadLibraryA("zip32.dll");
}

}  // namespace

EngineLibrary& EngineLibrary::loaded() {
  static EngineLibrary library;
  if (!library.module_) {
    library.module_ = loadEngine();
    if (library.module_) {
      library.archive_ = reinterpret_cast<ZpArchiveProc>(
          reinterpret_cast<void*>(GetProcAddress(library.module_, "ZpArchive")));
      library.version_ = reinterpret_cast<ZpVersionProc>(
          reinterpret_cast<void*>(GetProcAddress(library.module_, "ZpVersion")));
    }
  }
  return library;
}

ZpArchiveProc EngineLibrary::archive() {
  return loaded().archive_;
}

ZpVersionProc EngineLibrary::version() {
  return loaded().version_;
}

// Runs when zip32j.dll is unloaded; at the end of the process the system
// ignores the call, as it unloads everything itself.
EngineLibrary::~EngineLibrary() {
  if (module_) FreeLibrary(module_);
}

}  // namespace zip32
