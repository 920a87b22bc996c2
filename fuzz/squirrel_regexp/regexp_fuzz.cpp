// Input: a pattern, a zero byte, then a subject. The pattern is compiled and,
// when it compiles, matched, searched from every start and captured; the same
// bytes are also used as a format string with arguments taken from the subject.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "squirrel/stdlib/format.h"
#include "squirrel/stdlib/regex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view all(reinterpret_cast<const char*>(data), size);
  size_t cut = all.find('\0');
  std::string_view pattern = all.substr(0, cut);
  std::string_view subject = cut == std::string_view::npos ? std::string_view() : all.substr(cut + 1);

  sqstd::Regex rex;
  rex.set_step_budget(200000);  // keeps each input quick; the bound itself is under test
  if (rex.Compile(pattern)) {
    rex.Match(subject);
    std::vector<sqstd::RegexSpan> spans;
    for (size_t start = 0; start <= subject.size() && start < 64; ++start) {
      if (rex.Search(subject, start, &spans) == sqstd::Regex::Status::Match) {
        if (spans.size() != static_cast<size_t>(rex.SubExpCount())) __builtin_trap();
        for (const auto& s : spans) {
          if (s.begin < 0 || s.end < s.begin || static_cast<size_t>(s.end) > subject.size()) __builtin_trap();
        }
      }
    }
  }

  std::vector<sqstd::FormatValue> args;
  for (size_t k = 0; k + 4 <= subject.size() && args.size() < 16; k += 4) {
    int32_t word = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint8_t>(subject[k])) |
                                        static_cast<uint32_t>(static_cast<uint8_t>(subject[k + 1])) << 8 |
                                        static_cast<uint32_t>(static_cast<uint8_t>(subject[k + 2])) << 16 |
                                        static_cast<uint32_t>(static_cast<uint8_t>(subject[k + 3])) << 24);
    switch (word & 3) {
      case 0: args.push_back(sqstd::FormatValue::Int(word)); break;
      case 1: {
        float f;
        uint32_t u = static_cast<uint32_t>(word);
        __builtin_memcpy(&f, &u, sizeof f);
        args.push_back(sqstd::FormatValue::Real(f));
        break;
      }
      case 2: args.push_back(sqstd::FormatValue::Str(subject.substr(k, 4))); break;
      default: args.push_back(sqstd::FormatValue{}); break;
    }
  }
  std::string out, err;
  sqstd::FormatText(pattern, args.data(), args.size(), &out, &err);
  return 0;
}
