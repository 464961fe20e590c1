// zip32j.dll: the archiver's call interface. Parses the command line,
// keeps the session-wide busy flag, shows the progress window unless
// quiet, and has zip32.dll make the archive.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>
#include <vector>

#include "call_boundary.h"
#include "command_line.h"
#include "engine.h"
#include "engine_library.h"
#include "progress_window.h"
#include "result.h"
#include "session_lock.h"
#include "version.h"
#include "zip32_api.h"

namespace {

using zip32::Outcome;
using zip32::ResultCode;

// Zip calls of this process, also those made from a message pumped inside a call.
std::atomic<bool> gInCall{false};

// Holds the session's lock for one Zip call.
class RunningCall {
 public:
  // held_ is false when a live thread of another process holds the lock, when a thread of this
  // process holds it, or when the shared page could not be made. Release runs only when this call
  // took the lock.
  RunningCall() : held_(zip32::SessionLock::instance().tryTake()) {}
  ~RunningCall() {
    if (held_) zip32::SessionLock::instance().release();
  }
  RunningCall(const RunningCall&) = delete;
  RunningCall& operator=(const RunningCall&) = delete;
  bool held() const { return held_; }

 private:
  bool held_;
};

class CallFlag {
 public:
  // exchange returns the flag's old value, so only the outermost call clears it. A call made from
  // a message pumped inside another call gets busy and leaves the outer call's flag set.
  CallFlag() : first_(!gInCall.exchange(true)) {}
  ~CallFlag() {
    if (first_) gInCall = false;
  }
  CallFlag(const CallFlag&) = delete;
  CallFlag& operator=(const CallFlag&) = delete;
  bool first() const { return first_; }

 private:
  bool first_;
};

HINSTANCE thisModule() {
  HMODULE module = nullptr;
  // The address of this function finds this DLL's own module, and the unchanged reference count
  // means nothing is to be freed.
  GetModuleHandleExA(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCSTR>(&thisModule), &module);
  return module;
}

// The progress window as zip32.dll's callback reaches it. What it throws
// must not unwind through zip32.dll: it cancels the work, and Zip says why.
struct ProgressReport {
  zip32::ProgressWindow& window;
  bool failed = false;
};

std::int32_t ZIP32_WINAPI reportProgress(void* context, const char* name, std::uint64_t done,
                                         std::uint64_t total) noexcept {
  auto* report = static_cast<ProgressReport*>(context);
  try {
    // A nonzero return asks the engine to stop, as the window's update returning false does.
    return report->window.update(name ? name : "", done, total) ? 0 : 1;
  } catch (...) {
    // The exception cannot cross zip32.dll; it is only recorded here, and runEngine throws after
    // the engine returns.
    report->failed = true;
    return 1;
  }
}

std::int32_t encryptionOf(const zip32::Encryption& encryption) {
  switch (encryption.method) {
    case zip32::EncryptionMethod::Aes256:
      return ZP_ENCRYPT_AES256;
    case zip32::EncryptionMethod::Traditional:
      return ZP_ENCRYPT_TRADITIONAL;
    default:
      return ZP_ENCRYPT_NONE;
  }
}

// An engine before 1.1 would write the archive without the password.
bool engineTakesPasswords() {
  ZpVersionProc version = zip32::EngineLibrary::version();
  if (!version) return false;
  unsigned char record[ZP_VERSION_RECORD_SIZE] = {};
  version(record);
  // Bytes 56 and 57 hold the engine's major and minor numbers, as ZpVersion writes them: 1.0 gives
  // false, while 1.1 and 2.0 give true.
  return record[56] > 1 || (record[56] == 1 && record[57] >= 1);
}

Outcome runEngine(HWND owner, const zip32::CommandLine& line) {
  ZpArchiveProc archive = zip32::EngineLibrary::archive();
  if (!archive) return {ResultCode::EngineMissing, "zip32.dllを読み込めません。"};
  const bool encrypted = line.encryption.method != zip32::EncryptionMethod::None;
  // A password is never handed to an engine that would ignore it.
  if (encrypted && !engineTakesPasswords())
    return {ResultCode::EngineMissing, "zip32.dllが古く、パスワードを扱えません。"};
  std::vector<const char*> inputs;
  std::size_t longest = line.archive.size();
  for (const std::string& input : line.inputs) {
    inputs.push_back(input.c_str());
    longest = std::max(longest, input.size());
  }
  // The full structSize lets the engine read the encryption fields. The progress callback and its
  // context stay null unless the call is not quiet.
  ZpArchiveRequest request{sizeof(ZpArchiveRequest),
                           line.level,
                           line.junkPaths ? 1 : 0,
                           line.archive.c_str(),
                           static_cast<std::uint32_t>(inputs.size()),
                           inputs.data(),
                           nullptr,
                           nullptr,
                           encryptionOf(line.encryption),
                           encrypted ? line.encryption.password.c_str() : nullptr};
  // Room for a message that names any of the paths.
  std::vector<char> text(longest + 256);
  std::int32_t code;
  if (line.quiet) {
    code = archive(&request, text.data(), static_cast<std::uint32_t>(text.size()));
  } else {
    zip32::ProgressWindow window(owner, thisModule(), line.archive);
    ProgressReport report{window};
    request.progress = &reportProgress;
    request.context = &report;
    code = archive(&request, text.data(), static_cast<std::uint32_t>(text.size()));
    // The window's failure surfaces as std::bad_alloc, and only once the engine has returned.
    if (report.failed) throw std::bad_alloc();
  }
  // The engine's return value is taken as the result code, and its message as the text it wrote
  // into the buffer.
  return {static_cast<ResultCode>(code), text.data()};
}

Outcome runZip(HWND owner, const char* commandLine) {
  const Outcome busy{ResultCode::Busy, "他の圧縮処理が実行中です。"};
  // The process's flag is checked before the shared page, so a nested call never touches the
  // session lock.
  CallFlag call;
  if (!call.first()) return busy;
  RunningCall running;
  if (!running.held()) return busy;
  // A null command line is parsed as an empty one.
  zip32::ParsedCommandLine parsed = zip32::parseCommandLine(commandLine ? commandLine : "");
  if (!parsed.ok)
    return {ResultCode::BadCommandLine, "コマンドラインが正しくありません: " + parsed.error};
  return runEngine(owner, parsed.commandLine);
}

}  // namespace

extern "C" {

std::int32_t ZIP32_WINAPI Zip(void* window, const char* commandLine, char* output,
                              std::uint32_t outputSize) noexcept {
  return zip32::answerCall([&] { return runZip(static_cast<HWND>(window), commandLine); }, output,
                           outputSize);
}

std::uint16_t ZIP32_WINAPI ZipGetVersion(void) noexcept {
  return zip32::kLibraryVersion;
}

std::int32_t ZIP32_WINAPI ZipGetRunning(void) noexcept {
  // Busy when a call of this process is under way, or a live thread of another process holds the
  // lock. heldElsewhere clears a holder whose thread has ended.
  return gInCall || zip32::SessionLock::instance().heldElsewhere() ? 1 : 0;
}
}
