/*
 * Helpers that test code uses to check its output from outside. Checker scripts run through the
 * shell with each argument quoted, and only their printed text decides the result. Passwords and
 * entry names go to the checkers as hexadecimal. The data makers are deterministic, so each run
 * sees the same bytes. A raw deflate stream is decoded by both zlib and libdeflate, and the
 * results must agree. Files are read and written whole, in temporary folders that are removed when
 * the folder object is destroyed.
 */
#include "zip_check.h"

#include <dirent.h>
#include <libdeflate.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>

namespace zip32::test {

namespace {

// Wraps the text in single quotes, and turns each embedded quote into close, escaped quote,
// reopen. For example, it's becomes 'it'\''s', so the shell passes it as one argument.
std::string shellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs a checker script; empty when it said "ok", else what it said.
std::string runChecker(const std::string& command) {
  // "2>&1" folds the checker's error output into what is read. pclose is the deleter, so the pipe
  // is closed on every return path.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
  if (!pipe) return "cannot run the checker";
  std::string output;
  std::array<char, 4096> buffer;
  // Reads until fread returns 0. Output longer than the buffer is collected across several reads.
  while (std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe.get()))
    output.append(buffer.data(), got);
  // Only output that is exactly "ok\n" counts as success. Any other text is handed back for the
  // test to print.
  return output == "ok\n" ? "" : output;
}

}  // namespace

std::string checkArchive(const std::string& archive, const std::vector<std::string>& names) {
  // The archive path and each expected name become separate quoted arguments after the script
  // path.
  std::string command = std::string("python3 ") + ZIP32_CHECKER + " " + shellQuote(archive);
  for (const std::string& name : names) command += " " + shellQuote(name);
  return runChecker(command);
}

std::string checkEncryptedArchive(const std::string& archive, const std::string& password,
                                  const std::string& wrongPassword,
                                  const std::vector<ExpectedEntry>& entries) {
  // The passwords are passed as hexadecimal, so any byte of the code page reaches the script
  // intact. Hex digits need no quoting.
  std::string command = std::string("python3 ") + ZIP32_ENCRYPTED_CHECKER + " " +
                        shellQuote(archive) + " " + hex(password) + " " + hex(wrongPassword);
  for (const ExpectedEntry& entry : entries)
    command += " " + shellQuote(hex(entry.name) + "=" + entry.contentPath);
  return runChecker(command);
}

// Each byte becomes two digits, high nibble first. Reading the bytes as unsigned char keeps values
// from 0x80 up non-negative, so 0xA5 gives "a5".
std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char c : bytes) {
    text += digits[c >> 4];
    text += digits[c & 15];
  }
  return text;
}

// A seeded mt19937 makes the text depend only on the size and the seed. Words are drawn until the
// size is reached, and the text is then cut, so the cut may fall inside a word.
std::string textLike(std::size_t size, unsigned seed) {
  std::string text;
  std::mt19937 random(seed);
  const char* words[] = {"archive ", "書庫 ", "file ",  "ファイル ",
                         "the ",     "圧縮 ", "data\n", "level "};
  while (text.size() < size) text += words[random() % 8];
  text.resize(size);
  return text;
}

std::string randomBytes(std::size_t size) {
  std::string bytes(size, '\0');
  // The fixed seed makes every call give the same bytes. A shorter call's result is the start of a
  // longer one.
  std::mt19937 random(11);
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

std::string textAndNoise(std::initializer_list<std::size_t> lengths) {
  std::string data;
  bool text = true;
  for (std::size_t length : lengths) {
    // Each text run is seeded with the length built so far, so the runs differ. For {100, 50,
    // 100}, the first run uses seed 0, the noise follows, and the second text run uses seed 150.
    data += text ? textLike(length, static_cast<unsigned>(data.size())) : randomBytes(length);
    text = !text;
  }
  return data;
}

// zlib must decode the stream in one Z_FINISH call into exactly size bytes. It must reach the end
// of the stream and consume all the input. libdeflate is tried only after zlib succeeds.
std::string inflateBoth(const std::string& stream, std::size_t size) {
  std::string byZlib(size, '\0');
  z_stream inflater{};
  // A negative window size selects raw deflate, with no zlib header or checksum around the stream.
  inflateInit2(&inflater, -MAX_WBITS);
  inflater.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  inflater.avail_in = static_cast<uInt>(stream.size());
  inflater.next_out = reinterpret_cast<Bytef*>(byZlib.data());
  inflater.avail_out = static_cast<uInt>(size);
  bool zlibDone = inflate(&inflater, Z_FINISH) == Z_STREAM_END && inflater.avail_in == 0 &&
                  inflater.total_out == size;
  inflateEnd(&inflater);
  if (!zlibDone) return "<zlib fails>";
  std::string byLibdeflate(size, '\0');
  libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
  std::size_t used = 0;
  // The _ex form reports how many input bytes were used. That count must equal the whole stream,
  // so trailing bytes after the final block fail the check.
  libdeflate_result result = libdeflate_deflate_decompress_ex(
      decompressor, stream.data(), stream.size(), byLibdeflate.data(), size, &used, nullptr);
  libdeflate_free_decompressor(decompressor);
  if (result != LIBDEFLATE_SUCCESS || used != stream.size() || byLibdeflate != byZlib)
    return "<libdeflate fails>";
  return byZlib;
}

std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
  // trunc discards any earlier contents. The stream state after the write reveals both a failed
  // open and a failed write.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + path);
}

// mkdtemp replaces the XXXXXX in the string's own buffer. That creates the folder and makes the
// name unique.
TempFolder::TempFolder() {
  std::string pattern = "/tmp/zip32-test-XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
  // The trailing "/" lets callers append a file name directly.
  path_ = pattern + "/";
}

TempFolder::~TempFolder() {
  std::string command = "rm -rf " + shellQuote(path_);
  // A failed removal is only reported on stderr, since a destructor must not throw.
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "cannot remove %s\n", path_.c_str());
}

std::vector<std::string> TempFolder::names() const {
  std::vector<std::string> names;
  // If the folder cannot be opened, dir is null and the loop ends at once, so the list is empty.
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(path_.c_str()), closedir);
  while (dirent* entry = dir ? readdir(dir.get()) : nullptr) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  // Sorting keeps comparisons independent of the order in which readdir returns entries.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace zip32::test
