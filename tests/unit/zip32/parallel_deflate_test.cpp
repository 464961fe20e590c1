// Pieces deflated apart and joined into one deflate stream, on the pool's
// threads: the joined stream decodes to the input with zlib and with
// libdeflate, whatever the pieces' contents, sizes and threads.
#include "parallel_deflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "zip_check.h"

namespace zip32 {
namespace {

using test::inflateBoth;
using test::textAndNoise;
using test::textLike;

constexpr std::size_t kSmallest = ParallelDeflate::kSmallestPiece;
constexpr std::size_t kLargest = ParallelDeflate::kLargestPiece;

std::string bytesOf(const unsigned char* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// The stream as the entry writer joins it, stored pieces as stored blocks.
void append(std::string& stream, const Piece& piece) {
  if (piece.result.size > 0) {
    stream += bytesOf(piece.output, piece.result.size);
    return;
  }
  for (std::size_t at = 0; at < piece.size || at == 0; at += kMaxStoredBlock) {
    std::size_t block = std::min(kMaxStoredBlock, piece.size - at);
    unsigned char header[kStoredHeaderSize];
    storedBlockHeader(block, piece.last && at + block == piece.size, header);
    stream += bytesOf(header, sizeof header) + bytesOf(piece.input + at, block);
  }
}

struct Joined {
  std::string stream;
  std::uint32_t crc = 0;
  std::vector<bool> stored;  // of every piece
};

Joined deflateAll(const std::string& input, int level, std::size_t pieceBytes, WorkPool& pool,
                  unsigned threads = 4) {
  std::size_t at = 0;
  Joined joined;
  auto read = [&](unsigned char* buffer, std::size_t size) {
    std::memcpy(buffer, input.data() + at, size);
    at += size;
  };
  auto write = [&](const Piece& piece) {
    joined.crc = static_cast<std::uint32_t>(
        crc32_combine(joined.crc, piece.result.crc, static_cast<z_off_t>(piece.size)));
    joined.stored.push_back(piece.result.size == 0);
    append(joined.stream, piece);
  };
  ParallelDeflate(pool, level, threads).run(input.size(), pieceBytes, read, write);
  EXPECT_EQ(at, input.size());
  return joined;
}

WorkPool& pool() {
  return systemFileSystem();
}

TEST(PieceDeflaterTest, EveryPieceEndsSoThatTheNextFollows) {
  // Deflated as a piece that is not the last, then a final empty block: the
  // padding of the piece's last byte takes every width over these inputs,
  // and their last blocks are of every kind (text ends in a dynamic block,
  // a few bytes in a fixed one, noise after text in a stored one).
  PieceDeflater deflater(6);
  for (std::size_t size = 1; size < 3000; size += 7) {
    for (const std::string& input :
         {textLike(size, static_cast<unsigned>(size)), textAndNoise({10 * size, 20000 + size})}) {
      std::vector<unsigned char> output(PieceDeflater::outputRoom(input.size()));
      DeflatedPiece piece = deflater.deflate(reinterpret_cast<const unsigned char*>(input.data()),
                                             input.size(), false, false, output.data());
      if (piece.size == 0) continue;  // stored: nothing to join
      std::string stream = bytesOf(output.data(), piece.size) + std::string("\x03\x00", 2);
      EXPECT_EQ(inflateBoth(stream, input.size()), input) << input.size();
    }
  }
}

TEST(ParallelDeflateTest, PiecesAreEqualAndAtMostTheLargest) {
  struct Case {
    std::uint64_t size;
    std::size_t piece;
  } cases[] = {
      {0, 0},
      {2 * kSmallest - 1, 2 * kSmallest - 1},  // one piece
      {2 * kSmallest, kSmallest},
      {2 * kLargest, kLargest},
      {2 * kLargest + 1, (2 * kLargest + 4) / 4},
      {5 * kLargest, (5 * kLargest + 5) / 6},
      {std::uint64_t{5} << 32, kLargest},
  };
  for (const Case& c : cases) EXPECT_EQ(ParallelDeflate::pieceSize(c.size), c.piece) << c.size;
}

TEST(ParallelDeflateTest, JoinedStreamsDecodeToTheInput) {
  constexpr std::size_t kPiece = 64 * 1024;
  struct Case {
    const char* what;
    std::string data;
    std::size_t piece;
    std::vector<bool> stored;
  } cases[] = {
      {"one piece", textLike(kPiece), kPiece, {false}},
      {"a multiple of the piece size", textLike(3 * kPiece), kPiece, {false, false, false}},
      {"one byte more, stored", textLike(2 * kPiece + 1), kPiece, {false, false, true}},
      {"a stored piece between deflated ones",
       textAndNoise({kPiece, kPiece, kPiece}),
       kPiece,
       {false, true, false}},
      {"a stored piece last", textAndNoise({kPiece, kPiece - 5}), kPiece, {false, true}},
      {"a piece of noise whose sample tells",
       textAndNoise({kSmallest, kSmallest}),
       kSmallest,
       {false, true}},
      {"a piece of noise and text whose sample finds the text",
       textAndNoise({kSmallest / 2, kSmallest, kSmallest / 2}),
       kSmallest,
       {false, false}},
  };
  for (const Case& c : cases) {
    for (int level : {1, 6, 9}) {
      Joined joined = deflateAll(c.data, level, c.piece, pool());
      std::string where = std::string(c.what) + ", level " + std::to_string(level);
      EXPECT_EQ(joined.stored, c.stored) << where;
      EXPECT_EQ(inflateBoth(joined.stream, c.data.size()), c.data) << where;
      EXPECT_EQ(joined.crc, crc32(0, reinterpret_cast<const Bytef*>(c.data.data()),
                                  static_cast<uInt>(c.data.size())))
          << where;
    }
  }
}

TEST(ParallelDeflateTest, SameBytesWhateverTheThreads) {
  std::string input = textAndNoise({3 * kSmallest, kSmallest, 5 * kSmallest + 99});
  WorkPool atOnce;
  for (int level : {1, 6, 9}) {
    std::string one = deflateAll(input, level, kSmallest, atOnce, 1).stream;
    for (unsigned threads : {1u, 2u, 4u, 8u}) {
      EXPECT_EQ(deflateAll(input, level, kSmallest, pool(), threads).stream, one)
          << level << "/" << threads;
      EXPECT_EQ(deflateAll(input, level, kSmallest, pool(), threads).stream, one)
          << "again " << level << "/" << threads;
    }
  }
}

// Work started on the real pool, counted while it runs, and started late
// where a test wants it slow.
class CountingPool : public WorkPool {
 public:
  std::unique_ptr<Job> start(std::function<void()> work) override {
    return systemFileSystem().start([this, work] {
      struct Running {
        explicit Running(std::atomic<int>& count) : count_(count) { ++count_; }
        ~Running() { --count_; }
        std::atomic<int>& count_;
      } running(this->running);
      std::this_thread::sleep_for(delay);
      work();
    });
  }
  std::atomic<int> running{0};
  std::chrono::milliseconds delay{0};
};

// Whatever fails (the reader, the writer, a piece's check, a cancel heard
// while the pieces are deflated), the run ends with it, and no work of it
// runs on afterwards.
TEST(ParallelDeflateTest, AFailureEndsTheRunAndItsWork) {
  const std::string input = textLike(12 * kSmallest);
  auto corrupt = [](unsigned char* data, std::size_t size) { data[size / 2] ^= 0x10; };
  struct Case {
    const char* what;
    std::size_t failingRead, failingWrite, failingWait;
    PieceFault fault;
    std::chrono::milliseconds delay;
  } cases[] = {
      {"a read fails", 5, 0, 0, nullptr, {}},
      {"a write fails", 0, 3, 0, nullptr, {}},
      {"a piece does not decode", 0, 0, 0, corrupt, {}},
      {"cancelled while slow pieces are deflated", 0, 0, 3, nullptr,
       std::chrono::milliseconds(400)},
  };
  for (const Case& c : cases) {
    CountingPool counting;
    counting.delay = c.delay;
    std::size_t reads = 0, writes = 0, waits = 0, at = 0;
    auto read = [&](unsigned char* buffer, std::size_t size) {
      if (++reads == c.failingRead) throw std::runtime_error("read");
      std::memcpy(buffer, input.data() + at, size);
      at += size;
    };
    auto write = [&](const Piece&) {
      if (++writes == c.failingWrite) throw std::runtime_error("write");
    };
    auto waiting = [&] {
      if (++waits == c.failingWait) throw std::runtime_error("cancelled");
    };
    injectPieceFault(c.fault);
    auto run = [&] {
      ParallelDeflate(counting, 6, 4).run(input.size(), kSmallest, read, write, waiting);
    };
    if (c.fault) {
      EXPECT_THROW(run(), CorruptPiece) << c.what;
    } else {
      EXPECT_THROW(run(), std::runtime_error) << c.what;
    }
    injectPieceFault(nullptr);
    EXPECT_EQ(counting.running, 0) << c.what;
  }
}

}  // namespace
}  // namespace zip32
