// The session's lock on the library: one Zip call at a time in all the
// processes of the session. It lives in a page the processes share, so that
// taking it, letting it go and asking about it cost no call into the system
// (each would be a round trip to the server under Wine, for every archive
// of a run). The page holds the thread in a call, by the system's numbers
// of its process and of itself, 0 when there is none. Only a caller that
// finds it held asks the system about the holder: a thread that has ended
// inside a call (its process ended, or a caller's "force stop" ended the
// thread alone) holds nothing, and the caller takes its place.
#pragma once
#include <windows.h>

namespace zip32 {

class SessionLock {
 public:
  // The process's lock, set up by the first use and kept until zip32j.dll is unloaded.
  static SessionLock& instance();

  // False where the page could not be made: then the lock is never taken.
  // A thread of this process holds it for the calling thread too.
  bool tryTake();
  // Lets go of it, where the calling thread holds it.
  void release();
  // Whether a thread of another process is in a call now.
  bool heldElsewhere();

  SessionLock(const SessionLock&) = delete;
  SessionLock& operator=(const SessionLock&) = delete;

 private:
  struct Page {
    volatile LONGLONG holder;  // process number << 32 | thread number, or 0
  };

  SessionLock();
  ~SessionLock();
  LONGLONG holder();
  static bool ended(LONGLONG holder);

  HANDLE mapping_ = nullptr;
  Page* page_ = nullptr;
};

}  // namespace zip32
