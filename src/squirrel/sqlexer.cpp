/*
 * Turns source text, pulled one byte at a time from a caller's read function, into token codes.
 * One byte of lookahead sits in _currdata: Init loads the first, so it must run before Lex, and
 * each reader leaves the first byte it did not use there for the next call. Lex skips blanks and
 * comments, picks operators by their first byte, and hands strings, numbers and names to helpers
 * that leave their values in _svalue, _nvalue or _fvalue. Those fields are reused, so a caller
 * takes the value before asking for another token. Errors are reported as -1 with the message in
 * _error.
 */
#include "squirrel/sqlexer.h"

#include <cmath>
#include <cstring>

namespace squirrel {

namespace {
struct Keyword {
  const char* name;
  int tok;
};
// Read in both directions: ReadID looks up a token by its text, Tok2Str a text by its token. A new
// keyword needs a single entry here for both.
const Keyword kKeywords[] = {
    {"while", TK_WHILE},       {"do", TK_DO},           {"if", TK_IF},
    {"else", TK_ELSE},         {"break", TK_BREAK},     {"continue", TK_CONTINUE},
    {"return", TK_RETURN},     {"null", TK_NULL},       {"function", TK_FUNCTION},
    {"local", TK_LOCAL},       {"for", TK_FOR},         {"foreach", TK_FOREACH},
    {"in", TK_IN},             {"typeof", TK_TYPEOF},   {"delegate", TK_DELEGATE},
    {"delete", TK_DELETE},     {"try", TK_TRY},         {"catch", TK_CATCH},
    {"throw", TK_THROW},       {"clone", TK_CLONE},     {"yield", TK_YIELD},
    {"resume", TK_RESUME},     {"switch", TK_SWITCH},   {"case", TK_CASE},
    {"default", TK_DEFAULT},   {"this", TK_THIS},       {"parent", TK_PARENT},
    {"class", TK_CLASS},       {"extends", TK_EXTENDS}, {"constructor", TK_CONSTRUCTOR},
    {"instanceof", TK_INSTANCEOF}, {"vargc", TK_VARGC}, {"vargv", TK_VARGV},
    {"true", TK_TRUE},         {"false", TK_FALSE},     {"static", TK_STATIC},
    {"enum", TK_ENUM},         {"const", TK_CONST},     {"__LINE__", TK___LINE__},
    {"__FILE__", TK___FILE__},
};
}  // namespace

// The closing Next() fills the lookahead, which Lex examines before it reads anything. It also
// moves the column from 0 to 1, the place of that first byte.
void SQLexer::Init(SQLEXREADFUNC rg, SQUserPointer up) {
  _readf = rg;
  _up = up;
  _currentline = 1;
  _currentcolumn = 0;
  _lasttokenline = 1;
  _prevtoken = -1;
  Next();
}

// The mask keeps _currdata in 0..255, the range the ctype calls need: a reader that returns a
// negative char such as -23 yields 233. The value 0 means end of input throughout the lexer.
void SQLexer::Next() {
  SQInteger t = _readf(_up);
  _currdata = (int)(t & 0xFF);
  if (t == 0) _currdata = 0;
  _currentcolumn++;
}

// The constant -1 lets an int-returning reader record the message and leave in one statement.
int SQLexer::Fail(const char* msg) {
  _error = msg;
  return -1;
}

// A name from the table or the switch is static text, but a single-character token is written into
// buf, so that result lasts only as long as buf is left unchanged.
const char* SQLexer::Tok2Str(int tok, std::string& buf) {
  for (const Keyword& k : kKeywords)
    if (k.tok == tok) return k.name;
  switch (tok) {
    case TK_IDENTIFIER: return "IDENTIFIER";
    case TK_STRING_LITERAL: return "STRING_LITERAL";
    case TK_INTEGER: return "INTEGER";
    case TK_FLOAT: return "FLOAT";
    case TK_EQ: return "==";
    case TK_NE: return "!=";
    case TK_LE: return "<=";
    case TK_GE: return ">=";
    case TK_AND: return "&&";
    case TK_OR: return "||";
    case TK_NEWSLOT: return "<-";
    case TK_DOUBLE_COLON: return "::";
    case TK_VARPARAMS: return "...";
    case TK_EOS: return "<eof>";
    default: break;
  }
  buf.assign(1, (char)tok);
  return buf.c_str();
}

// Starts just after the opening mark and returns false if the input ends first. Comments do not
// nest: the first closing mark ends the whole.
bool SQLexer::LexBlockComment() {
  for (;;) {
    if (_currdata == 0) return false;
    if (_currdata == '*') {
      Next();
      if (_currdata == '/') {
        Next();
        return true;
      }
      // The byte after the star has not been consumed, so it is examined again. This is how a run
      // of stars before the slash still closes the comment.
      continue;
    }
    if (_currdata == '\n') {
      _currentline++;
      Next();
      // Next() has already loaded the first byte of the new line, so the column is 1 rather than
      // 0.
      _currentcolumn = 1;
      continue;
    }
    Next();
  }
}

int SQLexer::Lex() {
  _lasttokenline = _currentline;
  _nlbefore = false;
  _prevtoken = _curtoken;
  for (;;) {
    int c = _currdata;
    // Taken again on each turn, so after skipped lines it holds the line where the token starts. A
    // verbatim string spanning lines moves _currentline on but leaves this at its first line.
    _lasttokenline = _currentline;
    switch (c) {
      case '\t':
      case '\r':
      case ' ':
        Next();
        continue;
      case '\n':
        _currentline++;
        _nlbefore = true;
        Next();
        _currentcolumn = 1;
        continue;
      case 0:
        // Nothing is consumed here, so further calls keep returning TK_EOS without calling the
        // read function again.
        return _curtoken = TK_EOS;
      case '/':
        Next();
        if (_currdata == '*') {
          Next();
          if (!LexBlockComment()) return Fail("missing \"*/\" in comment");
          continue;
        }
        if (_currdata == '/') {
          while (_currdata != '\n' && _currdata != 0) Next();
          // The newline is left unread for the '\n' case, which counts the line and sets
          // _nlbefore.
          continue;
        }
        if (_currdata == '=') {
          Next();
          return _curtoken = TK_DIVEQ;
        }
        if (_currdata == '>') {
          Next();
          return _curtoken = TK_ATTR_CLOSE;
        }
        return _curtoken = '/';
      case '=':
        Next();
        if (_currdata == '=') {
          Next();
          return _curtoken = TK_EQ;
        }
        return _curtoken = '=';
      case '<':
        Next();
        if (_currdata == '=') {
          Next();
          return _curtoken = TK_LE;
        }
        if (_currdata == '-') {
          Next();
          return _curtoken = TK_NEWSLOT;
        }
        if (_currdata == '<') {
          Next();
          return _curtoken = TK_SHIFTL;
        }
        if (_currdata == '/') {
          Next();
          return _curtoken = TK_ATTR_OPEN;
        }
        return _curtoken = '<';
      case '>':
        Next();
        if (_currdata == '=') {
          Next();
          return _curtoken = TK_GE;
        }
        if (_currdata == '>') {
          Next();
          // The longest operator wins: ">>>" is one TK_USHIFTR, and ">>" is settled only once the
          // third byte is known to differ.
          if (_currdata == '>') {
            Next();
            return _curtoken = TK_USHIFTR;
          }
          return _curtoken = TK_SHIFTR;
        }
        return _curtoken = '>';
      case '!':
        Next();
        if (_currdata == '=') {
          Next();
          return _curtoken = TK_NE;
        }
        return _curtoken = '!';
      case '@': {
        Next();
        if (_currdata != '"') return Fail("string expected");
        int r = ReadString('"', true);
        // Returned without being stored, so _curtoken still holds the last good token after a bad
        // string.
        if (r < 0) return r;
        return _curtoken = r;
      }
      case '"':
      case '\'': {
        int r = ReadString(c, false);
        if (r < 0) return r;
        return _curtoken = r;
      }
      case '{': case '}': case '(': case ')': case '[': case ']':
      case ';': case ',': case '?': case '^': case '~':
        Next();
        // Single-character tokens use their own byte value as code. Named tokens other than TK_EOS
        // start at 258, above any byte, so the two ranges cannot meet.
        return _curtoken = c;
      case '.':
        Next();
        if (_currdata != '.') return _curtoken = '.';
        Next();
        // Two dots are already consumed and one byte of lookahead cannot give them back, so ".."
        // is an error rather than two '.' tokens.
        if (_currdata != '.') return Fail("invalid token '..'");
        Next();
        return _curtoken = TK_VARPARAMS;
      case '&':
        Next();
        if (_currdata == '&') {
          Next();
          return _curtoken = TK_AND;
        }
        return _curtoken = '&';
      case '|':
        Next();
        if (_currdata == '|') {
          Next();
          return _curtoken = TK_OR;
        }
        return _curtoken = '|';
      case ':':
        Next();
        if (_currdata == ':') {
          Next();
          return _curtoken = TK_DOUBLE_COLON;
        }
        return _curtoken = ':';
      case '*':
        Next();
        if (_currdata == '=') {
          Next();
          return _curtoken = TK_MULEQ;
        }
        return _curtoken = '*';
      case '%':
        Next();
        if (_currdata == '=') {
          Next();
          return _curtoken = TK_MODEQ;
        }
        return _curtoken = '%';
      case '-':
        Next();
        if (_currdata == '=') {
          Next();
          return _curtoken = TK_MINUSEQ;
        }
        if (_currdata == '-') {
          Next();
          return _curtoken = TK_MINUSMINUS;
        }
        return _curtoken = '-';
      case '+':
        Next();
        if (_currdata == '=') {
          Next();
          return _curtoken = TK_PLUSEQ;
        }
        if (_currdata == '+') {
          Next();
          return _curtoken = TK_PLUSPLUS;
        }
        return _curtoken = '+';
      default:
        if (isdigit(c)) return _curtoken = ReadNumber();
        if (isalpha(c) || c == '_') return _curtoken = ReadID();
        if (iscntrl(c)) return Fail("unexpected character(control)");
        Next();
        return _curtoken = c;
    }
  }
}

// Expects _currdata on the opening quote and leaves it just past the closing one. Single quotes
// give a TK_INTEGER in _nvalue, double quotes a TK_STRING_LITERAL in _svalue.
int SQLexer::ReadString(int ndelim, bool verbatim) {
  _svalue.clear();
  Next();
  if (_currdata == 0) return Fail("unfinished string");
  for (;;) {
    while (_currdata != ndelim) {
      switch (_currdata) {
        case 0:
          return Fail("unfinished string");
        case '\n':
          if (!verbatim) return Fail("newline in a constant");
          _svalue.push_back((char)_currdata);
          Next();
          _currentline++;
          break;
        case '\\':
          if (verbatim) {
            // Backslashes are plain text in a verbatim string: @"a\n" holds three characters, the
            // last two being a backslash and an n.
            _svalue.push_back('\\');
            Next();
          } else {
            Next();
            switch (_currdata) {
              case 'x': {
                Next();
                if (!isxdigit(_currdata)) return Fail("hexadecimal number expected");
                // up to four digits, of which a byte keeps the low eight bits
                unsigned v = 0;
                for (int n = 0; n < 4 && isxdigit(_currdata); n++) {
                  v = v * 16 + (unsigned)(isdigit(_currdata) ? _currdata - '0' : (tolower(_currdata) - 'a' + 10));
                  Next();
                }
                // Hex digits that follow closely are taken into the escape: "\x41BC" is not an 'A'
                // and two letters but the single byte 0xBC.
                _svalue.push_back((char)v);
                break;
              }
              case 't': _svalue.push_back('\t'); Next(); break;
              case 'a': _svalue.push_back('\a'); Next(); break;
              case 'b': _svalue.push_back('\b'); Next(); break;
              case 'n': _svalue.push_back('\n'); Next(); break;
              case 'r': _svalue.push_back('\r'); Next(); break;
              case 'v': _svalue.push_back('\v'); Next(); break;
              case 'f': _svalue.push_back('\f'); Next(); break;
              case '0': _svalue.push_back('\0'); Next(); break;
              case '\\': _svalue.push_back('\\'); Next(); break;
              case '"': _svalue.push_back('"'); Next(); break;
              case '\'': _svalue.push_back('\''); Next(); break;
              default:
                return Fail("unrecognised escaper char");
            }
          }
          break;
        default:
          _svalue.push_back((char)_currdata);
          Next();
      }
    }
    // Steps over the delimiter. In a verbatim string a second quote right behind it means the text
    // goes on, so @"a""b" yields a"b and the outer loop runs again.
    Next();
    if (verbatim && _currdata == '"') {  // "" inside a verbatim string
      _svalue.push_back('"');
      Next();
      continue;
    }
    break;
  }
  if (ndelim == '\'') {
    if (_svalue.empty()) return Fail("empty constant");
    // Size is counted in bytes, so a character that takes several bytes in UTF-8 is refused here.
    if (_svalue.size() > 1) return Fail("constant too long");
    // Going through signed char gives bytes from 128 up a negative value whatever the platform's
    // plain char is: 'A' is 65, byte 0xE9 is -23.
    _nvalue = (SQInteger)(signed char)_svalue[0];
    return TK_INTEGER;
  }
  return TK_STRING_LITERAL;
}

int SQLexer::ReadNumber() {
  enum { TINT, TFLOAT, THEX, TOCT, TSCI };
  int type = TINT;
  std::string buf;
  int first = _currdata;
  Next();
  if (first == '0' && (toupper(_currdata) == 'X')) {
    // "0x" alone is a zero; the digit limit is the width of our integers
    Next();
    type = THEX;
    while (isxdigit(_currdata)) {
      buf.push_back((char)_currdata);
      Next();
    }
    // Leading zeros count as digits too, so 0x000000001 is refused although its value would fit.
    if (buf.size() > 8) return Fail("too many digits for an Hex number");
  } else if (first == '0' && isdigit(_currdata) && _currdata <= '7') {
    // The digit after the zero alone selects octal: 017 is 15, while 08 goes to the decimal branch
    // and is 8. Once here, a later 8 or 9 is an error, as in 078.
    type = TOCT;
    while (isdigit(_currdata)) {
      if (_currdata > '7') return Fail("invalid octal number");
      buf.push_back((char)_currdata);
      Next();
    }
  } else {
    // Every following dot and digit belongs to the token; strtod then reads
    // the longest number it can, so "1.2.3" is 1.2 and "1..2" is 1.0.
    buf.push_back((char)first);
    while (_currdata == '.' || isdigit(_currdata) || toupper(_currdata) == 'E') {
      if (_currdata == '.') {
        if (type == TINT) type = TFLOAT;
      } else if (toupper(_currdata) == 'E') {
        // An exponent is accepted only after a dot, and only once: 1.0e5 is read, 1e5 fails. The
        // change to TSCI makes a second E fail this same test.
        if (type != TFLOAT) return Fail("invalid numeric format");
        type = TSCI;
        buf.push_back((char)_currdata);
        Next();
        if (_currdata == '+' || _currdata == '-') {
          buf.push_back((char)_currdata);
          Next();
        }
        if (!isdigit(_currdata)) return Fail("exponent expected");
        // The E and its sign are already in buf, so the loop restarts to take the exponent's
        // digits instead of adding the current byte twice.
        continue;
      }
      buf.push_back((char)_currdata);
      Next();
    }
  }
  switch (type) {
    case TSCI:
    case TFLOAT:
      _fvalue = (SQFloat)strtod(buf.c_str(), nullptr);
      return TK_FLOAT;
    case THEX:
      _nvalue = (SQInteger)(uint32_t)strtoul(buf.empty() ? "0" : buf.c_str(), nullptr, 16);
      return TK_INTEGER;
    case TOCT:
      _nvalue = (SQInteger)(uint32_t)strtoul(buf.c_str(), nullptr, 8);
      return TK_INTEGER;
    default: {
      uint32_t v = 0;
      // A dot would have changed the type, so buf holds digits only. Unsigned arithmetic wraps at
      // 32 bits: 4294967297 becomes 1.
      for (char ch : buf) v = v * 10u + (uint32_t)(ch - '0');
      _nvalue = (SQInteger)v;
      return TK_INTEGER;
    }
  }
}

// Lex has checked that the first byte is a letter or underscore, so it is taken untested; digits
// are allowed from the second on. Keywords match by exact case, and _svalue holds the text for
// them as well.
int SQLexer::ReadID() {
  _svalue.clear();
  do {
    _svalue.push_back((char)_currdata);
    Next();
  } while (isalnum(_currdata) || _currdata == '_');
  for (const Keyword& k : kKeywords)
    if (_svalue == k.name) return k.tok;
  return TK_IDENTIFIER;
}

}  // namespace squirrel
