// The session's lock on the library: one Zip call at a time in all the
// processes of the session. It lives in a page the processes share, so that
// taking it, letting it go and asking about it cost no call into the system
// (each would be a round trip to the server under Wine, for every archive
// of a run). The page holds the number of the process in a call, 0 when
// there is none. Each process draws its number once from a counter in the
// same page and keeps a named object by that number for as long as it
// lives: a process that ended inside a call is known by its object being
// gone, and the next process to look takes its place.
#pragma once
#include <windows.h>

namespace zip32 {

class SessionLock {
 public:
  // The process's lock, set up by the first use and kept until zip32j.dll is unloaded.
  static SessionLock& instance();

  // False where the page or the object could not be made: then the lock is never taken.
  bool tryTake();
  void release();
  // Whether another process is in a call now.
  bool heldElsewhere();

  SessionLock(const SessionLock&) = delete;
  SessionLock& operator=(const SessionLock&) = delete;

 private:
  struct Page {
    volatile LONG holder;      // the number of the process in a call, or 0
    volatile LONG lastNumber;  // the number drawn last
  };

  SessionLock();
  ~SessionLock();
  bool gone(LONG number);

  HANDLE mapping_ = nullptr;
  Page* page_ = nullptr;
  LONG number_ = 0;
  HANDLE alive_ = nullptr;
};

}  // namespace zip32
