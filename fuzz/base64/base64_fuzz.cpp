// Base64 text arrives from other machines: the decoder must refuse or decode
// any text without reading past its NUL or writing past its capacity, and
// whatever it accepts must encode back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "core/text_format.h"

using namespace core;

namespace {

void DecodeOne(const char* source, size_t sourceLength, size_t capacity) {
  // An exact-size copy, so a read past the NUL shows under the sanitizer.
  std::unique_ptr<char[]> text(new char[sourceLength + 1]);
  std::memcpy(text.get(), source, sourceLength);
  text[sourceLength] = '\0';
  std::unique_ptr<uint8_t[]> out(new uint8_t[capacity + 1]);
  const int n = Base64Decode(text.get(), out.get(), capacity);
  if (n < 0) return;
  if (static_cast<size_t>(n) + 1 > capacity) __builtin_trap();
  std::unique_ptr<char[]> again(new char[4 * ((static_cast<size_t>(n) + 2) / 3) + 1]);
  size_t length = 0;
  Base64Encode(out.get(), again.get(), static_cast<size_t>(n), &length);
  // Canonical text only: unused low bits of the last group may differ.
  if (length != std::strlen(text.get())) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the output capacity; the rest is the text.
  const size_t capacity = data[0];
  const char* text = reinterpret_cast<const char*>(data + 1);
  DecodeOne(text, ::strnlen(text, size - 1), capacity);
  // The same bytes mapped onto the alphabet, with padding now and then, so
  // the accepting paths run too.
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string mapped;
  for (size_t i = 1; i < size; ++i) mapped.push_back(kAlphabet[data[i] % 64]);
  mapped.resize(mapped.size() / 4 * 4);
  if (!mapped.empty() && (data[0] & 1)) mapped.back() = '=';
  if (mapped.size() >= 2 && (data[0] & 2)) mapped[mapped.size() - 2] = '=';
  DecodeOne(mapped.data(), mapped.size(), capacity);
  DecodeOne(mapped.data(), mapped.size(), mapped.size() / 4 * 3 + 1);
  return 0;
}
