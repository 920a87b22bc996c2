// Text filters on player text: normalisation, masking and the phone check
// must stay inside their buffers whatever the text and tables are.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/text_filter.h"

using namespace core;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static bool set_up = false;
  // The tables are loaded once per process, under kind 0, and later inputs reuse them whatever
  // kind they pick.
  if (!set_up) {
    set_up = true;
    SetTextFilterCodePageKind(0);
    const std::string words = "BAD\r\n\x83\x65\x83\x58\r\nAB\r\n";
    LoadBannedWordsFromText(words.data(), words.size());
    const std::string conv = "\x82\x60,A\r\n\x82\x61,BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB\r\n";
    LoadInputCharacterConvertTableFromText(conv.data(), conv.size());
    const std::string phone = "0\r\n1\r\n2\r\n\x82\x4F\r\n";
    LoadBannedPhoneNumbersFromText(phone.data(), phone.size());
    NormalizeBannedWords();
  }
  // The first byte picks a kind from 0 to 5 (a 7 gives 1); the rest is the text.
  SetTextFilterCodePageKind(data[0] % 6);
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  // Cutting at the first NUL makes size() agree with the length a C-string reader sees.
  text = text.substr(0, std::strlen(text.c_str()));
  std::vector<char> buf(text.begin(), text.end());
  buf.push_back('\0');
  std::vector<uint32_t> marks(buf.size() + 1);
  CheckAndMaskText(true, buf.data(), marks.data());
  CheckPhoneNumberText(text.data(), static_cast<uint32_t>(text.size()));
  // The split counts bytes, so 5 bytes become 2 and 3, and a two-byte character may be cut in
  // half.
  size_t half = text.size() / 2;
  std::string a = text.substr(0, half), b = text.substr(half);
  const char* lines[] = {a.c_str(), b.c_str()};
  char out[256];
  CheckAndMaskLines(out, sizeof out, false, lines, 2);
  SetTextFilterCodePageKind(0);
  return 0;
}
