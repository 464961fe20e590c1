#include "entry_cipher.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

#include "crypto.h"

namespace zip32 {

namespace {

constexpr std::size_t kTraditionalHeaderSize = 12;
constexpr std::uint16_t kEncryptedFlag = 0x0001;
constexpr std::uint16_t kAesExtraTag = 0x9901;
constexpr std::uint16_t kAesVendorVersion = 2;  // AE-2: no CRC, the code authenticates
constexpr unsigned char kAes256Strength = 3;
// Versions needed to extract: 2.0 for the traditional kind, 5.1 for AES.
constexpr std::uint16_t kTraditionalVersion = 20;
constexpr std::uint16_t kAesVersion = 51;
// Blocks of key stream made in one call to the system.
constexpr std::size_t kBatchBlocks = 4096;

void put16(std::string& out, std::uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}

const char* bytesOf(const unsigned char* data) {
  return reinterpret_cast<const char*>(data);
}

// The AE-2 extra field: version, vendor "AE", strength, the real method.
std::string aesExtraField(std::uint16_t method) {
  std::string field;
  put16(field, kAesExtraTag);
  put16(field, 7);
  put16(field, kAesVendorVersion);
  field += "AE";
  field += static_cast<char>(kAes256Strength);
  put16(field, method);
  return field;
}

// The ZIP64 choice rests on what is known before the data (the plain size,
// which the compressed data never exceeds), so that the local header written
// ahead of the data and the one written over it have the same length.
Entry encryptedFields(const Entry& plain, std::uint64_t overhead, std::uint16_t version) {
  Entry entry = plain;
  entry.flags |= kEncryptedFlag;
  entry.compressedSize += overhead;
  entry.zip64Sizes = plain.zip64Sizes || plain.uncompressedSize + overhead >= kMax32;
  entry.versionNeeded = std::max<std::uint16_t>(
      entry.versionNeeded, entry.zip64Sizes ? std::max<std::uint16_t>(version, 45) : version);
  return entry;
}

// WinZip AES-256: key, authentication key and password check from
// PBKDF2-HMAC-SHA1 over a fresh salt; AES in CTR mode with the counter
// little-endian in the block's first eight bytes, from 1; HMAC-SHA1 of the
// encrypted data, its first ten bytes after it.
class AesEntryCipher : public EntryCipher {
 public:
  explicit AesEntryCipher(const std::string& password) {
    crypto::randomBytes(salt_, kAesSaltSize);
    std::vector<unsigned char> keys =
        crypto::pbkdf2HmacSha1(password, salt_, kAesSaltSize, kAesIterations,
                               2 * crypto::kAes256KeySize + kAesVerifierSize);
    aes_ = std::make_unique<crypto::Aes256>(keys.data());
    mac_ = std::make_unique<crypto::HmacSha1>(keys.data() + crypto::kAes256KeySize,
                                              crypto::kAes256KeySize);
    verifier_.assign(bytesOf(keys.data() + 2 * crypto::kAes256KeySize), kAesVerifierSize);
    std::fill(keys.begin(), keys.end(), 0);
  }

  std::size_t headerSize() const override { return kAesSaltSize + kAesVerifierSize; }
  std::uint64_t overhead() const override { return headerSize() + kAesCodeSize; }
  bool needsCrc() const override { return false; }
  std::string header(std::uint32_t) override {
    return std::string(bytesOf(salt_), kAesSaltSize) + verifier_;
  }

  void encrypt(unsigned char* data, std::size_t size) override {
    unsigned char* start = data;
    const std::size_t total = size;
    for (; size > 0 && used_ < crypto::kAesBlockSize; --size) *data++ ^= stream_[used_++];
    while (size >= crypto::kAesBlockSize) {
      std::size_t blocks = std::min(size / crypto::kAesBlockSize, kBatchBlocks);
      makeStream(blocks);
      for (std::size_t i = 0; i < blocks * crypto::kAesBlockSize; ++i) data[i] ^= stream_[i];
      data += blocks * crypto::kAesBlockSize;
      size -= blocks * crypto::kAesBlockSize;
    }
    if (size > 0) {  // a part of a block: the rest of its stream waits for the next piece
      makeStream(1);
      for (used_ = 0; used_ < size; ++used_) data[used_] ^= stream_[used_];
    }
    mac_->update(start, total);
  }

  std::string trailer() override {
    std::array<unsigned char, crypto::kSha1Size> code = mac_->finish();
    return std::string(bytesOf(code.data()), kAesCodeSize);
  }

  Entry sealed(const Entry& plain) const override {
    Entry entry = encryptedFields(plain, overhead(), kAesVersion);
    entry.method = kAesMethod;
    entry.crc = 0;
    entry.localExtra += aesExtraField(plain.method);
    entry.centralExtra += aesExtraField(plain.method);
    return entry;
  }

 private:
  // The key stream of the next blocks, into stream_.
  void makeStream(std::size_t blocks) {
    counters_.assign(blocks * crypto::kAesBlockSize, 0);
    for (std::size_t block = 0; block < blocks; ++block) {
      std::uint64_t counter = ++counter_;
      for (std::size_t i = 0; i < 8; ++i)
        counters_[block * crypto::kAesBlockSize + i] =
            static_cast<unsigned char>(counter >> (8 * i));
    }
    stream_.resize(counters_.size());
    aes_->encryptBlocks(counters_.data(), stream_.data(), blocks);
    used_ = crypto::kAesBlockSize;
  }

  unsigned char salt_[kAesSaltSize];
  std::string verifier_;
  std::unique_ptr<crypto::Aes256> aes_;
  std::unique_ptr<crypto::HmacSha1> mac_;
  std::vector<unsigned char> counters_;
  std::vector<unsigned char> stream_;
  std::size_t used_ = crypto::kAesBlockSize;  // of the last block of stream_
  std::uint64_t counter_ = 0;
};

// The traditional kind: a 12-byte header of 11 random bytes and the CRC's
// high byte (the check of an entry without a data descriptor), encrypted
// ahead of the data.
class TraditionalEntryCipher : public EntryCipher {
 public:
  explicit TraditionalEntryCipher(const std::string& password) : cipher_(password) {
    crypto::randomBytes(random_, sizeof random_);
  }

  std::size_t headerSize() const override { return kTraditionalHeaderSize; }
  std::uint64_t overhead() const override { return kTraditionalHeaderSize; }
  bool needsCrc() const override { return true; }
  std::string header(std::uint32_t crc) override {
    unsigned char header[kTraditionalHeaderSize];
    std::copy(random_, random_ + sizeof random_, header);
    header[kTraditionalHeaderSize - 1] = static_cast<unsigned char>(crc >> 24);
    cipher_.encrypt(header, sizeof header);
    return std::string(bytesOf(header), sizeof header);
  }
  void encrypt(unsigned char* data, std::size_t size) override { cipher_.encrypt(data, size); }
  std::string trailer() override { return {}; }
  Entry sealed(const Entry& plain) const override {
    return encryptedFields(plain, overhead(), kTraditionalVersion);
  }

 private:
  TraditionalCipher cipher_;
  unsigned char random_[kTraditionalHeaderSize - 1];
};

}  // namespace

std::string encryptionProblem(const Encryption& encryption) {
  if (encryption.method == EncryptionMethod::None) return {};
  if (encryption.password.empty()) return "パスワードが空です。";
  if (encryption.method == EncryptionMethod::Aes256 &&
      encryption.password.size() > kAesMaxPassword)
    return "AES-256 のパスワードは 99 バイトまでです。";
  return {};
}

std::unique_ptr<EntryCipher> startEntryCipher(const Encryption& encryption) {
  switch (encryption.method) {
    case EncryptionMethod::Aes256:
      return std::make_unique<AesEntryCipher>(encryption.password);
    case EncryptionMethod::Traditional:
      return std::make_unique<TraditionalEntryCipher>(encryption.password);
    default:
      return nullptr;
  }
}

TraditionalCipher::TraditionalCipher(const std::string& password)
    : keys_{0x12345678u, 0x23456789u, 0x34567890u} {
  for (char c : password) update(static_cast<unsigned char>(c));
}

unsigned char TraditionalCipher::keyStream() const {
  std::uint32_t temp = (keys_[2] | 2) & 0xFFFF;
  return static_cast<unsigned char>((temp * (temp ^ 1)) >> 8);
}

void TraditionalCipher::update(unsigned char plain) {
  const z_crc_t* crcTable = get_crc_table();
  keys_[0] = crcTable[(keys_[0] ^ plain) & 0xFF] ^ (keys_[0] >> 8);
  keys_[1] = (keys_[1] + (keys_[0] & 0xFF)) * 134775813u + 1;
  keys_[2] = crcTable[(keys_[2] ^ (keys_[1] >> 24)) & 0xFF] ^ (keys_[2] >> 8);
}

void TraditionalCipher::encrypt(unsigned char* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    unsigned char plain = data[i];
    data[i] = plain ^ keyStream();
    update(plain);
  }
}

void TraditionalCipher::decrypt(unsigned char* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    data[i] ^= keyStream();
    update(data[i]);
  }
}

}  // namespace zip32
