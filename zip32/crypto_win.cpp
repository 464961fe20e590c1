// The cryptography of the Windows builds: CNG (bcrypt.dll). Each object
// opens the algorithm provider it needs and closes it when it goes, so
// that no handle outlives its work (nor waits for the library's unloading).
#include <windows.h>

#include <bcrypt.h>

#include <algorithm>

#include "crypto.h"
#include "result.h"

namespace zip32::crypto {

void unavailable() {
  throw ZipError(ResultCode::ArchiveNotWritable, "暗号化の機能をシステムから得られません。");
}

namespace {

// BCRYPT_SUCCESS accepts any non-negative NTSTATUS, warnings included.
void check(NTSTATUS status) {
  if (!BCRYPT_SUCCESS(status)) unavailable();
}

// CNG counts sizes in ULONG: pieces of at most this many bytes.
constexpr std::size_t kMostBytes = 0x40000000;

// CNG takes input buffers through non-const pointers; this only casts away const for them.
unsigned char* writable(const void* bytes) {
  return static_cast<unsigned char*>(const_cast<void*>(bytes));
}

class Provider {
 public:
  Provider(const wchar_t* algorithm, ULONG flags) {
    // If opening fails, check throws from the constructor, so the destructor never closes a handle
    // that was not opened.
    check(BCryptOpenAlgorithmProvider(&handle_, algorithm, nullptr, flags));
  }
  ~Provider() { BCryptCloseAlgorithmProvider(handle_, 0); }
  Provider(const Provider&) = delete;
  Provider& operator=(const Provider&) = delete;
  BCRYPT_ALG_HANDLE get() const { return handle_; }

 private:
  BCRYPT_ALG_HANDLE handle_ = nullptr;
};

}  // namespace

void randomBytes(unsigned char* out, std::size_t size) {
  for (std::size_t done = 0; done < size;) {
    ULONG piece = static_cast<ULONG>(std::min(size - done, kMostBytes));
    // A null algorithm handle with BCRYPT_USE_SYSTEM_PREFERRED_RNG uses the system's default
    // generator, fed piece by piece.
    check(BCryptGenRandom(nullptr, out + done, piece, BCRYPT_USE_SYSTEM_PREFERRED_RNG));
    done += piece;
  }
}

std::vector<unsigned char> pbkdf2HmacSha1(const std::string& password, const unsigned char* salt,
                                          std::size_t saltSize, unsigned iterations,
                                          std::size_t length) {
  // PBKDF2 needs an HMAC-flagged SHA-1 provider; it is opened for this call only and closed when
  // it goes out of scope.
  Provider hmac(BCRYPT_SHA1_ALGORITHM, BCRYPT_ALG_HANDLE_HMAC_FLAG);
  std::vector<unsigned char> key(length);
  check(BCryptDeriveKeyPBKDF2(hmac.get(), writable(password.data()),
                              static_cast<ULONG>(password.size()), writable(salt),
                              static_cast<ULONG>(saltSize), iterations, key.data(),
                              static_cast<ULONG>(length), 0));
  return key;
}

struct HmacSha1::State {
  // The provider is made before hash and destroyed after it, so the hash never outlives its
  // provider.
  Provider provider{BCRYPT_SHA1_ALGORITHM, BCRYPT_ALG_HANDLE_HMAC_FLAG};
  BCRYPT_HASH_HANDLE hash = nullptr;
  ~State() {
    if (hash) BCryptDestroyHash(hash);
  }
};

HmacSha1::HmacSha1(const unsigned char* key, std::size_t keySize)
    : state_(std::make_unique<State>()) {
  // A null object buffer of size 0 lets CNG allocate the hash object itself; passing the key makes
  // it an HMAC.
  check(BCryptCreateHash(state_->provider.get(), &state_->hash, nullptr, 0, writable(key),
                         static_cast<ULONG>(keySize), 0));
}

HmacSha1::~HmacSha1() = default;

void HmacSha1::update(const unsigned char* data, std::size_t size) {
  // BCryptHashData takes a ULONG size, so larger data goes in kMostBytes pieces.
  for (std::size_t done = 0; done < size;) {
    ULONG piece = static_cast<ULONG>(std::min(size - done, kMostBytes));
    check(BCryptHashData(state_->hash, writable(data + done), piece, 0));
    done += piece;
  }
}

std::array<unsigned char, kSha1Size> HmacSha1::finish() {
  std::array<unsigned char, kSha1Size> code{};
  // Exactly SHA-1's 20 bytes are asked for.
  check(BCryptFinishHash(state_->hash, code.data(), static_cast<ULONG>(code.size()), 0));
  return code;
}

struct Aes256::State {
  // Member order again: the key is destroyed in the destructor body, before its provider closes.
  Provider provider{BCRYPT_AES_ALGORITHM, 0};
  BCRYPT_KEY_HANDLE key = nullptr;
  ~State() {
    if (key) BCryptDestroyKey(key);
  }
};

Aes256::Aes256(const unsigned char* key) : state_(std::make_unique<State>()) {
  // The chaining mode is set on the provider before the key is made, so the key uses ECB. The size
  // counts the terminating wide null.
  check(BCryptSetProperty(state_->provider.get(), BCRYPT_CHAINING_MODE,
                          writable(BCRYPT_CHAIN_MODE_ECB), sizeof BCRYPT_CHAIN_MODE_ECB, 0));
  check(BCryptGenerateSymmetricKey(state_->provider.get(), &state_->key, nullptr, 0,
                                   writable(key), static_cast<ULONG>(kAes256KeySize), 0));
}

Aes256::~Aes256() = default;

void Aes256::encryptBlocks(const unsigned char* in, unsigned char* out, std::size_t blocks) {
  // Pieces of kMostBytes keep whole blocks, since it is a multiple of 16.
  const std::size_t size = blocks * kAesBlockSize;
  for (std::size_t done = 0; done < size;) {
    ULONG piece = static_cast<ULONG>(std::min(size - done, kMostBytes));
    ULONG written = 0;
    // No IV and no padding flag: plain ECB on whole blocks, so output is as long as input.
    check(BCryptEncrypt(state_->key, writable(in + done), piece, nullptr, nullptr, 0,
                        out + done, piece, &written, 0));
    // Any shorter output is refused.
    if (written != piece) unavailable();
    done += piece;
  }
}

}  // namespace zip32::crypto
