// The archiver's work on the system's thread pool, as the engine hands it
// the making of its temporary file and the reading ahead of its inputs.
#include <windows.h>

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "file_system.h"

namespace {

class Event {
 public:
  Event() : handle_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
  ~Event() { CloseHandle(handle_); }
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// The work runs on another thread while the caller goes on (it waits here
// for the caller's signal, which it could not get were it run at once),
// and what it throws reaches whoever waits for it, on that one's thread.
TEST(PooledWork, RunsBesideTheCallerAndItsErrorReachesTheWaiter) {
  Event release;
  DWORD worker = 0;
  std::unique_ptr<zip32::Job> job = zip32::systemFileSystem().start([&] {
    worker = GetCurrentThreadId();
    WaitForSingleObject(release.get(), 10000);
  });
  SetEvent(release.get());
  job->wait();
  EXPECT_NE(worker, 0u);
  EXPECT_NE(worker, GetCurrentThreadId());

  std::unique_ptr<zip32::Job> failing =
      zip32::systemFileSystem().start([] { throw std::bad_alloc(); });
  EXPECT_THROW(failing->wait(), std::bad_alloc);
  EXPECT_NO_THROW(failing->wait()) << "thrown once";
  // A job given up without a wait lets its error go.
  EXPECT_NO_THROW(zip32::systemFileSystem().start([] { throw std::runtime_error("lost"); }));
}

}  // namespace
