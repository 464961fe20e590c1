/*
 * Turns a failed file call into a ZipError whose message is a prefix, chosen by the fault,
 * followed by the path. There is one table for inputs and one for the archive being written.
 * DiskFull has its own text only in the archive table. Exists, Other and any other fault fall to
 * each table's default text.
 */
#include "faults.h"

namespace zip32 {

namespace {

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

}  // namespace

// Both helpers below end here, so a caller that catches ZipError gets the result code and the
// whole message.
void fail(ResultCode code, const std::string& message) {
  throw ZipError(code, message);
}

void notWritable(const std::string& path, FileFault fault) {
  fail(ResultCode::ArchiveNotWritable, archiveFault(fault) + path);
}

void unreadable(const std::string& path, FileFault fault) {
  fail(ResultCode::InputUnreadable, inputFault(fault) + path);
}

}  // namespace zip32
