#include "entry_name.h"

#include <vector>

namespace zip32 {

namespace {

bool isDelimiter(char c) {
  return c == '\\' || c == '/';
}

// UTF-8 cut as a code page without lead bytes: no byte of a character
// beyond ASCII is a delimiter.
class Utf8Text final : public CodePage {
 public:
  bool isLeadByte(unsigned char) const override { return false; }
  std::string toUtf8(const std::string& text) const override { return text; }
  std::string fromUtf8(const std::string& utf8) const override { return utf8; }
};

std::string lowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// A name as the system reads it in a path: the last one without its
// trailing dots and blanks, one before it without a trailing dot (a.txt.
// opens a.txt); "." and ".." stay.
std::string asTheSystemReads(std::string name, bool last) {
  if (name == "." || name == "..") return name;
  if (!last) {
    if (!name.empty() && name.back() == '.') name.pop_back();
    return name;
  }
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
  return name;
}

// Whether the text ends in a lead byte with no byte after it: no whole
// character, which the system reads as some other.
bool endsInBrokenCharacter(const std::string& text, const CodePage& codePage) {
  std::size_t i = 0;
  while (i < text.size() && i + codePage.charLength(text, i) < text.size())
    i += codePage.charLength(text, i);
  return i + 1 == text.size() && codePage.isLeadByte(static_cast<unsigned char>(text[i]));
}

std::string withoutBrokenCharacter(std::string text, const CodePage& codePage) {
  if (endsInBrokenCharacter(text, codePage)) text.pop_back();
  return text;
}

}  // namespace

std::string entryName(const std::string& path, bool junkPaths, const CodePage& codePage) {
  if (junkPaths) return asTheSystemReads(leafName(path, codePage), true);
  std::vector<std::string> parts;
  std::string part;
  std::size_t start = path.size() >= 2 && path[1] == ':' ? 2 : 0;
  auto endPart = [&](bool last) {
    part = asTheSystemReads(part, last);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    part.clear();
  };
  for (std::size_t i = start; i < path.size();) {
    std::size_t length = codePage.charLength(path, i);
    if (length == 1 && isDelimiter(path[i])) {
      endPart(false);
    } else {
      part += path.substr(i, length);
    }
    i += length;
  }
  endPart(true);
  std::string name;
  for (const std::string& p : parts) name += (name.empty() ? "" : "/") + p;
  return name;
}

// Short names carry a "~" (CAFE~1.TXT, CAF_~CRT.TXT), so only a path with
// one is looked up (a look-up can cost a search of each folder), and one
// that ends in no whole character, whose name is what the system reads for
// it. A name given in another letter case is the file's name all the same.
EntryNames entryNames(const std::string& path, bool junkPaths, FileSystem& fileSystem,
                      const CodePage& codePage) {
  const bool broken = endsInBrokenCharacter(path, codePage);
  EntryNames names{entryName(path, junkPaths, codePage), ""};
  if (broken) names.name = withoutBrokenCharacter(names.name, codePage);
  names.unicodeName = codePage.toUtf8(names.name);
  if (!broken && path.find('~') == std::string::npos) return names;
  if (std::optional<std::string> real = fileSystem.trueName(path)) {
    std::string realName = entryName(*real, junkPaths, Utf8Text());
    if (!realName.empty() && lowerAscii(realName) != lowerAscii(names.unicodeName))
      names = {codePage.fromUtf8(realName), realName};
  }
  return names;
}

}  // namespace zip32
