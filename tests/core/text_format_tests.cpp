/*
 * Exercises the text helpers: printf-style formatting into strings, ASCII case conversion, bounded
 * comparison, Base64, conversion between encodings, and escaping for terminal output. Most tests
 * are tables of inputs and expected results. The Base64 ones also use buffers of the exact size
 * needed, so that a read or write one byte too far can be caught. Failure is reported by a return
 * value, -1 or false, rather than an exception.
 */
#include "core/text_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

using namespace core;

namespace {

TEST(TextFormat, NarrowFormattingTable) {
  std::string text = "old contents";
  // The return value is the length written, and the old contents are replaced rather than appended
  // to, also when the result is empty.
  EXPECT_EQ(StdStringFormat(text, "%s%d", "n", 5), 2);
  EXPECT_EQ(text, "n5");
  EXPECT_EQ(StdStringFormat(text, "%s", ""), 0);
  EXPECT_EQ(text, "");
  EXPECT_STREQ(StdStringFormatAssign(text, "%03d|%-4s|%.2f", 7, "ab", 1.5), "007|ab  |1.50");
  EXPECT_EQ(StdStringFormatNew("%s/%s", "grpdat", "a.pat"), "grpdat/a.pat");
  // 2047 characters and the NUL fill exactly 2048 bytes, and 2048 characters are the first length
  // to need one more. The larger sizes check that long results are not cut.
  for (size_t length : {2047u, 2048u, 2049u, 5000u, 100000u}) {
    std::string big(length, 'q');
    EXPECT_EQ(StdStringFormat(text, "%s", big.c_str()), static_cast<int>(length));
    EXPECT_EQ(text, big);
  }
  // The scratch buffer grew; short texts still come out whole and exact.
  EXPECT_EQ(StdStringFormatNew("%d", 0), "0");
}

TEST(TextFormat, WideFormattingCountsWideCharacters) {
  std::wstring text;
  EXPECT_EQ(StdWStringFormat(text, L"%d", 0), 1);
  // Two ideographs, a hyphen and two digits count as 5 wide characters, however many bytes each
  // takes.
  EXPECT_EQ(StdWStringFormat(text, L"%ls-%d", L"\u65e5\u672c", 42), 5);
  EXPECT_EQ(text, L"\u65e5\u672c-42");
  std::wstring big(5000, L'w');
  EXPECT_EQ(StdWStringFormat(text, L"%ls", big.c_str()), 5000);
  EXPECT_EQ(text, big);
}

TEST(TextFormat, CaseConversionTable) {
  struct Case {
    std::string in, lower, upper;
  } cases[] = {
      {"a", "a", "A"},
      {"MiXeD 123 _", "mixed 123 _", "MIXED 123 _"},
      {"\x82\xa0" "Ab\xc9\xe9", "\x82\xa0" "ab\xc9\xe9", "\x82\xa0" "AB\xc9\xe9"},
      {std::string("ab\0CD", 5), "ab", "AB"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToLowerString(c.in), c.lower);
    EXPECT_EQ(ToUpperString(c.in), c.upper);
  }
  std::string longText(600, 'X');
  EXPECT_EQ(ToLowerString(longText), std::string(600, 'x'));
  EXPECT_EQ(ToUpperString(std::string(1024, 'y')), std::string(1024, 'Y'));
}

TEST(TextFormat, CompareAndDuplicate) {
  struct Case {
    const char* a;
    const char* b;
    int n;
    // A count of 0 or below compares the whole strings, while 2 stops before "abc" and "abd"
    // differ. Bytes compare as unsigned: 0x80 sorts above "a", where a signed char would put it
    // below.
    int sign;
  } cases[] = {
      {"abc", "abd", 0, -1}, {"b", "a", -1, 1},    {"\x80", "a", 0, 1}, {"abc", "abd", 2, 0},
      {"abc", "abc", 0, 0},  {"ab", "abc", 0, -1}, {"abc", "ab", 0, 1},
  };
  for (const Case& c : cases) {
    int r = CompareTextN(c.a, c.b, c.n);
    // Reduces the result to -1, 0 or 1, because just its sign is part of the contract.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " " << c.b << " " << c.n;
  }
  // The copy belongs to the caller and is released here with delete[], which is what
  // unique_ptr<char[]> does.
  std::unique_ptr<char[]> copy(StrDup("copy me"));
  EXPECT_STREQ(copy.get(), "copy me");
  EXPECT_EQ(StrDup(nullptr), nullptr);
}

TEST(TextFormat, ByteSwap64ReversesBytes) {
  EXPECT_EQ(ByteSwap64(0x0102030405060708ull), 0x0807060504030201ull);
  EXPECT_EQ(ByteSwap64(ByteSwap64(0xdeadbeefcafef00dull)), 0xdeadbeefcafef00dull);
  EXPECT_EQ(ByteSwap64(0xffull), 0xff00000000000000ull);
}

TEST(Base64, KnownEncodings) {
  struct Case {
    const char* raw;
    const char* encoded;
  } cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},          {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const Case& c : cases) {
    size_t length = std::strlen(c.raw);
    // Each started group of 3 bytes becomes 4 characters, plus one for the NUL: "foob" has 4
    // bytes, so (4 + 2) / 3 = 2 groups and 9 characters. The "#" fill and the preset 99 expose a
    // terminator or length that was not written.
    std::vector<char> out(4 * ((length + 2) / 3) + 1, '#');
    size_t outLength = 99;
    Base64Encode(reinterpret_cast<const uint8_t*>(c.raw), out.data(), length, &outLength);
    EXPECT_STREQ(out.data(), c.encoded);
    EXPECT_EQ(outLength, std::strlen(c.encoded));
    std::vector<uint8_t> back(Base64DecodedCapacity(outLength));
    // The decoder returns the byte count without the NUL, so an empty input gives 0, distinct from
    // the -1 of an error.
    EXPECT_EQ(Base64Decode(out.data(), back.data(), back.size()), static_cast<int>(length));
    EXPECT_EQ(0, std::memcmp(back.data(), c.raw, length + 1));  // NUL behind the bytes
  }
}

TEST(Base64, RoundTripsEveryLength) {
  // A fixed seed keeps the bytes the same from run to run.
  std::mt19937 rng(7);
  for (size_t length = 0; length < 200; ++length) {
    std::vector<uint8_t> bytes(length);
    for (auto& b : bytes) b = static_cast<uint8_t>(rng());
    // Exact-size buffers, so any overrun shows under the sanitizer.
    std::unique_ptr<char[]> text(new char[4 * ((length + 2) / 3) + 1]);
    size_t textLength = 0;
    Base64Encode(bytes.data(), text.get(), length, &textLength);
    ASSERT_EQ(textLength, 4 * ((length + 2) / 3));
    // The decoder must size its output from the padding, not from the number of groups: for length
    // 1 the text is 4 characters, yet a capacity of 2 has to be enough.
    size_t capacity = length + 1;
    std::unique_ptr<uint8_t[]> back(new uint8_t[capacity]);
    ASSERT_EQ(Base64Decode(text.get(), back.get(), capacity), static_cast<int>(length));
    // An empty vector may return a null data pointer, which memcmp must not be given even for
    // length 0.
    EXPECT_EQ(0, length ? std::memcmp(back.get(), bytes.data(), length) : 0);
    EXPECT_EQ(back[length], 0);
  }
}

TEST(Base64, BadInputIsRefused) {
  const char* cases[] = {
      "Zg=",       // not whole groups
      "Z",         //
      "Zm9vY",     //
      "Zg==Zg==",  // padding before the end
      "Zm=v",      // data after padding
      "Z===",      // too much padding
      "====",      //
      "Zm9*",      // outside the alphabet
      "Zm 9",      //
      "Zm9v\n",    // line breaks are not part of the form
      "\xc3\xa9Zm",
  };
  for (const char* text : cases) {
    size_t length = std::strlen(text);
    // The copy ends right at its NUL, so a decoder that reads a whole group without checking runs
    // off the allocation. The 16-byte output is ample for these inputs, so a refusal comes from
    // the text and not from lack of room.
    std::unique_ptr<char[]> exact(new char[length + 1]);
    std::memcpy(exact.get(), text, length + 1);
    uint8_t out[16];
    std::memset(out, 0xAA, sizeof(out));
    EXPECT_EQ(Base64Decode(exact.get(), out, sizeof(out)), -1) << text;
  }
}

TEST(Base64, RefusesWhenTheOutputDoesNotFit) {
  uint8_t out[7];
  EXPECT_EQ(Base64Decode("Zm9vYmFy", out, 6), -1);  // 6 bytes need 7 with the NUL
  EXPECT_EQ(Base64Decode("Zm9vYmFy", out, 7), 6);
  EXPECT_EQ(Base64Decode("Zm9vYmFy", nullptr, 7), -1);
  EXPECT_EQ(Base64Decode(nullptr, out, 7), -1);
}

TEST(TextEncoding, Utf8AndUtf16RoundTrip) {
  std::string utf8 = "A\xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80";  // A, e-acute, a CJK ideograph, an emoji
  // The emoji lies above U+FFFF and becomes the surrogate pair D83D DE00, so 10 bytes of UTF-8
  // turn into 5 units.
  std::u16string utf16 = Utf8ToUtf16(utf8);
  EXPECT_EQ(utf16, (std::u16string{u'A', 0x00e9, 0x65e5, 0xd83d, 0xde00}));
  EXPECT_EQ(Utf16ToUtf8(utf16), utf8);
  // Bad input is replaced, not refused: a stray 0xFF and a cut three-byte sequence give one U+FFFD
  // each, and a lone surrogate becomes the three bytes EF BF BD.
  EXPECT_EQ(Utf8ToUtf16("\xff" "a\xe6\x97"), (std::u16string{0xfffd, u'a', 0xfffd}));
  EXPECT_EQ(Utf16ToUtf8(std::u16string{0xd800, u'b'}), "\xef\xbf\xbd" "b");
}

TEST(TextEncoding, ShiftJisThroughIconv) {
  std::string sjis;
  ASSERT_TRUE(ConvertCharset("UTF-8", "CP932", "\xe6\x97\xa5\xe6\x9c\xac", &sjis));
  EXPECT_EQ(sjis, "\x93\xfa\x96\x7b");
  std::string back;
  ASSERT_TRUE(ConvertCharset("CP932", "UTF-8", sjis, &back));
  EXPECT_EQ(back, "\xe6\x97\xa5\xe6\x9c\xac");
  std::string out;
  EXPECT_FALSE(ConvertCharset("UTF-8", "no-such-charset", "x", &out));
  // Unlike the UTF-16 helpers above, this conversion fails on malformed input instead of
  // substituting a marker.
  EXPECT_FALSE(ConvertCharset("UTF-8", "CP932", "\xff\xfe", &out));
}

}  // namespace

namespace {

// What a file or a peer sent reaches the terminal only as shown text.
TEST(PrintableText, ControlBytesAreShownNotSent) {
  // Control bytes become a backslash, "x" and two lower-case hex digits. For U+009B both of its
  // UTF-8 bytes are escaped, while other multi-byte characters stay. The explicit length 3 is
  // needed to carry the NUL into the string.
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"plain text", "plain text"},
      {"\x1b[2Jclear", "\\x1b[2Jclear"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"tab\there\r\n", "tab\\x09here\\x0d\\x0a"},
      {"del\x7f", "del\\x7f"},
      {"\xc2\x9b" "31m", "\\xc2\\x9b31m"},   // the one-byte CSI of UTF-8
      {"caf\xc3\xa9 \xe3\x81\x82", "caf\xc3\xa9 \xe3\x81\x82"},  // UTF-8 text stays
      {"Save/{1}/REP-DATA", "Save/{1}/REP-DATA"},
  };
  for (const Case& c : cases) EXPECT_EQ(core::PrintableText(c.in), c.out) << c.out;
}

}  // namespace
