// Public header of src/core (namespace core).
// Text formatting and encoding helpers used everywhere: printf-style
// formatting into strings, case conversion, byte order and Base64.
//
// The formatting and case families each keep one process-wide scratch buffer
// that grows to the longest text seen and is guarded by its own lock, so a
// call allocates nothing of its own once warmed up and any thread may call.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace core {

// Narrow formatting (printf family). StdStringFormat returns the new length.
std::string StdStringFormatV(std::string& text, const char* format, va_list args);
int StdStringFormat(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
const char* StdStringFormatAssign(std::string& text, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
std::string StdStringFormatNew(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Wide formatting (wprintf family); the length is in wide characters.
std::wstring StdWStringFormatV(std::wstring& text, const wchar_t* format, va_list args);
int StdWStringFormat(std::wstring& text, const wchar_t* format, ...);

// Copies with only "A".."Z" (or "a".."z") changed; bytes of double-byte
// characters and everything after an embedded NUL are left out as the C
// string rules say.
std::string ToLowerString(const std::string& text);
std::string ToUpperString(const std::string& text);

// The text fit to be shown on a terminal: control bytes (ESC and the rest
// below 0x20, DEL) and the two-byte UTF-8 C1 controls become "\xNN";
// everything else, UTF-8 included, stays. For messages
// that quote what a file or a peer sent, so its bytes never steer the
// player's terminal.
std::string PrintableText(std::string_view text);

// Copy in an array allocated with new[] (free with delete[]); null for null.
char* StrDup(const char* text);
// n > 0: strncmp. Otherwise whole texts compared as unsigned bytes: -1, 0, 1.
int CompareTextN(const char* a, const char* b, int n);

// The eight bytes in reverse order.
uint64_t ByteSwap64(uint64_t value);

// Encodes `length` bytes as Base64 (standard alphabet, "=" padding) into
// `out`, which must hold 4 * ceil(length / 3) + 1 bytes; NUL-terminates and
// stores the character count in `outLength`.
void Base64Encode(const uint8_t* data, char* out, size_t length, size_t* outLength);
// Bytes needed to decode a text of `textLength` characters, NUL included.
size_t Base64DecodedCapacity(size_t textLength);
// Decodes a NUL-terminated Base64 text into `out` (capacity bytes), writes a
// NUL behind the bytes and returns their number. Text from other machines
// arrives here, so anything that is not whole groups of four alphabet
// characters with padding only at the end, or that would not fit with its
// NUL, is refused with -1 and nothing is read past the text's NUL.
int Base64Decode(const char* text, uint8_t* out, size_t capacity);

// UTF-8 <-> UTF-16 (invalid sequences become U+FFFD).
std::u16string Utf8ToUtf16(const std::string& text);
std::string Utf16ToUtf8(const std::u16string& text);
// Converts between character sets with iconv ("CP932" for Shift-JIS,
// "UTF-8", "UTF-16LE", ...). False when the sets are unknown or the text does
// not convert.
bool ConvertCharset(const char* fromSet, const char* toSet, const std::string& in, std::string* out);

}  // namespace core
