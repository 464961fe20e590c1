// The cryptography that archive encryption takes from the system: Windows
// CNG (bcrypt.dll) in the Windows builds, OpenSSL's libcrypto natively.
// Only the primitives are here; how the ZIP formats put them together is
// entry_cipher.*. Every call throws ZipError(ArchiveNotWritable) where the
// system cannot give what is asked.
#pragma once
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace zip32::crypto {

constexpr std::size_t kSha1Size = 20;
constexpr std::size_t kAesBlockSize = 16;
constexpr std::size_t kAes256KeySize = 32;

// Bytes from the system's cryptographic random source.
void randomBytes(unsigned char* out, std::size_t size);

// PBKDF2 (RFC 8018) with HMAC-SHA1: length bytes of key material.
std::vector<unsigned char> pbkdf2HmacSha1(const std::string& password, const unsigned char* salt,
                                          std::size_t saltSize, unsigned iterations,
                                          std::size_t length);

class HmacSha1 {
 public:
  HmacSha1(const unsigned char* key, std::size_t keySize);
  ~HmacSha1();
  HmacSha1(const HmacSha1&) = delete;
  HmacSha1& operator=(const HmacSha1&) = delete;

  void update(const unsigned char* data, std::size_t size);
  // The code of everything updated; the object is spent.
  std::array<unsigned char, kSha1Size> finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// AES with a 256-bit key as a bare block cipher: each 16-byte block
// encrypted on its own. The mode of a format is that format's business.
class Aes256 {
 public:
  explicit Aes256(const unsigned char* key);  // kAes256KeySize bytes
  ~Aes256();
  Aes256(const Aes256&) = delete;
  Aes256& operator=(const Aes256&) = delete;

  void encryptBlocks(const unsigned char* in, unsigned char* out, std::size_t blocks);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Thrown by the implementations where the system says no.
[[noreturn]] void unavailable();

}  // namespace zip32::crypto
