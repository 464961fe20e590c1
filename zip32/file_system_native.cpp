// POSIX file access for the native build (tests and benchmarks).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "file_system.h"

namespace zip32 {

namespace {

// Owns one descriptor and closes it when destroyed; a negative value owns nothing. Copying is
// deleted so that a descriptor is never closed twice.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Device and inode tell which file it is. The modification time is folded into nanoseconds so that
// two writes within one second still give different stamps: 5 s and 250 ns give 5000000250.
FileStamp stampOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::uint64_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// An open file; a reader where it was opened for reading only.
class PosixFile : public FileWriter {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  std::optional<FileStamp> stamp() override {
    struct stat st;
    if (fstat(fd_.get(), &st) != 0) return std::nullopt;
    return stampOf(st);
  }
  // A read interrupted by a signal is retried. Any other error gives nullopt, and 0 means end of
  // file. A short read is returned as it is, so callers must loop.
  std::optional<std::size_t> read(void* buffer, std::size_t size) override {
    for (;;) {
      ssize_t got = ::read(fd_.get(), buffer, size);
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR) return std::nullopt;
    }
  }
  bool seek(std::uint64_t position) override {
    return lseek(fd_.get(), static_cast<off_t>(position), SEEK_SET) >= 0;
  }
  std::optional<std::uint64_t> size() override {
    struct stat st;
    if (fstat(fd_.get(), &st) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
  }
  // ::write may take fewer bytes than asked, so this loops until all are written. A return of 0
  // counts as failure, which keeps the loop from spinning.
  bool write(const void* data, std::size_t size) override {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
      ssize_t done = ::write(fd_.get(), bytes, size);
      if (done < 0 && errno == EINTR) continue;
      if (done <= 0) return false;
      bytes += done;
      size -= static_cast<std::size_t>(done);
    }
    return true;
  }
  // Ends the file where the descriptor's offset stands now, which is the offset the last seek,
  // read or write left.
  bool truncate() override {
    off_t here = lseek(fd_.get(), 0, SEEK_CUR);
    return here >= 0 && ftruncate(fd_.get(), here) == 0;
  }
  bool flush() override { return fsync(fd_.get()) == 0; }

 private:
  Descriptor fd_;
};

// A small pool of threads of the process's own, started as work needs
// them, so that the native build runs work beside its caller as the
// system's pool does on Windows.
class ThreadPool {
 public:
  // Shared by the queue and the waiting job, so the task lives as long as either needs it. done is
  // read and written only under the pool's mutex; error is set before done and read only after
  // done is seen.
  struct Task {
    std::function<void()> work;
    std::exception_ptr error;
    bool done = false;
  };

  // serve returns only once the queue is empty, so tasks already queued still run before the
  // threads are joined.
  ~ThreadPool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  // Queues the task, with a thread more where all are busy; false where
  // no thread can run it.
  bool submit(const std::shared_ptr<Task>& task) {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(task);
    // A new thread starts where there are fewer threads than running plus queued tasks (the new
    // one counted), up to eight. For example, 2 threads, 1 running and 2 queued give min(3, 8) =
    // 3, so a third thread starts. If starting it fails while others exist, the task waits in the
    // queue for one of them.
    if (threads_.size() < std::min(running_ + queue_.size(), kMostThreads)) {
      try {
        threads_.emplace_back([this] { serve(); });
      } catch (const std::system_error&) {
        if (threads_.empty()) {
          queue_.pop_back();
          return false;
        }
      }
    }
    wake_.notify_one();
    return true;
  }

  void await(Task& task) {
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [&] { return task.done; });
  }

 private:
  static constexpr std::size_t kMostThreads = 8;

  void serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      // Wakes for work or for shutdown. While stopping it keeps taking tasks until the queue is
      // empty.
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      std::shared_ptr<Task> task = std::move(queue_.front());
      queue_.pop_front();
      ++running_;
      // The lock is dropped while the work runs so that submit and other threads can go on. An
      // exception is kept in the task for wait to rethrow.
      lock.unlock();
      try {
        task->work();
      } catch (...) {
        task->error = std::current_exception();
      }
      lock.lock();
      task->done = true;
      --running_;
      finished_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  std::deque<std::shared_ptr<Task>> queue_;
  std::vector<std::thread> threads_;
  std::size_t running_ = 0;  // tasks at work
  bool stopping_ = false;
};

class PooledJob : public Job {
 public:
  PooledJob(ThreadPool& pool, std::shared_ptr<ThreadPool::Task> task)
      : pool_(pool), task_(std::move(task)) {}
  // Waiting here keeps work that refers to the caller's locals from outliving them; an error is
  // not rethrown from the destructor.
  ~PooledJob() override { pool_.await(*task_); }
  PooledJob(const PooledJob&) = delete;
  PooledJob& operator=(const PooledJob&) = delete;

  void wait() override {
    pool_.await(*task_);
    // The error is cleared as it is thrown, so a second wait does not throw it again.
    if (task_->error) std::rethrow_exception(std::exchange(task_->error, nullptr));
  }

 private:
  ThreadPool& pool_;
  std::shared_ptr<ThreadPool::Task> task_;
};

class PosixFileSystem : public FileSystem {
 public:
  std::unique_ptr<Job> start(std::function<void()> work) override {
    // One pool for the process, built on first use and joined at exit.
    static ThreadPool pool;
    auto task = std::make_shared<ThreadPool::Task>();
    task->work = std::move(work);
    // Where no thread could be started, the work runs at once on the caller's thread.
    if (!pool.submit(task)) return WorkPool::start(std::move(task->work));  // at once
    return std::make_unique<PooledJob>(pool, std::move(task));
  }

  std::optional<FileInfo> stat(const std::string& path) override {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    FileInfo info;
    info.isDirectory = S_ISDIR(st.st_mode);
    info.size = static_cast<std::uint64_t>(st.st_size);
    info.modifiedUtc = st.st_mtime;
    // Only folder (0x10) or archive (0x20), plus read-only (0x01) where the owner lacks write
    // permission.
    info.attributes = info.isDirectory ? 0x10 : 0x20;
    if ((st.st_mode & S_IWUSR) == 0) info.attributes |= 0x01;
    return info;
  }

  std::optional<std::vector<std::string>> list(const std::string& folder) override {
    // An empty folder means the current directory.
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return std::nullopt;
    std::unique_ptr<DIR, int (*)(DIR*)> owner(dir, closedir);
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    return names;
  }

  std::unique_ptr<FileReader> openRead(const std::string& path) override {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    // A directory can be opened read-only, so fstat is needed to refuse it.
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
      close(fd);
      return nullptr;
    }
    return std::make_unique<PosixFile>(fd);
  }

  std::unique_ptr<FileWriter> createNew(const std::string& path, CreateStatus& status) override {
    // O_EXCL makes the call fail where anything exists at the path, and EEXIST is reported as
    // Exists.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
      status = errno == EEXIST ? CreateStatus::Exists : CreateStatus::Failed;
      return nullptr;
    }
    status = CreateStatus::Created;
    return std::make_unique<PosixFile>(fd);
  }

  bool rename(const std::string& from, const std::string& to, bool replaceExisting) override {
    // RENAME_NOREPLACE fails with EEXIST where the target exists, which lastFileFault reports as
    // FileFault::Exists.
    if (!replaceExisting)
      return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
    struct stat st;
    // A directory at the destination is refused with EISDIR, which lastFileFault reports as Other.
    if (::stat(to.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      errno = EISDIR;
      return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
  }

  bool remove(const std::string& path) override { return unlink(path.c_str()) == 0; }

  bool sameFile(const std::string& a, const std::string& b) override {
    struct stat sa, sb;
    // One file where device and inode match; false where either path cannot be stat'ed.
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
  }

  std::optional<FileStamp> stamp(const std::string& path) override {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return stampOf(st);
  }

  LocalTime localTime(std::int64_t utc) override {
    std::time_t t = static_cast<std::time_t>(utc);
    std::tm tm{};
    localtime_r(&t, &tm);
    // tm_year counts from 1900 and tm_mon from 0.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
  }
};

}  // namespace

// Reads errno, so it must be asked before any other call can change it.
FileFault lastFileFault() {
  switch (errno) {
    case ENOENT:
    case ENOTDIR:
      return FileFault::NotFound;
    case EBUSY:
    case ETXTBSY:
      return FileFault::InUse;
    case EACCES:
    case EPERM:
    case EROFS:
      return FileFault::AccessDenied;
    case ENOSPC:
    case EDQUOT:
      return FileFault::DiskFull;
    case ENAMETOOLONG:
      return FileFault::TooLong;
    case EILSEQ:
      return FileFault::BadName;
    case EEXIST:
      return FileFault::Exists;
    default:
      return FileFault::Other;
  }
}

// One instance for the process, built on the first call.
FileSystem& systemFileSystem() {
  static PosixFileSystem fileSystem;
  return fileSystem;
}

}  // namespace zip32
