// Tokenizer of the Squirrel 2.2 language.
#ifndef SQUIRREL_SQLEXER_H
#define SQUIRREL_SQLEXER_H

#include <string>

#include "squirrel/squirrel.h"

namespace squirrel {

enum SQToken {
  TK_EOS = 0,
  TK_IDENTIFIER = 258,
  TK_STRING_LITERAL,
  TK_INTEGER,
  TK_FLOAT,
  TK_DELEGATE,
  TK_DELETE,
  TK_EQ,
  TK_NE,
  TK_LE,
  TK_GE,
  TK_SWITCH,
  TK_ARROW,
  TK_AND,
  TK_OR,
  TK_IF,
  TK_ELSE,
  TK_WHILE,
  TK_BREAK,
  TK_FOR,
  TK_DO,
  TK_NULL,
  TK_FOREACH,
  TK_IN,
  TK_NEWSLOT,
  TK_MODULO,
  TK_LOCAL,
  TK_CLONE,
  TK_FUNCTION,
  TK_RETURN,
  TK_TYPEOF,
  TK_UMINUS,
  TK_PLUSEQ,
  TK_MINUSEQ,
  TK_CONTINUE,
  TK_YIELD,
  TK_TRY,
  TK_CATCH,
  TK_THROW,
  TK_SHIFTL,
  TK_SHIFTR,
  TK_RESUME,
  TK_DOUBLE_COLON,
  TK_CASE,
  TK_DEFAULT,
  TK_THIS,
  TK_PLUSPLUS,
  TK_MINUSMINUS,
  TK_PARENT,
  TK_USHIFTR,
  TK_CLASS,
  TK_EXTENDS,
  TK_CONSTRUCTOR,
  TK_INSTANCEOF,
  TK_VARPARAMS,
  TK_VARGC,
  TK_VARGV,
  TK_TRUE,
  TK_FALSE,
  TK_MULEQ,
  TK_DIVEQ,
  TK_MODEQ,
  TK_ATTR_OPEN,
  TK_ATTR_CLOSE,
  TK_STATIC,
  TK_ENUM,
  TK_CONST,
  TK___LINE__,
  TK___FILE__
};

struct SQLexer {
  SQLEXREADFUNC _readf = nullptr;
  SQUserPointer _up = nullptr;
  int _currdata = 0;
  SQInteger _currentline = 1;
  SQInteger _currentcolumn = 0;
  SQInteger _lasttokenline = 1;
  int _prevtoken = -1;  // the token before the current one
  int _curtoken = -1;
  bool _nlbefore = false;  // a newline came before the current token
  std::string _svalue;
  SQInteger _nvalue = 0;
  SQFloat _fvalue = 0;
  std::string _error;  // set on a lexical error

  void Init(SQLEXREADFUNC rg, SQUserPointer up);
  // Returns the next token, or -1 after a lexical error (see _error).
  int Lex();
  static const char* Tok2Str(int tok, std::string& buf);

 private:
  void Next();
  int ReadString(int ndelim, bool verbatim);
  int ReadNumber();
  int ReadID();
  bool LexBlockComment();
  int Fail(const char* msg);
};

}  // namespace squirrel

#endif  // SQUIRREL_SQLEXER_H
