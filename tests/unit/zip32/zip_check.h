// Test helpers: check an archive with outside readers, read files, make folders.
#pragma once
#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

namespace zip32::test {

// Runs 7-Zip, libarchive and Python's zipfile over the archive (see
// check_zip.py); empty when all is well, else what they said.
std::string checkArchive(const std::string& archive, const std::vector<std::string>& names = {});

// An entry of an encrypted archive and the file its contents must equal.
struct ExpectedEntry {
  std::string name;  // the name field, bytes of the code page
  std::string contentPath;
};

// Has 7-Zip, libarchive and (for the traditional kind) Python's zipfile
// extract every entry with the password and refuse the wrong one (see
// check_encrypted.py); empty when all is well, else what they said.
std::string checkEncryptedArchive(const std::string& archive, const std::string& password,
                                  const std::string& wrongPassword,
                                  const std::vector<ExpectedEntry>& entries);

// Bytes in lower-case hexadecimal.
std::string hex(const std::string& bytes);

std::string readFile(const std::string& path);
// Test data: words of English and Japanese (Shift-JIS) that deflate well, or noise that does not.
std::string textLike(std::size_t size, unsigned seed = 7);
std::string randomBytes(std::size_t size);
// Text and noise in turns of the given lengths, text first.
std::string textAndNoise(std::initializer_list<std::size_t> lengths);
// A raw deflate stream decoded by zlib and by libdeflate, which must agree
// and use all of it; "<zlib fails>" or "<libdeflate fails>" where one does not.
std::string inflateBoth(const std::string& stream, std::size_t size);
void writeFile(const std::string& path, const std::string& bytes);

// A fresh folder under the system's temporary folder, removed afterwards.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }  // ends in "/"
  std::vector<std::string> names() const;            // what is in it now

 private:
  std::string path_;
};

}  // namespace zip32::test
