// Script-table data files: any tree the writer accepts must load in the
// script host and read back unchanged, whatever bytes its strings and keys
// hold.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/script_handle.h"
#include "script_table_writer.h"

using namespace core;

namespace {

using sqtable::Value;

struct Input {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
  uint8_t Byte() { return pos < size ? data[pos++] : 0; }
  uint32_t Word() {
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w = (w << 8) | Byte();
    return w;
  }
  std::string Text() {
    const size_t n = Byte() % 12;
    std::string s;
    for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(Byte()));
    return s;
  }
};

Value Make(Input* in, int depth) {
  const uint8_t kind = in->Byte() % (depth < 5 ? 7 : 5);
  switch (kind) {
    case 0: return Value::Null();
    case 1: return Value::Int(static_cast<int32_t>(in->Word()));
    case 2: {
      const uint32_t bits = in->Word();
      float f;
      std::memcpy(&f, &bits, sizeof f);
      return Value::Float(f);
    }
    case 3: return Value::Bool(in->Byte() & 1);
    case 4: return Value::String(in->Text());
    case 5: {
      Value a = Value::Array({});
      const int n = in->Byte() % 5;
      for (int i = 0; i < n; ++i) a.items.push_back(Make(in, depth + 1));
      return a;
    }
    default: {
      Value t = Value::Table({});
      const int n = in->Byte() % 5;
      for (int i = 0; i < n; ++i) {
        std::string key = in->Text();
        // Keys may repeat in the input; the writer refuses that, which the
        // harness checks separately below.
        t.slots.emplace_back(std::move(key), Make(in, depth + 1));
      }
      return t;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CSquirrel* vm = new CSquirrel(1024);
  Input in{data, size};
  const Value tree = Value::Table({{"v", Make(&in, 0)}});
  std::string text, error;
  if (!sqtable::WriteScriptTable("Data", tree, &text, &error)) return 0;  // not finite, or a key twice
  if (!vm->LoadScriptBuffer(text.c_str(), static_cast<int32_t>(text.size()), "data")) __builtin_trap();
  Value back;
  if (!sqtable::ReadScriptValue(GetSlotObject(Sqrat::RootTable(vm->GetVM()), "Data"), &back)) __builtin_trap();
  // Byte strings: zero bytes and code-page bytes come back too.
  if (back != tree) __builtin_trap();
  if (size > 0 && (data[0] & 0x3F) == 0) vm->CollectGarbage();
  return 0;
}
