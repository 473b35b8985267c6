/*
 * Walks expression trees and writes a listing for a stack machine, one action per line, into
 * cc.listing, with a source place beside each line. Operands are generated before the action that
 * consumes them. GenExpression serves trees whose value is wanted, GenStatementExpr those run for
 * their effect, and GenCondition turns a tree into jumps. Loops, switches and returns share the
 * jump targets kept in the Compilation, where label 0 stands for no target. A switch is built by
 * BeginSwitch, then its cases, then EndSwitch, which writes the comparisons.
 */
#include <string>

#include "compiler/compilation.h"
#include "platform/codepage.h"

namespace cuecomp {

namespace {

// Movie clip properties, by name, read and written with their index.
constexpr const char* kProperties[] = {
    "_X",        "_Y",           "_xscale",      "_yscale",      "_currentframe", "_totalframes",
    "_alpha",    "_visible",     "_width",       "_height",      "_rotation",     "_target",
    "_framesloaded", "_name",    "_droptarget",  "_url",         "_highquality",  "_focusrect",
    "_soundbuftime", "_quality", "_xmouse",      "_ymouse",
};

// Built-in functions: their calls become these actions.
struct BuiltIn {
  const char* name;
  // Written in order after the arguments; a null second entry means that one line is enough.
  const char* lines[2];
};
constexpr BuiltIn kBuiltIns[] = {
    {"gotoAndPlay", {"GOTOFRAME2 PLAY"}},
    {"gotoAndStop", {"GOTOFRAME2 STOP"}},
    {"nextFrame", {"NEXTFRAME"}},
    {"prevFrame", {"PREVIOUSFRAME"}},
    {"getURL", {"PUSHSTRING \"\"", "GETURL2"}},
    {"setTarget", {"SETTARGET2"}},
    {"play", {"PLAY"}},
    {"stop", {"STOP"}},
    {"stringAdd", {"STRINGADD"}},
    {"stringLength", {"STRINGLENGTH"}},
    {"stringExtract", {"STRINGEXTRACT"}},
    {"stringEquals", {"STRINGEQUALS", "TONUMBER"}},
    {"toString", {"TOSTRING"}},
    {"toNumber", {"TONUMBER"}},
    {"trace", {"TRACE"}},
};

// The position in the table is the index the player receives, so the order of kProperties must not
// change: "_alpha" gives 6. The result is -1 for an ordinary variable.
int32_t PropertyIndex(const std::string& name) {
  for (size_t i = 0; i < std::size(kProperties); ++i)
    if (name == kProperties[i]) return static_cast<int32_t>(i);
  return -1;
}

void PushInteger(Compilation& cc, int32_t value) {
  EmitLine(cc, "PUSHINTEGER " + std::to_string(value));
}

// A load of a variable reached by its name: the only storage the player's actions have.
const Symbol* PlainVariable(const Node* load) {
  if (load == nullptr || load->kind != kLoad) return nullptr;
  const Node* name = load->a;
  // A non-zero `extra` is an offset from the name, which an access by name cannot express.
  if (name == nullptr || name->kind != kName || name->extra != 0) return nullptr;
  const Symbol* s = name->symbol;
  if (s == nullptr || IsArray(s->type) || IsFunction(s->type)) return nullptr;
  return s;
}

void ReadVariable(Compilation& cc, const Symbol* s) {
  const int32_t property = PropertyIndex(s->name);
  if (property >= 0) {
    EmitLine(cc, "PUSHSTRING \"\"");
    PushInteger(cc, property);
    EmitLine(cc, "GETPROPERTY");
  } else {
    EmitLine(cc, "PUSHSTRING \"" + s->name + "\"");
    EmitLine(cc, "GETVARIABLE");
  }
}

// Expects the new value on top of the stack and consumes it. The swaps bring the other operands
// below it: for a property the stack goes from value to target, value and then to target, index,
// value.
void WriteVariable(Compilation& cc, const Symbol* s) {
  const int32_t property = PropertyIndex(s->name);
  if (property >= 0) {
    EmitLine(cc, "PUSHSTRING \"\"");
    EmitLine(cc, "STACKSWAP");
    PushInteger(cc, property);
    EmitLine(cc, "STACKSWAP");
    EmitLine(cc, "SETPROPERTY");
  } else {
    EmitLine(cc, "PUSHSTRING \"" + s->name + "\"");
    EmitLine(cc, "STACKSWAP");
    EmitLine(cc, "SETVARIABLE");
  }
}

// A form the player's actions cannot express (memory through addresses): a counted error.
void NoCode(Compilation& cc, std::string_view what) { ReportErrorArg(cc, "CODE ERROR %s", what); }

// Picks the operator shown in the error message: a load made by indexing carries '[' in `extra`.
const char* AccessName(const Node* target) {
  if (target != nullptr && target->kind == kLoad && target->extra == '[') return "[]";
  return "*";
}

void StringLine(Compilation& cc, int32_t number) {
  // Control bytes cannot stand in a listing line; the text itself goes out as UTF-8.
  std::string kept;
  // A line break inside the text would split the listing line and put it out of step with
  // cc.places. Quotes may stay, because the assembler cuts only at the first and the last one.
  for (char ch : cc.strings[number])
    if (static_cast<unsigned char>(ch) >= 0x20) kept += ch;
  std::string utf8;
  if (!platform::codepage::AnsiToUtf8(kept, utf8)) utf8 = kept;
  EmitLine(cc, "PUSHSTRING \"" + utf8 + "\"");
}

// The operation of a compound assignment, on the target's value and the operand.
void CompoundOperation(Compilation& cc, const Node* x, const Symbol* s) {
  // GenUpdate has already pushed the target's value, so the cases add the operand and the actions
  // that combine the two.
  switch (x->extra) {
    case '+': GenExpression(cc, x->b); EmitLine(cc, "ADD2"); break;
    case '-': GenExpression(cc, x->b); EmitLine(cc, "SUBTRACT"); break;
    case '*': GenExpression(cc, x->b); EmitLine(cc, "MULTIPLY"); break;
    case '/':
      GenExpression(cc, x->b);
      EmitLine(cc, "DIVIDE");
      EmitLine(cc, "TOINTEGER");
      break;
    case '%':
      // The remainder needs the target twice, hence a second read. For 7 and 3 the stack runs 7 7
      // 3, then 7 2 after the truncated division, then 7 6, then 1.
      ReadVariable(cc, s);
      GenExpression(cc, x->b);
      EmitLine(cc, "DIVIDE");
      EmitLine(cc, "TOINTEGER");
      GenExpression(cc, x->b);
      EmitLine(cc, "MULTIPLY");
      EmitLine(cc, "SUBTRACT");
      break;
    case '&': GenExpression(cc, x->b); EmitLine(cc, "BITAND"); break;
    case '|': GenExpression(cc, x->b); EmitLine(cc, "BITOR"); break;
    case '^': GenExpression(cc, x->b); EmitLine(cc, "BITXOR"); break;
    case '<': GenExpression(cc, x->b); EmitLine(cc, "BITLSHIFT"); break;
    default: GenExpression(cc, x->b); EmitLine(cc, "BITRSHIFT"); break;
  }
}

// Assignments, compound assignments and increments; `keep` leaves the expression's value.
void GenUpdate(Compilation& cc, const Node* x, bool keep) {
  const Symbol* s = PlainVariable(x->a);
  if (s == nullptr) {
    NoCode(cc, AccessName(x->a));
    return;
  }
  switch (x->kind) {
    case kAssign:
      GenExpression(cc, x->b);
      // WriteVariable uses up the value, so the copy has to be made before it.
      if (keep) EmitLine(cc, "PUSHDUPLICATE");
      break;
    case kCompound:
      ReadVariable(cc, s);
      CompoundOperation(cc, x, s);
      if (keep) EmitLine(cc, "PUSHDUPLICATE");
      break;
    default: {  // increments and decrements
      // `extra` is the step here, and INCREMENT and DECREMENT can only move by one.
      if (x->extra != 1) {
        NoCode(cc, OperatorName(x->kind));
        return;
      }
      const bool up = x->kind == kPreInc || x->kind == kPostInc;
      const bool post = x->kind == kPostInc || x->kind == kPostDec;
      ReadVariable(cc, s);
      // The place of the copy decides the result. With 5 in the variable, x++ copies before the
      // action and leaves 5, while ++x copies after it and leaves 6; both store 6.
      if (keep && post) EmitLine(cc, "PUSHDUPLICATE");
      EmitLine(cc, up ? "INCREMENT" : "DECREMENT");
      if (keep && !post) EmitLine(cc, "PUSHDUPLICATE");
      break;
    }
  }
  WriteVariable(cc, s);
}

void GenCall(Compilation& cc, const Node* call) {
  int32_t count = 0;
  for (const ListItem* a = call->args; a != nullptr; a = a->next, ++count)
    GenExpression(cc, a->node);
  const Node* callee = call->a;
  if (callee->kind != kName) {
    NoCode(cc, "()");
    return;
  }
  const std::string& name = callee->symbol->name;
  // A built-in is found by name alone, ahead of any script function of that name, and gets no
  // argument count.
  for (const BuiltIn& b : kBuiltIns) {
    if (name != b.name) continue;
    for (const char* line : b.lines)
      if (line != nullptr) EmitLine(cc, line);
    return;
  }
  // Other calls place the count and then the name above the arguments.
  PushInteger(cc, count);
  EmitLine(cc, "PUSHSTRING " + name);
  EmitLine(cc, "CALLFUNCTION");
}

}  // namespace

// Numbers start at 1, which leaves 0 free for "no label". The assembler accepts each number once
// in the whole listing, so the count must not restart for a new function.
int32_t NewLabel(Compilation& cc) { return cc.nextLabel++; }

// `text` must be one line without a break: the assembler pairs place i with listing line i and
// ignores all the places when the two counts differ.
void EmitLine(Compilation& cc, std::string_view text) {
  cc.listing += text;
  cc.listing += "\r\n";
  cc.places.push_back(cc.fileName + " " + std::to_string(cc.line));
}

void EmitLabel(Compilation& cc, int32_t label) {
  if (label != 0) EmitLine(cc, "LABEL @" + std::to_string(label) + ":");
}

// Label 0 writes nothing, so callers can pass an absent target without testing it.
void EmitJump(Compilation& cc, int32_t label) {
  if (label != 0) EmitLine(cc, "JUMP @" + std::to_string(label));
}

void GenExpression(Compilation& cc, const Node* x) {
  if (x == nullptr) return;
  switch (x->kind) {
    case kName:
      // An address: the operator the script wrote, or an array or function named as a value.
      NoCode(cc, IsArray(x->symbol->type) || IsFunction(x->symbol->type) ? x->symbol->name : "&");
      return;
    case kLoad:
      if (const Symbol* s = PlainVariable(x))
        ReadVariable(cc, s);
      else
        NoCode(cc, AccessName(x));
      return;
    case kConst:
      PushInteger(cc, x->value);
      return;
    case kStringLit:
      StringLine(cc, x->value);
      return;
    case kAssign:
    case kCompound:
    case kPreInc:
    case kPreDec:
    case kPostInc:
    case kPostDec:
      GenUpdate(cc, x, true);
      return;
    case kPointerCompound:
    case kPointerAdd:
    case kPointerSub:
    case kPointerDiff:
      NoCode(cc, x->kind == kPointerSub || x->kind == kPointerDiff ? "-" : "+");
      return;
    case kMinus:
      // The assembler has no negate action, so -x is computed as 0 - x, with the 0 pushed first.
      PushInteger(cc, 0);
      GenExpression(cc, x->a);
      EmitLine(cc, "SUBTRACT");
      return;
    case kComplement:
      GenExpression(cc, x->a);
      // XOR with all bits set flips each bit: 5 gives -6.
      PushInteger(cc, -1);
      EmitLine(cc, "BITXOR");
      return;
    case kAdd:
    case kSub:
    case kMul:
    case kDiv:
    case kShr:
    case kShl:
    case kBitAnd:
    case kBitXor:
    case kBitOr: {
      static const std::pair<int32_t, const char*> kOps[] = {
          {kAdd, "ADD2"},        {kSub, "SUBTRACT"},    {kMul, "MULTIPLY"},
          {kDiv, "DIVIDE"},      {kShr, "BITRSHIFT"},   {kShl, "BITLSHIFT"},
          {kBitAnd, "BITAND"},   {kBitXor, "BITXOR"},   {kBitOr, "BITOR"}};
      GenExpression(cc, x->a);
      GenExpression(cc, x->b);
      // A kind added to the case labels above needs an entry in kOps too, or its operands stay on
      // the stack without an action.
      for (const auto& [kind, line] : kOps)
        if (kind == x->kind) EmitLine(cc, line);
      // Integer division truncates, as the folding does.
      if (x->kind == kDiv) EmitLine(cc, "TOINTEGER");
      return;
    }
    case kRem:
      // Computes a - trunc(a / b) * b; the first copy of a waits below for the final subtraction.
      // For -7 and 3 that is -7 - (-2 * 3) = -1.
      GenExpression(cc, x->a);
      GenExpression(cc, x->a);
      GenExpression(cc, x->b);
      EmitLine(cc, "DIVIDE");
      EmitLine(cc, "TOINTEGER");
      GenExpression(cc, x->b);
      EmitLine(cc, "MULTIPLY");
      EmitLine(cc, "SUBTRACT");
      return;
    case kCompare:
      GenExpression(cc, x->a);
      GenExpression(cc, x->b);
      return;
    case kLogAnd: {
      const int32_t m = NewLabel(cc);
      GenCondition(cc, x, 0, m);
      EmitLabel(cc, m);
      return;
    }
    case kLogOr: {
      const int32_t m = NewLabel(cc);
      GenCondition(cc, x, m, 0);
      EmitLabel(cc, m);
      return;
    }
    case kComma:
      // As a statement, an update on the left leaves no copy beneath the value of the right side.
      GenStatementExpr(cc, x->a);
      GenExpression(cc, x->b);
      return;
    case kConditional: {
      const int32_t l = NewLabel(cc);
      const int32_t end = NewLabel(cc);
      GenCondition(cc, x->a, 0, l);
      GenExpression(cc, x->b);
      // Without this jump the first branch would run on into the second and push two values.
      EmitJump(cc, end);
      EmitLabel(cc, l);
      GenExpression(cc, x->c);
      EmitLabel(cc, end);
      return;
    }
    case kCall:
      GenCall(cc, x);
      return;
    case kIntToChar:
    case kCharToInt:
    case kPointerToInt:
    case kPointerToChar:
    case kCharToPointer:
    case kIntToPointer:
      GenExpression(cc, x->a);
      return;
    default:
      InternalError(cc, "genexp");
  }
}

void GenStatementExpr(Compilation& cc, const Node* x) {
  if (x == nullptr) return;
  switch (x->kind) {
    case kAssign:
    case kCompound:
    case kPreInc:
    case kPreDec:
    case kPostInc:
    case kPostDec:
      GenUpdate(cc, x, false);
      return;
    case kComma:
      GenStatementExpr(cc, x->a);
      GenStatementExpr(cc, x->b);
      return;
    default:
      GenExpression(cc, x);
  }
}

// Callers give one non-zero label: that outcome jumps, the other falls through to the next line.
// The recursive calls keep to this, so the right side of && or || is reached only when the left
// side has not settled the result.
void GenCondition(Compilation& cc, const Node* x, int32_t whenTrue, int32_t whenFalse) {
  if (x == nullptr) return;
  if (x->kind == kLogAnd) {
    if (whenFalse != 0) {
      GenCondition(cc, x->a, 0, whenFalse);
      GenCondition(cc, x->b, whenTrue, whenFalse);
    } else {
      // With no false target given, a false left side still has to skip the right one, so it gets
      // a label just behind it.
      const int32_t m = NewLabel(cc);
      GenCondition(cc, x->a, 0, m);
      GenCondition(cc, x->b, whenTrue, 0);
      EmitLabel(cc, m);
    }
    return;
  }
  if (x->kind == kLogOr) {
    if (whenTrue != 0) {
      GenCondition(cc, x->a, whenTrue, 0);
      GenCondition(cc, x->b, whenTrue, whenFalse);
    } else {
      // The mirror of the && case: a true left side settles the result and skips the right side.
      const int32_t m = NewLabel(cc);
      GenCondition(cc, x->a, m, 0);
      GenCondition(cc, x->b, 0, whenFalse);
      EmitLabel(cc, m);
    }
    return;
  }
  if (x->kind != kCompare) InternalError(cc, "genbool");
  GenExpression(cc, x->a);
  GenExpression(cc, x->b);
  // `test` is the condition for not jumping. Codes 0 to 3 stand for a == b, a != b, a > b and a <=
  // b, so flipping the lowest bit gives the opposite test.
  const int32_t test = whenFalse != 0 ? x->extra : (x->extra ^ 1);
  const int32_t target = whenFalse != 0 ? whenFalse : whenTrue;
  const int32_t n = NewLabel(cc);
  // LESS2 asks whether the lower value is less than the top one. After the swap it answers b < a,
  // which is a > b.
  if (test >= 2) EmitLine(cc, "STACKSWAP");
  EmitLine(cc, test >= 2 ? "LESS2" : "EQUALS2");
  if (test == 1 || test == 3) EmitLine(cc, "NOT");
  // A true test jumps over the JUMP. For a > b with 5 and 3 and a false label of 7, 3 < 5 holds
  // and "JUMP @7" is skipped; with 3 and 5 it is taken.
  EmitLine(cc, "IF @" + std::to_string(n));
  EmitJump(cc, target);
  EmitLabel(cc, n);
}

// Saves the targets of the enclosing loop or switch; each call needs its PopLoop, or later breaks
// would go to a loop that has ended.
void PushLoop(Compilation& cc, int32_t breakLabel, int32_t continueLabel) {
  cc.loopStack.emplace_back(cc.breakTarget, cc.continueTarget);
  cc.breakTarget = breakLabel;
  cc.continueTarget = continueLabel;
}

void PopLoop(Compilation& cc) {
  if (cc.loopStack.empty()) return;
  cc.breakTarget = cc.loopStack.back().first;
  cc.continueTarget = cc.loopStack.back().second;
  cc.loopStack.pop_back();
}

void BeginSwitch(Compilation& cc, Node* value, bool hasValue) {
  SwitchState& sw = cc.switches.emplace_back();
  sw.savedBreak = cc.breakTarget;
  sw.savedContinue = cc.continueTarget;
  // The three labels must be consecutive, because later code computes base + 1 for the comparisons
  // and base + 2 for the end. No other NewLabel call may come between them.
  sw.base = NewLabel(cc);
  NewLabel(cc);
  NewLabel(cc);
  // Only break is redirected, so continue inside a switch still goes to the loop around it.
  cc.breakTarget = sw.base + 2;
  sw.hasValue = hasValue && value != nullptr;
  if (sw.hasValue) {
    if (value->cls != 'R') value = Coerce(cc, value, 'I');
    // The value stays on the stack across the jump to the comparisons, which pop it before a case
    // body runs.
    GenExpression(cc, value);
  }
  // The cases are known at the end: the comparisons stand after the body.
  EmitJump(cc, sw.base + 1);
}

void AddCase(Compilation& cc, Node* value) {
  if (cc.switches.empty() || value == nullptr) {
    ReportError(cc, "CASE ERROR");
    return;
  }
  SwitchState& sw = cc.switches.back();
  if (!IsConstant(value)) {
    ReportError(cc, "CASE ERROR");
    return;
  }
  // A repeated value is refused: the comparisons run in order, so they could never reach its
  // second label.
  for (const auto& c : sw.cases) {
    if (c.first == value->value) {
      ReportError(cc, "CASE ERROR");
      return;
    }
  }
  const int32_t label = NewLabel(cc);
  sw.cases.emplace_back(value->value, label);
  // The label stands in the body itself, so the case before it falls through without a jump.
  EmitLabel(cc, label);
}

void AddDefault(Compilation& cc) {
  if (cc.switches.empty() || cc.switches.back().defaultLabel != 0) {
    ReportError(cc, "DEFAULT ERROR");
    return;
  }
  cc.switches.back().defaultLabel = NewLabel(cc);
  EmitLabel(cc, cc.switches.back().defaultLabel);
}

void EndSwitch(Compilation& cc) {
  if (cc.switches.empty()) return;
  // The state is moved out first, because pop_back destroys the entry.
  SwitchState sw = std::move(cc.switches.back());
  cc.switches.pop_back();
  const int32_t end = sw.base + 2;
  // A body that runs off its end must pass over the comparisons, since the value is no longer on
  // the stack by then.
  EmitJump(cc, end);
  EmitLabel(cc, sw.base + 1);
  // Each path pops the switch value before it goes on.
  std::vector<int32_t> matched;
  // With cases 1 and 2 and the value 2, the test for 1 fails and the test for 2 jumps to
  // matched[1], which pops the value and goes on to the second case label. When nothing matches,
  // the POP after the loop removes it.
  if (sw.hasValue) {
    for (const auto& [value, label] : sw.cases) {
      matched.push_back(NewLabel(cc));
      EmitLine(cc, "PUSHDUPLICATE");
      PushInteger(cc, value);
      EmitLine(cc, "EQUALS2");
      EmitLine(cc, "IF @" + std::to_string(matched.back()));
    }
    EmitLine(cc, "POP");
  }
  // Reached when no case matched, or at once in a switch without a value.
  EmitJump(cc, sw.defaultLabel != 0 ? sw.defaultLabel : end);
  for (size_t i = 0; i < matched.size(); ++i) {
    EmitLabel(cc, matched[i]);
    EmitLine(cc, "POP");
    EmitJump(cc, sw.cases[i].second);
  }
  EmitLabel(cc, end);
  cc.breakTarget = sw.savedBreak;
  cc.continueTarget = sw.savedContinue;
}

void GenBreak(Compilation& cc, bool isContinue) {
  const int32_t target = isContinue ? cc.continueTarget : cc.breakTarget;
  // No loop or switch encloses the statement.
  if (target == 0) {
    ReportError(cc, isContinue ? "CONTINUE ERROR" : "BREAK ERROR");
    return;
  }
  EmitJump(cc, target);
}

bool GenReturn(Compilation& cc, Node* value) {
  // A constant passes without the type check. The test comes before any output, so a refused
  // return writes no lines.
  if (value != nullptr && !IsConstant(value) && cc.functionType != nullptr &&
      !SameType(value->type, cc.functionType->element)) {
    ReportError(cc, "RETURN ERROR");
    return false;
  }
  if (value != nullptr) GenExpression(cc, value->cls == 'R' ? value : Coerce(cc, value, 'I'));
  EmitJump(cc, cc.exitLabel);
  return true;
}

void GenGoto(Compilation& cc, const char* name) {
  // Whichever comes first, the goto or the label, takes the number, and later uses find it under
  // the name. This lets a goto stand ahead of its label.
  auto [it, added] = cc.gotoLabels.try_emplace(name);
  if (added) it->second.label = NewLabel(cc);
  EmitJump(cc, it->second.label);
}

bool DefineGotoLabel(Compilation& cc, const char* name) {
  auto [it, added] = cc.gotoLabels.try_emplace(name);
  if (added) it->second.label = NewLabel(cc);
  if (it->second.defined) {
    ReportErrorArg(cc, "LABEL ERROR ", name);
    return false;
  }
  // Only the definition sets this; a goto leaves it false, so labels that were used but not
  // defined can be told apart.
  it->second.defined = true;
  EmitLabel(cc, it->second.label);
  return true;
}

}  // namespace cuecomp
