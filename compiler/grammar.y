/* The script language's grammar: every reduction runs its action as the input is read. */
%code requires {
#include "compiler/compilation.h"
}
%code {
namespace cuecomp {
namespace {
int yylex(Value* value, Compilation& cc) { return NextToken(cc, *value); }
void yyerror(Compilation& cc, const char* message) {
  // The parse stack holds 512 entries; beyond that the parse ends.
  if (std::string_view(message).find("exhausted") != std::string_view::npos)
    ReportError(cc, "parser stack overflow");
  else
    ReportError(cc, "syntax error");
}
Value ErrorValue() {
  Value v;
  v.error = true;
  return v;
}
ListItem* Append(Compilation& cc, ListItem* list, ListItem* item) {
  if (list == nullptr) return item;
  ListItem* last = list;
  while (last->next != nullptr) last = last->next;
  last->next = item;
  return list;
}
ListItem* ArgItem(Compilation& cc, Node* node) {
  ListItem* item = NewItem(cc);
  item->node = node;
  return item;
}
int32_t ArrayCount(Compilation& cc, Node* size) {
  if (size == nullptr) return 0;
  if (!IsConstant(size)) {
    ReportError(cc, "ARRAY ERROR");
    return 0;
  }
  return size->value;
}
}  // namespace
}  // namespace cuecomp
#define YYINITDEPTH 512
#define YYMAXDEPTH 512
using namespace cuecomp;
}

%define api.pure full
%define api.value.type {cuecomp::Value}
%define api.prefix {cuecomp_yy}
%param {cuecomp::Compilation& cc}

%token IDENTIFIER 257 CONSTANT 258 IF 259 ELSE 260 WHILE 261 FOR 262 DO 263 BREAK 264
%token CONTINUE 265 SWITCH 266 CASE 267 DEFAULT 268 RETURN 269 GOTO 270 SIZEOF 271 INT 272
%token CHAR 273 VAR 274 STRING 275 EXTERN 276 ADDOP 277 SHIFTOP 278 MULOP 279 RELOP 280
%token EQUOP 281 ASSIGNOP 282 INCOP 283 UNOP 284 OROR 285 ANDAND 286

%precedence LOWER_THAN_ELSE
%precedence ELSE
%right '=' ASSIGNOP
%right '?' ':'
%left OROR
%left ANDAND
%left '|'
%left '^'
%left '&'
%left EQUOP
%left RELOP
%left SHIFTOP
%left ADDOP
%left '*' MULOP
%precedence UNARY SIZEOF
%nonassoc INCOP

%start program
/* A function body's local declarations keep the error token. */
%expect 1

%%

program
  : external_definition
  | program external_definition { yyerrok; }
  | error
  | error function_body
  | program error
  | program error function_body
  ;

external_definition
  : function_definition
  | EXTERN function_definition
  | declaration { DeclareGlobals(cc, $1, false); }
  | EXTERN declaration { DeclareGlobals(cc, $2, true); }
  | semicolon
  ;

function_definition
  : type_specifier declarator { BeginFunction(cc, $1.word, $2.decl); } function_body
      { EmitProcFooter(cc); CheckGotoLabels(cc); }
  | declarator { BeginFunction(cc, kIntWord, $1.decl); } function_body
      { EmitProcFooter(cc); CheckGotoLabels(cc); }
  ;

function_body
  : '{' local_declarations { EmitProcHeader(cc); } statement_list '}'
  ;

local_declarations
  : %empty
  | local_declarations declaration { DeclareLocals(cc, $2); yyerrok; }
  | local_declarations error
  ;

declaration
  : type_specifier declarator_list semicolon { $$ = $1; $$.list = $2.list; }
  | type_specifier semicolon { $$ = $1; $$.list = nullptr; }
  ;

type_specifier
  : INT { $$ = Value(); $$.word = kIntWord; }
  | CHAR { $$ = Value(); $$.word = kCharWord; }
  | VAR { $$ = Value(); $$.word = kVarWord; }
  | STRING { $$ = Value(); $$.word = kStringWord; }
  ;

declarator_list
  : declarator { $$ = Value(); $$.list = NewItem(cc); $$.list->decl = $1.decl; }
  | declarator_list ',' declarator
      { ListItem* item = NewItem(cc); item->decl = $3.decl; $$.list = Append(cc, $1.list, item); }
  ;

declarator
  : '*' declarator { $$ = Value(); $$.decl = NewDecl(cc, Decl::Pointer, $2.decl); }
  | direct_declarator
  ;

direct_declarator
  : IDENTIFIER { $$ = Value(); $$.decl = NewDecl(cc, Decl::Name, nullptr); $$.decl->name = $1.name; }
  | '(' declarator close_paren { $$ = $2; }
  | direct_declarator '[' comma_expression ']'
      { $$.decl = NewDecl(cc, Decl::Array, $1.decl); $$.decl->count = ArrayCount(cc, $3.node); }
  | direct_declarator '(' close_paren { $$.decl = NewDecl(cc, Decl::Function, $1.decl); }
  | direct_declarator '(' parameter_list close_paren
      { $$.decl = NewDecl(cc, Decl::Function, $1.decl); $$.decl->params = $3.list;
        $$.decl->paramsError = $3.error; }
  | direct_declarator '(' error close_paren
      { $$.decl = NewDecl(cc, Decl::Function, $1.decl); $$.decl->paramsError = true; }
  ;

parameter_list
  : parameter_declaration
  | parameter_list ',' parameter_declaration
      { $$.list = Append(cc, $1.list, $3.list); yyerrok; }
  | parameter_list error { $$ = ErrorValue(); }
  | parameter_list error parameter_declaration { $$ = ErrorValue(); yyerrok; }
  | parameter_list ',' error { $$ = ErrorValue(); }
  ;

parameter_declaration
  : type_specifier declarator
      { $$ = Value(); $$.list = NewItem(cc); $$.list->typeWord = $1.word; $$.list->decl = $2.decl; }
  ;

type_name
  : type_specifier abstract_declarator { $$ = Value(); $$.word = $1.word; $$.decl = $2.decl; }
  | type_specifier { $$ = Value(); $$.word = $1.word; }
  ;

abstract_declarator
  : '*' { $$ = Value(); $$.decl = NewDecl(cc, Decl::Pointer, nullptr); }
  | '*' abstract_declarator { $$ = Value(); $$.decl = NewDecl(cc, Decl::Pointer, $2.decl); }
  | direct_abstract_declarator
  ;

direct_abstract_declarator
  : '(' abstract_declarator close_paren { $$ = $2; }
  | '[' comma_expression ']'
      { $$ = Value(); $$.decl = NewDecl(cc, Decl::Array, nullptr);
        $$.decl->count = ArrayCount(cc, $2.node); }
  | direct_abstract_declarator '[' comma_expression ']'
      { $$.decl = NewDecl(cc, Decl::Array, $1.decl); $$.decl->count = ArrayCount(cc, $3.node); }
  | direct_abstract_declarator '(' close_paren { $$.decl = NewDecl(cc, Decl::Function, $1.decl); }
  | direct_abstract_declarator '(' parameter_list close_paren
      { $$.decl = NewDecl(cc, Decl::Function, $1.decl); $$.decl->params = $3.list; }
  | '(' close_paren { $$ = Value(); $$.decl = NewDecl(cc, Decl::Function, nullptr); }
  | '(' parameter_list close_paren
      { $$ = Value(); $$.decl = NewDecl(cc, Decl::Function, nullptr); $$.decl->params = $2.list; }
  ;

statement_list
  : %empty
  | statement_list statement { yyerrok; }
  | statement_list error
  ;

statement
  : compound_statement
  | comma_expression semicolon { if (cc.errorCount == 0) GenStatementExpr(cc, $1.node); }
  | if_head statement %prec LOWER_THAN_ELSE { EmitLabel(cc, $1.word); }
  | if_head statement ELSE { EmitJump(cc, $1.second); EmitLabel(cc, $1.word); } statement
      { EmitLabel(cc, $1.second); }
  | while_head statement
      { if (!$1.error) { EmitJump(cc, $1.word); EmitLabel(cc, $1.second); PopLoop(cc); } }
  | for_head statement
      { if (!$1.error) { EmitJump(cc, $1.word); EmitLabel(cc, $1.second); PopLoop(cc); } }
  | switch_head statement { EndSwitch(cc); }
  | CASE comma_expression { AddCase(cc, $2.node); } ':' statement
  | DEFAULT { AddDefault(cc); } ':' statement
  | BREAK semicolon { GenBreak(cc, false); }
  | CONTINUE semicolon { GenBreak(cc, true); }
  | RETURN semicolon { EmitJump(cc, cc.exitLabel); }
  | RETURN comma_expression semicolon { if (!GenReturn(cc, $2.node)) YYABORT; }
  | GOTO IDENTIFIER semicolon { GenGoto(cc, $2.name); }
  | IDENTIFIER { if (!DefineGotoLabel(cc, $1.name)) YYABORT; } ':' statement
  | semicolon
  ;

if_head
  : IF '(' comma_expression close_paren
      { $$ = Value(); $$.word = NewLabel(cc); $$.second = NewLabel(cc);
        if ($3.node != nullptr) GenCondition(cc, ToCondition(cc, $3.node), 0, $$.word); }
  | IF error { $$ = ErrorValue(); }
  ;

while_head
  : WHILE '(' comma_expression close_paren
      { $$ = Value(); $$.word = NewLabel(cc); $$.second = NewLabel(cc);
        PushLoop(cc, $$.second, $$.word); EmitLabel(cc, $$.word);
        if ($3.node != nullptr) GenCondition(cc, ToCondition(cc, $3.node), 0, $$.second); }
  | WHILE error { $$ = ErrorValue(); }
  ;

for_head
  : FOR '(' optional_expression semicolon optional_expression semicolon optional_expression
    close_paren
      { $$ = Value(); int32_t top = NewLabel(cc); int32_t step = NewLabel(cc);
        int32_t end = NewLabel(cc); $$.word = top; $$.second = end;
        PushLoop(cc, end, top);
        if ($3.node != nullptr) GenStatementExpr(cc, $3.node);
        if ($7.node != nullptr) {
          EmitJump(cc, step); EmitLabel(cc, top); GenStatementExpr(cc, $7.node);
          EmitLabel(cc, step);
        } else {
          EmitLabel(cc, top);
        }
        if ($5.node != nullptr) GenCondition(cc, ToCondition(cc, $5.node), 0, end); }
  | FOR error { $$ = ErrorValue(); }
  ;

optional_expression
  : %empty { $$ = Value(); }
  | comma_expression
  ;

switch_head
  : SWITCH '(' comma_expression close_paren { BeginSwitch(cc, $3.node, true); }
  | SWITCH error { BeginSwitch(cc, nullptr, false); }
  ;

compound_statement
  : '{' { yyerrok; } statement_list close_brace
  ;

expression
  : postfix_expression
  | '*' expression %prec UNARY { $$ = Value(); $$.node = MakeDereference(cc, $2.node); }
  | '&' expression %prec UNARY { $$ = Value(); $$.node = MakeAddressOf(cc, $2.node); }
  | ADDOP expression %prec UNARY { $$ = Value(); $$.node = MakeUnary(cc, $1.word, $2.node); }
  | UNOP expression %prec UNARY { $$ = Value(); $$.node = MakeUnary(cc, $1.word, $2.node); }
  | INCOP expression
      { $$ = Value(); $$.node = MakeIncDec(cc, $1.word == '+' ? kPreInc : kPreDec, $2.node); }
  | expression INCOP
      { $$ = Value(); $$.node = MakeIncDec(cc, $2.word == '+' ? kPostInc : kPostDec, $1.node); }
  | expression MULOP expression
      { $$ = Value(); $$.node = MakeArithmetic(cc, $2.word == '/' ? kDiv : kRem, $1.node, $3.node); }
  | expression '*' expression
      { $$ = Value(); $$.node = MakeArithmetic(cc, kMul, $1.node, $3.node); }
  | expression ADDOP expression
      { $$ = Value(); $$.node = MakeAdditive(cc, $2.word, $1.node, $3.node); }
  | expression SHIFTOP expression
      { $$ = Value(); $$.node = MakeShift(cc, $2.word, $1.node, $3.node); }
  | expression RELOP expression
      { $$ = Value(); int32_t op = $2.word == '<' ? kLess : $2.word == '>' ? kGreater
                                   : $2.word == '(' ? kLessEqual : kGreaterEqual;
        $$.node = MakeComparison(cc, op, $1.node, $3.node); }
  | expression EQUOP expression
      { $$ = Value();
        $$.node = MakeComparison(cc, $2.word == '=' ? kEqual : kNotEqual, $1.node, $3.node); }
  | expression '&' expression
      { $$ = Value(); $$.node = MakeArithmetic(cc, kBitAnd, $1.node, $3.node); }
  | expression '^' expression
      { $$ = Value(); $$.node = MakeArithmetic(cc, kBitXor, $1.node, $3.node); }
  | expression '|' expression
      { $$ = Value(); $$.node = MakeArithmetic(cc, kBitOr, $1.node, $3.node); }
  | expression ANDAND expression
      { $$ = Value(); $$.node = MakeLogical(cc, kLogAnd, $1.node, $3.node); }
  | expression OROR expression
      { $$ = Value(); $$.node = MakeLogical(cc, kLogOr, $1.node, $3.node); }
  | expression '?' expression ':' expression
      { $$ = Value(); $$.node = MakeConditional(cc, $1.node, $3.node, $5.node); }
  | expression ASSIGNOP expression
      { $$ = Value(); $$.node = MakeCompoundAssign(cc, $2.word, $1.node, $3.node); }
  | expression '=' expression
      { $$ = Value(); $$.node = MakeAssign(cc, $1.node, $3.node); }
  | SIZEOF expression { $$ = Value(); $$.node = MakeSizeofExpr(cc, $2.node); }
  | SIZEOF '(' type_name close_paren %prec UNARY
      { $$ = Value(); $$.node = MakeSizeofType(cc, AbstractType(cc, $3.word, $3.decl)); }
  | '(' type_name close_paren expression %prec UNARY
      { $$ = Value(); $$.node = MakeCast(cc, AbstractType(cc, $2.word, $2.decl), $4.node); }
  ;

comma_expression
  : expression
  | comma_expression ',' expression
      { $$ = Value(); $$.node = MakeComma(cc, $1.node, $3.node); yyerrok; }
  | comma_expression error { $$ = ErrorValue(); }
  | comma_expression error expression { $$ = ErrorValue(); yyerrok; }
  | comma_expression ',' error { $$ = ErrorValue(); }
  ;

postfix_expression
  : IDENTIFIER { $$ = Value(); $$.node = MakeIdentifierRef(cc, $1.name); }
  | CONSTANT { $$ = Value(); $$.node = MakeConstant(cc, $1.word, $1.second); }
  | '(' comma_expression close_paren { $$ = $2; }
  | postfix_expression '(' argument_list close_paren
      { $$ = Value(); $$.node = MakeCall(cc, $1.node, $3.list, $3.error); }
  | postfix_expression '(' close_paren
      { $$ = Value(); $$.node = MakeCall(cc, $1.node, nullptr, false); }
  | postfix_expression '[' comma_expression ']'
      { $$ = Value(); $$.node = MakeIndex(cc, $1.node, $3.node); }
  | '(' error close_paren { $$ = ErrorValue(); }
  ;

argument_list
  : expression { $$ = Value(); $$.list = ArgItem(cc, $1.node); $$.error = $1.node == nullptr; }
  | argument_list ',' expression
      { ListItem* item = ArgItem(cc, $3.node); item->next = $1.list; $$.list = item;
        $$.error = $1.error || $3.node == nullptr; yyerrok; }
  | error { $$ = ErrorValue(); }
  | argument_list error { $$ = ErrorValue(); }
  | argument_list error expression { $$ = ErrorValue(); yyerrok; }
  | argument_list ',' error { $$ = ErrorValue(); }
  ;

close_paren : ')' { yyerrok; } ;
close_brace : '}' { yyerrok; } ;
semicolon : ';' { yyerrok; } ;

%%

namespace cuecomp {
int32_t ParseScript(Compilation& cc) { return cuecomp_yyparse(cc) == 0 ? 0 : 1; }
}  // namespace cuecomp
