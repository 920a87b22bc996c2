// The string library: format, strip/lstrip/rstrip, split and the regexp class.
#include <string>
#include <vector>

#include "squirrel/sqstdlib.h"
#include "squirrel/stdlib/format.h"
#include "squirrel/stdlib/lib_common.h"
#include "squirrel/stdlib/regex.h"

using namespace squirrel;

namespace sqstd {
namespace {

// Only the address of this object matters. It is the type tag given to the class at registration
// and compared by InstanceHasTag, so its value is never read.
char kRegexTag;
constexpr const SQChar* kRegexRegistryKey = "std_regexp";

// Slot 1 of a native call is the `this` object, so the format is in slot 2 and the values start at
// slot 3, which becomes args[0].
SQInteger str_format(HSQUIRRELVM v) {
  const SQChar* fmt = nullptr;
  size_t fmt_len = 0;
  if (!GetBytes(v, 2, &fmt, &fmt_len)) return sq_throwerror(v, "format string expected");
  SQInteger top = sq_gettop(v);
  std::vector<FormatValue> args;
  for (SQInteger k = 3; k <= top; ++k) {
    FormatValue a;
    switch (sq_gettype(v, k)) {
      case OT_INTEGER: {
        SQInteger i = 0;
        sq_getinteger(v, k, &i);
        a = FormatValue::Int(i);
        break;
      }
      case OT_FLOAT: {
        SQFloat f = 0;
        sq_getfloat(v, k, &f);
        a = FormatValue::Real(f);
        break;
      }
      case OT_STRING: {
        const SQChar* s = nullptr;
        size_t n = 0;
        GetBytes(v, k, &s, &n);
        a = FormatValue::Str(std::string_view(s, n));
        break;
      }
      // Other types still add a default FormatValue, so later arguments keep their positions: with
      // null in slot 3 and 5 in slot 4, the 5 is still args[1].
      default: break;
    }
    args.push_back(a);
  }
  std::string out, error;
  if (!FormatText(std::string_view(fmt, fmt_len), args.data(), args.size(), &out, &error)) return Throw(v, error);
  // The explicit length keeps zero bytes inside the result, where -1 would stop at the first one.
  sq_pushstring(v, out.data(), static_cast<SQInteger>(out.size()));
  return 1;
}

// The range from tab to carriage return covers bytes 9 to 13, and the answer does not depend on
// the C locale.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Narrows the half-open range [b, e) and pushes what is left. For "  ab " b moves to 2 and e drops
// from 5 to 4, giving "ab". A string of spaces ends with b == e and gives an empty string.
SQInteger Strip(HSQUIRRELVM v, bool left, bool right) {
  const SQChar* s = nullptr;
  size_t n = 0;
  GetBytes(v, 2, &s, &n);
  size_t b = 0, e = n;
  if (left) while (b < e && IsSpace(s[b])) ++b;
  if (right) while (e > b && IsSpace(s[e - 1])) --e;
  sq_pushstring(v, s + b, static_cast<SQInteger>(e - b));
  return 1;
}

SQInteger str_strip(HSQUIRRELVM v) { return Strip(v, true, true); }
SQInteger str_lstrip(HSQUIRRELVM v) { return Strip(v, true, false); }
SQInteger str_rstrip(HSQUIRRELVM v) { return Strip(v, false, true); }

// Pieces between any of the separator characters; empty pieces are dropped.
SQInteger str_split(HSQUIRRELVM v) {
  const SQChar* s = nullptr;
  const SQChar* seps = nullptr;
  size_t n = 0, nseps = 0;
  GetBytes(v, 2, &s, &n);
  GetBytes(v, 3, &seps, &nseps);
  std::string_view sepset(seps, nseps);
  sq_newarray(v, 0);
  size_t start = 0;
  // The loop runs one step past the last byte so that the end closes the final piece like a
  // separator. Testing k == n first keeps s[n] from being looked up. For "a,,b" split at ",", k=1
  // pushes "a", k=2 finds start == k and pushes nothing, and k=4 pushes "b".
  for (size_t k = 0; k <= n; ++k) {
    if (k == n || sepset.find(s[k]) != std::string_view::npos) {
      if (k > start) {
        sq_pushstring(v, s + start, static_cast<SQInteger>(k - start));
        // The piece is on top and the array just below it; the append pops the piece, so the array
        // is on top again for the next one.
        sq_arrayappend(v, -2);
      }
      start = k + 1;
    }
  }
  return 1;
}

// --- regexp -------------------------------------------------------------------

SQInteger ReleaseRegex(SQUserPointer p, SQInteger) {
  delete static_cast<Regex*>(p);
  return 1;
}

// Returns the Regex held by `this`, or null with the error already thrown, so callers just return
// SQ_ERROR. The tag is tested before the pointer is cast, because an instance of another class may
// hold a pointer to something else.
Regex* SelfRegex(HSQUIRRELVM v) {
  SQUserPointer p = nullptr;
  if (!InstanceHasTag(v, 1, &kRegexTag) || SQ_FAILED(sq_getinstanceup(v, 1, &p, nullptr)) || !p) {
    sq_throwerror(v, "invalid type tag");
    return nullptr;
  }
  return static_cast<Regex*>(p);
}

// Compiles into a new Regex before touching the instance, so a bad pattern leaves the instance as
// it was. Calling the constructor again on a live instance replaces its pattern.
SQInteger rex_constructor(HSQUIRRELVM v) {
  const SQChar* pattern = nullptr;
  size_t n = 0;
  GetBytes(v, 2, &pattern, &n);
  if (!InstanceHasTag(v, 1, &kRegexTag)) return sq_throwerror(v, "invalid type tag");
  auto* rex = new Regex;
  if (!rex->Compile(std::string_view(pattern, n))) {
    // The message is copied first because error() refers to a string inside the object about to be
    // deleted.
    std::string err = rex->error();
    delete rex;
    return Throw(v, err);
  }
  SQUserPointer old = nullptr;
  sq_getinstanceup(v, 1, &old, nullptr);
  sq_setinstanceup(v, 1, rex);
  sq_setreleasehook(v, 1, ReleaseRegex);
  // The old Regex goes only after the instance points at the new one. On a first construction it
  // is null and the delete does nothing.
  delete static_cast<Regex*>(old);
  return 0;
}

// The subject string (arg 2) and the optional start (arg 3); false after throwing.
bool SubjectArgs(HSQUIRRELVM v, std::string_view* subject, size_t* start) {
  const SQChar* s = nullptr;
  size_t n = 0;
  GetBytes(v, 2, &s, &n);
  *subject = std::string_view(s, n);
  *start = 0;
  if (sq_gettop(v) >= 3) {
    SQInteger st = 0;
    sq_getinteger(v, 3, &st);
    // The sign is tested before the cast, which would turn -1 into a huge offset. A start equal to
    // the length is accepted, since an empty match can lie there: for five bytes, 5 passes and 6
    // throws.
    if (st < 0 || static_cast<size_t>(st) > n) {
      sq_throwerror(v, "invalid starting position");
      return false;
    }
    *start = static_cast<size_t>(st);
  }
  return true;
}

// Leaves one new table on the stack. Each sq_newslot pops its key and value, so the table is at -3
// for both fields. The end is exclusive: "b" found in "abc" gives begin 1 and end 2.
void PushSpan(HSQUIRRELVM v, const RegexSpan& sp) {
  sq_newtable(v);
  sq_pushstring(v, "begin", -1);
  sq_pushinteger(v, sp.begin);
  sq_newslot(v, -3, SQFalse);
  sq_pushstring(v, "end", -1);
  sq_pushinteger(v, sp.end);
  sq_newslot(v, -3, SQFalse);
}

// Running out of steps raises an error, so a script cannot mistake it for an ordinary failure to
// match.
SQInteger TooComplex(HSQUIRRELVM v) { return sq_throwerror(v, "regular expression too complex"); }

SQInteger rex_match(HSQUIRRELVM v) {
  Regex* rex = SelfRegex(v);
  if (!rex) return SQ_ERROR;
  const SQChar* s = nullptr;
  size_t n = 0;
  GetBytes(v, 2, &s, &n);
  Regex::Status st = rex->Match(std::string_view(s, n));
  if (st == Regex::Status::TooComplex) return TooComplex(v);
  sq_pushbool(v, st == Regex::Status::Match ? SQTrue : SQFalse);
  return 1;
}

SQInteger rex_search(HSQUIRRELVM v) {
  Regex* rex = SelfRegex(v);
  if (!rex) return SQ_ERROR;
  std::string_view subject;
  size_t start = 0;
  if (!SubjectArgs(v, &subject, &start)) return SQ_ERROR;
  std::vector<RegexSpan> spans;
  Regex::Status st = rex->Search(subject, start, &spans);
  if (st == Regex::Status::TooComplex) return TooComplex(v);
  if (st == Regex::Status::NoMatch) {
    sq_pushnull(v);
    return 1;
  }
  // spans[0] exists after a match even without groups, because the matcher keeps one span more
  // than there are groups.
  PushSpan(v, spans[0]);
  return 1;
}

SQInteger rex_capture(HSQUIRRELVM v) {
  Regex* rex = SelfRegex(v);
  if (!rex) return SQ_ERROR;
  std::string_view subject;
  size_t start = 0;
  if (!SubjectArgs(v, &subject, &start)) return SQ_ERROR;
  std::vector<RegexSpan> spans;
  Regex::Status st = rex->Search(subject, start, &spans);
  if (st == Regex::Status::TooComplex) return TooComplex(v);
  if (st == Regex::Status::NoMatch) {
    sq_pushnull(v);
    return 1;
  }
  // Entry 0 is the whole match and entry i is group i, so the array length equals subexpcount().
  sq_newarray(v, 0);
  for (const RegexSpan& sp : spans) {
    PushSpan(v, sp);
    sq_arrayappend(v, -2);
  }
  return 1;
}

SQInteger rex_subexpcount(HSQUIRRELVM v) {
  Regex* rex = SelfRegex(v);
  if (!rex) return SQ_ERROR;
  sq_pushinteger(v, rex->SubExpCount());
  return 1;
}

SQInteger rex__typeof(HSQUIRRELVM v) {
  sq_pushstring(v, "regexp", -1);
  return 1;
}

// Counts include `this`; a negative count is a minimum, which makes the start argument of search
// and capture optional. In the masks, x is an instance, s a string, n a number and a dot any type.
const LibFunction kRegexMethods[] = {
    {"constructor", Guarded<rex_constructor>, 2, ".s"},
    {"search", Guarded<rex_search>, -2, "xsn"},
    {"match", Guarded<rex_match>, 2, "xs"},
    {"capture", Guarded<rex_capture>, -2, "xsn"},
    {"subexpcount", Guarded<rex_subexpcount>, 1, "x"},
    {"_typeof", Guarded<rex__typeof>, 1, "x"},
};

// The mask of format stops at the format string because str_format sorts the remaining values by
// type itself.
const LibFunction kStringGlobals[] = {
    {"format", Guarded<str_format>, -2, ".s"},
    {"strip", Guarded<str_strip>, 2, ".s"},
    {"lstrip", Guarded<str_lstrip>, 2, ".s"},
    {"rstrip", Guarded<str_rstrip>, 2, ".s"},
    {"split", Guarded<str_split>, 3, ".ss"},
};

}  // namespace
}  // namespace sqstd

namespace squirrel {

// The tag address passed here must be the one SelfRegex compares against, or each method would
// reject its own instances.
SQRESULT sqstd_register_stringlib(HSQUIRRELVM v) {
  sqstd::RegisterClass(v, "regexp", sqstd::kRegexRegistryKey, &sqstd::kRegexTag, sqstd::kRegexMethods,
                       sizeof sqstd::kRegexMethods / sizeof sqstd::kRegexMethods[0]);
  sqstd::RegisterFunctions(v, sqstd::kStringGlobals);
  return SQ_OK;
}

}  // namespace squirrel
