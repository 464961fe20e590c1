// Writes the entries of the new archive: an old archive's entries copied
// byte for byte, and a new entry from its file, deflated at the request's
// level (in pieces on every core for a big file, each checked by decoding
// it) or stored where deflate does not shrink it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive_output.h"
#include "code_page.h"
#include "engine.h"
#include "file_system.h"
#include "inputs.h"
#include "zip_format.h"

namespace zip32 {

struct Piece;

class EntryWriter {
 public:
  // total: the bytes the progress counts to.
  EntryWriter(const ArchiveRequest& request, FileSystem& fileSystem, const CodePage& codePage,
              Progress& progress, Output& out, std::uint64_t total);

  // Bytes of the old archive as they are: what lies before the first entry (a program stub).
  void copyBytes(FileReader& archive, std::uint64_t start, std::uint64_t length,
                 const std::string& label);
  // An old entry's record (local header, data, data descriptor) as it is.
  Entry copyEntry(const Entry& old, FileReader& archive);
  // A new entry from its file.
  Entry addEntry(const Source& source, std::unique_ptr<FileReader> file);

 private:
  Entry newEntry(const Source& source);
  void deflateData(Entry& entry, FileReader& file, const Source& source);
  void writePiece(const Piece& piece, std::uint64_t dataStart, bool& raw);
  void storeData(Entry& entry, FileReader& file, const Source& source);
  std::size_t readInto(FileReader& file, const Source& source, unsigned char* buffer,
                       std::size_t size, std::uint64_t readSoFar);
  void advance(const std::string& name, std::uint64_t bytes);

  const ArchiveRequest& request_;
  FileSystem& fileSystem_;
  const CodePage& codePage_;
  Progress& progress_;
  Output& out_;
  std::uint64_t total_;
  std::uint64_t done_ = 0;
  std::vector<unsigned char> buffer_;
};

// Whether a new entry's name and extra fields fit their length fields, a ZIP64 field beside them.
bool fitsHeaders(const Source& source, const CodePage& codePage);

// DOS date (high half) and time (low half) of a local time, clamped to 1980-2107.
std::uint32_t dosDateTime(const LocalTime& time);

}  // namespace zip32
