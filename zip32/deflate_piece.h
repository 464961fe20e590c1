// One piece of an entry's data deflated on its own (libdeflate, which
// keeps no stream and takes no dictionary) and checked by decoding it
// again, block by block with zlib's inflate: the decoded bytes must be the
// input's. The walk also finds where the piece's last block begins, so that
// pieces deflated apart join into one deflate stream, as zlib's gzjoin
// joins streams: every piece but the last loses the final-block bit of its
// last block and ends on a byte boundary with an empty stored block.
// A piece that deflate does not shrink goes into the stream as stored
// blocks; for a piece of a big entry, a look at a sample of it decides that
// before it is deflated in full.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace zip32 {

// What a piece became.
struct DeflatedPiece {
  std::uint32_t crc = 0;  // of the input
  std::size_t size = 0;   // of the deflate output; 0 where the piece is to be stored
};

// A piece whose deflate output does not decode to its input.
class CorruptPiece : public std::runtime_error {
 public:
  CorruptPiece() : std::runtime_error("a deflated piece does not decode to its input") {}
};

class PieceDeflater {
 public:
  explicit PieceDeflater(int level);  // 1 to 9; throws std::bad_alloc
  ~PieceDeflater();
  PieceDeflater(const PieceDeflater&) = delete;
  PieceDeflater& operator=(const PieceDeflater&) = delete;

  int level() const { return level_; }

  // The room deflate() needs for the output of a piece of size bytes.
  static std::size_t outputRoom(std::size_t size) { return size + 8; }

  // Deflates a piece into output (outputRoom(size) bytes) and checks it;
  // unless it is the last, ends it so that the next piece can follow. With
  // sample, a piece whose sample does not deflate is stored without being
  // deflated in full. Throws CorruptPiece where the check fails.
  DeflatedPiece deflate(const unsigned char* input, std::size_t size, bool last, bool sample,
                        unsigned char* output);

 private:
  struct Tools;
  bool sampleDeflates(const unsigned char* input, std::size_t size);
  std::size_t checkAndEnd(const unsigned char* input, std::size_t size, bool last,
                          unsigned char* output, std::size_t length);

  int level_;
  std::unique_ptr<Tools> tools_;
};

// Deflaters kept between pieces and calls, for the level last used: setting
// one up costs more than deflating a small file. A Lease takes one (or
// makes it) and gives it back when it goes.
class DeflaterLease {
 public:
  explicit DeflaterLease(int level);
  ~DeflaterLease();
  DeflaterLease(const DeflaterLease&) = delete;
  DeflaterLease& operator=(const DeflaterLease&) = delete;
  PieceDeflater& operator*() { return *deflater_; }
  PieceDeflater* operator->() { return deflater_.get(); }

 private:
  std::unique_ptr<PieceDeflater> deflater_;
};

// The largest stored block, and the bytes a stored block's header takes in
// a stream that stands on a byte boundary: the 3 header bits and their
// padding, then LEN and NLEN.
constexpr std::size_t kMaxStoredBlock = 65535;
constexpr std::size_t kStoredHeaderSize = 5;

// The header of a stored block of length bytes (at most kMaxStoredBlock).
void storedBlockHeader(std::size_t length, bool final, unsigned char header[kStoredHeaderSize]);

// The size of data stored as stored blocks.
inline std::uint64_t storedBlocksSize(std::uint64_t length) {
  std::uint64_t blocks = length == 0 ? 1 : (length + kMaxStoredBlock - 1) / kMaxStoredBlock;
  return length + blocks * kStoredHeaderSize;
}

// A test's stand-in for a fault of the compressor or of memory: it may
// change a piece's deflate output before the piece is checked. None by default.
using PieceFault = void (*)(unsigned char* output, std::size_t size);
void injectPieceFault(PieceFault fault);

}  // namespace zip32
