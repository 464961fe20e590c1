// The encryption stage on its own: archives put together from what it
// gives, opened by 7-Zip, libarchive and Python's zipfile; and the
// traditional cipher against what 7-Zip wrote.
#include "entry_cipher.h"

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <zlib.h>

#include <cstdlib>

#include "file_system.h"
#include "zip_check.h"

namespace zip32 {
namespace {

using test::TempFolder;

// CRC-32 of the plain bytes, started from zlib's initial value 0. It feeds both the entry's crc
// and the cipher header, so the header is always built from the uncompressed content.
std::uint32_t crcOf(const std::string& bytes) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// Raw deflate at level 6, with no zlib wrapper. The buffer is sized to libdeflate's bound and then
// cut to the returned length. libdeflate returns 0 when the output does not fit, so the check
// fails rather than writing an empty entry.
std::string rawDeflate(const std::string& bytes) {
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(6);
  std::string out(libdeflate_deflate_compress_bound(compressor, bytes.size()), '\0');
  out.resize(libdeflate_deflate_compress(compressor, bytes.data(), bytes.size(), out.data(),
                                         out.size()));
  libdeflate_free_compressor(compressor);
  EXPECT_FALSE(out.empty());
  return out;
}

// One entry to archive: its name, its plain bytes, and whether to deflate it before encryption.
struct Content {
  std::string name;
  std::string bytes;
  bool deflated;
};

// One archive of the contents, each entry encrypted as the entry writer
// will: the header, then the data in pieces of awkward sizes, then the trailer.
std::string encryptedArchive(const std::vector<Content>& contents, const Encryption& encryption) {
  std::string archive;
  std::vector<Entry> written;
  for (const Content& content : contents) {
    // The bytes that go into the archive are encrypted in place below, so this copy must not be
    // shared.
    std::string data = content.deflated ? rawDeflate(content.bytes) : content.bytes;
    Entry plain;
    plain.name = content.name;
    plain.method = content.deflated ? kDeflated : kStored;
    plain.versionNeeded = content.deflated ? 20 : 10;
    plain.crc = crcOf(content.bytes);
    // These sizes are those before encryption. The check after the data shows that sealed() makes
    // compressedSize also count the cipher's header and trailer.
    plain.compressedSize = data.size();
    plain.uncompressedSize = content.bytes.size();
    // A fresh cipher for every entry, as the writer uses: the salt and header test below expects
    // two ciphers of one password to differ.
    std::unique_ptr<EntryCipher> cipher = startEntryCipher(encryption);
    Entry entry = cipher->sealed(plain);
    entry.localOffset = archive.size();
    // The header is derived from the CRC of the plain content, and its length must agree with
    // headerSize().
    std::string header = cipher->header(plain.crc);
    EXPECT_EQ(header.size(), cipher->headerSize());
    archive += localHeader(entry) + header;
    auto* bytes = reinterpret_cast<unsigned char*>(data.data());
    // The sizes break the data off-grid, so the cipher must carry its state across calls. The
    // stored 70001-byte noise takes 1, 15, 17, 16 and 4099 (4148 in all), then min(196613, 65853),
    // which is the final 65853 bytes.
    std::size_t pieces[] = {1, 15, 17, 16, 4099, 65536 * 3 + 5};
    // i cycles through the six sizes and the loop stops once at reaches the end. Empty data makes
    // no encrypt() call at all.
    for (std::size_t at = 0, i = 0; at < data.size(); ++i) {
      std::size_t piece = std::min(pieces[i % 6], data.size() - at);
      cipher->encrypt(bytes + at, piece);
      at += piece;
    }
    archive += data + cipher->trailer();
    EXPECT_EQ(archive.size() - entry.localOffset - localHeader(entry).size(), entry.compressedSize);
    written.push_back(entry);
  }
  // The central directory starts right after the last entry's trailer. The end records get the
  // entry count, this offset, the directory's length and an empty comment.
  std::uint64_t directory = archive.size();
  for (const Entry& entry : written) archive += centralHeader(entry);
  return archive + endRecords(written.size(), directory, archive.size() - directory, "");
}

// Each case rewrites one archive holding all five contents: empty, one byte, deflated text, stored
// noise and a non-ASCII name. checkEncryptedArchive returns "" when the readers open it with the
// password and refuse the same password with "x" appended.
TEST(EntryCipherTest, EachMethodOpensWithItsPasswordInEveryReader) {
  const std::vector<Content> contents = {
      {"empty.txt", "", false},
      {"one.txt", "x", false},
      {"text.txt", test::textLike(100000), true},
      {"noise.bin", test::randomBytes(70001), false},
      {"表データー.txt", test::textLike(3000, 3), true},
  };
  struct Case {
    EncryptionMethod method;
    std::string password;
  } cases[] = {
      {EncryptionMethod::Aes256, "secret"},
      {EncryptionMethod::Aes256, "pass \"word\" with blanks"},
      {EncryptionMethod::Aes256, "日本語のパスワード"},
      {EncryptionMethod::Aes256, std::string(kAesMaxPassword, 'p')},
      {EncryptionMethod::Traditional, "secret"},
      {EncryptionMethod::Traditional, "pass \"word\" with blanks"},
      {EncryptionMethod::Traditional, "日本語のパスワード"},
  };
  TempFolder folder;
  std::vector<test::ExpectedEntry> expected;
  for (const Content& content : contents) {
    // The expected content of each entry is kept in a file named by its index.
    std::string path = folder.path() + std::to_string(expected.size()) + ".content";
    test::writeFile(path, content.bytes);
    expected.push_back({content.name, path});
  }
  for (const Case& c : cases) {
    std::string archive = folder.path() + "encrypted.zip";
    test::writeFile(archive, encryptedArchive(contents, {c.method, c.password}));
    EXPECT_EQ(test::checkEncryptedArchive(archive, c.password, c.password + "x", expected), "")
        << c.password;
  }
}

// With the same password and CRC, the two headers still differ, so each cipher puts fresh random
// bytes into its header. A default Encryption gets no cipher at all.
TEST(EntryCipherTest, TwoEntriesOfOnePasswordShareNoSaltNorHeader) {
  for (EncryptionMethod method : {EncryptionMethod::Aes256, EncryptionMethod::Traditional}) {
    std::unique_ptr<EntryCipher> first = startEntryCipher({method, "secret"});
    std::unique_ptr<EntryCipher> second = startEntryCipher({method, "secret"});
    EXPECT_NE(first->header(0x12345678), second->header(0x12345678));
  }
  EXPECT_EQ(startEntryCipher({}), nullptr);
}

// encryptionProblem returns "" when the settings are acceptable. The check below also requires
// that the message never repeats the password.
TEST(EntryCipherTest, RefusesAnEmptyPasswordAndOneTooLongForAes) {
  struct Case {
    EncryptionMethod method;
    std::string password;
    bool fine;
  } cases[] = {
      {EncryptionMethod::None, "", true},
      {EncryptionMethod::Aes256, "", false},
      {EncryptionMethod::Traditional, "", false},
      {EncryptionMethod::Aes256, std::string(kAesMaxPassword, 'p'), true},
      {EncryptionMethod::Aes256, std::string(kAesMaxPassword + 1, 'p'), false},
      {EncryptionMethod::Traditional, std::string(300, 'p'), true},
  };
  for (const Case& c : cases) {
    std::string problem = encryptionProblem({c.method, c.password});
    EXPECT_EQ(problem.empty(), c.fine) << c.password.size();
    if (!c.password.empty()) {
      EXPECT_EQ(problem.find(c.password), std::string::npos);
    }
  }
}

// An entry just under 4 GiB outgrows the 32-bit fields with the bytes the
// encryption adds: its headers must say so from the first one on.
TEST(EntryCipherTest, SealedEntriesTakeZip64WhereTheOverheadReaches4GiB) {
  for (EncryptionMethod method : {EncryptionMethod::Aes256, EncryptionMethod::Traditional}) {
    std::unique_ptr<EntryCipher> cipher = startEntryCipher({method, "secret"});
    Entry plain;
    plain.method = kStored;
    // Stored, the encrypted size is the uncompressed size plus overhead(), which is exactly
    // kMax32. That already takes zip64, and one byte less (below) does not.
    plain.uncompressedSize = kMax32 - cipher->overhead();
    EXPECT_TRUE(cipher->sealed(plain).zip64Sizes);
    EXPECT_GE(cipher->sealed(plain).versionNeeded, 45);
    // A small compressedSize leaves the choice as it was, since the test expects the uncompressed
    // size to drive it.
    plain.compressedSize = 1000;  // deflated small: the choice stays
    EXPECT_TRUE(cipher->sealed(plain).zip64Sizes);
    plain.uncompressedSize -= 1;
    EXPECT_FALSE(cipher->sealed(plain).zip64Sizes);
    EXPECT_EQ(cipher->sealed(plain).versionNeeded, method == EncryptionMethod::Aes256 ? 51 : 20);
  }
}

// 7-Zip writes the traditional kind with the CRC's high byte last in the
// header, as this archiver checks it too: our cipher reads its entry back.
TEST(EntryCipherTest, TraditionalCipherReadsWhat7ZipWrote) {
  TempFolder folder;
  const std::string content = test::textLike(5000);
  test::writeFile(folder.path() + "plain.txt", content);
  // -mx0 stores the file, so after decryption the content follows the 12-byte header unchanged.
  // The password holds a blank and is quoted as one argument.
  std::string command = "cd '" + folder.path() +
                        "' && 7zz a -tzip -mx0 -mem=ZipCrypto '-ppass word' seven.zip plain.txt "
                        ">/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::unique_ptr<FileReader> file = systemFileSystem().openRead(folder.path() + "seven.zip");
  ASSERT_TRUE(file);
  ExistingArchive archive = readExistingArchive(*file, "seven.zip");
  ASSERT_EQ(archive.directory.entries.size(), 1u);
  const Entry& entry = archive.directory.entries[0];
  // Bit 0 of the general purpose flags marks the entry as encrypted.
  ASSERT_EQ(entry.flags & 1, 1);
  LocalHeader local = readLocalHeader(*file, entry.localOffset, "seven.zip");
  // compressedSize counts the 12-byte cipher header as well as the stored content.
  std::string data(static_cast<std::size_t>(entry.compressedSize), '\0');
  ASSERT_TRUE(file->seek(entry.localOffset + local.length));
  ASSERT_EQ(file->read(data.data(), data.size()), data.size());

  TraditionalCipher cipher("pass word");
  cipher.decrypt(reinterpret_cast<unsigned char*>(data.data()), data.size());
  EXPECT_EQ(static_cast<unsigned char>(data[11]), entry.crc >> 24);
  EXPECT_EQ(data.substr(12), content);
}

}  // namespace
}  // namespace zip32
