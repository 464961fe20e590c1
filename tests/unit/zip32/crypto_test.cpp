// The system's cryptography against the published test vectors; built
// natively (libcrypto) and for Windows (CNG, run under Wine).
#include "crypto.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zip32::crypto {
namespace {

// Turns hex text into raw bytes two digits at a time, so "0a1b" gives bytes 10 and 27. A trailing
// odd digit is dropped, because the loop needs both i and i + 1 inside the string.
std::string bytes(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

// Spells each byte as two lower-case hex digits, high nibble first, so byte 0x3d gives "3d". Lower
// case matches the expected strings in the tables below.
template <typename Bytes>
std::string hex(const Bytes& data) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : data) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Views the string's own bytes as unsigned char without copying, so the pointer is valid only
// while text lives unchanged.
const unsigned char* data(const std::string& text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

// Each row gives password, salt, iteration count and output length in bytes. The expected key is
// that many bytes in hex, so 20 bytes give 40 digits. The last row builds its strings with
// explicit lengths so that the embedded zero bytes stay inside them.
TEST(CryptoTest, Pbkdf2HmacSha1GivesTheVectorsOfRfc6070) {
  struct Case {
    std::string password, salt;
    unsigned iterations;
    std::size_t length;
    const char* key;
  } cases[] = {
      {"password", "salt", 1, 20, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
      {"password", "salt", 2, 20, "ea600e44311f192490414fa62d3027f05da0c066"},
      {"password", "salt", 4096, 20, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
      {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25,
       "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
      {std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096, 16,
       "56fa6aa75548099dcc37d7f03425e0c3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hex(pbkdf2HmacSha1(c.password, data(c.salt), c.salt.size(), c.iterations, c.length)),
              c.key)
        << c.password << " " << c.iterations;
  }
}

// Each message is fed once whole and once in 7-byte pieces, the last piece shorter: a 50-byte
// message goes as seven pieces of 7, then one of 1. Both must give the same code, so update has to
// carry its state from call to call. The 80-byte key exceeds SHA-1's 64-byte block.
TEST(CryptoTest, HmacSha1GivesTheVectorsOfRfc2202InOneOrManyPieces) {
  struct Case {
    std::string key, message;
    const char* code;
  } cases[] = {
      {std::string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
      {"Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
      {std::string(20, '\xaa'), std::string(50, '\xdd'),
       "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
      {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
  };
  for (const Case& c : cases) {
    HmacSha1 whole(data(c.key), c.key.size());
    whole.update(data(c.message), c.message.size());
    EXPECT_EQ(hex(whole.finish()), c.code) << c.message;
    HmacSha1 pieces(data(c.key), c.key.size());
    for (std::size_t at = 0; at < c.message.size(); at += 7)
      pieces.update(data(c.message) + at, std::min<std::size_t>(7, c.message.size() - at));
    EXPECT_EQ(hex(pieces.finish()), c.code) << c.message;
  }
}

// Encrypts one block under the first key, then four blocks in one call under a second key.
// encryptBlocks takes a block count, so the output must hold 16 bytes per block.
TEST(CryptoTest, Aes256GivesTheVectorsOfFips197AndSp800_38a) {
  const std::string fipsKey = bytes("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
  const std::string fipsPlain = bytes("00112233445566778899aabbccddeeff");
  std::vector<unsigned char> out(16);
  Aes256(data(fipsKey)).encryptBlocks(data(fipsPlain), out.data(), 1);
  EXPECT_EQ(hex(out), "8ea2b7ca516745bfeafc49904b496089");

  // ECB-AES256, four blocks in one call.
  const std::string key = bytes("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
  const std::string plain = bytes(
      "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
      "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
  // The four blocks of plain need 64 output bytes.
  out.assign(plain.size(), 0);
  Aes256 aes(data(key));
  aes.encryptBlocks(data(plain), out.data(), 4);
  EXPECT_EQ(hex(out),
            "f3eed1bdb5d2a03c064b5a7e3db181f8591ccb10d410ed26dc5ba74a31362870"
            "b6ed21b99ca6f4f9f153e7b1beafed1d23304b7a39f9f3ff067d8d8f9e24ecc7");
  // The same key again: no state carries from one call to the next.
  std::vector<unsigned char> again(16);
  aes.encryptBlocks(data(plain), again.data(), 1);
  EXPECT_EQ(hex(again), "f3eed1bdb5d2a03c064b5a7e3db181f8");
}

// Two 32-byte draws must differ, and the first must not be all zeros. A working source fails
// either check only by negligible chance.
TEST(CryptoTest, RandomBytesDifferFromDrawToDraw) {
  std::vector<unsigned char> first(32), second(32);
  randomBytes(first.data(), first.size());
  randomBytes(second.data(), second.size());
  EXPECT_NE(first, second);
  EXPECT_NE(first, std::vector<unsigned char>(32, 0));
}

}  // namespace
}  // namespace zip32::crypto
