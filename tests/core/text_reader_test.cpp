/*
 * Exercises the low-level readers for game text: CSV fields, double-byte character rules, tokens,
 * and a cursor class that walks a string. The free functions take the text, its size and a
 * position, and the CSV ones move that position forward through a pointer, so successive calls
 * continue where the last one stopped. The size, not a terminator, bounds reading, and several
 * tests place it so that an overrun would change the result. The first argument of most calls
 * picks the code page kind, where 0 is Japanese.
 */
#include "core/text_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace core;

namespace {

struct FieldRead {
  int result;
  std::string text;
};

// Collects fields until a nonzero result, which is stored as the last entry: 1 stands for the end
// of a line and 2 for the end of the text. The guard of 32 calls keeps a reader that fails to
// advance from looping forever.
std::vector<FieldRead> ReadFields(int32_t kind, const std::string& text, uint32_t* pos) {
  std::vector<FieldRead> out;
  for (int guard = 0; guard < 32; ++guard) {
    std::string field;
    int r = GetCsvField(kind, text.data(), pos, static_cast<uint32_t>(text.size()), &field);
    out.push_back({r, field});
    if (r != 0) break;
  }
  return out;
}

TEST(TextReaderTest, CsvRecordWithQuotesThenLineSkip) {
  std::string text = "a,\"b\"\"c\",d\r\nnext";
  uint32_t pos = 0;
  auto fields = ReadFields(0, text, &pos);
  // Three fields and the line-end result make four entries. The field "d" still returns 0, and the
  // 1 arrives with the next call.
  ASSERT_EQ(fields.size(), 4u);
  EXPECT_EQ(fields[0].result, 0);
  EXPECT_EQ(fields[0].text, "a");
  EXPECT_EQ(fields[1].result, 0);
  EXPECT_EQ(fields[1].text, "b\"c");
  EXPECT_EQ(fields[2].result, 0);
  EXPECT_EQ(fields[2].text, "d");
  EXPECT_EQ(fields[3].result, 1);
  // GetCsvField reports the line break but leaves it in place, so this call is what moves on to
  // "next".
  EXPECT_EQ(SkipCsvLine(0, text.data(), &pos, static_cast<uint32_t>(text.size())), 1);
  EXPECT_EQ(text.substr(pos), "next");
}

TEST(TextReaderTest, QuotedFieldFollowedBySpaceEndsTheReading) {
  std::string text = "\"a\" ,b";
  uint32_t pos = 0;
  std::string field;
  // After a closing quote a comma or line end may follow. A space there ends the whole reading
  // with 2 and moves the position to the end, so "b" is never delivered.
  EXPECT_EQ(GetCsvField(0, text.data(), &pos, static_cast<uint32_t>(text.size()), &field), 2);
  EXPECT_EQ(pos, text.size());
}

TEST(TextReaderTest, UnterminatedQuoteStopsAtTheSize) {
  std::string text = "\"abc";
  uint32_t pos = 0;
  std::string field;
  // The text collected before the cut is still handed back along with the end result.
  EXPECT_EQ(GetCsvField(0, text.data(), &pos, 3, &field), 2);  // size cuts the text before "c"
  EXPECT_EQ(field, "ab");
  EXPECT_LE(pos, 3u);
}

TEST(TextReaderTest, SkipCsvFieldConsumesTheLineBreak) {
  std::string text = "x,y\r\nz";
  uint32_t pos = 0;
  auto size = static_cast<uint32_t>(text.size());
  EXPECT_EQ(SkipCsvField(0, text.data(), &pos, size), 0);
  // Unlike GetCsvField, this one steps over the break itself, so the position goes from 2 to 5,
  // onto "z".
  EXPECT_EQ(SkipCsvField(0, text.data(), &pos, size), 1);
  EXPECT_EQ(text.substr(pos), "z");
  EXPECT_EQ(SkipCsvField(0, text.data(), &pos, size), 2);
  // A field that ends at a comma just before a line break is not a line end.
  std::string t2 = "a,\r\nb";
  pos = 0;
  EXPECT_EQ(SkipCsvField(0, t2.data(), &pos, static_cast<uint32_t>(t2.size())), 0);
  // Position 2 is the carriage return: the comma was consumed and the break waits for the next
  // call, which keeps the empty last field.
  EXPECT_EQ(pos, 2u);
}

TEST(TextReaderTest, DoubleByteRulesByKind) {
  // Lead byte 0xA1 then "A": one character in Korean, two in Japanese
  // (0xA1 is a single half-width katakana byte there).
  std::string text = "\xA1" "A,";
  auto size = static_cast<uint32_t>(text.size());
  EXPECT_TRUE(IsDoubleByteAt(4, text.data(), 0, size));
  EXPECT_FALSE(IsDoubleByteAt(0, text.data(), 0, size));
  // The answers are 0 for a single byte, 1 for a lead byte and 2 for a trail byte. The "A" at
  // position 1 can be either single or trail, so its answer depends on the byte before it.
  EXPECT_EQ(GetDbcsPosKind(4, text.data(), 1, size), 2);
  EXPECT_EQ(GetDbcsPosKind(0, text.data(), 1, size), 0);
  EXPECT_EQ(GetDbcsPosKind(4, text.data(), 0, size), 1);
  // In Japanese "A" is a trail byte, so 0x81 "A" is one character.
  EXPECT_TRUE(IsDoubleByteAt(0, "\x81" "A", 0, 2));
  // A lead byte as the last byte never reaches past the size.
  EXPECT_FALSE(IsDoubleByteAt(0, "\x81", 0, 1));
  // A trail byte that is a comma in another code page never ends a field.
  std::string sjis = "\x83\x5C,x";  // 0x5C is a trail byte of kind 0
  uint32_t pos = 0;
  std::string field;
  EXPECT_EQ(GetCsvField(0, sjis.data(), &pos, static_cast<uint32_t>(sjis.size()), &field), 0);
  EXPECT_EQ(field, "\x83\x5C");
}

TEST(TextReaderTest, LeadAndTrailTables) {
  struct Case {
    int32_t kind;
    uint8_t byte;
    bool lead;
    bool trail;
  };
  // A byte may be both lead and trail, as 0x81 is for kind 0, so its value alone does not tell its
  // role. An unknown kind such as 9 has no double-byte characters.
  const Case cases[] = {
      {0, 0x81, true, true},  {0, 0x9F, true, true},  {0, 0xA0, false, true}, {0, 0xFD, false, false},
      {0, 0x7F, false, false}, {2, 0xA1, true, true}, {2, 0xC7, false, true}, {2, 0x80, false, false},
      {3, 0xFE, true, true},  {4, 'z', false, true},   {4, 0x80, false, false}, {5, 0x81, true, false},
      {9, 0x81, false, false},
  };
  for (const Case& c : cases) {
    // The cast to int prints the byte as a number, where a uint8_t would print as a character.
    EXPECT_EQ(IsLeadByteOfCodePage(c.kind, c.byte), c.lead) << c.kind << " " << int(c.byte);
    EXPECT_EQ(IsTrailByteOfCodePage(c.kind, c.byte), c.trail) << c.kind << " " << int(c.byte);
  }
}

TEST(TextReaderTest, ReadTokenSkipsBlanksAndComments) {
  std::string text = "\t\t// comment\r\nabc def";
  std::string tok;
  // The fourth argument selects how far a token reaches: false stops at the blank after "abc",
  // true takes the rest of the line with its spaces. The returned position is where reading
  // stopped.
  uint32_t end = ReadToken(0, static_cast<uint32_t>(text.size()), &tok, false, 0, text.data());
  EXPECT_EQ(tok, "abc");
  EXPECT_EQ(text[end], ' ');
  end = ReadToken(0, static_cast<uint32_t>(text.size()), &tok, true, 0, text.data());
  EXPECT_EQ(tok, "abc def");
  EXPECT_EQ(end, text.size());
}

TEST(TextReaderTest, ReadTokenEdgeCases) {
  struct Case {
    std::string text;
    std::string token;
  };
  // A leading 0x1A or a NUL ends the text, and a comment ends a token already begun, so "d" is
  // left out. Other control bytes are dropped from inside a token: "a", 0x01, "b" reads as "ab".
  // An unclosed comment swallows the rest.
  const Case cases[] = {
      {std::string("\x1A" "abc"), ""},
      {std::string("ab\0cd", 5), "ab"},
      {"/* note */ x", "x"},
      {"/* never closed", ""},
      {"ab/*c*/d", "ab"},
      {"a\x01" "b", "ab"},
      {"\x82\xa0z y", "\x82\xa0z"},
  };
  for (const Case& c : cases) {
    std::string tok;
    ReadToken(0, static_cast<uint32_t>(c.text.size()), &tok, false, 0, c.text.data());
    EXPECT_EQ(tok, c.token) << c.text;
  }
}

TEST(TextReaderTest, SkipSpaceAndComments) {
  lib::CStringGetUtility u;
  // The bytes 81 40 are the full-width space of Japanese text and are skipped as one blank, along
  // with both comment styles and the line break.
  std::string text = " \x81\x40\t/* x */ // y\r\n z";
  u.AttachString(0, text, 0);
  // The result is 1 when something is left to read and 0 when the end was reached, be it through
  // an unclosed comment or an empty text.
  EXPECT_EQ(u.SkipSpace(), 1);
  EXPECT_EQ(text[u.position()], 'z');
  std::string open = "  /* never closed";
  u.AttachString(0, open, 0);
  EXPECT_EQ(u.SkipSpace(), 0);
  std::string empty;
  u.AttachString(0, empty, 0);
  EXPECT_EQ(u.SkipSpace(), 0);
}

TEST(TextReaderTest, GetNumber) {
  lib::CStringGetUtility u;
  std::string digits = "12345678901";
  u.AttachString(0, digits, 0);
  std::string text;
  int32_t value = 0;
  EXPECT_EQ(u.GetNumber(&text, &value), 1);
  // At most ten digits are taken in one call, so the eleventh stays for the next.
  EXPECT_EQ(u.position(), 10u);
  EXPECT_EQ(text.size(), 10u);
  std::string x = "x42";
  u.AttachString(0, x, 0);
  // A failed call still moves one character on, past the "x", which lets the next call find 42.
  // The text form is padded with zeros to ten digits.
  EXPECT_EQ(u.GetNumber(&text, &value), 0);
  EXPECT_EQ(u.position(), 1u);
  EXPECT_EQ(u.GetNumber(&text, &value), 1);
  EXPECT_EQ(value, 42);
  EXPECT_EQ(text, "0000000042");
}

TEST(TextReaderTest, LinesAndCompare) {
  lib::CStringGetUtility u;
  std::string text = "first line\r\nsecond";
  u.AttachString(0, text, 0);
  // Compare looks at the current position without moving it, so GetLine afterwards still starts at
  // "first".
  EXPECT_EQ(u.Compare("first", 5), 1);
  EXPECT_EQ(u.Compare("second", 6), 0);
  std::string line;
  EXPECT_EQ(u.GetLine(&line), 10u);
  EXPECT_EQ(line, "first line");
  // GetLine stops in front of the break, whose length is 2 for CR LF. NextLine has to be called to
  // cross it, and returns 0 when no further line exists.
  EXPECT_EQ(GetLineBreakLength(text.data(), u.position(), static_cast<uint32_t>(text.size())), 2);
  EXPECT_EQ(u.NextLine(), 1);
  EXPECT_EQ(u.GetLine(&line), 6u);
  EXPECT_EQ(u.NextLine(), 0);
  EXPECT_EQ(u.Compare("second-and-more", 15), 0);  // never reads past the size
  EXPECT_EQ(GetLineBreakLength(text.data(), 99, static_cast<uint32_t>(text.size())), -1);
}

TEST(TextReaderTest, CodePageConversionRoundTrip) {
  const std::string utf8 = "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88 ok";  // katakana te-su-to
  std::string sjis;
  ASSERT_TRUE(Utf8ToGameText(0, utf8, &sjis));
  // Each katakana shrinks from three bytes to two, while the ASCII part stays the same.
  EXPECT_EQ(sjis, "\x83\x65\x83\x58\x83\x67 ok");
  std::string back;
  ASSERT_TRUE(GameTextToUtf8(0, sjis, &back));
  EXPECT_EQ(back, utf8);
  // A cut double-byte character becomes a marker instead of a read past the end.
  ASSERT_TRUE(GameTextToUtf8(0, std::string("ab\x83"), &back));
  EXPECT_EQ(back, "ab?");
}

}  // namespace
