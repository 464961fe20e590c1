// The engine's only way to files. One implementation over the platform's
// calls, and test doubles that inject faults.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zip32 {

struct FileInfo {
  bool isDirectory = false;
  std::uint64_t size = 0;
  std::int64_t modifiedUtc = 0;  // seconds since 1970-01-01 UTC
  std::uint32_t attributes =
      0;  // DOS attributes: 1 read-only, 2 hidden, 4 system, 0x10 folder, 0x20 archive
};

// Local calendar time of a moment, by the daylight rule of that date.
struct LocalTime {
  int year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// Which file a path led to, and how it was: equal stamps are one file,
// unchanged as far as its size and the time of its last write tell.
struct FileStamp {
  std::uint64_t volume = 0, index = 0, size = 0;
  std::int64_t modified = 0;  // in the system's own units
  bool operator==(const FileStamp& other) const {
    return volume == other.volume && index == other.index && size == other.size &&
           modified == other.modified;
  }
  bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

class FileReader {
 public:
  virtual ~FileReader() = default;
  // The open file's stamp; nullopt where the system cannot say.
  virtual std::optional<FileStamp> stamp() { return std::nullopt; }
  // Bytes read, 0 at the end; nullopt on a read error.
  virtual std::optional<std::size_t> read(void* buffer, std::size_t size) = 0;
  virtual bool seek(std::uint64_t position) = 0;
  virtual std::optional<std::uint64_t> size() = 0;
};

// A file being written; it can be read back before it is closed.
class FileWriter : public FileReader {
 public:
  virtual bool write(const void* data, std::size_t size) = 0;  // all or failure
  virtual bool truncate() = 0;  // ends the file at the current position
  virtual bool flush() = 0;     // to the disk, not only to the system
  // Moves the file, still open, to path (in place of a file there only where
  // replaceExisting), where the system renames open files; false leaves it
  // where it is. A file of createNew stays when closed from then on.
  virtual bool renameOpen(const std::string& /*path*/, bool /*replaceExisting*/) { return false; }
};

enum class CreateStatus { Created, Exists, Failed };

// Why a call on a file failed, as far as the message to the user goes.
// TooLong: the path is longer than the system can take; Device: the name is
// a device's (a port, a printer, NUL), not a file's.
enum class FileFault {
  Other,
  NotFound,
  InUse,
  AccessDenied,
  DiskFull,
  BadName,
  TooLong,
  Device,
  Exists
};

// The fault of the last failed file call of this thread (the system's last
// error); to be asked right after the failure.
FileFault lastFileFault();

// Work started on another thread; done once wait() returns (throwing what
// the work threw), or once the job is destroyed.
class Job {
 public:
  virtual ~Job() = default;
  virtual void wait() = 0;
};

// Threads the system keeps ready, for work beside the caller's.
class WorkPool {
 public:
  virtual ~WorkPool() = default;
  // Runs work on a thread the system keeps ready, where it has one, while
  // the caller goes on; at once by default.
  virtual std::unique_ptr<Job> start(std::function<void()> work);
};

// Files, and the pool whose threads read and write them beside the caller
// (work may call this file system).
class FileSystem : public WorkPool {
 public:
  virtual std::optional<FileInfo> stat(const std::string& path) = 0;  // nullopt when missing
  // Names in a folder ("" for the current one, else ending in a delimiter); nullopt when
  // unreadable. Each is a name that reaches its file: where the code page cannot spell a long
  // name, the short one; an entry with neither is left out.
  virtual std::optional<std::vector<std::string>> list(const std::string& folder) = 0;
  virtual std::unique_ptr<FileReader> openRead(const std::string& path) = 0;  // null when it cannot
  // Creates a file that must not exist yet, for the archive being written.
  // Where the system can, it removes the file by itself when it is closed
  // or its process ends, until renameOpen is called: a call that dies
  // leaves no such file behind.
  virtual std::unique_ptr<FileWriter> createNew(const std::string& path, CreateStatus& status) = 0;
  // Renames a file; over a file already at to only where replaceExisting, else that fails
  // with FileFault::Exists.
  virtual bool rename(const std::string& from, const std::string& to, bool replaceExisting) = 0;
  virtual bool remove(const std::string& path) = 0;
  virtual bool sameFile(const std::string& a, const std::string& b) = 0;
  // The stamp of the file at path now; nullopt where there is none or the
  // system cannot say.
  virtual std::optional<FileStamp> stamp(const std::string& /*path*/) { return std::nullopt; }
  virtual LocalTime localTime(std::int64_t utc) = 0;
  // The path of an existing file in UTF-8, each component by its long name
  // (which the code page may not spell, where the path gave a short one);
  // nullopt where the path names nothing or names have no other form.
  virtual std::optional<std::string> trueName(const std::string& /*path*/) { return std::nullopt; }
};

// Work done at once.
class DoneJob : public Job {
 public:
  void wait() override {}
};

inline std::unique_ptr<Job> WorkPool::start(std::function<void()> work) {
  work();
  return std::make_unique<DoneJob>();
}

// The platform's file system (POSIX natively, Win32 on Windows).
FileSystem& systemFileSystem();

}  // namespace zip32
