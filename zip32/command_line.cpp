#include "command_line.h"

#include <optional>

namespace zip32 {

namespace {

struct Token {
  std::string text;      // the quotes taken out
  std::string raw;       // as written, quotes and all
  bool startsQuoted = false;
};

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Nullopt when a quote is left open. Neither a blank nor a quote can be the
// trail byte of a double-byte character, so bytes are enough here.
std::optional<std::vector<Token>> tokenize(const std::string& text) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    if (isBlank(text[i])) {
      ++i;
      continue;
    }
    Token token;
    token.startsQuoted = text[i] == '"';
    bool inQuote = false;
    for (; i < text.size() && (inQuote || !isBlank(text[i])); ++i) {
      token.raw += text[i];
      if (text[i] == '"') {
        inQuote = !inQuote;
      } else {
        token.text += text[i];
      }
    }
    if (inQuote) return std::nullopt;
    tokens.push_back(token);
  }
  return tokens;
}

// A password as written after -P: quoted parts keep their blanks, and
// inside quotes "" is one ". (The token's bounds are the same whichever
// way "" is read: the quote is open again after it.)
std::string passwordOf(const std::string& raw) {
  std::string password;
  bool inQuote = false;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '"') {
      password += raw[i];
    } else if (inQuote && i + 1 < raw.size() && raw[i + 1] == '"') {
      password += '"';
      ++i;
    } else {
      inQuote = !inQuote;
    }
  }
  return password;
}

// Applies one switch token ("-6", "-q", "-jq", "-P"...""); false when it is
// not one we know.
bool applySwitch(const Token& token, CommandLine& line, bool& traditional) {
  std::string body = token.text.substr(1);
  if (body.empty()) return false;
  if (body.find_first_not_of("0123456789") == std::string::npos) {
    if (body.size() != 1) return false;
    line.level = body[0] - '0';
    return true;
  }
  for (std::size_t i = 0; i < body.size(); ++i) {
    char c = body[i];
    if (c == 'q') {
      line.quiet = true;
    } else if (c == 'j') {
      line.junkPaths = true;
    } else if (c == 'T') {
      traditional = true;
    } else if (c == 'P') {  // the rest of the token is the password
      line.encryption.password = passwordOf(token.raw.substr(token.raw.find('P') + 1));
      line.encryption.method = EncryptionMethod::Aes256;
      return true;
    } else {
      return false;
    }
  }
  return true;
}

// A switch as a message may name it: never with the password that -P holds.
std::string shownSwitch(const Token& token) {
  std::size_t password = token.text.find('P');
  return password == std::string::npos ? token.text : token.text.substr(0, password + 1);
}

ParsedCommandLine failure(const std::string& error) {
  return {false, error, {}};
}

}  // namespace

ParsedCommandLine parseCommandLine(const std::string& text) {
  std::optional<std::vector<Token>> tokens = tokenize(text);
  if (!tokens) return failure("引用符が閉じていません。");
  ParsedCommandLine parsed;
  CommandLine& line = parsed.commandLine;
  bool traditional = false;
  std::size_t i = 0;
  for (; i < tokens->size() && !(*tokens)[i].startsQuoted && (*tokens)[i].text[0] == '-'; ++i) {
    if (!applySwitch((*tokens)[i], line, traditional))
      return failure("不明なスイッチです: " + shownSwitch((*tokens)[i]));
  }
  if (traditional) {
    if (line.encryption.method == EncryptionMethod::None)
      return failure("-T には -P のパスワードが必要です。");
    line.encryption.method = EncryptionMethod::Traditional;
  }
  std::string problem = encryptionProblem(line.encryption);
  if (!problem.empty()) return failure(problem);
  if (i >= tokens->size() || (*tokens)[i].text.empty())
    return failure("書庫ファイル名がありません。");
  line.archive = (*tokens)[i++].text;
  for (; i < tokens->size(); ++i) {
    if ((*tokens)[i].text.empty()) return failure("空のファイル名があります。");
    line.inputs.push_back((*tokens)[i].text);
  }
  if (line.inputs.empty()) return failure("圧縮するファイルがありません。");
  parsed.ok = true;
  return parsed;
}

}  // namespace zip32
