// Command texts come from character scripts: any text must parse without
// reading past its end, and whatever comes out must keep the record's rules.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "core/motion_command.h"

using namespace core;

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void ParseOne(const char* source, size_t length) {
  // An exact-size copy, so a read past the NUL shows under the sanitizer.
  std::unique_ptr<char[]> text(new char[length + 1]);
  std::memcpy(text.get(), source, length);
  text[length] = '\0';
  CCommandParser p;
  const bool ok = p.Parse(text.get());
  if (length == 0) {
    Check(!ok && p.steps.empty() && p.source.empty() && p.hold_start == -1);
    return;
  }
  Check(ok == !p.steps.empty());
  Check(p.source == std::string(text.get()));
  Check(p.hold_start >= -1 && p.hold_start < static_cast<int32_t>(length));
  if (text[0] == '!') Check(p.steps.size() == 1 && p.steps[0].kind == kCmdStepAlways);
  Check(p.steps.size() <= length);
  bool first_keys = true;
  for (const CommandStep& s : p.steps) {
    switch (s.kind) {
      case kCmdStepKeys:
        if (first_keys && s.keys != 0) {
          Check(p.final_buttons == s.keys >> 12);
          first_keys = false;
        }
        Check((s.keys & 0xC20u) == 0);  // 0x20, 0x400 and 0x800 are never set
        break;
      case kCmdStepRotate: Check(s.value >= 1 && s.value <= 3); break;
      case kCmdStepDelay: Check(s.value != 0); break;
      case kCmdStepTimed:
      case kCmdStepHold:
      case kCmdStepNeutral:
      case kCmdStepExact:
      case kCmdStepB:
      case kCmdStepC:
      case kCmdStepLimit:
      case kCmdStepM:
      case kCmdStepF:
      case kCmdStepHoldGroup:
      case kCmdStepAlways: break;
      default: Check(false);
    }
    if (s.kind != kCmdStepExact) Check(s.keys2 == 0);
  }
  if (first_keys) Check(p.final_buttons == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* raw = reinterpret_cast<const char*>(data);
  ParseOne(raw, ::strnlen(raw, size));
  // The same bytes mapped onto the notation's characters, so that tags, holds
  // and joins are met far more often than in random bytes.
  static const char kAlphabet[] = "0123456789ABCHLMNRTXDF<>v^+_:@,!U ";
  std::string mapped;
  for (size_t i = 0; i < size; ++i) mapped.push_back(kAlphabet[data[i] % (sizeof kAlphabet - 1)]);
  ParseOne(mapped.data(), mapped.size());
  return 0;
}
