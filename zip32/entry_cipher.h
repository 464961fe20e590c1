// The encryption of a new entry: AES-256 in the WinZip AES format, or the
// traditional PKWARE kind. A stage of the entry writer, which calls it in
// this order:
//   header(crc)  the bytes before the data;
//   encrypt()    on the data as it goes out, in place, piece by piece in order;
//   trailer()    the bytes after the data;
// and takes the entry's fields from sealed(), which says what the
// encryption changes in them (method, flags, version, extra field, CRC,
// compressed size).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "zip_format.h"

namespace zip32 {

enum class EncryptionMethod { None, Aes256, Traditional };

// The password and method of a call: every entry it writes is encrypted so.
struct Encryption {
  EncryptionMethod method = EncryptionMethod::None;
  // Bytes of the system code page as the caller gave them: what 7-Zip
  // (either method) and libarchive on Windows, and Windows' own ZIP folder
  // (the traditional kind), derive the key from.
  std::string password;
};

// What is wrong with the encryption asked for, in the user's words; empty
// when nothing is. The password is never named.
std::string encryptionProblem(const Encryption& encryption);

class EntryCipher {
 public:
  virtual ~EntryCipher() = default;
  // Bytes that header() gives, which a writer may set aside before the data
  // and fill once the data is written.
  virtual std::size_t headerSize() const = 0;
  // Bytes that header() and trailer() add to the compressed size.
  virtual std::uint64_t overhead() const = 0;
  // True where header() needs the entry's CRC (the traditional kind, whose
  // header ends in the CRC's high byte): the data then goes out plain and
  // is encrypted in place once the CRC is known, header first.
  virtual bool needsCrc() const = 0;
  virtual std::string header(std::uint32_t crc) = 0;
  virtual void encrypt(unsigned char* data, std::size_t size) = 0;
  virtual std::string trailer() = 0;
  // The entry as its headers say it, from the entry of its plain data (its
  // compression method, CRC, and the compressed size of the data alone).
  // Its sizes take ZIP64 fields where the plain size and the overhead reach
  // 4 GiB, whatever the compressed size turns out to be.
  virtual Entry sealed(const Entry& plain) const = 0;
};

// A cipher for one entry, with a fresh salt or header from the system's
// random source; null for no encryption.
std::unique_ptr<EntryCipher> startEntryCipher(const Encryption& encryption);

// The traditional PKWARE cipher (APPNOTE 6.3.x, 6.1): three keys that the
// password and then every plain byte update.
class TraditionalCipher {
 public:
  explicit TraditionalCipher(const std::string& password);
  void encrypt(unsigned char* data, std::size_t size);
  void decrypt(unsigned char* data, std::size_t size);

 private:
  unsigned char keyStream() const;
  void update(unsigned char plain);

  std::uint32_t keys_[3];
};

// The WinZip AES format's fixed parts, for AES-256.
constexpr std::uint16_t kAesMethod = 99;
constexpr std::size_t kAesSaltSize = 16;
constexpr std::size_t kAesVerifierSize = 2;
constexpr std::size_t kAesCodeSize = 10;
constexpr unsigned kAesIterations = 1000;
// 7-Zip takes no longer password for AES, whether it writes or reads.
constexpr std::size_t kAesMaxPassword = 99;

}  // namespace zip32
