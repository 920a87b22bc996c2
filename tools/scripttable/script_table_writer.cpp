#include "script_table_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "core/script_handle.h"

using namespace squirrel;
using namespace core;

namespace sqtable {

namespace {

constexpr int kMaxDepth = 64;

const char* const kKeywords[] = {
    "while",  "do",     "if",       "else",     "break",   "continue", "return",     "null",  "function",
    "local",  "for",    "foreach",  "in",       "typeof",  "base",     "delete",     "try",   "catch",
    "throw",  "clone",  "yield",    "resume",   "switch",  "case",     "default",    "this",  "parent",
    "class",  "extends", "constructor", "instanceof", "vargc", "vargv", "true",      "false", "static",
    "enum",   "const",  "__LINE__", "__FILE__",
};

bool IsIdentifier(const std::string& s) {
  if (s.empty()) return false;
  const auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (!alpha(s[0])) return false;
  for (char c : s)
    if (!alpha(c) && !(c >= '0' && c <= '9')) return false;
  for (const char* k : kKeywords)
    if (s == k) return false;
  return true;
}

void WriteString(const std::string& s, std::string* out) {
  out->push_back('"');
  for (unsigned char c : s) {
    switch (c) {
      case '"': *out += "\\\""; break;
      case '\\': *out += "\\\\"; break;
      case '\n': *out += "\\n"; break;
      case '\r': *out += "\\r"; break;
      case '\t': *out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          // The escape reads up to four hex digits: write all four, so a
          // digit after it is never swallowed.
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%04X", c);
          *out += buf;
        } else {
          out->push_back(static_cast<char>(c));  // bytes above 127 (code-page text) as they are
        }
    }
  }
  out->push_back('"');
}

bool WriteFloat(float f, std::string* out, std::string* error) {
  if (!std::isfinite(f)) {
    *error = "a float that is not finite has no script form";
    return false;
  }
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(f));
  std::string text = buf;
  if (text.find_first_of(".eEn") == std::string::npos) {
    text += ".0";
  } else if (text.find('.') == std::string::npos) {
    // "1e+10" becomes "1.0e+10": a float literal in every reading of the grammar.
    const size_t e = text.find_first_of("eE");
    if (e != std::string::npos) text.insert(e, ".0");
  }
  *out += text;
  return true;
}

bool Write(const Value& v, int depth, int indent, std::string* out, std::string* error) {
  if (depth > kMaxDepth) {
    *error = "values nested deeper than 64";
    return false;
  }
  const std::string pad(static_cast<size_t>(indent + 1) * 2, ' ');
  const std::string close_pad(static_cast<size_t>(indent) * 2, ' ');
  switch (v.kind) {
    case Value::Kind::kNull: *out += "null"; return true;
    case Value::Kind::kBool: *out += v.b ? "true" : "false"; return true;
    case Value::Kind::kInt:
      if (v.i == INT32_MIN) *out += "(-2147483647 - 1)";
      else *out += std::to_string(v.i);
      return true;
    case Value::Kind::kFloat: return WriteFloat(v.f, out, error);
    case Value::Kind::kString: WriteString(v.s, out); return true;
    case Value::Kind::kArray:
      if (v.items.empty()) {
        *out += "[]";
        return true;
      }
      *out += "[\n";
      for (const Value& item : v.items) {
        *out += pad;
        if (!Write(item, depth + 1, indent + 1, out, error)) return false;
        *out += ",\n";
      }
      *out += close_pad + "]";
      return true;
    case Value::Kind::kTable: {
      if (v.slots.empty()) {
        *out += "{}";
        return true;
      }
      std::set<std::string> keys;
      *out += "{\n";
      for (const auto& [key, item] : v.slots) {
        if (!keys.insert(key).second) {
          *error = "the key \"" + key + "\" appears twice in one table";
          return false;
        }
        *out += pad;
        if (IsIdentifier(key)) {
          *out += key;
        } else {
          *out += "[";
          WriteString(key, out);
          *out += "]";
        }
        *out += " = ";
        if (!Write(item, depth + 1, indent + 1, out, error)) return false;
        *out += ",\n";
      }
      *out += close_pad + "}";
      return true;
    }
  }
  *error = "unknown value kind";
  return false;
}

bool Read(const Sqrat::Object& o, int depth, Value* out) {
  if (depth > kMaxDepth) return false;
  HSQUIRRELVM v = o.GetVM();
  *out = Value();
  switch (o.GetType()) {
    case OT_NULL: return true;
    case OT_INTEGER: *out = Value::Int(GetObjectInt(o)); return true;
    case OT_FLOAT: {
      HSQOBJECT raw = o.GetObject();
      *out = Value::Float(sq_objtofloat(&raw));
      return true;
    }
    case OT_BOOL: {
      HSQOBJECT raw = o.GetObject();
      *out = Value::Bool(sq_objtobool(&raw) != 0);
      return true;
    }
    case OT_STRING: {
      const SQInteger top = sq_gettop(v);
      sq_pushobject(v, o.GetObject());
      const SQChar* s = nullptr;
      sq_getstring(v, -1, &s);
      const SQInteger n = sq_getsize(v, -1);
      *out = Value::String(std::string(s ? s : "", s && n > 0 ? static_cast<size_t>(n) : 0));
      sq_settop(v, top);
      return true;
    }
    case OT_ARRAY: {
      SQ_ObjectArray a(o);
      Value arr = Value::Array({});
      for (int32_t i = 0; i < a.GetLength(); ++i) {
        Sqrat::Object e;
        Value item;
        if (!a.GetAt(&e, i) || !Read(e, depth + 1, &item)) return false;
        arr.items.push_back(std::move(item));
      }
      *out = std::move(arr);
      return true;
    }
    case OT_TABLE: {
      // Keys first, then each value read by its key, so that no iteration is
      // open while a nested read uses the stack.
      std::vector<std::string> keys;
      const SQInteger top = sq_gettop(v);
      sq_pushobject(v, o.GetObject());
      sq_pushnull(v);
      bool ok = true;
      while (SQ_SUCCEEDED(sq_next(v, -2))) {
        const SQChar* k = nullptr;
        if (sq_gettype(v, -2) != OT_STRING || SQ_FAILED(sq_getstring(v, -2, &k))) ok = false;
        else keys.emplace_back(k, static_cast<size_t>(sq_getsize(v, -2)));
        sq_pop(v, 2);
      }
      sq_settop(v, top);
      if (!ok) return false;
      std::sort(keys.begin(), keys.end());
      Value table = Value::Table({});
      for (const std::string& key : keys) {
        Value item;
        const SQInteger t2 = sq_gettop(v);
        sq_pushobject(v, o.GetObject());
        sq_pushstring(v, key.data(), static_cast<SQInteger>(key.size()));
        Sqrat::Object slot;
        if (SQ_SUCCEEDED(sq_get(v, -2))) slot = Sqrat::Object::FromStack(v, -1);
        sq_settop(v, t2);
        if (!Read(slot, depth + 1, &item)) return false;
        table.slots.emplace_back(key, std::move(item));
      }
      *out = std::move(table);
      return true;
    }
    default: return false;
  }
}

}  // namespace

Value Value::Int(int32_t v) {
  Value x;
  x.kind = Kind::kInt;
  x.i = v;
  return x;
}
Value Value::Float(float v) {
  Value x;
  x.kind = Kind::kFloat;
  x.f = v;
  return x;
}
Value Value::Bool(bool v) {
  Value x;
  x.kind = Kind::kBool;
  x.b = v;
  return x;
}
Value Value::String(std::string v) {
  Value x;
  x.kind = Kind::kString;
  x.s = std::move(v);
  return x;
}
Value Value::Array(std::vector<Value> v) {
  Value x;
  x.kind = Kind::kArray;
  x.items = std::move(v);
  return x;
}
Value Value::Table(std::vector<std::pair<std::string, Value>> v) {
  Value x;
  x.kind = Kind::kTable;
  x.slots = std::move(v);
  return x;
}

bool operator==(const Value& a, const Value& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case Value::Kind::kNull: return true;
    case Value::Kind::kInt: return a.i == b.i;
    case Value::Kind::kFloat: return a.f == b.f;
    case Value::Kind::kBool: return a.b == b.b;
    case Value::Kind::kString: return a.s == b.s;
    case Value::Kind::kArray: return a.items == b.items;
    case Value::Kind::kTable: {
      if (a.slots.size() != b.slots.size()) return false;
      auto sa = a.slots;
      auto sb = b.slots;
      const auto by_key = [](const auto& x, const auto& y) { return x.first < y.first; };
      std::sort(sa.begin(), sa.end(), by_key);
      std::sort(sb.begin(), sb.end(), by_key);
      return sa == sb;
    }
  }
  return false;
}

bool WriteScriptValue(const Value& value, std::string* out, std::string* error) {
  std::string text, why;
  if (!Write(value, 0, 0, &text, &why)) {
    if (error) *error = why;
    return false;
  }
  *out = std::move(text);
  return true;
}

bool WriteScriptTable(const std::string& name, const Value& value, std::string* out, std::string* error) {
  if (!IsIdentifier(name)) {
    if (error) *error = "\"" + name + "\" is not an identifier";
    return false;
  }
  std::string text;
  if (!WriteScriptValue(value, &text, error)) return false;
  *out = name + " <- " + text + ";\n";
  return true;
}

bool ReadScriptValue(const Sqrat::Object& object, Value* out) { return Read(object, 0, out); }

std::string Describe(const Value& v) {
  std::string out, error;
  if (!WriteScriptValue(v, &out, &error)) return "<" + error + ">";
  std::string flat;
  for (char c : out)
    if (c != '\n') flat.push_back(c);
  return flat;
}

}  // namespace sqtable
