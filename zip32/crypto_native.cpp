// The cryptography of the native build: OpenSSL's libcrypto.
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>

#include "crypto.h"
#include "result.h"

namespace zip32::crypto {

void unavailable() {
  throw ZipError(ResultCode::ArchiveNotWritable, "暗号化の機能をシステムから得られません。");
}

namespace {
// The OpenSSL calls here return 1 on success; any other value, 0 included, is a failure.
void check(int result) {
  if (result != 1) unavailable();
}
}  // namespace

void randomBytes(unsigned char* out, std::size_t size) {
  while (size > 0) {
    // RAND_bytes counts in int, so a request larger than INT_MAX bytes goes in several pieces.
    int piece = static_cast<int>(std::min<std::size_t>(size, INT_MAX));
    check(RAND_bytes(out, piece));
    out += piece;
    size -= static_cast<std::size_t>(piece);
  }
}

std::vector<unsigned char> pbkdf2HmacSha1(const std::string& password, const unsigned char* salt,
                                          std::size_t saltSize, unsigned iterations,
                                          std::size_t length) {
  std::vector<unsigned char> key(length);
  // One call fills all length bytes with PBKDF2 over HMAC-SHA-1.
  check(PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt,
                          static_cast<int>(saltSize), static_cast<int>(iterations), EVP_sha1(),
                          static_cast<int>(length), key.data()));
  return key;
}

struct HmacSha1::State {
  EVP_MAC* mac = nullptr;
  EVP_MAC_CTX* context = nullptr;
  ~State() {
    EVP_MAC_CTX_free(context);
    EVP_MAC_free(mac);
  }
};

HmacSha1::HmacSha1(const unsigned char* key, std::size_t keySize)
    : state_(std::make_unique<State>()) {
  // HMAC is fetched as a MAC algorithm; its digest is named by a parameter given to init.
  state_->mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
  if (!state_->mac) unavailable();
  state_->context = EVP_MAC_CTX_new(state_->mac);
  if (!state_->context) unavailable();
  // The parameter wants a mutable buffer; size 0 makes OpenSSL take the string's own length.
  char digest[] = "SHA1";
  OSSL_PARAM parameters[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0), OSSL_PARAM_END};
  check(EVP_MAC_init(state_->context, key, keySize, parameters));
}

HmacSha1::~HmacSha1() = default;

void HmacSha1::update(const unsigned char* data, std::size_t size) {
  check(EVP_MAC_update(state_->context, data, size));
}

std::array<unsigned char, kSha1Size> HmacSha1::finish() {
  std::array<unsigned char, kSha1Size> code{};
  std::size_t length = 0;
  check(EVP_MAC_final(state_->context, code.data(), &length, code.size()));
  // Any length but 20 means the code is not HMAC-SHA-1's, so it is refused.
  if (length != code.size()) unavailable();
  return code;
}

struct Aes256::State {
  // Made with State, so a failed allocation shows as a null context, which the constructor checks.
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  ~State() { EVP_CIPHER_CTX_free(context); }
};

Aes256::Aes256(const unsigned char* key) : state_(std::make_unique<State>()) {
  if (!state_->context) unavailable();
  // ECB with no IV: each 16-byte block is encrypted on its own, as encryptBlocks promises.
  check(EVP_EncryptInit_ex(state_->context, EVP_aes_256_ecb(), nullptr, key, nullptr));
  // Without padding no extra block is added, and output stays as long as input.
  check(EVP_CIPHER_CTX_set_padding(state_->context, 0));
}

Aes256::~Aes256() = default;

void Aes256::encryptBlocks(const unsigned char* in, unsigned char* out, std::size_t blocks) {
  // EVP_EncryptUpdate counts bytes in int: this is the most whole blocks that fit.
  constexpr std::size_t kMostBlocks = INT_MAX / kAesBlockSize;
  while (blocks > 0) {
    std::size_t piece = std::min(blocks, kMostBlocks);
    int written = 0;
    check(EVP_EncryptUpdate(state_->context, out, &written, in,
                            static_cast<int>(piece * kAesBlockSize)));
    // With padding off, each full block comes out at once; any other count is refused.
    if (static_cast<std::size_t>(written) != piece * kAesBlockSize) unavailable();
    in += written;
    out += written;
    blocks -= piece;
  }
}

}  // namespace zip32::crypto
