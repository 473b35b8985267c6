/*
 * Turns parsed declarators into types and enters names in the global and local symbol tables.
 * ResetTables has to run first, because it creates the char and int types that the rest builds on.
 * A declaration takes its base type from the type word, lets BuildType wrap it by walking the
 * declarator, and has its name checked before a symbol is stored. BeginFunction empties the local
 * table and fills it with the parameters, and DeclareLocals adds to that same table. A rejected
 * name is reported and skipped, and the compile goes on.
 */
#include "compiler/compilation.h"

namespace cuecomp {

namespace {

// Symbols, nodes and other types keep the returned address, so cc.types has to be a container that
// does not move its elements when it grows.
const Type* NewType(Compilation& cc, Type::Kind kind, const Type* element, int32_t count = 0) {
  Type& t = cc.types.emplace_back();
  t.kind = kind;
  t.element = element;
  t.count = count;
  return &t;
}

enum class Scope { Global, Parameter, Local, Abstract };

// The type of a declarator over `base`, walked from the outside in; the name declarator (or the
// bottom of an abstract one) is returned in `name`. nullptr after "FUNCTION ERROR".
const Type* BuildType(Compilation& cc, const Type* type, Decl* decl, Decl*& name) {
  name = nullptr;
  // Over int, the chain Pointer, Array with count 3, Name gives first a pointer to int and then an
  // array of 3 such pointers, so the link nearest the name decides the outermost kind.
  for (Decl* d = decl; d != nullptr; d = d->child) {
    switch (d->kind) {
      case Decl::Pointer:
        type = PointerTo(cc, type);
        break;
      case Decl::Function:
        if (IsArray(type)) {
          ReportError(cc, "FUNCTION ERROR");
          return nullptr;
        }
        type = NewType(cc, Type::Function, type);
        break;
      case Decl::Array:
        if (IsFunction(type)) {
          ReportError(cc, "FUNCTION ERROR");
          return nullptr;
        }
        type = NewType(cc, Type::Array, type, d->count);
        break;
      case Decl::Name:
        name = d;
        return type;
    }
  }
  return type;
}

// Replaces a table entry of the same name, so callers look the name up first. The tables hold only
// pointers into cc.symbols, so clearing cc.locals leaves the symbols in place for nodes that refer
// to them.
Symbol* NewSymbol(Compilation& cc, const std::string& name, int32_t flag, const Type* type,
                  bool global) {
  Symbol& s = cc.symbols.emplace_back();
  s.name = name;
  s.flag = flag;
  s.type = type;
  s.global = global;
  (global ? cc.globals : cc.locals)[name] = &s;
  return &s;
}

// false after "DECLARATION ERROR".
bool DeclareGlobalName(Compilation& cc, const std::string& name, const Type* type,
                       bool external) {
  Symbol* s = FindGlobalSymbol(cc, name);
  if (s == nullptr) {
    NewSymbol(cc, name, IsFunction(type) ? 1 : (external ? 1 : 0), type, true);
    return true;
  }
  if (!SameType(s->type, type)) {
    ReportErrorArg(cc, "DECLARATION ERROR %s", name);
    return false;
  }
  if (IsFunction(type) && !external) s->flag = 0;
  return true;
}

void DeclareParameter(Compilation& cc, const ListItem* param) {
  Decl* nameDecl = nullptr;
  const Type* type = BuildType(cc, TypeOfWord(cc, param->typeWord), param->decl, nameDecl);
  if (type == nullptr || nameDecl == nullptr) return;
  const std::string name = nameDecl->name;
  if (FindLocalSymbol(cc, name) != nullptr) {
    ReportErrorArg(cc, "PARAMETER ERROR %s", name);
    return;
  }
  if (IsFunction(type)) {
    ReportError(cc, "PARAMETER ERROR");
    return;
  }
  // An array parameter is a pointer to its element: char s[10] takes 2 bytes by SizeOf, not 10.
  if (IsArray(type)) type = PointerTo(cc, type->element);
  NewSymbol(cc, name, 3, type, false);
}

}  // namespace

// Pointers to types and symbols obtained before this call are invalid after it. The base types are
// made first because the two pointer types refer to them.
void ResetTables(Compilation& cc) {
  cc.types.clear();
  cc.symbols.clear();
  cc.globals.clear();
  cc.locals.clear();
  cc.charType = NewType(cc, Type::Char, nullptr);
  cc.intType = NewType(cc, Type::Int, nullptr);
  cc.pointerToChar = NewType(cc, Type::Pointer, cc.charType);
  cc.pointerToInt = NewType(cc, Type::Pointer, cc.intType);
}

const Type* TypeOfWord(Compilation& cc, int32_t word) {
  // var is int and string pointer to char wherever they are written.
  switch (word) {
    case kCharWord:
      return cc.charType;
    case kStringWord:
      return cc.pointerToChar;
    default:
      return cc.intType;
  }
}

// Only pointers to the shared int and char types are reused. Others get a new object each time, so
// types have to be compared with SameType and not by address.
const Type* PointerTo(Compilation& cc, const Type* type) {
  if (type == cc.intType) return cc.pointerToInt;
  if (type == cc.charType) return cc.pointerToChar;
  return NewType(cc, Type::Pointer, type);
}

bool IsInteger(const Type* t) { return t != nullptr && (t->kind == Type::Char || t->kind == Type::Int); }
bool IsPointer(const Type* t) { return t != nullptr && t->kind == Type::Pointer; }
bool IsArray(const Type* t) { return t != nullptr && t->kind == Type::Array; }
bool IsFunction(const Type* t) { return t != nullptr && t->kind == Type::Function; }

// Goes down both element chains in step until one side reaches an integer type or ends. Pointer to
// char against pointer to int agrees on the first level and fails at char against int. Array
// counts and function parameters play no part.
bool SameType(const Type* a, const Type* b) {
  while (a != nullptr && b != nullptr && !IsInteger(a) && !IsInteger(b)) {
    if (a->kind != b->kind) return false;
    a = a->element;
    b = b->element;
  }
  if (a == nullptr || b == nullptr) return a == b;
  return a->kind == b->kind;
}

int32_t SizeOf(Compilation& cc, const Type* t) {
  if (t == nullptr) InternalError(cc, "computeSize");
  switch (t->kind) {
    case Type::Char:
      return 1;
    case Type::Int:
    case Type::Pointer:
    case Type::Function:
      return 2;
    case Type::Array:
      // Unsigned arithmetic makes an oversized product wrap instead of overflowing a signed value.
      // For int a[3][4] the inner array is 4 * 2 = 8 and the whole is 3 * 8 = 24.
      return static_cast<int32_t>(static_cast<uint32_t>(SizeOf(cc, t->element)) *
                                  static_cast<uint32_t>(t->count));
  }
  InternalError(cc, "computeSize");
}

char ClassOfType(Compilation& cc, const Type* t) {
  if (t != nullptr) {
    if (t->kind == Type::Int) return 'I';
    if (t->kind == Type::Char) return 'C';
    if (t->kind == Type::Pointer) return 'R';
  }
  InternalError(cc, "toOptype");
}

Decl* NewDecl(Compilation& cc, Decl::Kind kind, Decl* child) {
  Decl& d = cc.decls.emplace_back();
  d.kind = kind;
  d.child = child;
  return &d;
}

ListItem* NewItem(Compilation& cc) { return &cc.items.emplace_back(); }

const Type* AbstractType(Compilation& cc, int32_t word, Decl* decl) {
  Decl* name = nullptr;
  return BuildType(cc, TypeOfWord(cc, word), decl, name);
}

Symbol* FindLocalSymbol(Compilation& cc, const std::string& name) {
  auto it = cc.locals.find(name);
  return it == cc.locals.end() ? nullptr : it->second;
}

Symbol* FindGlobalSymbol(Compilation& cc, const std::string& name) {
  auto it = cc.globals.find(name);
  return it == cc.globals.end() ? nullptr : it->second;
}

Symbol* EnterGlobal(Compilation& cc, const std::string& name, int32_t flag, const Type* type) {
  return NewSymbol(cc, name, flag, type, true);
}

void DeclareGlobals(Compilation& cc, const Value& declaration, bool external) {
  const Type* base = TypeOfWord(cc, declaration.word);
  for (ListItem* item = declaration.list; item != nullptr; item = item->next) {
    Decl* name = nullptr;
    const Type* type = BuildType(cc, base, item->decl, name);
    if (type != nullptr && name != nullptr) DeclareGlobalName(cc, name->name, type, external);
  }
}

void DeclareLocals(Compilation& cc, const Value& declaration) {
  const Type* base = TypeOfWord(cc, declaration.word);
  for (ListItem* item = declaration.list; item != nullptr; item = item->next) {
    Decl* nameDecl = nullptr;
    const Type* type = BuildType(cc, base, item->decl, nameDecl);
    if (type == nullptr || nameDecl == nullptr) continue;
    const std::string name = nameDecl->name;
    // Parameters are in the same table, so a local that repeats a parameter's name is an error
    // too.
    if (FindLocalSymbol(cc, name) != nullptr || IsFunction(type)) {
      ReportErrorArg(cc, "DECLARATION ERROR %s", name);
      continue;
    }
    NewSymbol(cc, name, 2, type, false);
  }
}

void BeginFunction(Compilation& cc, int32_t word, Decl* declarator) {
  // The per-function tables start empty whatever the declaration turns out to be.
  cc.locals.clear();
  cc.gotoLabels.clear();
  cc.switches.clear();
  cc.loopStack.clear();
  cc.breakTarget = cc.continueTarget = 0;
  cc.functionType = nullptr;
  cc.functionName.clear();

  Decl* nameDecl = nullptr;
  const Type* type = BuildType(cc, TypeOfWord(cc, word), declarator, nameDecl);
  if (type == nullptr || nameDecl == nullptr) return;
  const std::string name = nameDecl->name;
  // Set before the checks that can fail, so PROC, ENDP and label messages still have the name.
  cc.functionName = name;
  if (!DeclareGlobalName(cc, name, type, false)) return;
  if (!IsFunction(type)) {
    ReportErrorArg(cc, "FUNCTION ERROR %s", name);
    return;
  }
  Symbol* s = FindGlobalSymbol(cc, name);
  s->flag = 0;
  cc.functionType = type;
  // The parameters of the function level nearest the name.
  Decl* inner = nullptr;
  for (Decl* d = declarator; d != nullptr; d = d->child)
    if (d->kind == Decl::Function) inner = d;
  if (inner == nullptr || inner->paramsError) return;
  for (ListItem* p = inner->params; p != nullptr; p = p->next) DeclareParameter(cc, p);
}

// EmitProcFooter places the exit label made here, so the two calls must pair up with no other
// header between them.
void EmitProcHeader(Compilation& cc) {
  EmitLine(cc, "PROC " + cc.functionName);
  cc.exitLabel = NewLabel(cc);
}

void EmitProcFooter(Compilation& cc) {
  EmitLabel(cc, cc.exitLabel);
  EmitLine(cc, "ENDP " + cc.functionName);
}

// Has to run after the whole body, since a goto may come before its label, and before the next
// BeginFunction, which clears the table.
void CheckGotoLabels(Compilation& cc) {
  for (const auto& [name, label] : cc.gotoLabels)
    if (!label.defined) ReportErrorArgs(cc, "LABEL ERROR %s %s", name, cc.functionName);
}

}  // namespace cuecomp
