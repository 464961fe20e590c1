#include "engine.h"

#include <memory>
#include <new>
#include <unordered_set>
#include <utility>

#include "archive_output.h"
#include "entry_writer.h"
#include "faults.h"
#include "inputs.h"
#include "name_key.h"
#include "temporary_archive.h"
#include "zip_format.h"

// The update sequence: the inputs found, the old archive read, its kept
// entries and the new ones written to a temporary file, the directory and
// end records after them, the file read back and checked, and put in place.

namespace zip32 {

namespace {

// Room for the headers and the directory of a small archive, beside its data.
constexpr std::uint64_t kHeadersRoom = 64 * 1024;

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
  EntryWriter builder(request, fileSystem, codePage, progress, out, total);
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
