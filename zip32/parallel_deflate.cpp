#include "parallel_deflate.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zip32 {

namespace {

constexpr unsigned kMostThreads = 8;  // keeps a 32-bit process's memory small

// A piece in flight: its buffers, and the work that deflates it (declared
// last, so that it is waited for before the buffers go).
struct Slot {
  explicit Slot(std::size_t room)
      : input(new unsigned char[room]),
        output(new unsigned char[PieceDeflater::outputRoom(room)]) {}
  Piece piece() const { return {input.get(), size, last, output.get(), result}; }

  std::unique_ptr<unsigned char[]> input;
  std::unique_ptr<unsigned char[]> output;
  std::size_t size = 0;
  bool last = false;
  DeflatedPiece result;
  bool done = false;  // under the Work's mutex
  std::unique_ptr<Job> job;
};

// The pieces at work on the pool, and what tells the calling thread that
// one is done.
class Work {
 public:
  Work(WorkPool& pool, int level) : pool_(pool), level_(level) {}

  void start(Slot& slot) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++running_;
    }
    slot.job = pool_.start([this, &slot] {
      Finished finished(*this, slot);
      DeflaterLease deflater(level_);
      slot.result =
          deflater->deflate(slot.input.get(), slot.size, slot.last, true, slot.output.get());
    });
  }

  // Waits until slot is done; meanwhile starts what next gives while fewer
  // than threads are at work, and calls waiting every tick.
  template <typename Next>
  void await(Slot& slot, unsigned threads, Next&& next, const ParallelDeflate::Waiting& waiting) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point tick = Clock::now() + ParallelDeflate::kWaitingTick;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      // A thread that is free takes the next piece at once, before the done one is written.
      if (Slot* ready = running_ < threads ? next() : nullptr) {
        lock.unlock();
        start(*ready);
        lock.lock();
      } else if (slot.done) {
        break;
      } else if (finished_.wait_until(lock, tick) == std::cv_status::timeout) {
        lock.unlock();
        waiting();
        lock.lock();
        tick = Clock::now() + ParallelDeflate::kWaitingTick;
      }
    }
    lock.unlock();
    slot.job->wait();  // done: what the work threw, if anything, comes from here
    slot.job.reset();
  }

 private:
  // Marks the slot done however its work ends.
  class Finished {
   public:
    Finished(Work& work, Slot& slot) : work_(work), slot_(slot) {}
    ~Finished() {
      std::lock_guard<std::mutex> lock(work_.mutex_);
      slot_.done = true;
      --work_.running_;
      work_.finished_.notify_all();
    }
    Finished(const Finished&) = delete;
    Finished& operator=(const Finished&) = delete;

   private:
    Work& work_;
    Slot& slot_;
  };

  WorkPool& pool_;
  const int level_;
  std::mutex mutex_;
  std::condition_variable finished_;
  unsigned running_ = 0;
};

}  // namespace

ParallelDeflate::ParallelDeflate(WorkPool& pool, int level, unsigned threads)
    : pool_(pool), level_(level), threads_(std::clamp(threads, 1u, kMostThreads)) {}

std::size_t ParallelDeflate::pieceSize(std::uint64_t size) {
  if (size < 2 * kSmallestPiece) return static_cast<std::size_t>(size);
  // An even number, so that two threads end together.
  std::uint64_t pairs = (size + 2 * kLargestPiece - 1) / (2 * kLargestPiece);
  return static_cast<std::size_t>((size + 2 * pairs - 1) / (2 * pairs));
}

unsigned ParallelDeflate::machineThreads() {
  static const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
  return threads;
}

void ParallelDeflate::run(std::uint64_t size, std::size_t pieceBytes, const Reader& read,
                          const Writer& write, const Waiting& waiting) {
  if (pieceBytes >= size) return runOne(static_cast<std::size_t>(size), read, write);
  Work work(pool_, level_);  // outlives the slots, whose work it hears from
  std::deque<std::unique_ptr<Slot>> slots;
  std::vector<std::unique_ptr<Slot>> spare;
  std::size_t started = 0;  // of the slots, from the front
  auto next = [&]() -> Slot* { return started < slots.size() ? slots[started++].get() : nullptr; };
  for (std::uint64_t left = size; left > 0 || !slots.empty();) {
    // A piece for every thread and one more, read while the others are deflated.
    while (left > 0 && slots.size() < threads_ + 1) {
      std::unique_ptr<Slot> slot;
      if (spare.empty()) {
        slot = std::make_unique<Slot>(pieceBytes);
      } else {
        slot = std::move(spare.back());
        spare.pop_back();
        slot->done = false;
      }
      slot->size = static_cast<std::size_t>(std::min<std::uint64_t>(pieceBytes, left));
      left -= slot->size;
      slot->last = left == 0;
      read(slot->input.get(), slot->size);
      slots.push_back(std::move(slot));
    }
    work.await(*slots.front(), threads_, next, waiting);
    std::unique_ptr<Slot> slot = std::move(slots.front());
    slots.pop_front();
    --started;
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
