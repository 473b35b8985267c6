// The script compiler in memory: lexer, listings of the code generator, the assembler's bytes,
// the blocks of whole scripts through the independent action decoder, and error messages.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "compiler/compilation.h"
#include "compiler/cuecomp.h"
#include "engine/assembly/aso.h"
#include "platform/codepage.h"
#include "tests/support/files.h"
#include "tests/support/swfdecode.h"

namespace {

using namespace std::string_literals;
using testsupport::ReadAll;

std::string Prelude() { return ReadAll(std::string(QOV_SOURCE_DIR) + "/compiler/default.as"); }

// Joins expected lines with the CR LF that ends a line of the listing, the last one included.
std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

std::string Hex(const std::string& bytes) {
  std::string out;
  char buf[4];
  // Taken as unsigned, because a negative char would be widened to eight digits. Two digits, the
  // space and the zero fill the four bytes of the buffer exactly.
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof buf, "%02X ", c);
    out += buf;
  }
  if (!out.empty()) out.pop_back();
  return out;
}

cuecomp::CompileOutput Compile(const std::string& source) {
  return cuecomp::CompileText(Prelude() + source, "t.as");
}

// The lines of `f`'s body: between its PROC line and its exit label.
std::string Body(const std::string& statements) {
  // Wraps the statements in a function f and returns what stands between its header and its exit
  // label. The header "PROC f" with its line end is 8 bytes, which is the number skipped below.
  // When either mark is missing, the whole listing comes back so that the failed comparison shows
  // it.
  const auto out = Compile("f() { " + statements + " }");
  EXPECT_EQ(out.result, 0) << out.errors;
  const std::string& l = out.listing;
  const size_t start = l.find("PROC f\r\n");
  const size_t end = l.rfind("LABEL @1:\r\n");
  if (start == std::string::npos || end == std::string::npos) return "no block: " + l;
  return l.substr(start + 8, end - start - 8);
}

TEST(CuecompLexer, TokensOfTheEdgeCases) {
  struct Case {
    std::string input;
    // For an operator the value is a single character, even when the operator has more: "<<="
    // gives '<', while ">=" and "<=" give ')' and '('.
    std::vector<std::pair<int32_t, int32_t>> tokens;  // code, value (constant value or char)
    std::string errors;
  };
  using namespace cuecomp;
  // "0x" without digits counts as 0. In "089" the octal number ends before the 8, so 0 and 89 come
  // out as two constants. 4294967297 is one more than 32 bits can count and becomes 1. Two slashes
  // are two divisions and start no comment. Outside a string, a double-byte character comes back
  // as two tokens, one for each byte.
  const Case cases[] = {
      {"0x", {{kConstant, 0}}, ""},
      {"0x1F 017 42", {{kConstant, 31}, {kConstant, 15}, {kConstant, 42}}, ""},
      {"089", {{kConstant, 0}, {kConstant, 89}}, ""},
      {"4294967297", {{kConstant, 1}}, ""},  // wraps in 32 bits
      {"'ab'", {{kConstant, 'a'}, {kIdentifier, 0}, {kConstant, -1}}, "x 1 ' ERROR\nx 1 ' ERROR\n"},
      {"a//b", {{kIdentifier, 0}, {kMulop, '/'}, {kMulop, '/'}, {kIdentifier, 0}}, ""},
      {"#p anything\nx", {{kIdentifier, 0}}, ""},
      {"#define X", {{kIdentifier, 0}}, "x 1 # ERROR\n"},
      {"<<= >= <= != ~ ++", {{kAssignop, '<'}, {kRelop, ')'}, {kRelop, '('}, {kEquop, '!'},
                             {kUnop, '~'}, {kIncop, '+'}}, ""},
      {"a\x81\x40", {{kIdentifier, 0}, {0x81, 0x81}, {0x40, 0x40}}, ""},
      {std::string("a\0b", 3), {{kIdentifier, 0}, {0, 0}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    // A new object for each row, so that no table entry or message is carried into the next one.
    Compilation cc;
    cc.input = c.input;
    cc.fileName = "x";
    ResetTables(cc);
    for (const auto& [code, value] : c.tokens) {
      Value v;
      const int32_t got = NextToken(cc, v);
      EXPECT_EQ(got, code);
      // A constant carries its number in another field than an operator does. The value of an
      // identifier is not compared, so the 0 given for it in the table has no meaning.
      if (code == kConstant) {
        EXPECT_EQ(v.second, value);
      } else if (code != kIdentifier) {
        EXPECT_EQ(v.word, value);
      }
    }
    EXPECT_EQ(cc.errors, c.errors);
  }
}

TEST(CuecompLexer, LineDirectivesNameTheFileAndLine) {
  const auto out = Compile("#line 41 \"x.as\"\nint a; char a;\n");
  EXPECT_EQ(out.result, 1);
  EXPECT_EQ(out.errors, "x.as 42 DECLARATION ERROR a\r\n");
  // An unterminated comment is fatal: the compile unwinds with its message.
  const auto eof = Compile("f() { /* x");
  EXPECT_EQ(eof.result, 1);
  // The last 11 bytes are the message with its line end; the file name and line in front of it are
  // left out of the comparison.
  EXPECT_EQ(eof.errors.substr(eof.errors.size() - 11), "EOF ERROR\r\n");
}

// SETVARIABLE needs the name below the value on the stack. The value is computed first and the
// name pushed after it, so STACKSWAP puts the two in order. A call pushes its arguments from the
// last to the first, then their count, then the name. In "y = x++" the duplicate is increased and
// stored in x, while the old value stays below it for y.
TEST(CuecompListing, WorkedStatements) {
  // For the folded row, ~5 is -6, and 2147483647 + 1 wraps to -2147483648, which divided by 65536
  // is -32768; the sum is -32774. In the if row, IF jumps to the body when the condition holds,
  // and the JUMP behind it skips the body otherwise. A quotient may have a fraction, so TOINTEGER
  // follows DIVIDE.
  const struct {
    std::string source;
    std::vector<std::string> lines;
  } cases[] = {
      {"x = 1;", {"PUSHINTEGER 1", "PUSHSTRING \"x\"", "STACKSWAP", "SETVARIABLE"}},
      {"_X = 100;",
       {"PUSHINTEGER 100", "PUSHSTRING \"\"", "STACKSWAP", "PUSHINTEGER 0", "STACKSWAP",
        "SETPROPERTY"}},
      {"if (a < 3) stop();",
       {"PUSHINTEGER 3", "PUSHSTRING \"a\"", "GETVARIABLE", "STACKSWAP", "LESS2", "IF @4",
        "JUMP @2", "LABEL @4:", "STOP", "LABEL @2:"}},
      {"trace(\"hi\");", {"PUSHSTRING \"hi\"", "TRACE"}},
      {"f(1, 2);",
       {"PUSHINTEGER 2", "PUSHINTEGER 1", "PUSHINTEGER 2", "PUSHSTRING f", "CALLFUNCTION"}},
      // Folding wraps, and the complement is a complement.
      {"x = ~5 + (2147483647 + 1) / 65536;", {"PUSHINTEGER -32774", "PUSHSTRING \"x\"",
                                               "STACKSWAP", "SETVARIABLE"}},
      {"x = 7 % 3 + (3 < 4);", {"PUSHINTEGER 2", "PUSHSTRING \"x\"", "STACKSWAP", "SETVARIABLE"}},
      {"x += 2;",
       {"PUSHSTRING \"x\"", "GETVARIABLE", "PUSHINTEGER 2", "ADD2", "PUSHSTRING \"x\"",
        "STACKSWAP", "SETVARIABLE"}},
      {"y = x++;",
       {"PUSHSTRING \"x\"", "GETVARIABLE", "PUSHDUPLICATE", "INCREMENT", "PUSHSTRING \"x\"",
        "STACKSWAP", "SETVARIABLE", "PUSHSTRING \"y\"", "STACKSWAP", "SETVARIABLE"}},
      {"y = x / 2 << 1;",
       {"PUSHSTRING \"x\"", "GETVARIABLE", "PUSHINTEGER 2", "DIVIDE", "TOINTEGER",
        "PUSHINTEGER 1", "BITLSHIFT", "PUSHSTRING \"y\"", "STACKSWAP", "SETVARIABLE"}},
      {"y = ~x;",
       {"PUSHSTRING \"x\"", "GETVARIABLE", "PUSHINTEGER -1", "BITXOR", "PUSHSTRING \"y\"",
        "STACKSWAP", "SETVARIABLE"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(Body(c.source), Lines(c.lines));
  }
}

TEST(CuecompListing, StringLiteralsKeepTheirText) {
  // A double-byte character whose trail byte is a backslash is no escape; the text goes out as
  // UTF-8. Control bytes cannot stand in a listing line.
  EXPECT_EQ(Body("trace(\"" + platform::codepage::Ansi("表") + "\\x41\t\\\"\");"),
            Lines({"PUSHSTRING \"表A\"\"", "TRACE"}));
  // The operand is all between the first and the last quote.
  std::string object, errors;
  ASSERT_EQ(cuecomp::AssembleText("PROC a\r\nPUSHSTRING \"表A\"\"\r\nENDP a\r\n", object, errors), 0);
  // The code of the first block starts at byte 16. The length 7 counts the type byte, three bytes
  // for 表, the A, the quote and the closing zero.
  EXPECT_EQ(object.substr(16, 10), "\x96\x07\x00\x00表A\"\x00"s);
}

TEST(CuecompListing, SameListingForASecondCompileAndForCrLf) {
  const std::string lf = "f() {\n  if (a < 3) stop();\n  trace(\"x\");\n}\n";
  std::string crlf;
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const auto first = Compile(lf);
  EXPECT_EQ(first.result, 0);
  // A second compile in the same process must start afresh: label numbers or table entries left
  // from the first would change the listing.
  EXPECT_EQ(Compile(lf).listing, first.listing);
  EXPECT_EQ(Compile(crlf).listing, first.listing);
  // The end-of-file byte ends a text-mode input.
  EXPECT_EQ(Compile(lf + "\x1A garbage").listing, first.listing);
}

TEST(CuecompAssembler, InstructionBytes) {
  // Branch distances count from the end of the branch record, which is 5 bytes long. A jump back
  // to its own start is therefore -5, or FB FF, a jump to the next record is 0, and an IF over the
  // one-byte NEXTFRAME is 1.
  const struct {
    std::string line;
    std::string hex;
  } cases[] = {
      {"PUSHSTRING \"abc\"", "96 05 00 00 61 62 63 00"},
      {"PUSHSTRING \"  a\"", "96 05 00 00 20 20 61 00"},
      {"PUSHSTRING \"a\"b\"", "96 05 00 00 61 22 62 00"},
      {"PUSHINTEGER -1", "96 05 00 07 FF FF FF FF"},
      {"GOTOFRAME2 PLAY", "9F 01 00 01"},
      {"GOTOFRAME2 STOP", "9F 01 00 00"},
      {"GETURL2", "9A 01 00 40"},
      {"GOTOFRAME 3", "81 02 00 03 00"},
      {"SETTARGET \"ab\"", "8B 03 00 61 62 00"},
      {"LABEL @1:\r\nJUMP @1", "99 02 00 FB FF"},
      {"JUMP @1\r\nLABEL @1:", "99 02 00 00 00"},
      {"IF @1\r\nNEXTFRAME\r\nLABEL @1:", "9D 02 00 01 00 04"},
      {"BITAND\r\nBITOR\r\nBITXOR\r\nBITLSHIFT\r\nBITRSHIFT\r\nPOP\r\nPUSHDUPLICATE",
       "60 61 62 63 64 17 4C"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::string object, errors;
    ASSERT_EQ(cuecomp::AssembleText("PROC a\r\n" + c.line + "\r\nENDP a\r\n", object, errors), 0)
        << errors;
    // The sizes are unsigned, so a shorter object would make the subtraction below wrap to a huge
    // length.
    ASSERT_GE(object.size(), 24u);
    // A file with one block has 16 bytes in front of the code and 8 behind it, 24 in all.
    EXPECT_EQ(Hex(object.substr(16, object.size() - 24)), c.hex);
  }
}

TEST(CuecompAssembler, SelectorsAndFiles) {
  // The name of a function becomes four little-endian 16-bit words: movie, frame, slide and flag.
  // The main movie is FFFE, a child FFFD and "all" FFFF; a part that is not named stays 0, and so
  // does a name that follows no pattern. Upper and lower case are equal. Frame 99999 does not fit
  // and is held at 0x3E80, which is 16000.
  const struct {
    std::string name, words;
  } cases[] = {
      {"swfmain_frame00012_slideall", "FE FF 0C 00 FF FF 00 00"},
      {"myfunc", "00 00 00 00 00 00 00 00"},
      {"SWF0003FRAME99999", "03 00 80 3E 00 00 00 00"},
      {"SWFALL_FRAMEALL_SLIDE0002_FLAG01", "FF FF FF FF 02 00 01 00"},
      {"SWFCHILD", "FD FF 00 00 00 00 00 00"},
  };
  for (const auto& c : cases) {
    std::string object, errors;
    ASSERT_EQ(cuecomp::AssembleText("PROC " + c.name + "\r\nSTOP\r\nENDP " + c.name + "\r\n",
                                    object, errors),
              0);
    EXPECT_EQ(Hex(object.substr(8, 8)), c.words) << c.name;
  }
  // A script without functions, and the one-frame stop.
  const auto empty = Compile("");
  std::string object, errors;
  ASSERT_EQ(cuecomp::AssembleText(empty.listing, object, errors), 0);
  EXPECT_EQ(Hex(object), "41 53 4F 01 00 00 00 00 00 00 00 00");
  const auto stop = Compile("SWFMAIN_FRAME00001() { stop(); }");
  ASSERT_EQ(cuecomp::AssembleText(stop.listing, object, errors), 0);
  EXPECT_EQ(Hex(object),
            "41 53 4F 01 01 00 00 00 FE FF 01 00 00 00 00 00 07 00 00 00 00 00 00 00 00");
  // An empty body writes no block, so the blocks after it are read.
  const auto two = Compile("a() { } SWF0001() { stop(); }");
  ASSERT_EQ(cuecomp::AssembleText(two.listing, object, errors), 0);
  // The word at byte 8 is the movie of the first block. It is 1, from SWF0001, where a block for
  // the function a would have put 0 there.
  EXPECT_EQ(Hex(object.substr(4, 8)), "01 00 00 00 01 00 00 00");
}

TEST(CuecompAssembler, FaultsAreErrors) {
  const std::string far = [] {
    std::string l = "PROC a\r\nJUMP @1\r\n";
    // One such push takes 8 bytes, so 4100 of them put 32800 bytes between the jump and its label,
    // just above the 32767 that a signed 16-bit distance can reach.
    for (int i = 0; i < 4100; ++i) l += "PUSHINTEGER 1\r\n";
    return l + "LABEL @1:\r\nENDP a\r\n";
  }();
  std::string blocks;
  // One block more than the limit of 1000.
  for (int i = 0; i < 1001; ++i) blocks += "PROC a\r\nSTOP\r\nENDP a\r\n";
  const struct {
    std::string what, listing, error;
  } cases[] = {
      {"undefined label", "PROC a\r\nJUMP @9\r\nENDP a\r\n", "undefined label"},
      {"label of another block", "PROC a\r\nLABEL @2:\r\nENDP a\r\nPROC b\r\nJUMP @2\r\nENDP b\r\n",
       "undefined label"},
      {"branch too far", far, "branch beyond"},
      {"too many blocks", blocks, "more than 1000 blocks"},
      {"unknown mnemonic", "PROC a\r\n\tmov\t%r,[bx]\r\nENDP a\r\n", "unknown instruction"},
      {"outside a block", "STOP\r\n", "outside a PROC"},
  };
  for (const auto& c : cases) {
    std::string object, errors;
    EXPECT_EQ(cuecomp::AssembleText(c.listing, object, errors), 1) << c.what;
    // The message is searched for the expected words only, since no places were passed and the
    // text around them is not the point here.
    EXPECT_NE(errors.find(c.error), std::string::npos) << c.what << ": " << errors;
  }
}

// What the assembler refuses in a compiled script is placed at the script's line, as the
// compiler's own errors are.
TEST(CuecompAssembler, FaultsOfAScriptNameTheirSourceLine) {
  // After "#line 0" the next line is line 1.
  std::string far = "#line 0 \"s.as\"\nf() {\n  while (x) {\n";
  for (int i = 0; i < 2000; ++i) far += "    x = x + 1; y = y + 1;\n";
  far += "  }\n}\n";
  std::string many = "#line 0 \"s.as\"\n";
  for (int i = 1; i <= 1001; ++i) many += "f" + std::to_string(i) + "() { stop(); }\n";
  const struct {
    std::string what, source, error;
  } cases[] = {
      // The loop's condition and its closing jump.
      {"branch too far", far,
       "s.as 2 branch beyond 32767 bytes\r\ns.as 2003 branch beyond 32767 bytes\r\n"},
      {"too many blocks", many, "s.as 1001 more than 1000 blocks\r\n"},
  };
  for (const auto& c : cases) {
    const auto out = Compile(c.source);
    // The compile itself must succeed: it writes symbolic labels, and a distance in bytes is known
    // only once the listing is assembled.
    ASSERT_EQ(out.result, 0) << c.what << ": " << out.errors;
    std::string object, errors;
    // The listing is plain text, so the source positions gathered by the compile are handed over
    // beside it. The assembler uses them to name the script and line in its messages.
    EXPECT_EQ(cuecomp::AssembleText(out.listing, object, errors, &out.places), 1) << c.what;
    EXPECT_EQ(errors, c.error) << c.what;
  }
}

// Whole scripts: every block, wrapped as a DoAction body, decodes into whole records whose
// branches land on records of the same block, with the actions expected.
TEST(CuecompBlocks, ScriptsDecodeWithTheIndependentDecoder) {
  using namespace swftest;
  const struct {
    std::string source;
    // Action codes that must occur at least once in the decoded block; their order and number are
    // not checked.
    std::vector<uint8_t> expected;
  } cases[] = {
      {"if (a == 1) x = 2; else { x = 3; trace(\"else\"); }", {kActionIf, kActionJump, 0x26}},
      {"i = 0; while (i < 10) { if (i == 5) break; if (i == 2) continue; i++; }",
       {kActionIf, kActionJump, 0x50, 0x48}},
      {"for (i = 0; i < 3; i++) { if (i == 1) continue; trace(i); }", {kActionJump, 0x26}},
      {"goto out; x = 1; out: stop();", {kActionJump, kActionStop}},
      {"switch (n) { case 1: x = 1; break; case 2: x = 2; default: x = 0; }",
       {0x4C, 0x49, kActionPop, kActionIf}},
      {"switch (n) { }", {kActionPop, kActionJump}},
      {"x = a && b || c ? 1 : 2;", {kActionIf, 0x12}},
      {"f(1, \"s\", g(2));", {kActionCallFunction}},
      {"_alpha = _alpha - 10; _visible = 0;", {kActionGetProperty, kActionSetProperty}},
      {"x -= 3; x *= 2; x /= 2; x %= 5; x &= 7; x |= 8; x ^= 1; x <<= 1; x >>= 1;",
       {0x0B, 0x0C, 0x0D, 0x18, 0x60, 0x61, 0x62, 0x63, 0x64}},
      {"y = x << 2 | x >> 1 & 3 ^ 5;", {0x63, 0x64, 0x60, 0x61, 0x62}},
      {"y = n % 3;", {0x0D, 0x18, 0x0C, 0x0B}},
      {"gotoAndStop(\"S2\"); getURL(\"http://a/\"); nextFrame(); play();",
       {kActionGotoFrame2, kActionGetUrl2, kActionNextFrame, kActionPlay}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    // The declarations in front serve the rows that call f or g. The function name selects frame 2
    // of all movies, which the index checks below expect as 2 and 0xFFFF.
    const auto out = Compile("int f(); int g(); SWFALL_FRAME00002() { " + c.source + " }");
    ASSERT_EQ(out.result, 0) << out.errors;
    std::string object, errors;
    ASSERT_EQ(cuecomp::AssembleText(out.listing, object, errors), 0) << errors;
    testsupport::TempFolder tmp("cuecomp");
    testsupport::WriteAll(tmp / "s.aso", object);
    auto index = std::make_unique<assembly::AsoIndexArrays>();
    ASSERT_EQ(assembly::ReadAsoIndex(tmp / "s.aso", *index), 1);
    EXPECT_EQ(index->movie[0], 0xFFFF);
    EXPECT_EQ(index->frame[0], 2);
    // The index was read from a file with the same bytes as the object in memory, so its offset
    // and length can be applied to the object directly.
    std::vector<uint8_t> body(object.begin() + index->offset[0],
                              object.begin() + index->offset[0] + index->length[0]);
    // The action list of a DoAction body ends with a zero byte, so one is put behind the copied
    // code for the decoder.
    body.push_back(0);
    const auto actions = DecodeActions(body);
    ASSERT_TRUE(actions.ok()) << actions.error;
    for (uint8_t code : c.expected) {
      bool found = false;
      for (const auto& a : actions.value) found = found || a.code == code;
      EXPECT_TRUE(found) << ActionName(code);
    }
  }
}

TEST(CuecompErrors, MessagesAndTheirEnds) {
  // The whole error text is compared, so one message too many fails a row. Two rows depend on
  // that: they end in "int a; char a;", which would add a DECLARATION ERROR if the parse went on
  // after the first error.
  const struct {
    std::string source, errors;
  } cases[] = {
      {"int a; char a;", "t.as 17 DECLARATION ERROR a\r\n"},
      {"f() { do x = 1; while (x); }", "t.as 17 syntax error\r\n"},
      {"f() { x = 1 / 0; }", "t.as 17 ERROR /\r\n"},
      {"f() { int *p; *p = 1; }", "t.as 17 CODE ERROR *\r\n"},
      {"int a[3]; f() { a[1] = 2; }", "t.as 17 CODE ERROR []\r\n"},
      {"f() { int *p; int x; p = &x; }", "t.as 17 CODE ERROR &\r\n"},
      {"int a[3]; f() { int *p; p = a; }", "t.as 17 CODE ERROR a\r\n"},
      {"f() { break; }", "t.as 17 BREAK ERROR\r\n"},
      {"f() { goto nowhere; }", "t.as 17 LABEL ERROR nowhere f\r\n"},
      {"int f()[3];", "t.as 17 FUNCTION ERROR\r\n"},
      // The parse ends at these two: nothing after them is read.
      {"char c; f() { return c; } int a; char a;", "t.as 17 RETURN ERROR\r\n"},
      {"f() { l: ; l: ; } int a; char a;", "t.as 17 LABEL ERROR \r\n"},
  };
  for (const auto& c : cases) {
    const auto out = Compile(c.source);
    EXPECT_EQ(out.result, 1) << c.source;
    EXPECT_EQ(out.errors, c.errors) << c.source;
  }
  // Nesting deeper than the parse stack is located too.
  const auto deep = Compile("f() { x = " + std::string(600, '(') + "1" + std::string(600, ')') + "; }");
  // The 600 open brackets must end in an ordinary failed result with the file and line in its
  // message, like the other errors.
  EXPECT_EQ(deep.result, 1);
  EXPECT_NE(deep.errors.find("t.as 17 parser stack overflow"), std::string::npos) << deep.errors;
}

}  // namespace
