// The inputs of a call: its patterns resolved into files with the names
// they are stored under, and each file read in its turn, the next small
// one read whole ahead of it on a thread of the pool (under Wine, opening,
// reading and closing a file are each a round trip to the server).
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "code_page.h"
#include "engine.h"
#include "file_system.h"

namespace zip32 {

// A source file and the names it is stored under.
struct Source {
  std::string path;
  std::string name;  // the name field, in the code page
  FileInfo info;
  std::string unicodeName;  // the real name in UTF-8, for the Unicode Path field
};

// Expands the patterns into files; throws ZipError for a pattern that
// matches nothing, an unreadable input or two files of one name.
std::vector<Source> resolveInputs(const ArchiveRequest& request, FileSystem& fileSystem,
                                  const CodePage& codePage);

// Which file a new entry stands for, as the names of old entries are
// compared: cafe.txt, the name field of café.txt, must not replace an entry
// of the file cafe.txt.
std::string sourceKey(const Source& source, const CodePage& codePage);

class InputReader {
 public:
  InputReader(FileSystem& fileSystem, const std::vector<Source>& sources);
  ~InputReader();
  InputReader(const InputReader&) = delete;
  InputReader& operator=(const InputReader&) = delete;

  // The reader of sources[index]; throws where it cannot be opened or read.
  std::unique_ptr<FileReader> open(std::size_t index);

 private:
  struct Ahead;
  void readAhead(std::size_t index);

  FileSystem& fileSystem_;
  const std::vector<Source>& sources_;
  std::unique_ptr<Ahead> ahead_;
};

}  // namespace zip32
