/*
 * Makes the temporary file beside the archive and later moves it into the archive's place. The
 * constructor starts a pool job that creates the first candidate name into made_. open waits for
 * that job, tries further names while a name is taken, and keeps the writer and its path. commit
 * renames the file over the archive, and the destructor removes whatever path is still recorded.
 */
#include "temporary_archive.h"

#include <chrono>
#include <cstdio>
#include <utility>

#include "faults.h"

namespace zip32 {

namespace {

TemporaryArchive::NewFile createFile(FileSystem& fileSystem, const std::string& path) {
  TemporaryArchive::NewFile made;
  made.file = fileSystem.createNew(path, made.status);
  // The fault is taken at once, while it still describes this createNew.
  if (!made.file) made.fault = lastFileFault();
  return made;
}

}  // namespace

TemporaryArchive::TemporaryArchive(FileSystem& fileSystem, const std::string& archive,
                                   const CodePage& codePage)
    : fileSystem_(fileSystem),
      archive_(archive),
      folder_(folderPart(archive, codePage)),
      seed_(
          static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())),
      making_(fileSystem.start([this] { made_ = createFile(fileSystem_, candidate(0)); })) {}

TemporaryArchive::~TemporaryArchive() {
  // making_ is still set only when open never ran; path_ is then empty, so the file made under
  // candidate(0) is removed here.
  if (making_) {  // made, but never written
    making_.reset();
    if (made_.file) {
      made_.file.reset();
      fileSystem_.remove(candidate(0));
    }
  }
  // The writer is closed before its file is removed.
  writer_.reset();
  if (!path_.empty()) fileSystem_.remove(path_);
}

FileWriter& TemporaryArchive::writer() {
  if (!writer_) open();
  return *writer_;
}

bool TemporaryArchive::commit(bool replaceExisting) {
  // The open file is renamed first; failing that, it is closed and renamed by its path.
  bool moved = writer().renameOpen(archive_, replaceExisting);
  writer_.reset();
  if (!moved && !fileSystem_.rename(path_, archive_, replaceExisting)) {
    // Only a refused replacement of an existing archive returns false; any other failure goes to
    // notWritable.
    if (!replaceExisting && lastFileFault() == FileFault::Exists) return false;
    notWritable(archive_);
  }
  // An empty path keeps the destructor from removing what is now the archive.
  path_.clear();
  return true;
}

std::string TemporaryArchive::candidate(int attempt) const {
  char name[32];
  // Each attempt steps the seed by 7919 modulo 2^32: a seed of 0x10 gives "~zip00000010.tmp", and
  // attempt 1 gives "~zip00001eff.tmp".
  std::snprintf(name, sizeof name, "~zip%08x.tmp",
                static_cast<unsigned>((seed_ + attempt * 7919u) & 0xFFFFFFFFu));
  return folder_ + name;
}

// The file made meanwhile, or, where that name is taken, the next free one.
void TemporaryArchive::open() {
  making_->wait();
  making_.reset();
  NewFile made = std::move(made_);
  int attempt = 0;
  // Up to 99 more names are tried, and only while a name is taken; any other status ends the loop.
  while (made.status == CreateStatus::Exists && ++attempt < 100)
    made = createFile(fileSystem_, candidate(attempt));
  if (made.status != CreateStatus::Created || !made.file) notWritable(archive_, made.fault);
  writer_ = std::move(made.file);
  // The path is that of the attempt that made the file.
  path_ = candidate(attempt);
}

}  // namespace zip32
