// The temporary file an archive is written to, beside it: made on a thread
// of the pool while the inputs are read and deflated, first written when
// the archive is complete in memory (or the output's buffer full), so that
// a small archive reaches it in one write; put in the archive's place only
// when complete and checked, else removed.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "code_page.h"
#include "file_system.h"

namespace zip32 {

class TemporaryArchive {
 public:
  TemporaryArchive(FileSystem& fileSystem, const std::string& archive, const CodePage& codePage);
  ~TemporaryArchive();  // removes the file unless it became the archive
  TemporaryArchive(const TemporaryArchive&) = delete;
  TemporaryArchive& operator=(const TemporaryArchive&) = delete;

  // The open file; throws where it could not be made.
  FileWriter& writer();
  const std::string& path() const { return path_; }
  // Puts the file in the archive's place; false where it may not replace a
  // file and one is there.
  bool commit(bool replaceExisting);

  // A file made by createNew, or why it was not.
  struct NewFile {
    std::unique_ptr<FileWriter> file;
    CreateStatus status = CreateStatus::Failed;
    FileFault fault = FileFault::Other;
  };

 private:
  std::string candidate(int attempt) const;
  void open();

  FileSystem& fileSystem_;
  const std::string& archive_;
  const std::string folder_;
  const std::uint64_t seed_;
  NewFile made_;
  std::unique_ptr<Job> making_;
  std::unique_ptr<FileWriter> writer_;
  std::string path_;
};

}  // namespace zip32
