// What kept an input from being read or the archive from being written, in
// the user's words, thrown as a ZipError that makeArchive answers with.
#pragma once
#include <string>

#include "file_system.h"
#include "result.h"

namespace zip32 {

[[noreturn]] void fail(ResultCode code, const std::string& message);

// The archive at path cannot be written; by default for the fault of the
// file call that just failed.
[[noreturn]] void notWritable(const std::string& path, FileFault fault = lastFileFault());

// The input at path cannot be read; by default for the fault of the file
// call that just failed.
[[noreturn]] void unreadable(const std::string& path, FileFault fault = lastFileFault());

}  // namespace zip32
