#include "entry_writer.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <optional>

#include "faults.h"
#include "parallel_deflate.h"

namespace zip32 {

namespace {

// Copying and storing go through a buffer of this size.
constexpr std::size_t kChunk = 256 * 1024;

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
  return libdeflate_crc32(0, bytes.data(), bytes.size());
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

void setStored(Entry& entry) {
  entry.method = kStored;
  entry.flags = 0;
  entry.versionNeeded = needsZip64(entry) ? 45 : 10;
}

}  // namespace

// Whether a new entry's name and extra fields fit their length fields, a ZIP64 field beside them.
bool fitsHeaders(const Source& source, const CodePage& codePage) {
  return source.name.size() <= kMaxFieldLength &&
         extraFields(source, codePage).size() + kMaxZip64FieldLength <= kMaxFieldLength;
}

std::uint32_t dosDateTime(const LocalTime& time) {
  if (time.year < 1980) return (0 << 25 | 1 << 21 | 1 << 16);
  if (time.year > 2107) return (127u << 25 | 12u << 21 | 31u << 16 | 23u << 11 | 59u << 5 | 29u);
  return static_cast<std::uint32_t>((time.year - 1980) << 25 | time.month << 21 | time.day << 16 |
                                    time.hour << 11 | time.minute << 5 | time.second / 2);
}

EntryWriter::EntryWriter(const ArchiveRequest& request, FileSystem& fileSystem,
                         const CodePage& codePage, Progress& progress, Output& out,
                         std::uint64_t total)
    : request_(request),
      fileSystem_(fileSystem),
      codePage_(codePage),
      progress_(progress),
      out_(out),
      total_(total),
      // A buffer no larger than the work: memory that is not touched costs nothing to set up.
      buffer_(static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, total + 1))) {}

void EntryWriter::copyBytes(FileReader& archive, std::uint64_t start, std::uint64_t length,
                            const std::string& label) {
  if (!archive.seek(start)) damagedArchive(request_.archive);
  for (std::uint64_t left = length; left > 0;) {
    std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer_.size()));
    std::optional<std::size_t> got = archive.read(buffer_.data(), piece);
    if (!got || *got == 0) damagedArchive(request_.archive);
    out_.write(buffer_.data(), *got);
    left -= *got;
    advance(label, *got);
  }
}

Entry EntryWriter::copyEntry(const Entry& old, FileReader& archive) {
  Entry entry = old;
  entry.localOffset = out_.position();
  copyBytes(archive, old.localOffset, old.recordLength, old.name);
  return entry;
}

Entry EntryWriter::addEntry(const Source& source, std::unique_ptr<FileReader> file) {
  Entry entry = newEntry(source);
  advance(source.name, 0);  // shows the name before the first piece is read
  out_.write(localHeader(entry));
  std::uint64_t dataStart = out_.position();
  std::uint64_t doneBefore = done_;
  if (entry.method == kStored) {
    storeData(entry, *file, source);
  } else {
    deflateData(entry, *file, source);
    if (entry.method == kDeflated && entry.compressedSize >= entry.uncompressedSize) {
      // Pieces deflate hardly shrank, among stored ones: no smaller than
      // the data itself, so stored instead, read again.
      if (!file->seek(0)) unreadable(source.path);
      out_.rewind(dataStart);
      done_ = doneBefore;
      setStored(entry);
      storeData(entry, *file, source);
    }
  }
  out_.overwrite(entry.localOffset, localHeader(entry));
  return entry;
}

Entry EntryWriter::newEntry(const Source& source) {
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

// The data in pieces, each deflated and checked or stored, joined into one
// deflate stream. Stored pieces are written as they are while no piece
// before them deflated: where none does, the entry is stored, its data
// read once.
void EntryWriter::deflateData(Entry& entry, FileReader& file, const Source& source) {
  const std::uint64_t dataStart = out_.position();
  std::uint64_t readSoFar = 0;
  auto read = [&](unsigned char* buffer, std::size_t size) {
    for (std::size_t filled = 0; filled < size;) {
      std::size_t got = readInto(file, source, buffer + filled, size - filled, readSoFar);
      filled += got;
      readSoFar += got;
    }
  };
  std::uint32_t crc = 0;
  bool raw = true;
  auto write = [&](const Piece& piece) {
    crc = static_cast<std::uint32_t>(
        crc32_combine(crc, piece.result.crc, static_cast<z_off_t>(piece.size)));
    writePiece(piece, dataStart, raw);
    advance(source.name, piece.size);
  };
  try {
    const std::uint64_t size = source.info.size;
    auto waiting = [&] { advance(source.name, 0); };  // the work goes on: the window shows it
    ParallelDeflate(fileSystem_, request_.level)
        .run(size, ParallelDeflate::pieceSize(size), read, write, waiting);
  } catch (const CorruptPiece&) {
    fail(ResultCode::ArchiveNotWritable,
         "圧縮したデータが元のデータと一致しません: " + source.path);
  }
  unsigned char more;
  readInto(file, source, &more, 1, readSoFar);  // nothing more: the file has not grown
  entry.crc = crc;
  entry.compressedSize = out_.position() - dataStart;
  if (raw) setStored(entry);
}

void EntryWriter::writePiece(const Piece& piece, std::uint64_t dataStart, bool& raw) {
  if (piece.result.size > 0) {
    if (raw && out_.position() > dataStart) out_.storeAsBlocks(dataStart);
    raw = false;
    out_.write(piece.output, piece.result.size);
    return;
  }
  if (raw) {
    out_.write(piece.input, piece.size);
    return;
  }
  for (std::size_t at = 0; at < piece.size; at += kMaxStoredBlock) {
    std::size_t block = std::min(kMaxStoredBlock, piece.size - at);
    unsigned char header[kStoredHeaderSize];
    storedBlockHeader(block, piece.last && at + block == piece.size, header);
    out_.write(header, sizeof header);
    out_.write(piece.input + at, block);
  }
}

void EntryWriter::storeData(Entry& entry, FileReader& file, const Source& source) {
  std::uint32_t crc = 0;
  std::uint64_t readSoFar = 0;
  for (std::size_t got;
       (got = readInto(file, source, buffer_.data(), buffer_.size(), readSoFar)) > 0;) {
    readSoFar += got;
    crc = libdeflate_crc32(crc, buffer_.data(), got);
    out_.write(buffer_.data(), got);
    advance(source.name, got);
  }
  entry.crc = crc;
  entry.compressedSize = readSoFar;
}

// Reads the next bytes of an input; what is read must add up to the size seen before.
std::size_t EntryWriter::readInto(FileReader& file, const Source& source, unsigned char* buffer,
                                  std::size_t size, std::uint64_t readSoFar) {
  std::optional<std::size_t> got = file.read(buffer, size);
  if (!got) unreadable(source.path);
  if (readSoFar + *got > source.info.size || (*got == 0 && readSoFar != source.info.size))
    fail(ResultCode::InputUnreadable, "読み込み中にファイルが変更されました: " + source.path);
  return *got;
}

void EntryWriter::advance(const std::string& name, std::uint64_t bytes) {
  done_ += bytes;
  if (!progress_.onProgress(name, done_, total_)) fail(ResultCode::Cancelled, "中止しました。");
}

}  // namespace zip32
