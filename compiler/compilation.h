// The state of one compilation and the operations the grammar's actions call: lexer,
// declarations, expression trees and code generation. Internal to the compiler library.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cuecomp {

// Token codes the lexer hands the parser (the grammar declares the same numbers).
enum Token : int32_t {
  kIdentifier = 257,
  kConstant,
  kIf,
  kElse,
  kWhile,
  kFor,
  kDo,
  kBreak,
  kContinue,
  kSwitch,
  kCase,
  kDefault,
  kReturn,
  kGoto,
  kSizeof,
  kInt,
  kChar,
  kVar,
  kString,
  kExtern,
  kAddop,
  kShiftop,
  kMulop,
  kRelop,
  kEquop,
  kAssignop,
  kIncop,
  kUnop,
  kOror,
  kAndand,
};

// Constant kinds of a CONSTANT token.
enum ConstantKind : int32_t { kCharConstant = 1, kIntConstant = 2, kStringConstant = 3 };

// Type words of the grammar.
enum TypeWord : int32_t { kCharWord = 1, kIntWord = 2, kVarWord = 3, kStringWord = 4 };

// A type: basic char or int, or a derived record (pointer, array, function).
struct Type {
  enum Kind { Char, Int, Pointer, Array, Function } kind = Int;
  const Type* element = nullptr;  // pointed-to, element or return type
  int32_t count = 0;              // array element count
};

struct Symbol {
  std::string name;
  int32_t flag = 0;  // globals: 1 declared but not defined (function) or extern
  const Type* type = nullptr;
  bool global = true;
};

struct ListItem;

// Declarator tree: name, pointer, function, array.
struct Decl {
  enum Kind { Name = 1, Pointer = 3, Function = 4, Array = 5 } kind = Name;
  Decl* child = nullptr;
  const char* name = nullptr;
  ListItem* params = nullptr;
  bool paramsError = false;
  int32_t count = 0;
};

struct Node;

// A list cell: declarators of a declaration, parameters {type word, declarator}, arguments.
struct ListItem {
  int32_t typeWord = 0;
  Decl* decl = nullptr;
  Node* node = nullptr;
  ListItem* next = nullptr;
};

// Expression node kinds.
enum NodeKind : int32_t {
  kName = 0,
  kLoad = 1,
  kConst = 2,
  kStringLit = 3,
  kAssign = 4,
  kCompound = 5,
  kPointerCompound = 6,
  kMinus = 8,
  kComplement = 9,
  kPreInc = 11,
  kPreDec = 12,
  kPostInc = 13,
  kPostDec = 14,
  kAdd = 15,
  kSub = 16,
  kPointerAdd = 17,
  kPointerSub = 18,
  kPointerDiff = 19,
  kRem = 20,
  kDiv = 21,
  kMul = 22,
  kShr = 23,
  kShl = 24,
  kCompare = 31,
  kBitAnd = 32,
  kBitXor = 33,
  kBitOr = 34,
  kLogAnd = 35,
  kLogOr = 36,
  kComma = 37,
  kConditional = 38,
  kCall = 39,
  kIntToChar = 40,
  kCharToInt = 41,
  kPointerToInt = 42,
  kPointerToChar = 43,
  kCharToPointer = 44,
  kIntToPointer = 45,
};

// Operator numbers of the builders that make no node of their own.
enum OperatorNumber : int32_t {
  kUnaryPlus = 7,
  kNot = 10,
  kGreater = 25,
  kGreaterEqual = 26,
  kLess = 27,
  kLessEqual = 28,
  kEqual = 29,
  kNotEqual = 30,
};

struct Node {
  int32_t kind = kConst;
  char cls = 'I';     // I int, C char, K constant, R reference, B condition
  int32_t extra = 0;  // compare code, step, operator character, name offset
  const Type* type = nullptr;
  Node* a = nullptr;
  Node* b = nullptr;
  Node* c = nullptr;
  int32_t value = 0;  // constant value or string number
  const Symbol* symbol = nullptr;
  ListItem* args = nullptr;
  int32_t depth = 1;
};

// The parser's value of a symbol; `error` marks the error value of the recovery rules.
struct Value {
  int32_t word = 0;
  int32_t second = 0;
  const char* name = nullptr;
  Node* node = nullptr;
  Decl* decl = nullptr;
  ListItem* list = nullptr;
  bool error = false;
};

struct GotoLabel {
  int32_t label = 0;
  bool defined = false;
};

struct SwitchState {
  bool hasValue = false;
  int32_t base = 0;  // S: dispatch S+1, end S+2
  int32_t defaultLabel = 0;
  std::vector<std::pair<int32_t, int32_t>> cases;  // value, label
  int32_t savedBreak = 0, savedContinue = 0;
};

// Thrown by FatalError and InternalError; caught where the compile starts.
struct CompileStop {};

struct Compilation {
  // Input and lexer.
  std::string input;  // after the text-mode read
  size_t pos = 0;
  int32_t line = 1;
  std::string fileName;
  std::string identifier;
  std::deque<std::string> names;            // copied identifier texts
  std::map<int32_t, std::string> strings;   // string number -> bytes (ANSI)

  // Output.
  std::string listing;
  std::vector<std::string> places;  // "<file> <line>" of the source, one per listing line
  std::string errors;
  int32_t errorCount = 0;
  int32_t nextLabel = 1;

  // Arenas: everything lives until the compilation ends.
  std::deque<Type> types;
  std::deque<Node> nodes;
  std::deque<Decl> decls;
  std::deque<ListItem> items;
  std::deque<Symbol> symbols;
  std::unordered_map<std::string, Symbol*> globals;
  std::unordered_map<std::string, Symbol*> locals;
  const Type* charType = nullptr;
  const Type* intType = nullptr;
  const Type* pointerToChar = nullptr;
  const Type* pointerToInt = nullptr;

  // The function being compiled.
  std::string functionName;
  const Type* functionType = nullptr;
  int32_t exitLabel = 0;
  std::vector<std::pair<int32_t, int32_t>> loopStack;  // saved break, continue
  int32_t breakTarget = 0, continueTarget = 0;
  std::map<std::string, GotoLabel> gotoLabels;
  std::vector<SwitchState> switches;
};

// Errors (all into the error listing).
void ReportError(Compilation& cc, std::string_view text);
void ReportErrorArg(Compilation& cc, const char* format, std::string_view arg);
void ReportErrorArgs(Compilation& cc, const char* format, std::string_view first,
                     std::string_view second);
[[noreturn]] void FatalError(Compilation& cc, std::string_view text);
[[noreturn]] void InternalError(Compilation& cc, std::string_view name);

// Lexer.
int32_t NextToken(Compilation& cc, Value& value);
const char* KeepName(Compilation& cc, std::string_view name);

// Parser: 0 accepted, 1 ended early.
int32_t ParseScript(Compilation& cc);

// Types and declarations.
void ResetTables(Compilation& cc);
const Type* TypeOfWord(Compilation& cc, int32_t word);
const Type* PointerTo(Compilation& cc, const Type* type);
bool IsInteger(const Type* t);
bool IsPointer(const Type* t);
bool IsArray(const Type* t);
bool IsFunction(const Type* t);
bool SameType(const Type* a, const Type* b);
int32_t SizeOf(Compilation& cc, const Type* t);
char ClassOfType(Compilation& cc, const Type* t);
Decl* NewDecl(Compilation& cc, Decl::Kind kind, Decl* child);
ListItem* NewItem(Compilation& cc);
const Type* AbstractType(Compilation& cc, int32_t word, Decl* decl);
void DeclareGlobals(Compilation& cc, const Value& declaration, bool external);
void DeclareLocals(Compilation& cc, const Value& declaration);
void BeginFunction(Compilation& cc, int32_t word, Decl* declarator);
void EmitProcHeader(Compilation& cc);
void EmitProcFooter(Compilation& cc);
void CheckGotoLabels(Compilation& cc);
Symbol* FindLocalSymbol(Compilation& cc, const std::string& name);
Symbol* FindGlobalSymbol(Compilation& cc, const std::string& name);
Symbol* EnterGlobal(Compilation& cc, const std::string& name, int32_t flag, const Type* type);

// Expression builders (nullptr is "nothing": a missing operand gives nothing, silently).
Node* MakeIdentifierRef(Compilation& cc, const char* name);
Node* MakeConstant(Compilation& cc, int32_t kind, int32_t value);
Node* MakeDereference(Compilation& cc, Node* x, char op = '*');
Node* MakeAddressOf(Compilation& cc, Node* x);
Node* MakeUnary(Compilation& cc, char op, Node* x);
Node* MakeIncDec(Compilation& cc, int32_t kind, Node* x);
Node* MakeArithmetic(Compilation& cc, int32_t kind, Node* x, Node* y);
Node* MakeAdditive(Compilation& cc, char op, Node* x, Node* y);
Node* MakeShift(Compilation& cc, char op, Node* x, Node* y);
Node* MakeComparison(Compilation& cc, int32_t op, Node* x, Node* y);
Node* MakeLogical(Compilation& cc, int32_t kind, Node* x, Node* y);
Node* MakeConditional(Compilation& cc, Node* x, Node* y, Node* z);
Node* MakeCompoundAssign(Compilation& cc, char op, Node* x, Node* y);
Node* MakeAssign(Compilation& cc, Node* x, Node* y);
Node* MakeSizeofExpr(Compilation& cc, Node* x);
Node* MakeSizeofType(Compilation& cc, const Type* t);
Node* MakeCast(Compilation& cc, const Type* t, Node* x);
Node* MakeComma(Compilation& cc, Node* x, Node* y);
Node* MakeCall(Compilation& cc, Node* f, ListItem* args, bool argsError);
Node* MakeIndex(Compilation& cc, Node* p, Node* i);
Node* Coerce(Compilation& cc, Node* x, char cls);
// A tree as a condition: a comparison with 0 unless it is one already.
Node* ToCondition(Compilation& cc, Node* x);
bool IsConstant(const Node* x);
const char* OperatorName(int32_t op);

// Code generation.
int32_t NewLabel(Compilation& cc);
void EmitLine(Compilation& cc, std::string_view text);
void EmitLabel(Compilation& cc, int32_t label);
void EmitJump(Compilation& cc, int32_t label);
void GenExpression(Compilation& cc, const Node* x);
void GenStatementExpr(Compilation& cc, const Node* x);
void GenCondition(Compilation& cc, const Node* x, int32_t whenTrue, int32_t whenFalse);
void PushLoop(Compilation& cc, int32_t breakLabel, int32_t continueLabel);
void PopLoop(Compilation& cc);
void BeginSwitch(Compilation& cc, Node* value, bool hasValue);
void AddCase(Compilation& cc, Node* value);
void AddDefault(Compilation& cc);
void EndSwitch(Compilation& cc);
void GenBreak(Compilation& cc, bool isContinue);
// false when the value's type differs from the function's (the parse ends).
bool GenReturn(Compilation& cc, Node* value);
void GenGoto(Compilation& cc, const char* name);
// false when the label was defined already (the parse ends).
bool DefineGotoLabel(Compilation& cc, const char* name);

}  // namespace cuecomp
