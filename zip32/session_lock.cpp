#include "session_lock.h"

namespace zip32 {

namespace {

// Not the name of the page before threads were recorded, whose layout differs.
const char kPageName[] = "Local\\SelvatZip32jCall";

LONGLONG callerId() {
  return static_cast<LONGLONG>(GetCurrentProcessId()) << 32 | GetCurrentThreadId();
}

DWORD processOf(LONGLONG holder) {
  return static_cast<DWORD>(static_cast<ULONGLONG>(holder) >> 32);
}

}  // namespace

SessionLock& SessionLock::instance() {
  static SessionLock lock;
  return lock;
}

SessionLock::SessionLock()
    : mapping_(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(Page),
                                  kPageName)) {
  if (mapping_)
    page_ = static_cast<Page*>(MapViewOfFile(mapping_, FILE_MAP_WRITE, 0, 0, sizeof(Page)));
}

SessionLock::~SessionLock() {
  if (page_) UnmapViewOfFile(page_);
  if (mapping_) CloseHandle(mapping_);
}

LONGLONG SessionLock::holder() {
  return InterlockedCompareExchange64(&page_->holder, 0, 0);
}

// A thread number is not given again while a handle keeps its thread, and
// one given again to a thread of another process is told apart by that
// process. Where the system does not answer, the holder is taken to live.
bool SessionLock::ended(LONGLONG holder) {
  HANDLE thread = OpenThread(SYNCHRONIZE | THREAD_QUERY_LIMITED_INFORMATION, FALSE,
                             static_cast<DWORD>(holder & 0xFFFFFFFF));
  if (!thread) return GetLastError() == ERROR_INVALID_PARAMETER;  // no such thread
  bool ended = GetProcessIdOfThread(thread) != processOf(holder) ||
               WaitForSingleObject(thread, 0) == WAIT_OBJECT_0;
  CloseHandle(thread);
  return ended;
}

bool SessionLock::tryTake() {
  if (!page_) return false;
  const LONGLONG me = callerId();
  LONGLONG held = InterlockedCompareExchange64(&page_->holder, me, 0);
  if (held == 0) return true;
  // A thread of this process that ended inside a call may have left its
  // process's state half-changed: the process stays busy.
  return processOf(held) != GetCurrentProcessId() && ended(held) &&
         InterlockedCompareExchange64(&page_->holder, me, held) == held;
}

void SessionLock::release() {
  if (page_) InterlockedCompareExchange64(&page_->holder, 0, callerId());
}

bool SessionLock::heldElsewhere() {
  if (!page_) return false;
  LONGLONG held = holder();
  if (held == 0 || processOf(held) == GetCurrentProcessId()) return false;
  if (!ended(held)) return true;
  InterlockedCompareExchange64(&page_->holder, 0, held);  // left by a thread that ended in a call
  return false;
}

}  // namespace zip32
