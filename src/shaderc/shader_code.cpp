// Code to platform: normalisation, the target's rewrite and the folding of
// if chains whose conditions are constant numbers.
#include <cctype>
#include <string>
#include <vector>

#include "kernel/arithmetic_expression.h"
#include "kernel/engine_assert.h"
#include "shaderc/complex_xml_shader.h"
#include "shaderc/shader_targets.h"

namespace zqv {

namespace shader_code {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsOperator(char c) {
  switch (c) {
    case '!':
    case '=':
    case '+':
    case '-':
    case '/':
    case '*':
    case '<':
    case '>':
    case '^':
    case '%': return true;
    default: return false;
  }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsIdentifierChar(char c) { return IsLetter(c) || IsDigit(c) || c == '_'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// What kind of numeric literal the characters written last belong to, so the
// float-suffix and exponent rules touch numbers only.
enum class eLiteral { kNone, kDecimal, kHex };

int32_t SkipBlanks(const std::string& code, int32_t pos) {
  const int32_t size = static_cast<int32_t>(code.size());
  while (pos < size && IsBlank(code[static_cast<size_t>(pos)])) ++pos;
  return pos;
}

bool At(const std::string& code, int32_t pos, const char* word) {
  return pos >= 0 && static_cast<size_t>(pos) <= code.size() &&
         code.compare(static_cast<size_t>(pos), std::char_traits<char>::length(word), word) == 0;
}

// The normalized code so far and what the scan knows at its end.
struct sNormalizer {
  std::string out;
  char prev = '\n';
  int32_t depth = 0;
  eLiteral literal = eLiteral::kNone;
  size_t literalLength = 0;
  bool afterExponentSign = false;
};

// Blanks fold into one; a line break starts the next line indented by the
// brace depth.
void WriteBlank(sNormalizer& n, char c) {
  n.literal = eLiteral::kNone;
  n.afterExponentSign = false;
  if (c == n.prev) return;
  if (c == '\r' || c == '\n') {
    n.out += c;
    n.prev = c;
    if (c == '\n') {
      for (int32_t d = 0; d < n.depth; ++d) n.out += '\t';
      n.prev = '\t';
    }
  } else if (!cComplexXMLShader::IsDelimiter(n.prev)) {
    n.prev = ' ';  // pending: written before the next word that needs it
  }
}

// Follows the literal the character belongs to.
void TrackLiteral(sNormalizer& n, char c, bool exponentSign) {
  const char prev = n.prev;
  const bool boundaryBefore = prev == ' ' || !IsIdentifierChar(prev);
  if (exponentSign) {
    // stays decimal
  } else if (IsDigit(c)) {
    if (n.literal == eLiteral::kNone && boundaryBefore) {
      n.literal = eLiteral::kDecimal;
      n.literalLength = 0;
    }
  } else if (c == '.') {
    if (n.literal != eLiteral::kDecimal) n.literal = eLiteral::kNone;
  } else if (IsLetter(c) || c == '_') {
    if (n.literal == eLiteral::kDecimal) {
      if ((c == 'x' || c == 'X') && n.literalLength == 1 && prev == '0') {
        n.literal = eLiteral::kHex;
      } else if (c != 'e' && c != 'E' && c != 'u' && c != 'U') {
        n.literal = eLiteral::kNone;
      }
    } else if (n.literal == eLiteral::kHex && !IsHexDigit(c) && c != 'u' && c != 'U') {
      n.literal = eLiteral::kNone;
    }
  } else {
    n.literal = eLiteral::kNone;
  }
  if (n.literal != eLiteral::kNone) ++n.literalLength;
}

}  // namespace shader_code

void cComplexXMLShader::ReplaceSpans(std::string& text, const std::string& open, const std::string& close,
                                     const std::string& replacement) {
  if (open.empty()) return;
  size_t position = 0;
  while (true) {
    size_t begin = text.find(open, position);
    if (begin == std::string::npos) return;
    size_t end = text.find(close, begin + open.size());
    if (end == std::string::npos) {
      position = begin + open.size();
      continue;
    }
    text.replace(begin, end + close.size() - begin, replacement);
    position = begin + replacement.size();
  }
}

void cComplexXMLShader::NormalizeCode(std::string& code) {
  using namespace shader_code;
  ReplaceSpans(code, "//", "\n", "\n");
  ReplaceSpans(code, "/*", "*/", "");

  sNormalizer n;
  n.out.reserve(code.size() + code.size() / 4);
  for (size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '{') {
      ++n.depth;
    } else if (c == '}') {
      if (n.prev == '\t' && !n.out.empty()) n.out.pop_back();
      --n.depth;
    }

    if (IsBlank(c)) {
      WriteBlank(n, c);
      continue;
    }

    // A float suffix goes, but only at the end of a decimal literal: "v2f"
    // and "0x1f" keep their "f".
    if (c == 'f' && IsDigit(n.prev) && n.literal == eLiteral::kDecimal) continue;

    // The sign of an exponent ("1e-5") is part of the number, not an operator.
    const bool exponentSign = (c == '-' || c == '+') && n.literal == eLiteral::kDecimal &&
                              (n.prev == 'e' || n.prev == 'E') && i + 1 < code.size() && IsDigit(code[i + 1]);
    if (!exponentSign && !n.afterExponentSign) {
      if (n.prev == ' ') {
        if (!IsDelimiter(c)) n.out += ' ';
      } else if (n.prev == ',') {
        n.out += ' ';
      }
      if (IsOperator(n.prev) != IsOperator(c)) n.out += ' ';
    }
    n.afterExponentSign = exponentSign;
    TrackLiteral(n, c, exponentSign);

    n.out += c;
    n.prev = c;
  }
  code = std::move(n.out);
}

void cComplexXMLShader::SkipToMatching(const std::string& code, int32_t& cursor, char open, char close) {
  const int32_t size = static_cast<int32_t>(code.size());
  if (cursor < 0) cursor = 0;
  while (cursor < size && code[static_cast<size_t>(cursor)] != open) ++cursor;
  int32_t count = 0;
  for (; cursor < size; ++cursor) {
    char c = code[static_cast<size_t>(cursor)];
    if (c == open) {
      ++count;
    } else if (c == close) {
      if (--count == 0) return;
    }
  }
}

bool cComplexXMLShader::FindIfChain(const std::string& code, int32_t start, std::vector<sIfBranch>& chain) {
  using namespace shader_code;
  chain.clear();
  const int32_t size = static_cast<int32_t>(code.size());
  if (size == 0) return false;
  // Positions past the end stand for the last character.
  auto clamp = [size](int32_t pos) { return pos < size ? pos : size - 1; };

  int32_t pos = start < 0 ? 0 : start;
  while (true) {
    if (pos >= size) return false;
    size_t found = code.find("if", static_cast<size_t>(pos));
    if (found == std::string::npos) return false;
    char before = found == 0 ? ' ' : code[found - 1];
    if (found == 0 || IsBlank(before) || before == '}' || before == ';') {
      pos = static_cast<int32_t>(found);
      break;
    }
    pos = static_cast<int32_t>(found) + 1;
  }

  while (true) {
    sIfBranch branch;
    branch.start = pos;
    if (At(code, pos, "else")) pos = SkipBlanks(code, pos + 4);
    if (At(code, pos, "if")) {
      pos = SkipBlanks(code, pos + 2);
      branch.conditionBegin = clamp(pos);
      SkipToMatching(code, pos, '(', ')');
      branch.conditionEnd = clamp(pos);
      pos += 1;
    } else {
      branch.conditionBegin = branch.conditionEnd = clamp(pos);
    }
    pos = SkipBlanks(code, pos);
    branch.bodyBegin = clamp(pos);
    if (pos < size && code[static_cast<size_t>(pos)] == '{') {
      SkipToMatching(code, pos, '{', '}');
    } else {
      size_t semicolon = pos < size ? code.find(';', static_cast<size_t>(pos)) : std::string::npos;
      pos = semicolon == std::string::npos ? size : static_cast<int32_t>(semicolon);
    }
    branch.bodyEnd = branch.end = clamp(pos);
    pos = SkipBlanks(code, pos + 1);
    chain.push_back(branch);
    if (!At(code, pos, "else")) return true;
  }
}

void cComplexXMLShader::FoldConstantIfs(std::string& code) {
  std::vector<sIfBranch> chain;
  int32_t resume = 0;
  while (FindIfChain(code, resume, chain)) {
    const int32_t first = chain.front().start;
    const int32_t after = chain.back().end + 1;
    bool finished = false;
    for (const sIfBranch& branch : chain) {
      std::string condition = code.substr(static_cast<size_t>(branch.conditionBegin),
                                          static_cast<size_t>(branch.conditionEnd - branch.conditionBegin + 1));
      bool hasLetter = false;
      for (char c : condition) hasLetter = hasLetter || shader_code::IsLetter(c);
      if (hasLetter) {
        resume = after;
        finished = true;
        break;
      }
      bool taken = true;
      if (condition.size() >= 3) {
        ArithmeticExpression expression(condition);
        ArithmeticExpressionNode result;
        expression.Solve(result);
        taken = result.isNumber && result.value != 0.0;
      }
      if (taken) {
        std::string body = code.substr(static_cast<size_t>(branch.bodyBegin),
                                       static_cast<size_t>(branch.bodyEnd - branch.bodyBegin + 1));
        code.replace(static_cast<size_t>(first), static_cast<size_t>(after - first), body);
        resume = first + 1;
        finished = true;
        break;
      }
    }
    if (!finished) code.erase(static_cast<size_t>(first), static_cast<size_t>(after - first));
  }
}

void cComplexXMLShader::CodeToPlatform(int32_t type, std::string& code, const CXSHReplacementMap& replacements,
                                       const CXSHReplacementMap& suffixReplacements) {
  NormalizeCode(code);
  if (shader_targets::IsAnyGLSL(type)) {
    CodeToGLSL(code, replacements, suffixReplacements);
  } else {
    switch (type) {
      case SHADER_COMPILE_HLSL_9: CodeToHLSL9(code, replacements, suffixReplacements); break;
      case SHADER_COMPILE_HLSL_11: CodeToHLSL11(code, replacements, suffixReplacements); break;
      case SHADER_COMPILE_PSSL: CodeToPSSL(code, replacements, suffixReplacements); break;
      case SHADER_COMPILE_METAL: CodeToMetal(code, replacements, suffixReplacements); break;
      default: EngineAssert(false); break;
    }
  }
  FoldConstantIfs(code);
}

}  // namespace zqv
