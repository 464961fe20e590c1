/*
 * Turns the request's patterns into the list of files to archive, then hands out readers for them
 * in order. resolveInputs splits each pattern into a literal folder and a name pattern: a plain
 * name is checked with stat, and a wild one is matched against the folder's sorted listing. Each
 * file then passes through add, which derives its entry names and refuses clashing names and names
 * too long for the headers. InputReader keeps at most one small file being read on a pool thread,
 * and open serves that file from memory once its job is waited on.
 */
#include "inputs.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>

#include "entry_name.h"
#include "entry_writer.h"
#include "faults.h"
#include "name_key.h"
#include "pattern.h"

namespace zip32 {

namespace {

// Inputs below this size are read whole ahead of their turn.
constexpr std::uint64_t kReadAhead = 1024 * 1024;

// A file's bytes read ahead, as a reader.
class MemoryReader : public FileReader {
 public:
  explicit MemoryReader(std::string bytes) : bytes_(std::move(bytes)) {}
  std::optional<std::size_t> read(void* buffer, std::size_t size) override {
    // at_ never exceeds the size, because seek clamps it, so a read at the end returns 0 bytes
    // rather than failing.
    std::size_t got = std::min(size, bytes_.size() - at_);
    std::copy_n(bytes_.data() + at_, got, static_cast<char*>(buffer));
    at_ += got;
    return got;
  }
  bool seek(std::uint64_t position) override {
    // A position past the end clamps to the end: a 10-byte buffer sought to 50 reads nothing more.
    at_ = static_cast<std::size_t>(std::min<std::uint64_t>(position, bytes_.size()));
    return true;
  }
  std::optional<std::uint64_t> size() override { return bytes_.size(); }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

}  // namespace

std::string sourceKey(const Source& source, const CodePage& codePage) {
  return source.unicodeName.empty() ? nameKey(source.name, codePage)
                                    : nameKeyOfUtf8(source.unicodeName);
}

std::vector<Source> resolveInputs(const ArchiveRequest& request, FileSystem& fileSystem,
                                  const CodePage& codePage) {
  std::vector<Source> sources;
  std::unordered_map<std::string, std::size_t> byKey;  // name key to its source
  auto add = [&](const std::string& path, const FileInfo& info) {
    EntryNames names = entryNames(path, request.junkPaths, fileSystem, codePage);
    Source source{path, names.name, info, names.unicodeName};
    if (source.name.empty()) unreadable(path, FileFault::Other);
    // Files clash by name key, not by path text. A second path that opens the same file as the
    // first (the same file named twice) is dropped quietly; any other clash fails.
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
    // A folder that cannot be listed counts as empty, so its wild pattern ends in "no file
    // matched". The sort adds matches in name order.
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
      // Folders, and entries gone since the listing, are passed over, not refused as a plain name
      // would be.
      if (!info || info->isDirectory) continue;
      add(folderPath + entry, *info);
      any = true;
    }
    if (!any) fail(ResultCode::NoFileMatched, "該当するファイルがありません: " + text);
  }
  return sources;
}

struct InputReader::Ahead {
  std::size_t index = 0;
  std::string bytes;
  bool read = false;
  FileFault fault = FileFault::Other;
  // Declared last, so it is destroyed first: with the pool job, whose destructor waits, the work
  // finishes before bytes, read and fault go away.
  std::unique_ptr<Job> job;
};

InputReader::InputReader(FileSystem& fileSystem, const std::vector<Source>& sources)
    : fileSystem_(fileSystem), sources_(sources) {
  readAhead(0);
}

InputReader::~InputReader() = default;

std::unique_ptr<FileReader> InputReader::open(std::size_t index) {
  std::unique_ptr<FileReader> file;
  // Only the index read ahead comes from memory. Any other index, or a large file, is opened now,
  // and its failure reports the system's last fault.
  if (ahead_ && ahead_->index == index) {
    ahead_->job->wait();
    std::unique_ptr<Ahead> done = std::move(ahead_);
    if (!done->read) unreadable(sources_[index].path, done->fault);
    file = std::make_unique<MemoryReader>(std::move(done->bytes));
  } else {
    file = fileSystem_.openRead(sources_[index].path);
    if (!file) unreadable(sources_[index].path);
  }
  // Started after this file is opened, so the next small file is read while the caller works on
  // this one.
  readAhead(index + 1);
  return file;
}

// Reads sources[index] on another thread, if it is small: one byte past
// the size seen before, so that a file that grew meanwhile shows it.
void InputReader::readAhead(std::size_t index) {
  if (index >= sources_.size() || sources_[index].info.size >= kReadAhead) return;
  ahead_ = std::make_unique<Ahead>();
  Ahead& ahead = *ahead_;
  ahead.index = index;
  std::string path = sources_[index].path;
  // For a 100-byte file the limit is 101: if 101 bytes arrive, the file grew since stat and the
  // reader shows it.
  std::size_t limit = static_cast<std::size_t>(sources_[index].info.size) + 1;
  // ahead lives in the heap object that ahead_, or done in open, owns until the job is waited on,
  // so the reference stays valid.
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
      // Zero bytes is the end of the file. The buffer is cut back to what arrived, which may be
      // less than the size seen before.
      if (*got == 0) break;
      filled += *got;
    }
    ahead.bytes.resize(filled);
    ahead.read = true;
  });
}

}  // namespace zip32
