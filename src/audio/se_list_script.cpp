/*
 * Reads a list script by recursive descent and copies its root table into plain structures.
 * ParseSeListScript hands the text to a Reader, which stores each assigned Value in a map of root
 * slots; expressions, terms, tables and arrays call one another to read nested data. Parameter
 * calls act as they are reached, so the order of statements matters. A failure returns false
 * through every level and keeps the first reason. Once the whole text is accepted, SeList_Table is
 * looked up and its fields are converted, with defaults for what is missing.
 */
#include "audio/se_list_script.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

namespace audio {

namespace {

// One script value. The kind says which member counts, and a boolean keeps its 0 or 1 in the
// integer member. Copying a Value copies everything nested inside it.
struct Value {
  // Destructor defined after the class: clang with libstdc++ otherwise
  // instantiates the table's pair while Value is still incomplete.
  Value() = default;
  Value(const Value&) = default;
  Value(Value&&) = default;
  Value& operator=(const Value&) = default;
  Value& operator=(Value&&) = default;
  ~Value();

  enum Kind { kNull, kInt, kFloat, kBool, kString, kTable, kArray } kind = kNull;
  int32_t i = 0;
  float f = 0.0f;
  std::string s;
  std::vector<std::pair<std::string, Value>> table;  // insertion order; later keys replace
  std::vector<Value> array;

  // Searches in insertion order and returns null when the key is absent. The pointer holds only
  // until the table is next changed.
  const Value* Find(const std::string& key) const {
    for (const auto& kv : table)
      if (kv.first == key) return &kv.second;
    return nullptr;
  }
};

Value::~Value() = default;

// Term refuses a value nested deeper than this. Each brace, bracket, parenthesis and leading minus
// adds one level.
constexpr int kMaxDepth = 64;
// The limit of 65536 elements applies to each array on its own, not to the script as a whole.
constexpr size_t kMaxArray = 1 << 16;

// The text need not end in a null character, so a read through p_ has to be checked against end_
// first. The text, the parameters and the root map belong to the caller and must outlive the
// reader.
class Reader {
 public:
  Reader(const char* text, size_t size, SeListScriptParams* params) : p_(text), end_(text + size), params_(params) {}

  // Semicolons between statements are optional, and a text of nothing but blanks and comments
  // succeeds with no slots. On failure the slots read so far stay in the map, so the caller must
  // not use it.
  bool ParseScript(std::map<std::string, Value>* root) {
    root_ = root;
    while (true) {
      SkipBlank();
      if (p_ >= end_) return true;
      if (Accept(';')) continue;
      if (!Statement()) return false;
    }
  }
  const std::string& error() const { return error_; }

 private:
  // The first reason wins. The innermost reader fails first and knows the cause best; callers such
  // as ParamCall then call Fail too, and their broader text must not replace it.
  bool Fail(const char* why) {
    if (error_.empty()) error_ = why;
    return false;
  }

  void SkipBlank() {
    while (p_ < end_) {
      const char c = *p_;
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        ++p_;
      } else if (c == '#' || (c == '/' && p_ + 1 < end_ && p_[1] == '/')) {
        while (p_ < end_ && *p_ != '\n') ++p_;
      } else if (c == '/' && p_ + 1 < end_ && p_[1] == '*') {
        p_ += 2;
        while (p_ + 1 < end_ && !(p_[0] == '*' && p_[1] == '/')) ++p_;
        // The loop stops either at the closing mark or one character before the end. In the second
        // case the comment was never closed, and the rest of the text counts as comment without an
        // error.
        p_ = p_ + 1 < end_ ? p_ + 2 : end_;
      } else {
        break;
      }
    }
  }

  // On a mismatch only blanks have been passed, so callers can try one character after another at
  // the same place.
  bool Accept(char c) {
    SkipBlank();
    if (p_ < end_ && *p_ == c) {
      ++p_;
      return true;
    }
    return false;
  }

  bool AcceptText(const char* text) {
    SkipBlank();
    const size_t n = std::strlen(text);
    // The length is tested first so that the comparison cannot read past the end of the text.
    if (static_cast<size_t>(end_ - p_) >= n && std::memcmp(p_, text, n) == 0) {
      p_ += n;
      return true;
    }
    return false;
  }

  static bool IdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
  static bool IdentChar(char c) { return IdentStart(c) || (c >= '0' && c <= '9'); }

  bool Identifier(std::string* name) {
    SkipBlank();
    if (p_ >= end_ || !IdentStart(*p_)) return false;
    const char* start = p_;
    while (p_ < end_ && IdentChar(*p_)) ++p_;
    name->assign(start, p_);
    return true;
  }

  // name <- value | name = value | local name = value | SeFunc.SetParam(i, v)
  bool Statement() {
    // A name declared with local goes into the same root map as a plain slot, so later statements
    // can read both. Assigning a name again replaces its whole value.
    std::string name;
    if (!Identifier(&name)) return Fail("a statement must start with a name");
    if (name == "local") {
      if (!Identifier(&name)) return Fail("local needs a name");
      if (!Accept('=')) return Fail("local needs '='");
    } else if (name == "SeFunc") {
      Value unused;
      return ParamCall(&unused, true);
    } else if (!AcceptText("<-") && !Accept('=')) {
      return Fail("only slot assignments are accepted");
    }
    // The value is read in full before it is stored, so x = x + 1 uses the earlier x.
    Value v;
    if (!Expression(&v, 0)) return false;
    (*root_)[name] = std::move(v);
    return true;
  }

  // After "SeFunc": .GetParam(i) (a value) or .SetParam(i, v) (a statement).
  bool ParamCall(Value* out, bool statement) {
    std::string fn;
    if (!Accept('.') || !Identifier(&fn) || !Accept('(')) return Fail("SeFunc takes GetParam or SetParam calls");
    Value index;
    // The index may be any expression that yields an integer. A float is refused even when it is
    // whole, such as 3.0.
    if (!Expression(&index, 1) || index.kind != Value::kInt) return Fail("a parameter index must be an integer");
    // Checked once ahead of both calls, so the array accesses below stay within 0 to 31.
    if (index.i < 0 || index.i >= static_cast<int32_t>(params_->values.size()))
      return Fail("parameter index outside 0..31");
    if (fn == "GetParam" && !statement) {
      if (!Accept(')')) return Fail("GetParam takes one argument");
      out->kind = Value::kInt;
      // Reads the parameter as it stands now, including what an earlier SetParam in the same
      // script wrote.
      out->i = params_->values[static_cast<size_t>(index.i)];
      return true;
    }
    if (fn == "SetParam" && statement) {
      Value v;
      if (!Accept(',') || !Expression(&v, 1) || !Accept(')')) return Fail("SetParam takes an index and a value");
      // The write takes effect at once and is not undone if a later statement fails. A caller that
      // needs the old values after a failure must pass a copy. Floats lose their fraction: 2.9
      // stores 2.
      if (v.kind == Value::kInt) params_->values[static_cast<size_t>(index.i)] = v.i;
      else if (v.kind == Value::kFloat) params_->values[static_cast<size_t>(index.i)] = static_cast<int32_t>(v.f);
      else return Fail("SetParam takes a number");
      return true;
    }
    return Fail("SeFunc takes GetParam or SetParam calls");
  }

  // Sums are joined from the left, which matters when texts and integers mix: 1 + 2 + "a" gives
  // "3a", while "a" + 1 + 2 gives "a12".
  bool Expression(Value* out, int depth) {
    if (!Term(out, depth)) return false;
    while (Accept('+')) {
      Value rhs;
      if (!Term(&rhs, depth)) return false;
      if (!Add(out, rhs)) return false;
    }
    return true;
  }

  // Floats, tables and arrays would give an empty text, but Add refuses them before it calls this.
  static std::string AsText(const Value& v) {
    switch (v.kind) {
      case Value::kString: return v.s;
      case Value::kInt: return std::to_string(v.i);
      case Value::kNull: return "(null : 0x0)";
      case Value::kBool: return v.i ? "true" : "false";
      default: return std::string();
    }
  }

  bool Add(Value* lhs, const Value& rhs) {
    if (lhs->kind == Value::kInt && rhs.kind == Value::kInt) {
      // Added as unsigned so that overflow wraps: 2147483647 + 1 gives -2147483648. Signed
      // overflow would be undefined in C++.
      lhs->i = static_cast<int32_t>(static_cast<uint32_t>(lhs->i) + static_cast<uint32_t>(rhs.i));
      return true;
    }
    if ((lhs->kind == Value::kInt || lhs->kind == Value::kFloat) &&
        (rhs.kind == Value::kInt || rhs.kind == Value::kFloat)) {
      // If either side is a float, the other is converted and the sum is a float: 1 + 0.5 gives
      // 1.5.
      const float a = lhs->kind == Value::kInt ? static_cast<float>(lhs->i) : lhs->f;
      const float b = rhs.kind == Value::kInt ? static_cast<float>(rhs.i) : rhs.f;
      lhs->kind = Value::kFloat;
      lhs->f = a + b;
      return true;
    }
    // Pairs of numbers have already returned, so here at least one side is a text. Null and
    // booleans join as words: "a" + true gives "atrue".
    if (lhs->kind == Value::kString || rhs.kind == Value::kString) {
      if (lhs->kind == Value::kTable || lhs->kind == Value::kArray || rhs.kind == Value::kTable ||
          rhs.kind == Value::kArray || lhs->kind == Value::kFloat || rhs.kind == Value::kFloat)
        return Fail("'+' joins texts and integers only");
      std::string joined = AsText(*lhs) + AsText(rhs);
      lhs->kind = Value::kString;
      lhs->s = std::move(joined);
      return true;
    }
    return Fail("'+' joins numbers or texts");
  }

  // The first character picks the reader. Callers pass a fresh Value, because each branch sets
  // only the members it needs and the table and array readers append to what is already there.
  bool Term(Value* out, int depth) {
    if (depth > kMaxDepth) return Fail("nested too deeply");
    SkipBlank();
    if (p_ >= end_) return Fail("a value is missing");
    const char c = *p_;
    if (c == '{') return Table(out, depth + 1);
    if (c == '[') return Array(out, depth + 1);
    // An '@' counts only directly before a quote. Anywhere else it falls through and is refused as
    // not a value.
    if (c == '"' || (c == '@' && p_ + 1 < end_ && p_[1] == '"')) return String(out);
    if (c == '\'') return CharLiteral(out);
    if (c == '(') {
      ++p_;
      if (!Expression(out, depth + 1)) return false;
      return Accept(')') || Fail("')' is missing");
    }
    if (c == '-' || (c >= '0' && c <= '9') || c == '.') return Number(out, depth);
    std::string name;
    if (!Identifier(&name)) return Fail("not a value");
    if (name == "null") {
      out->kind = Value::kNull;
    } else if (name == "true" || name == "false") {
      out->kind = Value::kBool;
      out->i = name == "true";
    } else if (name == "SeFunc") {
      return ParamCall(out, false);
    } else if (name == "str_param") {
      out->kind = Value::kString;
      out->s = params_->str_param;
    } else {
      // Only slots assigned earlier in the text are found. The value is copied, so assigning the
      // slot again later does not change what was built from it.
      auto it = root_->find(name);
      if (it == root_->end()) return Fail("a name that holds no data");
      *out = it->second;
    }
    return true;
  }

  bool Number(Value* out, int depth) {
    if (*p_ == '-') {
      ++p_;
      // The minus applies to one whole term, so -x and -(1 + 2) work, and -1 + 2 gives 1 because
      // the sum is joined afterwards.
      if (!Term(out, depth + 1)) return false;
      // Negated as unsigned so that the lowest integer works: the digits 2147483648 wrap to
      // -2147483648, and negating that gives the same value again.
      if (out->kind == Value::kInt) out->i = static_cast<int32_t>(0u - static_cast<uint32_t>(out->i));
      else if (out->kind == Value::kFloat) out->f = -out->f;
      else return Fail("'-' takes a number");
      return true;
    }
    const char* start = p_;
    if (end_ - p_ > 2 && p_[0] == '0' && (p_[1] == 'x' || p_[1] == 'X')) {
      p_ += 2;
      // Hexadecimal digits fill all 32 bits and wrap beyond them, so 0xFFFFFFFF reads as -1.
      uint32_t v = 0;
      const char* digits = p_;
      while (p_ < end_ && std::isxdigit(static_cast<unsigned char>(*p_))) {
        const char d = *p_++;
        // Setting bit 0x20 turns a capital letter into its small form, so 'F' and 'f' both give
        // 15. For 1F the steps are 1, then 1 * 16 + 15 = 31.
        v = v * 16u + static_cast<uint32_t>(d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10);
      }
      if (p_ == digits) return Fail("a hexadecimal number needs digits");
      out->kind = Value::kInt;
      out->i = static_cast<int32_t>(v);
      return true;
    }
    bool is_float = false;
    // A sign belongs to the number only right after an exponent letter: 1e-5 is one number, while
    // 1-5 stops after the 1. The first character is never a sign here, so p_[-1] stays inside the
    // text.
    while (p_ < end_ && ((*p_ >= '0' && *p_ <= '9') || *p_ == '.' || *p_ == 'e' || *p_ == 'E' ||
                         ((*p_ == '-' || *p_ == '+') && (p_[-1] == 'e' || p_[-1] == 'E')))) {
      if (*p_ == '.' || *p_ == 'e' || *p_ == 'E') is_float = true;
      ++p_;
    }
    const std::string digits(start, p_);
    // A lone point is refused, but .5 and 5. are both read as floats.
    if (digits.empty() || digits == ".") return Fail("not a number");
    if (is_float) {
      out->kind = Value::kFloat;
      out->f = std::strtof(digits.c_str(), nullptr);
    } else {
      uint32_t v = 0;
      for (char d : digits) v = v * 10u + static_cast<uint32_t>(d - '0');  // 32-bit wrap, as the scripts' integers
      out->kind = Value::kInt;
      out->i = static_cast<int32_t>(v);
    }
    return true;
  }

  // A character in single quotes is an integer, so 'A' gives 65. The byte counts as signed: 0xE9
  // gives -23.
  bool CharLiteral(Value* out) {
    ++p_;
    // At least two characters must remain, one for the content and one for the closing quote.
    if (p_ + 1 >= end_) return Fail("an unfinished character");
    char c = *p_++;
    if (c == '\\') {
      if (p_ >= end_) return Fail("an unfinished character");
      c = Escape(*p_++);
    }
    if (p_ >= end_ || *p_ != '\'') return Fail("an unfinished character");
    ++p_;
    out->kind = Value::kInt;
    out->i = static_cast<signed char>(c);
    return true;
  }

  static char Escape(char c) {
    switch (c) {
      case 'n': return '\n';
      case 't': return '\t';
      case 'r': return '\r';
      case '0': return '\0';
      case 'a': return '\a';
      case 'b': return '\b';
      case 'f': return '\f';
      case 'v': return '\v';
      // An unlisted character stands for itself, which is how an escaped quote or backslash is
      // read.
      default: return c;
    }
  }

  // In a text that starts with @ a backslash is an ordinary character, line breaks are allowed and
  // two quotes in a row mean one. In a plain text a backslash starts an escape and a line break is
  // an error.
  bool String(Value* out) {
    const bool verbatim = *p_ == '@';
    p_ += verbatim ? 2 : 1;
    std::string text;
    while (true) {
      if (p_ >= end_) return Fail("an unfinished text");
      char c = *p_++;
      if (c == '"') {
        if (verbatim && p_ < end_ && *p_ == '"') {
          text.push_back('"');
          ++p_;
          continue;
        }
        break;
      }
      if (!verbatim && c == '\n') return Fail("a line break inside a text");
      if (!verbatim && c == '\\') {
        if (p_ >= end_) return Fail("an unfinished text");
        c = Escape(*p_++);
      }
      text.push_back(c);
    }
    out->kind = Value::kString;
    out->s = std::move(text);
    return true;
  }

  // Commas between entries are optional and one may follow the last entry. An unclosed table ends
  // in an error, because no key can be read at the end of the text.
  bool Table(Value* out, int depth) {
    ++p_;
    out->kind = Value::kTable;
    while (true) {
      if (Accept('}')) return true;
      std::string key;
      if (Accept('[')) {
        Value k;
        if (!Expression(&k, depth) || !Accept(']')) return Fail("a table key in [] is not closed");
        // An integer key is stored with a leading '#', so [5] becomes "#5" and stays apart from
        // the text key ["5"].
        if (k.kind == Value::kString) key = k.s;
        else if (k.kind == Value::kInt) key = "#" + std::to_string(k.i);
        else return Fail("a table key must be a text or an integer");
      } else if (!Identifier(&key)) {
        return Fail("a table entry needs a name");
      }
      if (!Accept('=')) return Fail("a table entry needs '='");
      Value v;
      if (!Expression(&v, depth)) return false;
      // A repeated key takes the new value but keeps its first position, so the table never holds
      // the same key twice.
      bool replaced = false;
      for (auto& kv : out->table)
        if (kv.first == key) {
          kv.second = std::move(v);
          replaced = true;
          break;
        }
      if (!replaced) out->table.emplace_back(std::move(key), std::move(v));
      Accept(',');
    }
  }

  // Commas are optional here too, so [1 2] has two elements. A null written in the array still
  // takes a place, which keeps later elements at their numbers.
  bool Array(Value* out, int depth) {
    ++p_;
    out->kind = Value::kArray;
    while (true) {
      if (Accept(']')) return true;
      // Tested before the next element is read, so an array of exactly 65536 elements is accepted
      // and one more is refused.
      if (out->array.size() >= kMaxArray) return Fail("an array is too long");
      Value v;
      if (!Expression(&v, depth)) return false;
      out->array.push_back(std::move(v));
      Accept(',');
    }
  }

  const char* p_;
  const char* end_;
  SeListScriptParams* params_;
  std::map<std::string, Value>* root_ = nullptr;
  std::string error_;
};

// A value of the wrong kind counts as missing and gives the fallback. Booleans give 0 or 1, and
// floats lose their fraction, so 2.9 gives 2.
int32_t IntOr(const Value& table, const char* key, int32_t fallback) {
  const Value* v = table.Find(key);
  if (!v) return fallback;
  if (v->kind == Value::kInt || v->kind == Value::kBool) return v->i;
  if (v->kind == Value::kFloat) {
    // Converting a float outside the integer range is undefined, so such values give the fallback.
    // NaN fails both comparisons and lands here as well.
    if (!(v->f > -2147483648.0f && v->f < 2147483648.0f)) return fallback;
    return static_cast<int32_t>(v->f);
  }
  return fallback;
}

}  // namespace

// On failure the output is left untouched, but parameters set before the failing statement keep
// their new values. A null text is read as an empty one and so fails for want of the table.
bool ParseSeListScript(const char* text, size_t size, SeListScriptParams* params, SeListTableData* out,
                       std::string* error) {
  SeListScriptParams scratch;
  // The reader uses the parameters without a null test, so a caller that passes none gets a
  // temporary block of zeros.
  if (!params) params = &scratch;
  std::map<std::string, Value> root;
  Reader reader(text ? text : "", text ? size : 0, params);
  if (!reader.ParseScript(&root)) {
    if (error) *error = reader.error();
    return false;
  }
  auto it = root.find("SeList_Table");
  if (it == root.end() || it->second.kind != Value::kTable) {
    if (error) *error = "no SeList_Table";
    return false;
  }
  const Value& t = it->second;
  *out = SeListTableData();
  out->volume = IntOr(t, "Volume", 10000);
  out->table_num = IntOr(t, "TableNum", 1);
  // Zero or a negative count becomes 1, so the result has at least one table.
  if (out->table_num <= 0) out->table_num = 1;
  out->use_table = IntOr(t, "UseTable", 0);
  out->battle_path = IntOr(t, "BattlePath", -1);
  if (const Value* paths = t.Find("Path"); paths && paths->kind == Value::kArray) {
    // An entry that is not a text is kept as an empty folder, so the path numbers in the status
    // entries still point at the right places.
    for (const Value& p : paths->array) out->paths.push_back(p.kind == Value::kString ? p.s : std::string());
  }
  if (const Value* status = t.Find("Status"); status && status->kind == Value::kArray) {
    for (const Value& s : status->array) {
      // An entry is added for every array slot, even one that is not a table; that one keeps the
      // defaults and present = false. The position in the result is therefore the effect's number.
      SeListStatusEntry e;
      if (s.kind == Value::kTable) {
        e.present = true;
        if (const Value* file = s.Find("file"); file && file->kind == Value::kString) {
          e.has_file = true;
          e.file = file->s;
        }
        e.cs_load_skip = IntOr(s, "cs_load_skip", 0);
        e.type = IntOr(s, "type", 0);
        e.category = IntOr(s, "category", -1);
        e.nomute = IntOr(s, "nomute", 0);
        e.nofade = IntOr(s, "nofade", 0);
        e.prio = IntOr(s, "prio", -30000);
        e.check = IntOr(s, "check", 0);
        e.path = IntOr(s, "path", 0);
        e.volume = IntOr(s, "volume", 10000);
        e.volumetype = IntOr(s, "volumetype", 0);
        e.userparam = IntOr(s, "userparam", 0);
      }
      out->status.push_back(std::move(e));
    }
  }
  return true;
}

}  // namespace audio
