// zip32.dll: the ZIP engine behind a C call, and its version record.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "call_boundary.h"
#include "engine.h"
#include "entry_cipher.h"
#include "system_prefix.h"
#include "version.h"
#include "zip32_api.h"

namespace {

class CallbackProgress : public zip32::Progress {
 public:
  explicit CallbackProgress(const ZpArchiveRequest& request) : request_(request) {}
  bool onProgress(const std::string& name, std::uint64_t done, std::uint64_t total) override {
    return !request_.progress ||
           request_.progress(request_.context, name.c_str(), done, total) == 0;
  }

 private:
  const ZpArchiveRequest& request_;
};

// The request of a caller built before the password came: without its last fields.
constexpr std::uint32_t kRequestBeforePassword = offsetof(ZpArchiveRequest, encryption);

bool readEncryption(const ZpArchiveRequest& request, zip32::Encryption& encryption) {
  if (request.structSize < sizeof(ZpArchiveRequest)) return true;
  switch (request.encryption) {
    case ZP_ENCRYPT_NONE:
      return true;
    case ZP_ENCRYPT_AES256:
      encryption.method = zip32::EncryptionMethod::Aes256;
      break;
    case ZP_ENCRYPT_TRADITIONAL:
      encryption.method = zip32::EncryptionMethod::Traditional;
      break;
    default:
      return false;
  }
  if (!request.password) return false;
  encryption.password = request.password;
  return true;
}

zip32::Outcome archive(const ZpArchiveRequest* request) {
  const zip32::Outcome badCall{zip32::ResultCode::BadCommandLine,
                               "呼び出しの引数が正しくありません。"};
  if (!request || request->structSize < kRequestBeforePassword || !request->archive ||
      (request->inputCount > 0 && !request->inputs))
    return badCall;
  zip32::ArchiveRequest parsed;
  parsed.level = request->level;
  parsed.junkPaths = request->junkPaths != 0;
  parsed.archive = withoutSystemPrefix(request->archive);
  for (std::uint32_t i = 0; i < request->inputCount; ++i)
    parsed.patterns.push_back(withoutSystemPrefix(request->inputs[i] ? request->inputs[i] : ""));
  zip32::Encryption encryption;
  if (!readEncryption(*request, encryption)) return badCall;
  std::string problem = zip32::encryptionProblem(encryption);
  if (!problem.empty()) return {zip32::ResultCode::BadCommandLine, problem};
  // The entry writer does not encrypt yet: a password must never give an
  // archive that is not protected by it.
  if (encryption.method != zip32::EncryptionMethod::None)
    return {zip32::ResultCode::BadCommandLine, "この zip32.dll は暗号化に対応していません。"};
  CallbackProgress progress(*request);
  return zip32::makeArchive(parsed, zip32::systemFileSystem(), zip32::systemCodePage(), progress);
}

}  // namespace

extern "C" {

// Fills the version record: bytes 56, 57 and 58 are the engine's major, minor and patch.
void ZIP32_WINAPI ZpVersion(void* record) noexcept {
  if (!record) return;
  unsigned char* bytes = static_cast<unsigned char*>(record);
  std::memset(bytes, 0, ZP_VERSION_RECORD_SIZE);
  bytes[56] = zip32::kEngineMajor;
  bytes[57] = zip32::kEngineMinor;
  bytes[58] = zip32::kEnginePatch;
}

std::int32_t ZIP32_WINAPI ZpArchive(const ZpArchiveRequest* request, char* message,
                                    std::uint32_t messageSize) noexcept {
  return zip32::answerCall([request] { return archive(request); }, message, messageSize);
}
}
