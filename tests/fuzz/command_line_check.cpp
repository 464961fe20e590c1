/*
 * Checks one fuzz input as a command line and returns the first rule it breaks, or an empty string
 * when all hold. A failed parse must give an error. A successful one must give a level from 0 to
 * 9, an archive and inputs, none of them empty. It must have a password exactly when a method is
 * set, a password that encryptionProblem accepts, and a password that reads back unchanged once
 * quoted.
 */
#include "command_line.h"
#include "fuzz_checks.h"

namespace zip32::fuzz {

namespace {

// The password as a caller writes it: quoted, each " doubled.
std::string quoted(const std::string& password) {
  std::string text = "\"";
  // For example, the password a"b is written as "a""b".
  for (char c : password) text += c == '"' ? std::string("\"\"") : std::string(1, c);
  return text + "\"";
}

}  // namespace

std::string checkCommandLine(const std::uint8_t* data, std::size_t size) {
  ParsedCommandLine parsed =
      parseCommandLine(std::string(reinterpret_cast<const char*>(data), size));
  if (!parsed.ok) return parsed.error.empty() ? "a failed parse says nothing" : "";
  const CommandLine& line = parsed.commandLine;
  if (line.level < 0 || line.level > 9) return "a level outside 0 to 9";
  if (line.archive.empty() || line.inputs.empty()) return "no archive or no inputs";
  for (const std::string& input : line.inputs)
    if (input.empty()) return "an empty input";
  const Encryption& encryption = line.encryption;
  if ((encryption.method == EncryptionMethod::None) != encryption.password.empty())
    return "a password without a method, or a method without one";
  if (!encryptionProblem(encryption).empty()) return "a password accepted that is refused";
  // Whatever password was read, written back as a caller writes it, reads the same.
  if (encryption.method != EncryptionMethod::None) {
    // Only Traditional is written with -T; every other method is written with -P alone, so the
    // method must come back from that. The trailing a and b give the line an archive and an input.
    std::string method = encryption.method == EncryptionMethod::Traditional ? "-T " : "";
    ParsedCommandLine again =
        parseCommandLine(method + "-P" + quoted(encryption.password) + " a b");
    if (!again.ok || again.commandLine.encryption.password != encryption.password ||
        again.commandLine.encryption.method != encryption.method)
      return "a password that does not read back as it was written";
  }
  return "";
}

}  // namespace zip32::fuzz
