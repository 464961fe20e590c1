// Win32 file access: CreateFileW with the sharing other programs expect,
// MoveFileExW to put a finished archive in place. Paths come in the code
// page and go to the system's wide calls, a long one in the \\?\ form, so
// that every path the system can hold works, whatever the caller's manifest
// and the machine's settings say.
#include <windows.h>

#include <cstddef>
#include <cstring>
#include <exception>
#include <utility>
#include <vector>

#include "file_system.h"
#include "long_path_win.h"

namespace zip32 {

namespace {

using long_path::fullPathOf;
using long_path::isDriveAt;
using long_path::startsWith;
using long_path::usualForm;

class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (valid()) CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }

 private:
  HANDLE handle_;
};

class FindHandle {
 public:
  explicit FindHandle(HANDLE handle) : handle_(handle) {}
  ~FindHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) FindClose(handle_);
  }
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

bool seekTo(HANDLE handle, std::uint64_t position) {
  LARGE_INTEGER distance;
  distance.QuadPart = static_cast<LONGLONG>(position);
  return SetFilePointerEx(handle, distance, nullptr, FILE_BEGIN) != FALSE;
}

std::int64_t toUnixTime(const FILETIME& time) {
  ULARGE_INTEGER ticks;
  ticks.LowPart = time.dwLowDateTime;
  ticks.HighPart = time.dwHighDateTime;
  const std::uint64_t epochTicks = 116444736000000000ULL;  // 1970-01-01 in 100 ns ticks since 1601
  return (static_cast<std::int64_t>(ticks.QuadPart) - static_cast<std::int64_t>(epochTicks)) /
         10000000;
}

std::wstring wideOf(const std::string& text, UINT codePage) {
  int length =
      MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

// The system takes no longer path than kMaxPath in the \\?\ form, nor a
// longer name than kMaxName in a folder.
constexpr std::size_t kMaxPath = 32767;
constexpr std::size_t kMaxName = 255;

bool hasLongerName(const std::wstring& path, std::size_t limit) {
  std::size_t start = 0;
  for (std::size_t end; (end = path.find(L'\\', start)) != std::wstring::npos; start = end + 1)
    if (end - start > limit) return true;
  return path.size() - start > limit;
}

// A path as the wide calls take it. A device's name, wherever it stands
// (C:\t\AUX.txt is the serial port on most versions of Windows), is known
// by the full path the system makes of it (\\.\AUX): no call opens one, so
// that no caller waits on a port as on a file.
struct SystemPath {
  std::wstring text;
  bool device = false;
  bool tooLong = false;   // longer than the system can take
  bool longForm = false;  // in the \\?\ form
};

SystemPath systemPath(const std::string& path) {
  SystemPath result{wideOf(path, CP_ACP)};
  result.longForm = startsWith(result.text, L"\\\\?\\");
  if (result.longForm) return result;  // the system's own form already
  const std::wstring full = fullPathOf(result.text);
  result.device = long_path::namesDevice(full);
  result.tooLong = full.size() + 4 > kMaxPath || hasLongerName(full, kMaxName);
  if (result.device || result.tooLong || full.size() < long_path::kLongFrom) return result;
  result.longForm = true;
  result.text = long_path::longForm(full);
  return result;
}

// The path for a call that works on files and folders; null, with the
// reason set for lastFileFault, for a device or a path too long.
const wchar_t* fileOnly(const SystemPath& path) {
  if (!path.device && !path.tooLong) return path.text.c_str();
  SetLastError(path.device ? ERROR_BAD_DEVICE : ERROR_FILENAME_EXCED_RANGE);
  return nullptr;
}

// After a call on the path failed: under Wine a path longer than the Unix
// system takes (4,096 bytes) fails as a general failure, which is its length.
void explainFailure(const SystemPath& path) {
  if (path.longForm && GetLastError() == ERROR_GEN_FAILURE)
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
}

// The system's own form of a full path on a drive (\??\C:\...), which a
// rename by handle takes as it is on Windows and under Wine alike; nullopt
// for other paths (shares, devices), which are renamed by name.
std::optional<std::wstring> renameTargetOf(const std::string& path) {
  SystemPath target = systemPath(path);
  if (target.device || target.tooLong) return std::nullopt;
  std::wstring full = usualForm(fullPathOf(target.text));
  bool onDrive = isDriveAt(full, 0) && full.size() >= 3 && full[2] == L'\\';
  if (!onDrive) return std::nullopt;
  return L"\\??\\" + full;
}

// A path with its "." and ".." names resolved as the system resolves them,
// where they stand (a relative path stays relative): the long-name walk
// would take the name of the folder that p\q\.. stands for as the name of "..".
std::wstring withoutDotNames(const std::wstring& path) {
  std::vector<std::wstring> names;
  std::size_t start = 0;
  for (std::size_t end = 0; end != std::wstring::npos; start = end + 1) {
    end = path.find(L'\\', start);
    std::wstring name = path.substr(start, end == std::wstring::npos ? end : end - start);
    bool parent = !names.empty() && !names.back().empty() && names.back() != L".." &&
                  names.back().back() != L':';
    if (name == L"." && !names.empty()) continue;
    if (name == L".." && parent)
      names.pop_back();
    else
      names.push_back(name);
  }
  std::wstring resolved = names.front();
  for (std::size_t i = 1; i < names.size(); ++i) resolved += L"\\" + names[i];
  return resolved;
}

std::uint64_t joined(DWORD high, DWORD low) {
  return static_cast<std::uint64_t>(high) << 32 | low;
}

FileStamp stampOf(const BY_HANDLE_FILE_INFORMATION& info) {
  const FILETIME& written = info.ftLastWriteTime;
  return {info.dwVolumeSerialNumber, joined(info.nFileIndexHigh, info.nFileIndexLow),
          joined(info.nFileSizeHigh, info.nFileSizeLow),
          static_cast<std::int64_t>(joined(written.dwHighDateTime, written.dwLowDateTime))};
}

// Where a rename over a file was denied: whether another program holds
// that file open (without letting others delete it), which the system
// reports as a denial all the same. Sets the reason for lastFileFault.
void explainDenial(const SystemPath& target) {
  if (GetLastError() != ERROR_ACCESS_DENIED || target.device || target.tooLong) return;
  HANDLE probe = CreateFileW(target.text.c_str(), DELETE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  DWORD reason = probe == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_ACCESS_DENIED;
  if (probe != INVALID_HANDLE_VALUE) CloseHandle(probe);
  SetLastError(reason == ERROR_SHARING_VIOLATION ? reason : ERROR_ACCESS_DENIED);
}

// The code-page form of a name, where it spells every character exactly.
std::optional<std::string> exactCodePageForm(const wchar_t* name) {
  BOOL inexact = FALSE;
  int length =
      WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name, -1, nullptr, 0, nullptr, &inexact);
  if (length == 0) {  // a code page that has every character (UTF-8) takes no such check
    inexact = FALSE;
    length = WideCharToMultiByte(CP_ACP, 0, name, -1, nullptr, 0, nullptr, nullptr);
  }
  if (inexact || length <= 0) return std::nullopt;
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, name, -1, text.data(), length, nullptr, nullptr);
  text.pop_back();  // the zero
  return text;
}

// An open file; a reader where it was opened for reading only. A file made
// to be removed when closed (the temporary archive) stays once renamed.
class Win32File : public FileWriter {
 public:
  explicit Win32File(HANDLE handle, bool removedWhenClosed = false)
      : handle_(handle), removedWhenClosed_(removedWhenClosed) {}
  std::optional<std::size_t> read(void* buffer, std::size_t size) override {
    DWORD got = 0;
    DWORD ask = static_cast<DWORD>(size > 0x40000000 ? 0x40000000 : size);
    if (!ReadFile(handle_.get(), buffer, ask, &got, nullptr)) return std::nullopt;
    return got;
  }
  bool seek(std::uint64_t position) override { return seekTo(handle_.get(), position); }
  std::optional<FileStamp> stamp() override {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle_.get(), &info)) return std::nullopt;
    return stampOf(info);
  }
  std::optional<std::uint64_t> size() override {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle_.get(), &size)) return std::nullopt;
    return static_cast<std::uint64_t>(size.QuadPart);
  }
  bool write(const void* data, std::size_t size) override {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
      DWORD chunk = static_cast<DWORD>(size > 0x40000000 ? 0x40000000 : size);
      DWORD done = 0;
      if (!WriteFile(handle_.get(), bytes, chunk, &done, nullptr) || done == 0) return false;
      bytes += done;
      size -= done;
    }
    return true;
  }
  bool truncate() override { return SetEndOfFile(handle_.get()) != FALSE; }
  bool flush() override { return FlushFileBuffers(handle_.get()) != FALSE; }
  // Renamed by the open handle: under Wine, one server call in place of
  // MoveFileEx's opening, two look-ups of the target and closing.
  bool renameOpen(const std::string& path, bool replaceExisting) override {
    if (!keep()) return false;
    std::optional<std::wstring> target = renameTargetOf(path);
    if (!target) return false;
    std::size_t bytes = target->size() * sizeof(wchar_t);
    std::vector<char> buffer(offsetof(FILE_RENAME_INFO, FileName) + bytes + sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = replaceExisting ? TRUE : FALSE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(bytes);
    std::memcpy(rename->FileName, target->c_str(), bytes + sizeof(wchar_t));
    return SetFileInformationByHandle(handle_.get(), FileRenameInfo, rename,
                                      static_cast<DWORD>(buffer.size())) != FALSE;
  }

 private:
  // From now on the file stays when closed.
  bool keep() {
    if (!removedWhenClosed_) return true;
    FILE_DISPOSITION_INFO disposition{FALSE};
    if (!SetFileInformationByHandle(handle_.get(), FileDispositionInfo, &disposition,
                                    sizeof disposition))
      return false;
    removedWhenClosed_ = false;
    return true;
  }

  Handle handle_;
  bool removedWhenClosed_;
};

// Work on a thread of the system's pool: a work item costs about 10 µs
// under Wine, where a thread of our own costs 0.8 ms. What the work throws
// is thrown again by wait(), on the thread that waits.
class PooledJob : public Job {
 public:
  explicit PooledJob(std::function<void()> work)
      : work_(std::move(work)), item_(CreateThreadpoolWork(&run, this, nullptr)) {
    if (item_)
      SubmitThreadpoolWork(item_);
    else
      run(nullptr, this, nullptr);
  }
  ~PooledJob() override { finish(); }
  PooledJob(const PooledJob&) = delete;
  PooledJob& operator=(const PooledJob&) = delete;

  void wait() override {
    finish();
    if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
  }

 private:
  static void CALLBACK run(PTP_CALLBACK_INSTANCE, void* context, PTP_WORK) noexcept {
    auto* self = static_cast<PooledJob*>(context);
    try {
      self->work_();
    } catch (...) {
      self->error_ = std::current_exception();
    }
  }
  void finish() {
    if (!item_) return;
    WaitForThreadpoolWorkCallbacks(item_, FALSE);
    CloseThreadpoolWork(item_);
    item_ = nullptr;
  }

  std::function<void()> work_;
  std::exception_ptr error_;
  PTP_WORK item_;
};

class Win32FileSystem : public FileSystem {
 public:
  // A device is there, as a file of nothing: the archive it would be is
  // refused at once where it is opened, and so is the input.
  std::optional<FileInfo> stat(const std::string& path) override {
    SystemPath target = systemPath(path);
    if (target.device) return FileInfo{};
    const wchar_t* name = fileOnly(target);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!name || !GetFileAttributesExW(name, GetFileExInfoStandard, &data)) {
      explainFailure(target);
      return std::nullopt;
    }
    FileInfo info;
    info.isDirectory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    info.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    info.modifiedUtc = toUnixTime(data.ftLastWriteTime);
    info.attributes = data.dwFileAttributes & 0x37;
    return info;
  }

  std::optional<std::vector<std::string>> list(const std::string& folder) override {
    WIN32_FIND_DATAW data;
    const SystemPath all = systemPath(folder + "*");
    const wchar_t* pattern = fileOnly(all);
    FindHandle find(pattern ? FindFirstFileW(pattern, &data) : INVALID_HANDLE_VALUE);
    if (find.get() == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_NOT_FOUND) return std::vector<std::string>{};
      explainFailure(all);
      return std::nullopt;
    }
    std::vector<std::string> names;
    do {
      std::optional<std::string> name = exactCodePageForm(data.cFileName);
      if (!name) name = exactCodePageForm(data.cAlternateFileName);
      if (name && !name->empty() && *name != "." && *name != "..") names.push_back(*name);
    } while (FindNextFileW(find.get(), &data));
    return names;
  }

  // Only a disk file: a pipe or a port that a name leads to is no file.
  std::unique_ptr<FileReader> openRead(const std::string& path) override {
    SystemPath source = systemPath(path);
    const wchar_t* name = fileOnly(source);
    if (!name) return nullptr;
    HANDLE handle = CreateFileW(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      explainFailure(source);
      return nullptr;
    }
    auto file = std::make_unique<Win32File>(handle);
    if (GetFileType(handle) != FILE_TYPE_DISK) {
      file.reset();
      SetLastError(ERROR_BAD_DEVICE);
    }
    return file;
  }

  // The system removes the file when it is closed, or when its process
  // ends, until renameOpen puts it in place: a call that dies leaves no
  // temporary file behind.
  std::unique_ptr<FileWriter> createNew(const std::string& path, CreateStatus& status) override {
    const SystemPath target = systemPath(path);
    const wchar_t* name = fileOnly(target);
    HANDLE handle = name ? CreateFileW(name, GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                                       CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr)
                         : INVALID_HANDLE_VALUE;
    if (handle == INVALID_HANDLE_VALUE) {
      explainFailure(target);
      status = lastFileFault() == FileFault::Exists ? CreateStatus::Exists : CreateStatus::Failed;
      return nullptr;
    }
    FILE_DISPOSITION_INFO disposition{TRUE};
    bool removed = SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                              sizeof disposition) != FALSE;
    // Under Wine the first call that needs the file's descriptor fetches it
    // from the server; asked for here, on the thread that makes the file.
    LARGE_INTEGER size;
    GetFileSizeEx(handle, &size);
    status = CreateStatus::Created;
    return std::make_unique<Win32File>(handle, removed);
  }

  std::unique_ptr<Job> start(std::function<void()> work) override {
    return std::make_unique<PooledJob>(std::move(work));
  }

  bool rename(const std::string& from, const std::string& to, bool replaceExisting) override {
    const SystemPath source = systemPath(from), target = systemPath(to);
    const wchar_t* fromName = fileOnly(source);
    const wchar_t* toName = fromName ? fileOnly(target) : nullptr;
    DWORD flags = MOVEFILE_WRITE_THROUGH | (replaceExisting ? MOVEFILE_REPLACE_EXISTING : 0);
    if (toName && MoveFileExW(fromName, toName, flags)) return true;
    explainFailure(target);
    explainDenial(target);
    return false;
  }

  bool remove(const std::string& path) override {
    const SystemPath target = systemPath(path);
    const wchar_t* name = fileOnly(target);
    return name && DeleteFileW(name) != FALSE;
  }

  bool sameFile(const std::string& a, const std::string& b) override {
    BY_HANDLE_FILE_INFORMATION infoA, infoB;
    return identify(a, infoA) && identify(b, infoB) &&
           infoA.dwVolumeSerialNumber == infoB.dwVolumeSerialNumber &&
           infoA.nFileIndexHigh == infoB.nFileIndexHigh &&
           infoA.nFileIndexLow == infoB.nFileIndexLow;
  }

  std::optional<FileStamp> stamp(const std::string& path) override {
    BY_HANDLE_FILE_INFORMATION info;
    if (!identify(path, info)) return std::nullopt;
    return stampOf(info);
  }

  std::optional<std::string> trueName(const std::string& path) override {
    const SystemPath given = systemPath(path);
    if (given.device || given.tooLong) return std::nullopt;
    const std::wstring walked = withoutDotNames(given.text);
    std::wstring name;
    DWORD needed = GetLongPathNameW(walked.c_str(), nullptr, 0);
    while (needed > name.size()) {
      name.resize(needed);
      needed = GetLongPathNameW(walked.c_str(), name.data(), needed);
    }
    if (needed == 0) return std::nullopt;
    name.resize(needed);
    if (!startsWith(wideOf(path, CP_ACP), L"\\\\?\\")) name = usualForm(name);
    int size = static_cast<int>(name.size());
    int length = WideCharToMultiByte(CP_UTF8, 0, name.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, name.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
  }

  LocalTime localTime(std::int64_t utc) override {
    if (utc < 0) return {};  // before 1970: the earliest DOS time anyway
    ULARGE_INTEGER ticks;
    ticks.QuadPart = static_cast<std::uint64_t>(utc) * 10000000ULL + 116444736000000000ULL;
    FILETIME fileTime{ticks.LowPart, ticks.HighPart};
    SYSTEMTIME universal, local;
    // The time zone's rule for that date, unlike FileTimeToLocalFileTime's rule of today.
    if (!FileTimeToSystemTime(&fileTime, &universal) ||
        !SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local))
      return {};
    return {local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond};
  }

 private:
  static bool identify(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
    const SystemPath target = systemPath(path);
    const wchar_t* name = fileOnly(target);
    if (!name) return false;
    Handle handle(CreateFileW(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return handle.valid() && GetFileInformationByHandle(handle.get(), &info);
  }
};

}  // namespace

FileFault lastFileFault() {
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
      return FileFault::NotFound;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return FileFault::InUse;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return FileFault::AccessDenied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return FileFault::DiskFull;
    case ERROR_INVALID_NAME:
      return FileFault::BadName;
    case ERROR_FILENAME_EXCED_RANGE:
      return FileFault::TooLong;
    case ERROR_BAD_DEVICE:
      return FileFault::Device;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return FileFault::Exists;
    default:
      return FileFault::Other;
  }
}

FileSystem& systemFileSystem() {
  static Win32FileSystem fileSystem;
  return fileSystem;
}

}  // namespace zip32
