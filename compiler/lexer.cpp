/*
 * Turns the text in cc.input into tokens, one for each NextToken call, and carries out directives
 * on the way. Characters are read through Get, and a helper that has read one too many gives it
 * back through Unget, so cc.pos and cc.line move together. ReadIdentifier leaves its result in
 * cc.identifier, which names and directives share, so a name that must last is copied by KeepName.
 * Bad literals, overlong names and unknown directives are reported and reading goes on; an
 * unclosed comment is fatal.
 */
#include <cstring>

#include "compiler/compilation.h"
#include "platform/codepage.h"

namespace cuecomp {

namespace {

constexpr int32_t kEnd = -1;
constexpr size_t kIdentifierLength = 32;

struct Keyword {
  const char* text;
  int32_t code;
};
constexpr Keyword kKeywords[] = {
    {"if", kIf},         {"else", kElse},     {"while", kWhile},   {"for", kFor},
    {"do", kDo},         {"break", kBreak},   {"continue", kContinue},
    {"switch", kSwitch}, {"case", kCase},     {"default", kDefault},
    {"return", kReturn}, {"goto", kGoto},     {"sizeof", kSizeof}, {"int", kInt},
    {"char", kChar},     {"var", kVar},       {"string", kString}, {"extern", kExtern},
};

int Get(Compilation& cc) {
  if (cc.pos >= cc.input.size()) {
    ++cc.pos;  // so that a push-back of the end stays at the end
    return kEnd;
  }
  // The cast keeps bytes from 0x80 up positive: byte 0xFF is read as 255 and can't be taken for
  // kEnd, which is -1.
  const int c = static_cast<unsigned char>(cc.input[cc.pos++]);
  if (c == '\n') ++cc.line;
  return c;
}

// c must be the character Get has just returned, since it alone tells whether a newline's count in
// cc.line has to be undone.
void Unget(Compilation& cc, int c) {
  if (cc.pos == 0) return;
  --cc.pos;
  if (c == '\n') --cc.line;
}

bool IsLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
int DigitValue(int c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  // 99 is above every base in use, so kEnd and punctuation end the digit loops without a check of
  // their own.
  return 99;
}
void SkipBlanks(Compilation& cc) {
  int c;
  while ((c = Get(cc)) == ' ' || c == '\t') {
  }
  Unget(cc, c);
}

// One character of a literal after its backslash.
int Escape(Compilation& cc) {
  int c = Get(cc);
  switch (c) {
    case 'a': return 7;
    case 'b': return 8;
    case 'f': return 12;
    case 'n': return 10;
    case 'r': return 13;
    case 't': return 9;
    case 'v': return 11;
    // Takes at most two hexadecimal digits: \x41 gives 4 * 16 + 1 = 65, and with no digit the
    // value is 0.
    case 'x': {
      int value = 0;
      for (int i = 0; i < 2; ++i) {
        c = Get(cc);
        if (DigitValue(c) >= 16) {
          Unget(cc, c);
          break;
        }
        value = value * 16 + DigitValue(c);
      }
      return value;
    }
    default:
      break;
  }
  if (c >= '0' && c <= '7') {
    int value = c - '0';
    for (int i = 0; i < 2; ++i) {
      c = Get(cc);
      if (c < '0' || c > '7') {
        Unget(cc, c);
        break;
      }
      value = value * 8 + c - '0';
    }
    return value;
  }
  return c;
}

// A string literal's bytes after its opening quote. A double-byte character is taken whole, so
// its trail byte is never a backslash or a quote.
std::string ReadString(Compilation& cc) {
  std::string text;
  for (;;) {
    int c = Get(cc);
    if (c == '"') break;
    if (c == kEnd || c == '\n') {
      Unget(cc, c);
      ReportError(cc, "' ERROR");
      break;
    }
    if (c == '\\') {
      const int next = Get(cc);
      // A backslash at the end of a line joins it to the next: both characters are dropped, but
      // Get has already counted the newline.
      if (next == '\n') continue;
      Unget(cc, next);
      c = Escape(cc);
      if (c == kEnd) {
        Unget(cc, c);
        ReportError(cc, "' ERROR");
        break;
      }
    } else if (platform::codepage::IsLeadByte(static_cast<unsigned char>(c))) {
      const int trail = Get(cc);
      if (trail == kEnd || trail == '\n') {
        // A lead byte with nothing to pair with is kept alone; the next turn of the loop meets the
        // newline or end and reports it.
        Unget(cc, trail);
      } else {
        text += static_cast<char>(c);
        c = trail;
      }
    }
    text += static_cast<char>(c);
  }
  return text;
}

void ReadIdentifier(Compilation& cc, int first) {
  cc.identifier.assign(1, static_cast<char>(first));
  bool reported = false;
  int c;
  while (IsLetter(c = Get(cc)) || IsDigit(c)) {
    // Characters past the limit are still read, or the rest of a long name would come out as a
    // second token.
    if (cc.identifier.size() < kIdentifierLength) {
      cc.identifier += static_cast<char>(c);
    } else if (!reported) {
      ReportError(cc, "IDENTIFIER ERROR");
      reported = true;
    }
  }
  Unget(cc, c);
}

// The line number (32-bit wrap) and an optional quoted file name.
void LineDirective(Compilation& cc) {
  uint32_t number = 0;
  int c;
  while (IsDigit(c = Get(cc))) number = number * 10 + static_cast<uint32_t>(c - '0');
  Unget(cc, c);
  cc.line = static_cast<int32_t>(number);
  SkipBlanks(cc);
  if (Get(cc) == '"') cc.fileName = ReadString(cc);
}

void Directive(Compilation& cc) {
  SkipBlanks(cc);
  int c = Get(cc);
  if (IsDigit(c)) {
    Unget(cc, c);
    LineDirective(cc);
    return;
  }
  if (!IsLetter(c)) {
    Unget(cc, c);
    return;
  }
  ReadIdentifier(cc, c);
  if (cc.identifier == "line") {
    SkipBlanks(cc);
    c = Get(cc);
    Unget(cc, c);
    if (!IsDigit(c)) {
      ReportError(cc, "#line ERROR");
      return;
    }
    LineDirective(cc);
  } else if (cc.identifier == "pragma" || cc.identifier == "p") {
    while ((c = Get(cc)) != '\n' && c != kEnd) {
    }
  } else {
    ReportError(cc, "# ERROR");
  }
}

}  // namespace

// Each call stores a new copy without looking for an equal one, so names must be compared by
// content, not by pointer. The pointer lasts no longer than the stored string.
const char* KeepName(Compilation& cc, std::string_view name) {
  return cc.names.emplace_back(name).c_str();
}

int32_t NextToken(Compilation& cc, Value& value) {
  value = Value();
  for (;;) {
    int c = Get(cc);
    while (c == ' ' || c == '\t' || c == '\n') c = Get(cc);
    if (c == kEnd) return kEnd;
    if (IsLetter(c)) {
      ReadIdentifier(cc, c);
      for (const Keyword& k : kKeywords)
        if (cc.identifier == k.text) return k.code;
      value.name = KeepName(cc, cc.identifier);
      return kIdentifier;
    }
    if (IsDigit(c)) {
      int base = 10;
      // A leading 0 selects base 8 and a following x base 16: 017 gives 15 and 0x1F gives 31. The
      // 0 adds nothing to the number, so reading goes on after it.
      if (c == '0') {
        base = 8;
        c = Get(cc);
        if (c == 'x' || c == 'X') {
          base = 16;
          c = Get(cc);
        }
      }
      // Unsigned arithmetic wraps at 32 bits, so 4294967295 becomes -1 in value.second.
      uint32_t number = 0;
      while (DigitValue(c) < base) {
        number = number * static_cast<uint32_t>(base) + static_cast<uint32_t>(DigitValue(c));
        c = Get(cc);
      }
      Unget(cc, c);
      value.word = kIntConstant;
      value.second = static_cast<int32_t>(number);
      return kConstant;
    }
    value.word = c;  // the operator character
    switch (c) {
      case '\'': {
        c = Get(cc);
        if (c == '\\') c = Escape(cc);
        const int close = Get(cc);
        if (close != '\'') {
          Unget(cc, close);
          ReportError(cc, "' ERROR");
        }
        value.word = kCharConstant;
        // Sign-extended from 8 bits: '\xFF' gives -1, not 255.
        value.second = static_cast<int8_t>(c);
        return kConstant;
      }
      case '"': {
        // The token carries only this label, the key of the text in cc.strings. Equal strings get
        // separate labels.
        const int32_t number = cc.nextLabel++;
        cc.strings[number] = ReadString(cc);
        value.word = kStringConstant;
        value.second = number;
        return kConstant;
      }
      case '/':
        c = Get(cc);
        if (c == '*') {
          int previous = 0;
          for (;;) {
            c = Get(cc);
            // At the end Get keeps returning kEnd, so this loop relies on FatalError not
            // returning.
            if (c == kEnd) FatalError(cc, "EOF ERROR\n");
            if (previous == '*' && c == '/') break;
            previous = c;
          }
          continue;
        }
        if (c == '=') return kAssignop;
        Unget(cc, c);
        return kMulop;
      case '#':
        Directive(cc);
        continue;
      case '+':
      case '-': {
        const int next = Get(cc);
        if (next == c) return kIncop;
        if (next == '=') return kAssignop;
        Unget(cc, next);
        return kAddop;
      }
      case '*':
      case '%':
      case '^': {
        const int next = Get(cc);
        if (next == '=') return kAssignop;
        Unget(cc, next);
        // * and ^ come back as their own tokens, whereas % shares kMulop with / and is told apart
        // by value.word.
        return c == '%' ? int32_t{kMulop} : c;
      }
      case '<':
      case '>': {
        int next = Get(cc);
        if (next == c) {
          next = Get(cc);
          if (next == '=') return kAssignop;
          Unget(cc, next);
          return kShiftop;
        }
        if (next == '=') {
          // One token code covers four comparisons: < and > keep their own character in
          // value.word, <= is passed as ( and >= as ).
          value.word = c == '<' ? '(' : ')';
          return kRelop;
        }
        Unget(cc, next);
        return kRelop;
      }
      case '=':
      case '!': {
        const int next = Get(cc);
        if (next == '=') return kEquop;
        Unget(cc, next);
        return c == '=' ? int32_t{'='} : int32_t{kUnop};
      }
      case '~':
        return kUnop;
      case '&':
      case '|': {
        const int next = Get(cc);
        if (next == c) return c == '&' ? kAndand : kOror;
        if (next == '=') return kAssignop;
        Unget(cc, next);
        return c;
      }
      default:
        // Any other byte is its own token; those without a place in the grammar (bytes from 0x80
        // among them) are a syntax error, and a zero byte ends the input.
        return c;
    }
  }
}

}  // namespace cuecomp
