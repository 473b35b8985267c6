#include <algorithm>

#include "compiler/compilation.h"

namespace cuecomp {

namespace {

// Deeper trees than this would make the code generator's walk too deep for its stack.
constexpr int32_t kMaxDepth = 2000;

Node* NewNode(Compilation& cc, int32_t kind, char cls, const Type* type, Node* a = nullptr,
              Node* b = nullptr, Node* c = nullptr) {
  Node& n = cc.nodes.emplace_back();
  n.kind = kind;
  n.cls = cls;
  n.type = type;
  n.a = a;
  n.b = b;
  n.c = c;
  for (const Node* child : {a, b, c})
    if (child != nullptr) n.depth = std::max(n.depth, child->depth + 1);
  if (n.depth > kMaxDepth) FatalError(cc, "EXPRESSION DEPTH OVERFLOW\n");
  return &n;
}

Node* IntConstant(Compilation& cc, int32_t value) {
  Node* n = NewNode(cc, kConst, 'K', cc.intType);
  n->value = value;
  return n;
}

// Arrays meeting an operator are pointers to their first element.
Node* Decay(Compilation& cc, Node* x) {
  if (x != nullptr && IsArray(x->type)) x->type = PointerTo(cc, x->type->element);
  return x;
}

uint32_t U(int32_t v) { return static_cast<uint32_t>(v); }
int32_t S(uint32_t v) { return static_cast<int32_t>(v); }

// Folding in 32-bit arithmetic that wraps; false for a division by 0.
bool Fold2(Compilation& cc, int32_t op, int32_t x, int32_t y, int32_t& out) {
  switch (op) {
    case kAdd: out = S(U(x) + U(y)); return true;
    case kSub: out = S(U(x) - U(y)); return true;
    case kMul: out = S(U(x) * U(y)); return true;
    case kDiv:
    case kRem:
      if (y == 0) return false;
      // The smallest 32-bit value divided by -1 does not fit and is undefined in C++, so this
      // divisor is handled apart: the quotient is a wrapping negation and the remainder is 0.
      if (y == -1) {
        out = op == kDiv ? S(0u - U(x)) : 0;
        return true;
      }
      out = op == kDiv ? x / y : x % y;
      return true;
    // Counts are reduced to 0..31, because larger ones are undefined in C++: 1 << 33 folds as 1 <<
    // 1, which is 2.
    case kShr: out = x >> (y & 31); return true;
    case kShl: out = S(U(x) << (y & 31)); return true;
    case kBitAnd: out = x & y; return true;
    case kBitXor: out = x ^ y; return true;
    case kBitOr: out = x | y; return true;
    case kGreater: out = x > y; return true;
    case kGreaterEqual: out = x >= y; return true;
    case kLess: out = x < y; return true;
    case kLessEqual: out = x <= y; return true;
    case kEqual: out = x == y; return true;
    case kNotEqual: out = x != y; return true;
    default: InternalError(cc, "fold2");
  }
}

// The class both operands take: I, C or (both constants) K.
char ResultClass(const Node* a, const Node* b) {
  if (a->cls == 'I' || b->cls == 'I') return 'I';
  if (a->cls == 'C' || b->cls == 'C') return 'C';
  // Tests the node kind and not just the letter K. A comma expression such as (f(), 5) takes class
  // K from its right side but has no value to fold, so it falls through to I.
  if (IsConstant(a) && IsConstant(b)) return 'K';
  return 'I';
}

}  // namespace

// Turns x into the test x != 0; the 1 in extra is the code for "not equal" that MakeComparison
// uses.
Node* ToCondition(Compilation& cc, Node* x) {
  if (x == nullptr || x->cls == 'B') return x;
  Node* n = NewNode(cc, kCompare, 'B', cc.intType, x, IntConstant(cc, 0));
  n->extra = 1;
  return n;
}

namespace {

Node* ConditionToValue(Compilation& cc, Node* x, char cls) {
  if (x->cls != 'B') return x;
  return NewNode(cc, kConditional, cls, cls == 'C' ? cc.charType : cc.intType, x,
                 IntConstant(cc, 1), IntConstant(cc, 0));
}

// Negates without adding a node. The comparison codes are paired so that flipping the lowest bit
// gives the opposite: 0 and 1 are == and !=, 2 and 3 are > and <=. For && and || the operator is
// exchanged and both sides are negated, so !(a && b) becomes !a || !b.
Node* NegateCondition(Compilation& cc, Node* x) {
  if (x->kind == kCompare) {
    x->extra ^= 1;
  } else if (x->kind == kLogAnd || x->kind == kLogOr) {
    x->kind = x->kind == kLogAnd ? kLogOr : kLogAnd;
    x->a = NegateCondition(cc, x->a);
    x->b = NegateCondition(cc, x->b);
  }
  return x;
}

// A constant given a pointer type (comparisons and assignments with a pointer).
Node* CastConstant(Compilation& cc, Node* k, const Type* type) {
  Node* n = NewNode(cc, kIntToPointer, 'R', type, k);
  return n;
}

Node* MakePointerOffset(Compilation& cc, char op, Node* p, Node* i) {
  const int32_t step = SizeOf(cc, p->type->element);
  // A constant offset from a named address is added to the name node, so no addition is left for
  // run time. For int a[4][5], a[2][1] first adds 2 * 10 = 20; MakeDereference then only changes
  // the type to the inner array, so the node is still a name, and the second index adds 1 * 2,
  // giving 22 in extra.
  if (p->kind == kName && IsConstant(i)) {
    const uint32_t delta = U(step) * U(i->value);
    p->extra = S(op == '-' ? U(p->extra) - delta : U(p->extra) + delta);
    return p;
  }
  Node* n = NewNode(cc, op == '-' ? kPointerSub : kPointerAdd, 'R', p->type, p,
                    Coerce(cc, i, 'I'));
  n->extra = step;
  return n;
}

}  // namespace

bool IsConstant(const Node* x) { return x != nullptr && x->kind == kConst; }

const char* OperatorName(int32_t op) {
  switch (op) {
    case kRem: return "%";
    case kDiv: return "/";
    case kMul: return "*";
    case kBitAnd: return "&";
    case kBitXor: return "^";
    case kBitOr: return "|";
    case kEqual: return "==";
    case kNotEqual: return "!=";
    case kGreater: return ">";
    case kGreaterEqual: return ">=";
    case kLess: return "<";
    case kLessEqual: return "<=";
    case kShl: return "<<";
    case kShr: return ">>";
    case kAdd: case kUnaryPlus: return "+";
    case kSub: case kMinus: return "-";
    case kPreInc: case kPostInc: return "++";
    case kPreDec: case kPostDec: return "--";
    case kComplement: return "~";
    case kNot: return "!";
    default: return "???";
  }
}

// Constants pass unchanged into either integer class, which keeps them visible to later folding.
// An address has no conversion here and ends in InternalError, so callers check for an integer
// type first.
Node* Coerce(Compilation& cc, Node* x, char cls) {
  if (x == nullptr || x->cls == cls) return x;
  switch (cls) {
    case 'C':
      if (x->cls == 'B') return ConditionToValue(cc, x, 'C');
      if (x->cls == 'K') return x;
      if (x->cls == 'I') return NewNode(cc, kIntToChar, 'C', cc.charType, x);
      break;
    case 'I':
      if (x->cls == 'K') return x;
      if (x->cls == 'B') return ConditionToValue(cc, x, 'I');
      if (x->cls == 'C') return NewNode(cc, kCharToInt, 'I', cc.intType, x);
      break;
    default:
      break;
  }
  InternalError(cc, "coerce");
}

Node* MakeIdentifierRef(Compilation& cc, const char* name) {
  Symbol* s = FindLocalSymbol(cc, name);
  if (s == nullptr) s = FindGlobalSymbol(cc, name);
  // Since the new symbol is an int, calling a function that was not declared beforehand ends in
  // "FUNCTION ERROR" in MakeCall.
  if (s == nullptr) s = EnterGlobal(cc, name, 0, cc.intType);  // quietly a global int
  Node* n = NewNode(cc, kName, 'R', nullptr);
  n->symbol = s;
  // An array name stands for its address and keeps the array type, so that sizeof can see the full
  // size. A function name is likewise an address without a load. Other names are a load through
  // their address, and that load is what marks them as assignable.
  if (IsArray(s->type)) {
    n->type = s->type;
    return n;
  }
  n->type = PointerTo(cc, s->type);
  if (IsFunction(s->type)) return n;
  return NewNode(cc, kLoad, ClassOfType(cc, s->type), s->type, n);
}

Node* MakeConstant(Compilation& cc, int32_t kind, int32_t value) {
  if (kind == kCharConstant || kind == kIntConstant) return IntConstant(cc, value);
  if (kind == kStringConstant) {
    Node* n = NewNode(cc, kStringLit, 'R', cc.pointerToChar);
    n->value = value;
    return n;
  }
  InternalError(cc, "expConst");
}

Node* MakeDereference(Compilation& cc, Node* x, char op) {
  if ((x = Decay(cc, x)) == nullptr) return nullptr;
  if (!IsPointer(x->type)) {
    ReportError(cc, "* ERROR");
    return nullptr;
  }
  const Type* target = x->type->element;
  // Dereferencing a pointer to a function changes nothing, so a call through *f works like one
  // through f. For an array target only the type changes, because the address of the array is also
  // that of its first element.
  if (IsFunction(target)) return x;
  if (IsArray(target)) {
    x->type = target;
    return x;
  }
  Node* n = NewNode(cc, kLoad, ClassOfType(cc, target), target, x);
  n->extra = op;
  return n;
}

Node* MakeAddressOf(Compilation& cc, Node* x) {
  if (x == nullptr) return nullptr;
  if (x->kind != kLoad) {
    ReportError(cc, "& ERROR");
    return nullptr;
  }
  // The address is already below the load, so & simply removes the load. Array and function names
  // have no load and are reported above.
  return x->a;
}

Node* MakeUnary(Compilation& cc, char op, Node* x) {
  if ((x = Decay(cc, x)) == nullptr) return nullptr;
  const int32_t number = op == '+'   ? int32_t{kUnaryPlus}
                         : op == '-' ? int32_t{kMinus}
                         : op == '~' ? int32_t{kComplement}
                                     : int32_t{kNot};
  if (!IsInteger(x->type)) {
    ReportErrorArg(cc, "ERROR %s", OperatorName(number));
    return nullptr;
  }
  if (IsConstant(x)) {
    const int32_t v = x->value;
    // Negation goes through unsigned arithmetic, so the smallest value wraps to itself instead of
    // overflowing.
    x->value = number == kMinus ? S(0u - U(v)) : number == kComplement ? ~v
               : number == kNot ? (v == 0 ? 1 : 0) : v;
    return x;
  }
  if (number == kUnaryPlus) return x;
  if (number == kNot) return NegateCondition(cc, ToCondition(cc, x));
  Node* operand = ConditionToValue(cc, x, 'I');
  return NewNode(cc, number, operand->cls, operand->type, operand);
}

Node* MakeIncDec(Compilation& cc, int32_t kind, Node* x) {
  if (x == nullptr) return nullptr;
  if (!(IsInteger(x->type) || IsPointer(x->type)) || x->kind != kLoad) {
    ReportErrorArg(cc, "ERROR %s", OperatorName(kind));
    return nullptr;
  }
  Node* n = NewNode(cc, kind, x->cls, x->type, x);
  // The step is in bytes: ++ on a pointer to int adds 2, on a pointer to char 1.
  n->extra = IsPointer(x->type) ? SizeOf(cc, x->type->element) : 1;
  return n;
}

Node* MakeArithmetic(Compilation& cc, int32_t kind, Node* x, Node* y) {
  if ((x = Decay(cc, x)) == nullptr || (y = Decay(cc, y)) == nullptr) return nullptr;
  if (!IsInteger(x->type) || !IsInteger(y->type)) {
    ReportErrorArg(cc, "ERROR %s", OperatorName(kind));
    return nullptr;
  }
  const char cls = ResultClass(x, y);
  if (cls == 'K') {
    // The result goes into the node of x. Fold2 takes both operands by value, so writing over
    // x->value does not disturb them. It returns false only for division or remainder by 0.
    if (!Fold2(cc, kind, x->value, y->value, x->value)) {
      ReportErrorArg(cc, "ERROR %s", OperatorName(kind));
      return nullptr;
    }
    return x;
  }
  return NewNode(cc, kind, cls, cls == 'C' ? cc.charType : cc.intType, Coerce(cc, x, cls),
                 Coerce(cc, y, cls));
}

Node* MakeAdditive(Compilation& cc, char op, Node* x, Node* y) {
  if ((x = Decay(cc, x)) == nullptr || (y = Decay(cc, y)) == nullptr) return nullptr;
  const int32_t kind = op == '-' ? kSub : kAdd;
  if (IsInteger(x->type) && IsInteger(y->type)) return MakeArithmetic(cc, kind, x, y);
  if (IsPointer(x->type) && IsInteger(y->type)) return MakePointerOffset(cc, op, x, y);
  if (op == '+' && IsInteger(x->type) && IsPointer(y->type))
    return MakePointerOffset(cc, op, y, x);
  if (op == '-' && IsPointer(x->type) && IsPointer(y->type)) {
    if (!SameType(x->type, y->type)) {
      ReportError(cc, "- ERROR");
      return nullptr;
    }
    return NewNode(cc, kPointerDiff, 'I', cc.intType, x, y);
  }
  ReportErrorArg(cc, "ERROR %s", OperatorName(kind));
  return nullptr;
}

Node* MakeShift(Compilation& cc, char op, Node* x, Node* y) {
  if ((x = Decay(cc, x)) == nullptr || (y = Decay(cc, y)) == nullptr) return nullptr;
  const int32_t kind = op == '<' ? kShl : kShr;
  if (!IsInteger(x->type) || !IsInteger(y->type)) {
    ReportErrorArg(cc, "ERROR %s", OperatorName(kind));
    return nullptr;
  }
  // A condition has to become 0 or 1 before it can be shifted. The result then follows the left
  // operand: a char stays in class C, and the count does not widen it.
  x = ConditionToValue(cc, x, 'I');
  y = ConditionToValue(cc, y, 'I');
  if (IsConstant(x) && IsConstant(y)) {
    // The result of Fold2 can be ignored, since a shift has no failing case.
    Fold2(cc, kind, x->value, y->value, x->value);
    return x;
  }
  const char cls = x->cls == 'C' ? 'C' : 'I';
  return NewNode(cc, kind, cls, x->type, Coerce(cc, x, cls), Coerce(cc, y, 'I'));
}

Node* MakeComparison(Compilation& cc, int32_t op, Node* x, Node* y) {
  if ((x = Decay(cc, x)) == nullptr || (y = Decay(cc, y)) == nullptr) return nullptr;
  if (IsInteger(x->type) && IsInteger(y->type)) {
    const char cls = ResultClass(x, y);
    // Two constants give a constant 0 or 1 of class K, not a condition, so 5 > 3 can be folded
    // further.
    if (cls == 'K') {
      Fold2(cc, op, x->value, y->value, x->value);
      return x;
    }
    x = Coerce(cc, x, cls);
    y = Coerce(cc, y, cls);
  } else if (IsPointer(x->type) && IsConstant(y)) {
    y = CastConstant(cc, y, x->type);
  } else if (IsPointer(y->type) && IsConstant(x)) {
    x = CastConstant(cc, x, y->type);
  } else if (IsPointer(x->type) && IsPointer(y->type)) {
    if (!SameType(x->type, y->type)) {
      ReportErrorArg(cc, "ERROR %s", OperatorName(op));
      return nullptr;
    }
  } else {
    ReportErrorArg(cc, "ERRPR %s", OperatorName(op));
    return nullptr;
  }
  // Six operators are reduced to four codes by exchanging the operands: x < y is stored as y > x
  // with code 2, and x >= y as y <= x with code 3. NegateCondition depends on this numbering.
  int32_t code = 0;
  bool exchange = false;
  switch (op) {
    case kGreater: code = 2; break;
    case kGreaterEqual: code = 3; exchange = true; break;
    case kLess: code = 2; exchange = true; break;
    case kLessEqual: code = 3; break;
    case kEqual: code = 0; break;
    default: code = 1; break;
  }
  if (exchange) std::swap(x, y);
  Node* n = NewNode(cc, kCompare, 'B', cc.intType, x, y);
  n->extra = code;
  return n;
}

Node* MakeLogical(Compilation& cc, int32_t kind, Node* x, Node* y) {
  if ((x = Decay(cc, x)) == nullptr || (y = Decay(cc, y)) == nullptr) return nullptr;
  if (!IsInteger(x->type) || !IsInteger(y->type)) {
    ReportErrorArg(cc, "ERROR %s", kind == kLogAnd ? "&&" : "||");
    return nullptr;
  }
  // Nothing is folded here, so 1 && 0 stays a condition node and IsConstant is false for it.
  return NewNode(cc, kind, 'B', cc.intType, ToCondition(cc, x), ToCondition(cc, y));
}

Node* MakeConditional(Compilation& cc, Node* x, Node* y, Node* z) {
  if ((x = Decay(cc, x)) == nullptr || (y = Decay(cc, y)) == nullptr ||
      (z = Decay(cc, z)) == nullptr)
    return nullptr;
  if (!IsInteger(x->type)) {
    ReportError(cc, "? ERROR");
    return nullptr;
  }
  char cls = 'R';
  const Type* type = y->type;
  if (IsInteger(y->type) && IsInteger(z->type)) {
    // Never class K: a conditional is no constant.
    cls = ResultClass(y, z) == 'C' ? 'C' : 'I';
    y = Coerce(cc, y, cls);
    z = Coerce(cc, z, cls);
    type = cls == 'C' ? cc.charType : cc.intType;
  } else if (IsPointer(y->type) && IsConstant(z)) {
    z = CastConstant(cc, z, y->type);
  } else if (IsPointer(z->type) && IsConstant(y)) {
    y = CastConstant(cc, y, z->type);
    type = z->type;
  } else if (!(IsPointer(y->type) && IsPointer(z->type) && SameType(y->type, z->type))) {
    ReportError(cc, "? ERROR");
    return nullptr;
  }
  return NewNode(cc, kConditional, cls, type, ToCondition(cc, x), y, z);
}

Node* MakeCompoundAssign(Compilation& cc, char op, Node* x, Node* y) {
  if (x == nullptr || (y = Decay(cc, y)) == nullptr) return nullptr;
  if (x->kind != kLoad) {
    ReportError(cc, "ERROR");
    return nullptr;
  }
  Node* n = nullptr;
  if (IsInteger(x->type) && IsInteger(y->type)) {
    // The right side is brought to the class of the left one before the operation, so adding an
    // int to a char narrows the int first.
    n = NewNode(cc, kCompound, x->cls, x->type, x, Coerce(cc, y, x->cls));
  } else if (IsPointer(x->type) && IsInteger(y->type) && (op == '+' || op == '-')) {
    n = NewNode(cc, kPointerCompound, 'R', x->type, x, Coerce(cc, y, 'I'));
  } else {
    ReportError(cc, "ERROR");
    return nullptr;
  }
  // Here extra holds the operator character, also for pointers. The byte step that MakeIncDec
  // stores there is absent and has to come from the type.
  n->extra = op;
  return n;
}

Node* MakeAssign(Compilation& cc, Node* x, Node* y) {
  if (x == nullptr || (y = Decay(cc, y)) == nullptr) return nullptr;
  // Only a load has a place to store into. The left side is not decayed, so an array name is still
  // a plain name node and is reported here.
  if (x->kind != kLoad) {
    ReportError(cc, "= ERROR");
    return nullptr;
  }
  if (IsInteger(x->type) && IsInteger(y->type)) {
    y = Coerce(cc, y, x->cls);
  } else if (IsPointer(x->type) && IsConstant(y)) {
    y = CastConstant(cc, y, x->type);
  } else if (!(IsPointer(x->type) && IsPointer(y->type) && SameType(x->type, y->type))) {
    ReportError(cc, "= ERROR");
    return nullptr;
  }
  return NewNode(cc, kAssign, x->cls, x->type, x, y);
}

Node* MakeSizeofExpr(Compilation& cc, Node* x) {
  if (x == nullptr) return nullptr;
  // The operand must not go through Decay: int a[10] gives 20 here, but would give 2 as a pointer.
  // Only its type is used; the node itself is dropped, so nothing in it is evaluated.
  return IntConstant(cc, SizeOf(cc, x->type));
}

Node* MakeSizeofType(Compilation& cc, const Type* t) {
  if (t == nullptr) return nullptr;
  return IntConstant(cc, SizeOf(cc, t));
}

Node* MakeCast(Compilation& cc, const Type* t, Node* x) {
  if (t == nullptr || (x = Decay(cc, x)) == nullptr) return nullptr;
  if (IsInteger(t)) {
    const char cls = t->kind == Type::Char ? 'C' : 'I';
    if (IsInteger(x->type)) return Coerce(cc, x, cls);
    return NewNode(cc, cls == 'C' ? kPointerToChar : kPointerToInt, cls, t, x);
  }
  if (IsPointer(t)) {
    if (x->type != nullptr && x->type->kind == Type::Int)
      return NewNode(cc, kIntToPointer, 'R', t, ConditionToValue(cc, x, 'I'));
    if (x->type != nullptr && x->type->kind == Type::Char)
      return NewNode(cc, kCharToPointer, 'R', t, x);
    // Changing one pointer type into another needs no conversion node, but it changes later
    // scaling: with p a pointer to int, p + 1 adds 2 bytes and (char*)p + 1 adds 1.
    x->type = t;
    return x;
  }
  ReportError(cc, "ERROR");
  return nullptr;
}

Node* MakeComma(Compilation& cc, Node* x, Node* y) {
  if (x == nullptr || y == nullptr) return nullptr;
  return NewNode(cc, kComma, y->cls, y->type, x, y);
}

// argsError has to be set when an argument failed, because the loop below reads the node of each
// argument without a null test.
Node* MakeCall(Compilation& cc, Node* f, ListItem* args, bool argsError) {
  if (f == nullptr || argsError) return nullptr;
  const Type* fn = f->type;
  if (IsPointer(fn)) fn = fn->element;
  if (!IsFunction(fn)) {
    ReportError(cc, "FUNCTION ERROR");
    return nullptr;
  }
  int32_t depth = f->depth;
  for (ListItem* a = args; a != nullptr; a = a->next) {
    a->node = Decay(cc, a->node);
    // Integer arguments are passed in class I, so a char is widened before the call.
    if (IsInteger(a->node->type)) a->node = Coerce(cc, a->node, 'I');
    depth = std::max(depth, a->node->depth);
  }
  Node* call = NewNode(cc, kCall, 'I', cc.intType, f);
  call->args = args;
  // NewNode counts only the children a, b and c, while arguments hang in a list. Their depth is
  // therefore added by hand and the limit checked again: an argument of depth 1999 makes a call of
  // depth 2000, which is allowed, and one level more stops the compile.
  call->depth = depth + 1;
  if (call->depth > kMaxDepth) FatalError(cc, "EXPRESSION DEPTH OVERFLOW\n");
  const Type* result = fn->element;
  if (result != nullptr && result->kind == Type::Char)
    return NewNode(cc, kIntToChar, 'C', cc.charType, call);
  if (IsPointer(result)) return NewNode(cc, kIntToPointer, 'R', result, call);
  return call;
}

Node* MakeIndex(Compilation& cc, Node* p, Node* i) {
  if ((p = Decay(cc, p)) == nullptr || (i = Decay(cc, i)) == nullptr) return nullptr;
  // Either order is accepted, so 2[p] means p[2].
  if (IsInteger(p->type) && IsPointer(i->type)) std::swap(p, i);
  if (!IsPointer(p->type) || !IsInteger(i->type)) {
    ReportError(cc, "ERROR");
    return nullptr;
  }
  return MakeDereference(cc, MakePointerOffset(cc, '+', p, i), '[');
}

}  // namespace cuecomp
