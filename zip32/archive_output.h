// Buffered writing to the temporary archive, keeping track of the position.
// What is still in the buffer is changed there: a small archive reaches the
// file in one write, its headers written again and its tail cut in memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "temporary_archive.h"

namespace zip32 {

class Output {
 public:
  // path: the archive, named in what a failure says.
  Output(TemporaryArchive& temporary, const std::string& path, std::uint64_t expectedSize);

  void write(const void* data, std::size_t size);
  void write(const std::string& bytes) { write(bytes.data(), bytes.size()); }

  // Writes over what was written at an earlier position; the position stays.
  void overwrite(std::uint64_t at, const std::string& bytes);
  // Goes back to an earlier position; what comes after it is written anew.
  void rewind(std::uint64_t to);
  // Turns the bytes written since start into stored blocks of a deflate
  // stream that goes on after them (none of them final), moving them on
  // in the file to make room for the blocks' headers.
  void storeAsBlocks(std::uint64_t start);
  // Ends the file at the position (cutting what a rewind left behind) and
  // flushes it to the disk.
  void finish();
  std::uint64_t position() const { return position_; }

 private:
  void drain();
  void readBack(std::uint64_t at, unsigned char* buffer, std::size_t size);

  TemporaryArchive& temporary_;
  const std::string& path_;
  std::vector<char> buffer_;
  std::uint64_t bufferStart_ = 0;  // the file position of the buffer's first byte
  std::uint64_t fileSize_ = 0;     // how far the file has been written
  std::uint64_t position_ = 0;
};

}  // namespace zip32
