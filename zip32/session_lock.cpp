#include "session_lock.h"

#include <cstdio>

namespace zip32 {

namespace {

const char kPageName[] = "Local\\SelvatZip32jSession";

// The name of the object a process keeps while it lives (no allocation:
// ZipGetRunning asks by it and may not throw).
struct AliveName {
  explicit AliveName(LONG number) {
    std::snprintf(text, sizeof text, "Local\\SelvatZip32jAlive-%ld", static_cast<long>(number));
  }
  char text[48];
};

}  // namespace

SessionLock& SessionLock::instance() {
  static SessionLock lock;
  return lock;
}

SessionLock::SessionLock()
    : mapping_(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(Page),
                                  kPageName)) {
  if (!mapping_) return;
  page_ = static_cast<Page*>(MapViewOfFile(mapping_, FILE_MAP_WRITE, 0, 0, sizeof(Page)));
  if (!page_) return;
  do {
    number_ = InterlockedIncrement(&page_->lastNumber);
  } while (number_ == 0);
  alive_ = CreateMutexA(nullptr, FALSE, AliveName(number_).text);
}

SessionLock::~SessionLock() {
  if (alive_) CloseHandle(alive_);
  if (page_) UnmapViewOfFile(page_);
  if (mapping_) CloseHandle(mapping_);
}

bool SessionLock::gone(LONG number) {
  HANDLE alive = OpenMutexA(SYNCHRONIZE, FALSE, AliveName(number).text);
  if (alive) {
    CloseHandle(alive);
    return false;
  }
  return GetLastError() == ERROR_FILE_NOT_FOUND;
}

bool SessionLock::tryTake() {
  if (!page_ || !alive_) return false;
  LONG holder = InterlockedCompareExchange(&page_->holder, number_, 0);
  if (holder == 0) return true;
  return holder != number_ && gone(holder) &&
         InterlockedCompareExchange(&page_->holder, number_, holder) == holder;
}

void SessionLock::release() {
  if (page_) InterlockedCompareExchange(&page_->holder, 0, number_);
}

bool SessionLock::heldElsewhere() {
  if (!page_) return false;
  LONG holder = page_->holder;
  if (holder == 0 || holder == number_) return false;
  if (!gone(holder)) return true;
  InterlockedCompareExchange(&page_->holder, 0, holder);  // left by a process that ended in a call
  return false;
}

}  // namespace zip32
