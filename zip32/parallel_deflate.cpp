#include "parallel_deflate.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

namespace zip32 {

namespace {

constexpr unsigned kMostThreads = 8;  // keeps a 32-bit process's memory small

// A piece in flight: its buffers, and the work that deflates it (declared
// last, so that it is waited for before the buffers go).
struct Slot {
  explicit Slot(std::size_t room)
      : input(new unsigned char[room]), output(new unsigned char[PieceDeflater::outputRoom(room)]) {}
  Piece piece() const { return {input.get(), size, last, output.get(), result}; }

  std::unique_ptr<unsigned char[]> input;
  std::unique_ptr<unsigned char[]> output;
  std::size_t size = 0;
  bool last = false;
  DeflatedPiece result;
  std::unique_ptr<Job> job;
};

}  // namespace

ParallelDeflate::ParallelDeflate(WorkPool& pool, int level, unsigned threads)
    : pool_(pool), level_(level), threads_(std::clamp(threads, 1u, kMostThreads)) {}

std::size_t ParallelDeflate::pieceSize(std::uint64_t size) {
  if (size < 2 * kSmallestPiece) return static_cast<std::size_t>(size);
  std::uint64_t pieces = std::max<std::uint64_t>(2, (size + kLargestPiece - 1) / kLargestPiece);
  return static_cast<std::size_t>((size + pieces - 1) / pieces);
}

unsigned ParallelDeflate::machineThreads() {
  static const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
  return threads;
}

void ParallelDeflate::run(std::uint64_t size, std::size_t pieceBytes, const Reader& read,
                          const Writer& write) {
  if (pieceBytes >= size) return runOne(static_cast<std::size_t>(size), read, write);
  // One piece more than threads: a thread that is done finds the next one read.
  const std::size_t inFlight = threads_ + 1;
  std::deque<std::unique_ptr<Slot>> slots;
  std::vector<std::unique_ptr<Slot>> spare;
  const int level = level_;
  for (std::uint64_t left = size; left > 0 || !slots.empty();) {
    while (left > 0 && slots.size() < inFlight) {
      std::unique_ptr<Slot> slot;
      if (spare.empty()) {
        slot = std::make_unique<Slot>(pieceBytes);
      } else {
        slot = std::move(spare.back());
        spare.pop_back();
      }
      slot->size = static_cast<std::size_t>(std::min<std::uint64_t>(pieceBytes, left));
      left -= slot->size;
      slot->last = left == 0;
      read(slot->input.get(), slot->size);
      Slot* work = slot.get();
      slots.push_back(std::move(slot));
      work->job = pool_.start([work, level] {
        DeflaterLease deflater(level);
        work->result =
            deflater->deflate(work->input.get(), work->size, work->last, true, work->output.get());
      });
    }
    std::unique_ptr<Slot> slot = std::move(slots.front());
    slots.pop_front();
    slot->job->wait();
    slot->job.reset();
    write(slot->piece());
    spare.push_back(std::move(slot));
  }
}

void ParallelDeflate::runOne(std::size_t size, const Reader& read, const Writer& write) {
  Slot slot(size);
  slot.size = size;
  slot.last = true;
  read(slot.input.get(), size);
  DeflaterLease deflater(level_);
  slot.result = deflater->deflate(slot.input.get(), size, true, false, slot.output.get());
  write(slot.piece());
}

}  // namespace zip32
