// The archiver's command line: switches, then the archive, then the inputs.
//   -0 .. -9   compression level (0 stores)       -q  no progress window
//   -j         store each file under its file-name part only
//   -P"..."    encrypt every new entry with AES-256 under this password
//   -T         with -P: the traditional PKWARE encryption in place of AES-256
// Blank-separated tokens; a double-quoted part keeps its blanks, and a
// token that begins with a quote is never a switch. -P takes the rest of
// its token, in which "" inside quotes stands for one ".
#pragma once
#include <string>
#include <vector>

#include "entry_cipher.h"

namespace zip32 {

struct CommandLine {
  int level = 6;
  bool quiet = false;
  bool junkPaths = false;
  Encryption encryption;
  std::string archive;
  std::vector<std::string> inputs;
};

struct ParsedCommandLine {
  bool ok = false;
  std::string error;  // what is wrong, when not ok; never the password
  CommandLine commandLine;
};

ParsedCommandLine parseCommandLine(const std::string& text);

}  // namespace zip32
