/*
 * Output puts a buffer in front of the temporary archive's writer: write appends to the buffer and
 * drains it to the file when it would overflow, and a write of a buffer's size or more goes
 * straight to the file. bufferStart_ is where the buffer's bytes belong in the file, position_
 * always equals bufferStart_ plus the buffer's size, and fileSize_ is the furthest the file has
 * reached, which finish compares with position_. overwrite and rewind stay in memory when the
 * range is still buffered and seek the file otherwise. storeAsBlocks reads written bytes back and
 * writes them out again behind stored-block headers. Each failed write, seek or read goes to
 * notWritable with the archive's path.
 */
#include "archive_output.h"

#include <algorithm>
#include <optional>

#include "deflate_piece.h"
#include "faults.h"

namespace zip32 {

namespace {

// A write that would push the buffer past this drains it first, and a single write this large
// skips the buffer.
constexpr std::size_t kOutputBuffer = 1024 * 1024;
// Stored blocks are made in the file this many at a time.
constexpr std::size_t kBlocksAtOnce = 16;

}  // namespace

Output::Output(TemporaryArchive& temporary, const std::string& path, std::uint64_t expectedSize)
    : temporary_(temporary), path_(path) {
  // Capped by the expected size, so a 4000-byte archive reserves 4000 bytes, not a megabyte.
  buffer_.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(expectedSize, kOutputBuffer)));
}

void Output::write(const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  // Draining first keeps file order: buffered bytes must reach the file before the new ones join
  // the buffer or go out directly.
  if (buffer_.size() + size > kOutputBuffer) drain();
  // The buffer is empty here (drained, or empty already), so bufferStart_ moving past these bytes
  // keeps it equal to position_.
  if (size >= kOutputBuffer) {
    if (!temporary_.writer().write(bytes, size)) notWritable(path_);
    bufferStart_ += size;
    fileSize_ = std::max(fileSize_, bufferStart_);
  } else {
    buffer_.insert(buffer_.end(), bytes, bytes + size);
  }
  position_ += size;
}

void Output::overwrite(std::uint64_t at, const std::string& bytes) {
  // The range lies wholly in the buffer. For example, with bufferStart_ 1000, position_ 1500 and
  // 30 bytes at 1200, buffer bytes 200 to 229 are patched with no file access.
  if (at >= bufferStart_ && at + bytes.size() <= position_) {
    std::copy(bytes.begin(), bytes.end(), buffer_.begin() + (at - bufferStart_));
    return;
  }
  drain();
  FileWriter& file = temporary_.writer();
  // Seeking back to position_ lets later writes go on at the end.
  if (!file.seek(at) || !file.write(bytes.data(), bytes.size()) || !file.seek(position_))
    notWritable(path_);
}

void Output::rewind(std::uint64_t to) {
  if (to >= bufferStart_) {
    buffer_.resize(static_cast<std::size_t>(to - bufferStart_));
  } else {
    buffer_.clear();
    if (!temporary_.writer().seek(to)) notWritable(path_);
    bufferStart_ = to;
  }
  position_ = to;
}

void Output::storeAsBlocks(std::uint64_t start) {
  drain();
  FileWriter& file = temporary_.writer();
  const std::uint64_t length = position_ - start;
  // Rounded up: a length of 2·kMaxStoredBlock+1 makes three blocks.
  const std::uint64_t blocks = (length + kMaxStoredBlock - 1) / kMaxStoredBlock;
  std::vector<unsigned char> raw(kBlocksAtOnce * kMaxStoredBlock);
  std::vector<unsigned char> stored(kBlocksAtOnce * (kStoredHeaderSize + kMaxStoredBlock));
  // From the end back: each run of blocks moves on, over bytes already moved.
  for (std::uint64_t end = blocks; end > 0;) {
    // With 20 blocks, blocks 4 to 19 go first, then 0 to 3. Each block k moves on by k headers, so
    // a run never lands on bytes a lower run has yet to read.
    std::uint64_t first = end > kBlocksAtOnce ? end - kBlocksAtOnce : 0;
    std::uint64_t from = start + first * kMaxStoredBlock;
    std::size_t size = static_cast<std::size_t>(
        std::min<std::uint64_t>(end * kMaxStoredBlock, length) - first * kMaxStoredBlock);
    readBack(from, raw.data(), size);
    std::size_t made = 0;
    for (std::size_t at = 0; at < size; at += kMaxStoredBlock) {
      std::size_t block = std::min(kMaxStoredBlock, size - at);
      storedBlockHeader(block, false, stored.data() + made);
      std::copy_n(raw.data() + at, block, stored.data() + made + kStoredHeaderSize);
      made += kStoredHeaderSize + block;
    }
    if (!file.seek(from + first * kStoredHeaderSize) || !file.write(stored.data(), made))
      notWritable(path_);
    end = first;
  }
  // Every block adds kStoredHeaderSize bytes.
  position_ = start + length + blocks * kStoredHeaderSize;
  bufferStart_ = position_;
  fileSize_ = std::max(fileSize_, position_);
  // The file was left after the first run's blocks, not at the new end.
  if (!file.seek(position_)) notWritable(path_);
}

void Output::finish() {
  drain();
  FileWriter& file = temporary_.writer();
  if ((fileSize_ > position_ && !file.truncate()) || !file.flush()) notWritable(path_);
}

void Output::drain() {
  if (!buffer_.empty() && !temporary_.writer().write(buffer_.data(), buffer_.size()))
    notWritable(path_);
  bufferStart_ += buffer_.size();
  fileSize_ = std::max(fileSize_, bufferStart_);
  buffer_.clear();
}

// read may return fewer bytes, so it loops. Nullopt or zero (end of file) is a failure. The file
// is left after the bytes read.
void Output::readBack(std::uint64_t at, unsigned char* buffer, std::size_t size) {
  FileWriter& file = temporary_.writer();
  if (!file.seek(at)) notWritable(path_);
  for (std::size_t filled = 0; filled < size;) {
    std::optional<std::size_t> got = file.read(buffer + filled, size - filled);
    if (!got || *got == 0) notWritable(path_);
    filled += *got;
  }
}

}  // namespace zip32
