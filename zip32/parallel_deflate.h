// One entry's data deflated in pieces on the threads of the system's pool,
// each piece on its own (see deflate_piece.h), and handed back in order.
// The pieces are cut by the data's size alone, so the bytes depend only on
// the level and the size, never on the number of threads or their timing.
// A few pieces per thread are in memory at a time, whatever the size.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "deflate_piece.h"
#include "file_system.h"

namespace zip32 {

// A piece as it comes back: its input, and its deflate output unless it is
// to be stored (result.size 0).
struct Piece {
  const unsigned char* input = nullptr;
  std::size_t size = 0;
  bool last = false;
  const unsigned char* output = nullptr;
  DeflatedPiece result;
};

class ParallelDeflate {
 public:
  static constexpr std::size_t kLargestPiece = 2 * 1024 * 1024;
  static constexpr std::size_t kSmallestPiece = 256 * 1024;

  // Fills the buffer with exactly size bytes of the data; throws where it cannot.
  using Reader = std::function<void(unsigned char* buffer, std::size_t size)>;
  // Takes the next piece, in the data's order.
  using Writer = std::function<void(const Piece& piece)>;
  // Called every kWaitingTick while the calling thread waits for a piece
  // (to show that the work goes on, and to hear of a cancel: it may throw).
  using Waiting = std::function<void()>;
  static constexpr std::chrono::milliseconds kWaitingTick{50};

  // threads: pieces deflated at once.
  ParallelDeflate(WorkPool& pool, int level, unsigned threads = machineThreads());

  // Deflates size bytes in pieces of pieceBytes (the last one may be
  // smaller); one piece more than threads is read ahead. Data of one piece
  // is deflated on the calling thread. An exception from the reader, the
  // writer, waiting or a piece's work ends the run once the work started
  // for the pieces in flight is done.
  void run(
      std::uint64_t size, std::size_t pieceBytes, const Reader& read, const Writer& write,
      const Waiting& waiting = [] {});

  // The size of the pieces that data of that size is cut into: an even
  // number of equal pieces of at most kLargestPiece, from twice
  // kSmallestPiece on.
  static std::size_t pieceSize(std::uint64_t size);
  // Threads worth using on this machine.
  static unsigned machineThreads();

 private:
  void runOne(std::size_t size, const Reader& read, const Writer& write);

  WorkPool& pool_;
  int level_;
  unsigned threads_;
};

}  // namespace zip32
