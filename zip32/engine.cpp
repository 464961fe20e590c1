#include "engine.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "name_key.h"
#include "parallel_deflate.h"
#include "pattern.h"
#include "raw_deflate.h"
#include "zip_format.h"

namespace zip32 {

namespace {

constexpr std::size_t kChunk = 256 * 1024;
constexpr std::size_t kOutputBuffer = 1024 * 1024;
// Room for the headers and the directory of a small archive, beside its data.
constexpr std::uint64_t kHeadersRoom = 64 * 1024;
// Entries from this size on deflate on every core.
constexpr std::uint64_t kParallelFrom = 4 * 1024 * 1024;
// Inputs below this size are read whole ahead of their turn.
constexpr std::uint64_t kReadAhead = 1024 * 1024;

[[noreturn]] void fail(ResultCode code, const std::string& message) {
  throw ZipError(code, message);
}

// What kept an input from being read or the archive from being written,
// in the user's words; by default the fault of the file call that just failed.
const char* inputFault(FileFault fault) {
  switch (fault) {
    case FileFault::NotFound:
      return "ファイルが見つかりません: ";
    case FileFault::InUse:
      return "ファイルが他のプログラムで使用中です: ";
    case FileFault::AccessDenied:
      return "ファイルへのアクセスが拒否されました: ";
    case FileFault::BadName:
      return "ファイル名が正しくないか、システムの文字コードで表せません: ";
    case FileFault::TooLong:
      return "パスが長すぎます: ";
    case FileFault::Device:
      return "デバイスは圧縮できません: ";
    default:
      return "ファイルを読み込めません: ";
  }
}

const char* archiveFault(FileFault fault) {
  switch (fault) {
    case FileFault::NotFound:
      return "書庫ファイルを置くフォルダが見つかりません: ";
    case FileFault::InUse:
      return "書庫ファイルが他のプログラムで使用中です: ";
    case FileFault::AccessDenied:
      return "書庫ファイルへの書き込みが拒否されました: ";
    case FileFault::DiskFull:
      return "ディスクの空き容量が足りません: ";
    case FileFault::BadName:
      return "書庫ファイルの名前が正しくないか、システムの文字コードで表せません: ";
    case FileFault::TooLong:
      return "書庫ファイルのパスが長すぎます: ";
    case FileFault::Device:
      return "デバイス名は書庫ファイルの名前に使えません: ";
    default:
      return "書庫ファイルに書き込めません: ";
  }
}

[[noreturn]] void notWritable(const std::string& path, FileFault fault = lastFileFault()) {
  fail(ResultCode::ArchiveNotWritable, archiveFault(fault) + path);
}

[[noreturn]] void unreadable(const std::string& path, FileFault fault = lastFileFault()) {
  fail(ResultCode::InputUnreadable, inputFault(fault) + path);
}

// A file made by createNew, or why it was not.
struct NewFile {
  std::unique_ptr<FileWriter> file;
  CreateStatus status = CreateStatus::Failed;
  FileFault fault = FileFault::Other;
};

NewFile createFile(FileSystem& fileSystem, const std::string& path) {
  NewFile made;
  made.file = fileSystem.createNew(path, made.status);
  if (!made.file) made.fault = lastFileFault();
  return made;
}

// The temporary file beside the archive; removed unless it became the
// archive. It is made on another thread where the system can, while the
// inputs are read and deflated, and first written when the archive is
// complete in memory (or the buffer full), so that a small archive reaches
// it in one write.
class TemporaryArchive {
 public:
  TemporaryArchive(FileSystem& fileSystem, const std::string& archive, const CodePage& codePage)
      : fileSystem_(fileSystem),
        archive_(archive),
        folder_(folderPart(archive, codePage)),
        seed_(static_cast<std::uint64_t>(
            std::chrono::steady_clock::now().time_since_epoch().count())),
        making_(fileSystem.start([this] { made_ = createFile(fileSystem_, candidate(0)); })) {}
  ~TemporaryArchive() {
    if (making_) {  // made, but never written
      making_.reset();
      if (made_.file) {
        made_.file.reset();
        fileSystem_.remove(candidate(0));
      }
    }
    writer_.reset();
    if (!path_.empty()) fileSystem_.remove(path_);
  }
  TemporaryArchive(const TemporaryArchive&) = delete;
  TemporaryArchive& operator=(const TemporaryArchive&) = delete;

  FileWriter& writer() {
    if (!writer_) open();
    return *writer_;
  }
  const std::string& path() const { return path_; }
  // Puts the file in the archive's place; false where it may not replace a
  // file and one is there.
  bool commit(bool replaceExisting) {
    bool moved = writer().renameOpen(archive_, replaceExisting);
    writer_.reset();
    if (!moved && !fileSystem_.rename(path_, archive_, replaceExisting)) {
      if (!replaceExisting && lastFileFault() == FileFault::Exists) return false;
      notWritable(archive_);
    }
    path_.clear();
    return true;
  }

 private:
  std::string candidate(int attempt) const {
    char name[32];
    std::snprintf(name, sizeof name, "~zip%08x.tmp",
                  static_cast<unsigned>((seed_ + attempt * 7919u) & 0xFFFFFFFFu));
    return folder_ + name;
  }
  // The file made meanwhile, or, where that name is taken, the next free one.
  void open() {
    making_->wait();
    making_.reset();
    NewFile made = std::move(made_);
    int attempt = 0;
    while (made.status == CreateStatus::Exists && ++attempt < 100)
      made = createFile(fileSystem_, candidate(attempt));
    if (made.status != CreateStatus::Created || !made.file) notWritable(archive_, made.fault);
    writer_ = std::move(made.file);
    path_ = candidate(attempt);
  }

  FileSystem& fileSystem_;
  const std::string& archive_;
  const std::string folder_;
  const std::uint64_t seed_;
  NewFile made_;
  std::unique_ptr<Job> making_;
  std::unique_ptr<FileWriter> writer_;
  std::string path_;
};

// A file's bytes read ahead, as a reader.
class MemoryReader : public FileReader {
 public:
  explicit MemoryReader(std::string bytes) : bytes_(std::move(bytes)) {}
  std::optional<std::size_t> read(void* buffer, std::size_t size) override {
    std::size_t got = std::min(size, bytes_.size() - at_);
    std::copy_n(bytes_.data() + at_, got, static_cast<char*>(buffer));
    at_ += got;
    return got;
  }
  bool seek(std::uint64_t position) override {
    at_ = static_cast<std::size_t>(std::min<std::uint64_t>(position, bytes_.size()));
    return true;
  }
  std::optional<std::uint64_t> size() override { return bytes_.size(); }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

// The inputs in turn, each opened when its entry is made; the next small
// one is read whole on another thread meanwhile (under Wine, opening,
// reading and closing a file are each a round trip to the server).
class InputReader {
 public:
  InputReader(FileSystem& fileSystem, const std::vector<Source>& sources)
      : fileSystem_(fileSystem), sources_(sources) {
    readAhead(0);
  }
  InputReader(const InputReader&) = delete;
  InputReader& operator=(const InputReader&) = delete;

  // The reader of sources[index]; throws where it cannot be opened or read.
  std::unique_ptr<FileReader> open(std::size_t index) {
    std::unique_ptr<FileReader> file;
    if (ahead_ && ahead_->index == index) {
      ahead_->job->wait();
      std::unique_ptr<Ahead> done = std::move(ahead_);
      if (!done->read) unreadable(sources_[index].path, done->fault);
      file = std::make_unique<MemoryReader>(std::move(done->bytes));
    } else {
      file = fileSystem_.openRead(sources_[index].path);
      if (!file) unreadable(sources_[index].path);
    }
    readAhead(index + 1);
    return file;
  }

 private:
  struct Ahead {
    std::size_t index = 0;
    std::string bytes;
    bool read = false;
    FileFault fault = FileFault::Other;
    std::unique_ptr<Job> job;
  };

  // Reads sources[index] on another thread, if it is small: one byte past
  // the size seen before, so that a file that grew meanwhile shows it.
  void readAhead(std::size_t index) {
    if (index >= sources_.size() || sources_[index].info.size >= kReadAhead) return;
    ahead_ = std::make_unique<Ahead>();
    Ahead& ahead = *ahead_;
    ahead.index = index;
    std::string path = sources_[index].path;
    std::size_t limit = static_cast<std::size_t>(sources_[index].info.size) + 1;
    ahead.job = fileSystem_.start([this, &ahead, path, limit] {
      std::unique_ptr<FileReader> file = fileSystem_.openRead(path);
      if (!file) {
        ahead.fault = lastFileFault();
        return;
      }
      ahead.bytes.resize(limit);
      std::size_t filled = 0;
      while (filled < limit) {
        std::optional<std::size_t> got = file->read(ahead.bytes.data() + filled, limit - filled);
        if (!got) {
          ahead.fault = lastFileFault();
          return;
        }
        if (*got == 0) break;
        filled += *got;
      }
      ahead.bytes.resize(filled);
      ahead.read = true;
    });
  }

  FileSystem& fileSystem_;
  const std::vector<Source>& sources_;
  std::unique_ptr<Ahead> ahead_;
};

// Buffered writing to the temporary archive, keeping track of the position.
// What is still in the buffer is changed there: a small archive reaches the
// file in one write, its headers written again and its tail cut in memory.
class Output {
 public:
  Output(TemporaryArchive& temporary, const std::string& path, std::uint64_t expectedSize)
      : temporary_(temporary), path_(path) {
    buffer_.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(expectedSize, kOutputBuffer)));
  }

  void write(const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    if (buffer_.size() + size > kOutputBuffer) drain();
    if (size >= kOutputBuffer) {
      if (!temporary_.writer().write(bytes, size)) notWritable(path_);
      bufferStart_ += size;
      fileSize_ = std::max(fileSize_, bufferStart_);
    } else {
      buffer_.insert(buffer_.end(), bytes, bytes + size);
    }
    position_ += size;
  }
  void write(const std::string& bytes) { write(bytes.data(), bytes.size()); }

  // Writes over what was written at an earlier position; the position stays.
  void overwrite(std::uint64_t at, const std::string& bytes) {
    if (at >= bufferStart_ && at + bytes.size() <= position_) {
      std::copy(bytes.begin(), bytes.end(), buffer_.begin() + (at - bufferStart_));
      return;
    }
    drain();
    FileWriter& file = temporary_.writer();
    if (!file.seek(at) || !file.write(bytes.data(), bytes.size()) || !file.seek(position_))
      notWritable(path_);
  }
  // Goes back to an earlier position; what comes after it is written anew.
  void rewind(std::uint64_t to) {
    if (to >= bufferStart_) {
      buffer_.resize(static_cast<std::size_t>(to - bufferStart_));
    } else {
      buffer_.clear();
      if (!temporary_.writer().seek(to)) notWritable(path_);
      bufferStart_ = to;
    }
    position_ = to;
  }
  // Ends the file at the position (cutting what a rewind left behind) and flushes it to the disk.
  void finish() {
    drain();
    FileWriter& file = temporary_.writer();
    if ((fileSize_ > position_ && !file.truncate()) || !file.flush()) notWritable(path_);
  }
  std::uint64_t position() const { return position_; }

 private:
  void drain() {
    if (!buffer_.empty() && !temporary_.writer().write(buffer_.data(), buffer_.size()))
      notWritable(path_);
    bufferStart_ += buffer_.size();
    fileSize_ = std::max(fileSize_, bufferStart_);
    buffer_.clear();
  }

  TemporaryArchive& temporary_;
  const std::string& path_;
  std::vector<char> buffer_;
  std::uint64_t bufferStart_ = 0;  // the file position of the buffer's first byte
  std::uint64_t fileSize_ = 0;     // how far the file has been written
  std::uint64_t position_ = 0;
};

// The deflate stream of the last entry, kept for the next one of the same
// level (in this call or the next): setting a stream up costs more than
// deflating a small file, and a reset one gives the same bytes.
class KeptStream {
 public:
  static std::unique_ptr<RawDeflateStream> take(int level) {
    std::unique_ptr<RawDeflateStream> stream;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (kept_ && kept_->level() == level) stream = std::move(kept_);
    }
    if (!stream || deflateReset(stream->get()) != Z_OK)
      stream = std::make_unique<RawDeflateStream>(level);
    return stream;
  }
  static void give(std::unique_ptr<RawDeflateStream> stream) {
    std::lock_guard<std::mutex> lock(mutex_);
    kept_ = std::move(stream);
  }

 private:
  static std::mutex mutex_;
  static std::unique_ptr<RawDeflateStream> kept_;
};

std::mutex KeptStream::mutex_;
std::unique_ptr<RawDeflateStream> KeptStream::kept_;

class Deflater {
 public:
  explicit Deflater(int level) : stream_(KeptStream::take(level)) {}
  ~Deflater() { KeptStream::give(std::move(stream_)); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // Feeds input (finish on the last piece) and hands each full output piece to sink.
  template <typename Sink>
  void feed(const unsigned char* data, std::size_t size, bool finish,
            std::vector<unsigned char>& out, Sink&& sink) {
    z_stream* stream = stream_->get();
    stream->next_in = const_cast<unsigned char*>(data);
    stream->avail_in = static_cast<uInt>(size);
    int result;
    do {
      stream->next_out = out.data();
      stream->avail_out = static_cast<uInt>(out.size());
      result = deflate(stream, finish ? Z_FINISH : Z_NO_FLUSH);
      if (result == Z_STREAM_ERROR) throw std::bad_alloc();
      sink(out.data(), out.size() - stream->avail_out);
    } while (stream->avail_out == 0 || (finish && result != Z_STREAM_END));
  }

 private:
  std::unique_ptr<RawDeflateStream> stream_;
};

// Whether the entry's central header will carry ZIP64 fields; the local
// header then names the same version needed.
bool needsZip64(const Entry& entry) {
  return entry.zip64Sizes || entry.localOffset >= kMax32;
}

std::uint16_t deflateFlags(int level) {
  if (level >= 8) return 2;  // maximum
  if (level == 2) return 4;  // fast
  if (level == 1) return 6;  // super fast
  return 0;
}

std::string extraField(std::uint16_t tag, const std::string& body) {
  std::string field;
  field += static_cast<char>(tag & 0xFF);
  field += static_cast<char>(tag >> 8);
  field += static_cast<char>(body.size() & 0xFF);
  field += static_cast<char>(body.size() >> 8);
  return field + body;
}

std::string le32(std::uint32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

std::uint32_t crcOf(const std::string& bytes) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// The UTC modification time (0x5455) and, for a real name that is not ASCII, the real name in
// UTF-8 (0x7075) with the CRC of the name field it stands for.
std::string extraFields(const Source& source, const CodePage& codePage) {
  // Readers take the field as a signed 32-bit count of seconds.
  std::int64_t utc = std::clamp<std::int64_t>(source.info.modifiedUtc, 0, 0x7FFFFFFFLL);
  std::string extra =
      extraField(0x5455, std::string(1, '\x01') + le32(static_cast<std::uint32_t>(utc)));
  const std::string& utf8 =
      source.unicodeName.empty() ? codePage.toUtf8(source.name) : source.unicodeName;
  if (!isAscii(utf8))
    extra += extraField(0x7075, std::string(1, '\x01') + le32(crcOf(source.name)) + utf8);
  return extra;
}

// A new entry is the file its real name names: cafe.txt, the name field of
// café.txt, must not replace an entry of the file cafe.txt.
std::string sourceKey(const Source& source, const CodePage& codePage) {
  return source.unicodeName.empty() ? nameKey(source.name, codePage)
                                    : nameKeyOfUtf8(source.unicodeName);
}

// Whether a new entry's name and extra fields fit their length fields, a ZIP64 field beside them.
bool fitsHeaders(const Source& source, const CodePage& codePage) {
  return source.name.size() <= kMaxFieldLength &&
         extraFields(source, codePage).size() + kMaxZip64FieldLength <= kMaxFieldLength;
}

class ArchiveBuilder {
 public:
  ArchiveBuilder(const ArchiveRequest& request, FileSystem& fileSystem, const CodePage& codePage,
                 Progress& progress, Output& out, std::uint64_t total)
      : request_(request),
        fileSystem_(fileSystem),
        codePage_(codePage),
        progress_(progress),
        out_(out),
        total_(total),
        // A buffer no larger than the work: memory that is not touched costs nothing to set up.
        input_(static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, total + 1))),
        // Deflate's output of a small archive needs no more than its input.
        compressed_(static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, total + 1024))) {}

  // Bytes of the old archive as they are: an entry's record, or what lies before the first one.
  void copyBytes(FileReader& archive, std::uint64_t start, std::uint64_t length,
                 const std::string& label) {
    if (!archive.seek(start)) damagedArchive(request_.archive);
    for (std::uint64_t left = length; left > 0;) {
      std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(left, input_.size()));
      std::optional<std::size_t> got = archive.read(input_.data(), piece);
      if (!got || *got == 0) damagedArchive(request_.archive);
      out_.write(input_.data(), *got);
      left -= *got;
      advance(label, *got);
    }
  }

  Entry copyEntry(const Entry& old, FileReader& archive) {
    Entry entry = old;
    entry.localOffset = out_.position();
    copyBytes(archive, old.localOffset, old.recordLength, old.name);
    return entry;
  }

  Entry addEntry(const Source& source, std::unique_ptr<FileReader> file) {
    Entry entry = newEntry(source);
    advance(source.name, 0);  // shows the name before the first piece is read
    out_.write(localHeader(entry));
    std::uint64_t dataStart = out_.position();
    std::uint64_t doneBefore = done_;
    if (entry.method == kDeflated) {
      // Asking for the cores costs a system call: small entries do not ask.
      unsigned threads = source.info.size >= kParallelFrom ? ParallelDeflate::machineThreads() : 1;
      if (threads > 1) {
        deflateParallel(entry, *file, source, threads);
      } else {
        deflateData(entry, *file, source);
      }
    }
    if (entry.method == kDeflated && entry.compressedSize >= entry.uncompressedSize) {
      // Deflate did not shrink it: store it instead, over what was written.
      if (!file->seek(0)) unreadable(source.path);
      out_.rewind(dataStart);
      done_ = doneBefore;
      entry.method = kStored;
      entry.flags = 0;
      entry.versionNeeded = needsZip64(entry) ? 45 : 10;
    }
    if (entry.method == kStored) storeData(entry, *file, source);
    out_.overwrite(entry.localOffset, localHeader(entry));
    return entry;
  }

 private:
  Entry newEntry(const Source& source) {
    Entry entry;
    entry.name = source.name;
    entry.localOffset = out_.position();
    entry.uncompressedSize = source.info.size;
    entry.zip64Sizes = source.info.size >= kMax32;
    bool deflated = request_.level > 0 && source.info.size > 0;
    entry.method = deflated ? kDeflated : kStored;
    entry.flags = deflated ? deflateFlags(request_.level) : 0;
    entry.versionNeeded = needsZip64(entry) ? 45 : deflated ? 20 : 10;
    std::uint32_t dos = dosDateTime(fileSystem_.localTime(source.info.modifiedUtc));
    entry.dosDate = static_cast<std::uint16_t>(dos >> 16);
    entry.dosTime = static_cast<std::uint16_t>(dos & 0xFFFF);
    entry.externalAttributes = source.info.attributes & 0xFF;
    entry.localExtra = extraFields(source, codePage_);
    entry.centralExtra = entry.localExtra;
    return entry;
  }

  // Reads the next piece of an input; the read size must add up to the size seen before.
  std::size_t readPiece(FileReader& file, const Source& source, std::uint64_t readSoFar) {
    return readInto(file, source, input_.data(), input_.size(), readSoFar);
  }

  std::size_t readInto(FileReader& file, const Source& source, unsigned char* buffer,
                       std::size_t size, std::uint64_t readSoFar) {
    std::optional<std::size_t> got = file.read(buffer, size);
    if (!got) unreadable(source.path);
    if (readSoFar + *got > source.info.size || (*got == 0 && readSoFar != source.info.size))
      fail(ResultCode::InputUnreadable, "読み込み中にファイルが変更されました: " + source.path);
    return *got;
  }

  void deflateParallel(Entry& entry, FileReader& file, const Source& source, unsigned threads) {
    std::uint64_t readSoFar = 0;
    auto read = [&](unsigned char* buffer, std::size_t size) {
      std::size_t filled = 0;
      while (filled < size) {
        std::size_t got = readInto(file, source, buffer + filled, size - filled, readSoFar);
        if (got == 0) break;
        filled += got;
        readSoFar += got;
      }
      return filled;
    };
    std::uint64_t written = 0;
    auto write = [&](const unsigned char* data, std::size_t size, std::size_t inputBytes) {
      out_.write(data, size);
      written += size;
      advance(source.name, inputBytes);
      return written <= entry.uncompressedSize;  // past that, storing wins
    };
    DeflateTotals totals = ParallelDeflate(request_.level, threads).run(read, write);
    entry.crc = totals.crc;
    entry.compressedSize = totals.outputSize;
  }

  void deflateData(Entry& entry, FileReader& file, const Source& source) {
    Deflater deflater(request_.level);
    std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
    std::uint64_t readSoFar = 0, written = 0;
    auto sink = [&](const unsigned char* data, std::size_t size) {
      out_.write(data, size);
      written += size;
    };
    for (;;) {
      std::size_t got = readPiece(file, source, readSoFar);
      readSoFar += got;
      crc = static_cast<std::uint32_t>(crc32(crc, input_.data(), static_cast<uInt>(got)));
      deflater.feed(input_.data(), got, got == 0, compressed_, sink);
      if (got == 0) break;
      advance(source.name, got);
      // Once the output outgrows the input, storing wins: stop early.
      if (written > entry.uncompressedSize) break;
    }
    entry.crc = crc;
    entry.compressedSize = written;
  }

  void storeData(Entry& entry, FileReader& file, const Source& source) {
    std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
    std::uint64_t readSoFar = 0;
    for (std::size_t got; (got = readPiece(file, source, readSoFar)) > 0;) {
      readSoFar += got;
      crc = static_cast<std::uint32_t>(crc32(crc, input_.data(), static_cast<uInt>(got)));
      out_.write(input_.data(), got);
      advance(source.name, got);
    }
    entry.crc = crc;
    entry.compressedSize = readSoFar;
  }

  void advance(const std::string& name, std::uint64_t bytes) {
    done_ += bytes;
    if (!progress_.onProgress(name, done_, total_)) fail(ResultCode::Cancelled, "中止しました。");
  }

  const ArchiveRequest& request_;
  FileSystem& fileSystem_;
  const CodePage& codePage_;
  Progress& progress_;
  Output& out_;
  std::uint64_t total_;
  std::uint64_t done_ = 0;
  std::vector<unsigned char> input_;
  std::vector<unsigned char> compressed_;
};

// Reads the finished file back: its central directory must list what was
// written, and every local header must agree with its central header.
void verify(FileReader& file, const std::string& path, const std::vector<Entry>& written,
            const std::string& archive) {
  try {
    CentralDirectory directory = readCentralDirectory(file, path);
    if (directory.entries.size() != written.size()) notWritable(archive, FileFault::Other);
    for (std::size_t i = 0; i < written.size(); ++i) {
      const Entry& central = directory.entries[i];
      const Entry& expected = written[i];
      LocalHeader local = readLocalHeader(file, central.localOffset, path);
      bool sameCentral = central.name == expected.name && central.crc == expected.crc &&
                         central.compressedSize == expected.compressedSize &&
                         central.uncompressedSize == expected.uncompressedSize &&
                         central.localOffset == expected.localOffset &&
                         central.method == expected.method;
      bool localAgrees =
          local.name == central.name && local.method == central.method &&
          ((central.flags & 0x08) != 0 ||
           (local.crc == central.crc && local.compressedSize == central.compressedSize &&
            local.uncompressedSize == central.uncompressedSize));
      if (!sameCentral || !localAgrees) notWritable(archive, FileFault::Other);
    }
  } catch (const ZipError& error) {
    if (error.code() == ResultCode::ArchiveDamaged) notWritable(archive, FileFault::Other);
    throw;
  }
}

}  // namespace

std::uint32_t dosDateTime(const LocalTime& time) {
  if (time.year < 1980) return (0 << 25 | 1 << 21 | 1 << 16);
  if (time.year > 2107) return (127u << 25 | 12u << 21 | 31u << 16 | 23u << 11 | 59u << 5 | 29u);
  return static_cast<std::uint32_t>((time.year - 1980) << 25 | time.month << 21 | time.day << 16 |
                                    time.hour << 11 | time.minute << 5 | time.second / 2);
}

std::vector<Source> resolveInputs(const ArchiveRequest& request, FileSystem& fileSystem,
                                  const CodePage& codePage) {
  std::vector<Source> sources;
  std::unordered_map<std::string, std::size_t> byKey;  // name key to its source
  auto add = [&](const std::string& path, const FileInfo& info) {
    EntryNames names = entryNames(path, request.junkPaths, fileSystem, codePage);
    Source source{path, names.name, info, names.unicodeName};
    if (source.name.empty()) unreadable(path, FileFault::Other);
    auto [known, added] = byKey.emplace(sourceKey(source, codePage), sources.size());
    if (!added) {
      if (fileSystem.sameFile(sources[known->second].path, path)) return;
      fail(ResultCode::BadCommandLine, "同じ名前のファイルが複数あります: " + source.name);
    }
    if (!fitsHeaders(source, codePage))
      fail(ResultCode::BadCommandLine, "名前が長すぎて書庫に入りません: " + source.name);
    sources.push_back(source);
  };
  // Patterns that share a folder list it once.
  std::unordered_map<std::string, std::vector<std::string>> listings;
  auto listing = [&](const std::string& folder) -> const std::vector<std::string>& {
    auto found = listings.find(folder);
    if (found != listings.end()) return found->second;
    std::vector<std::string> names = fileSystem.list(folder).value_or(std::vector<std::string>{});
    std::sort(names.begin(), names.end());
    return listings.emplace(folder, std::move(names)).first->second;
  };
  for (const std::string& text : request.patterns) {
    std::string folderText = folderPart(text, codePage);
    std::optional<Pattern> folder = Pattern::compile(folderText, codePage);
    std::optional<Pattern> name = Pattern::compile(leafName(text, codePage), codePage);
    if (!folder || !name) fail(ResultCode::BadCommandLine, "角括弧が閉じていません: " + text);
    if (folder->isWild())
      fail(ResultCode::BadCommandLine, "フォルダ名にワイルドカードは使えません: " + text);
    std::string folderPath = folder->literal();
    if (!name->isWild()) {
      std::string path = folderPath + name->literal();
      std::optional<FileInfo> info = fileSystem.stat(path);
      if (!info) unreadable(path);
      if (info->isDirectory) fail(ResultCode::InputUnreadable, "フォルダは圧縮できません: " + path);
      add(path, *info);
      continue;
    }
    bool any = false;
    for (const std::string& entry : listing(folderPath)) {
      if (!name->matches(entry)) continue;
      std::optional<FileInfo> info = fileSystem.stat(folderPath + entry);
      if (!info || info->isDirectory) continue;
      add(folderPath + entry, *info);
      any = true;
    }
    if (!any) fail(ResultCode::NoFileMatched, "該当するファイルがありません: " + text);
  }
  return sources;
}

namespace {

// The archive as it is before the call: open for copying from, or none.
struct OldArchive {
  std::unique_ptr<FileReader> file;
  std::optional<FileStamp> stamp;  // which file it was, and how
  ExistingArchive contents;
};

OldArchive openOldArchive(const ArchiveRequest& request, const std::vector<Source>& sources,
                          FileSystem& fileSystem) {
  OldArchive old;
  std::optional<FileInfo> existing = fileSystem.stat(request.archive);
  if (!existing) return old;
  if (existing->isDirectory)
    fail(ResultCode::ArchiveNotWritable,
         "書庫ファイルと同じ名前のフォルダがあります: " + request.archive);
  // A read-only archive stays as it is, even where the system would let a rename replace it.
  if ((existing->attributes & 0x01) != 0)
    fail(ResultCode::ArchiveNotWritable, "書庫ファイルが読み取り専用です: " + request.archive);
  for (const Source& source : sources) {
    if (fileSystem.sameFile(source.path, request.archive))
      fail(ResultCode::ArchiveIsInput, "書庫ファイル自身は圧縮できません: " + source.path);
  }
  old.file = fileSystem.openRead(request.archive);
  if (!old.file) notWritable(request.archive);
  old.stamp = old.file->stamp();
  old.contents = readExistingArchive(*old.file, request.archive);
  return old;
}

// Whether another program has put another archive in the old one's place,
// or changed it, since it was read (another session's call, another
// machine's on a share, where the session's lock reaches neither).
bool replacedMeanwhile(const OldArchive& old, const std::string& archive, FileSystem& fileSystem) {
  if (!old.stamp) return false;
  std::optional<FileStamp> now = fileSystem.stamp(archive);
  return now && *now != *old.stamp;
}

// Writes the archive (what the old one keeps, then the sources) to a
// temporary file, checks it and puts it in place: over the old archive
// where it is still the one read, or, for a new one, only where no file
// has the name yet (false otherwise).
bool writeArchive(const ArchiveRequest& request, const std::vector<Source>& sources,
                  InputReader& inputs, OldArchive& old, TemporaryArchive& temporary,
                  bool replaceExisting, FileSystem& fileSystem, const CodePage& codePage,
                  Progress& progress) {
  const ExistingArchive& contents = old.contents;
  std::unordered_set<std::string> replaced;
  std::uint64_t total = contents.prefixLength;
  for (const Source& source : sources) {
    replaced.insert(sourceKey(source, codePage));
    total += source.info.size;
  }
  std::vector<const Entry*> kept;
  for (const Entry& entry : contents.directory.entries) {
    if (replaced.count(nameKey(entry, codePage)) == 0) {
      kept.push_back(&entry);
      total += entry.recordLength;
    }
  }

  Output out(temporary, request.archive, total + kHeadersRoom);
  ArchiveBuilder builder(request, fileSystem, codePage, progress, out, total);
  // What lies before the first entry (a program stub) stays in front of them.
  if (contents.prefixLength > 0)
    builder.copyBytes(*old.file, 0, contents.prefixLength, leafName(request.archive, codePage));
  std::vector<Entry> written;
  for (const Entry* entry : kept) written.push_back(builder.copyEntry(*entry, *old.file));
  for (std::size_t i = 0; i < sources.size(); ++i)
    written.push_back(builder.addEntry(sources[i], inputs.open(i)));
  std::uint64_t directoryOffset = out.position();
  for (const Entry& entry : written) out.write(centralHeader(entry));
  std::uint64_t directorySize = out.position() - directoryOffset;
  out.write(endRecords(written.size(), directoryOffset, directorySize, contents.directory.comment));
  out.write(contents.directory.trailer);
  out.finish();
  old.file.reset();
  verify(temporary.writer(), temporary.path(), written, request.archive);
  if (replacedMeanwhile(old, request.archive, fileSystem)) return false;
  return temporary.commit(replaceExisting);
}

Outcome build(const ArchiveRequest& request, FileSystem& fileSystem, const CodePage& codePage,
              Progress& progress) {
  if (request.level < 0 || request.level > 9)
    fail(ResultCode::BadCommandLine, "圧縮レベルは 0 から 9 です。");
  if (request.archive.empty() || request.patterns.empty())
    fail(ResultCode::BadCommandLine, "コマンドラインが正しくありません。");
  std::vector<Source> sources = resolveInputs(request, fileSystem, codePage);
  // A new archive replaces nothing, an update only the archive it read:
  // where another program has put a file at its name meanwhile, or changed
  // the archive, it is made again from the archive there, so that no
  // entry is lost.
  for (bool placed = false; !placed;) {
    // The first input is read and the temporary file made on other threads
    // (in the order they are needed) while this one looks for the old archive.
    InputReader inputs(fileSystem, sources);
    TemporaryArchive temporary(fileSystem, request.archive, codePage);
    OldArchive old = openOldArchive(request, sources, fileSystem);
    placed = writeArchive(request, sources, inputs, old, temporary, old.file != nullptr, fileSystem,
                          codePage, progress);
  }
  return {ResultCode::Ok, "書庫を作成しました: " + request.archive};
}

}  // namespace

Outcome makeArchive(const ArchiveRequest& request, FileSystem& fileSystem, const CodePage& codePage,
                    Progress& progress) {
  try {
    return build(request, fileSystem, codePage, progress);
  } catch (const ZipError& error) {
    return {error.code(), error.what()};
  } catch (const std::bad_alloc&) {
    return {ResultCode::OutOfMemory, "メモリが足りません。"};
  } catch (const std::exception& error) {
    return {ResultCode::ArchiveNotWritable, std::string("書庫を作成できません: ") + error.what()};
  }
}

}  // namespace zip32
