// Data files written as script tables: a value tree (null, integers, floats,
// booleans, byte strings, arrays and tables with text keys) written as script
// text that the script host runs, and read back out of a VM into the same
// tree. The demo data build writes its script-table files with it; tests use
// it for round trips.
//
//   sqtable::Value t = sqtable::Value::Table({{"id", Value::Int(1)}, {"name", Value::String("lamp")}});
//   std::string text;
//   sqtable::WriteScriptTable("StageTable", t, &text, &error);   // StageTable <- { ... };
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "squirrel/bind/object.h"

namespace sqtable {

struct Value {
  enum class Kind { kNull, kInt, kFloat, kBool, kString, kArray, kTable };

  // The destructor is defined after the class: a table slot pairs a key with
  // a Value, and clang with libstdc++ instantiates the slot vector's
  // destructor (and with it the pair) while Value is still incomplete if the
  // destructor is implicit.
  Value() = default;
  Value(const Value&) = default;
  Value(Value&&) = default;
  Value& operator=(const Value&) = default;
  Value& operator=(Value&&) = default;
  ~Value();

  Kind kind = Kind::kNull;
  int32_t i = 0;
  float f = 0;
  bool b = false;
  std::string s;
  std::vector<Value> items;                           // arrays
  std::vector<std::pair<std::string, Value>> slots;   // tables, in writing order

  static Value Null() { return Value(); }
  static Value Int(int32_t v);
  static Value Float(float v);
  static Value Bool(bool v);
  static Value String(std::string v);
  static Value Array(std::vector<Value> v);
  static Value Table(std::vector<std::pair<std::string, Value>> v);
};

inline Value::~Value() = default;

// Equal kinds and contents; table slots compare without regard to order.
bool operator==(const Value& a, const Value& b);
inline bool operator!=(const Value& a, const Value& b) { return !(a == b); }

// The value as a script expression. False (with a reason) for what script
// text cannot carry: floats that are not finite, tables with one key twice,
// nesting deeper than 64.
bool WriteScriptValue(const Value& value, std::string* out, std::string* error);
// "name <- value;" plus a line end: one root-table entry. The name must be an
// identifier.
bool WriteScriptTable(const std::string& name, const Value& value, std::string* out, std::string* error);

// Reads a script value into the tree. False for what the tree cannot hold
// (functions, classes, instances, keys that are not strings) and for nesting
// deeper than 64 (a table that holds itself, say).
bool ReadScriptValue(const Sqrat::Object& object, Value* out);

// A readable one-line form, for test messages.
std::string Describe(const Value& value);

}  // namespace sqtable
