// The message drawer's reading: page ends, waits, names, comments, labels
// and tags, each read to its first wait.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "talk/message_draw.h"
#include "talk_null_hosts.h"
#include "talk_fixture.h"

namespace {

using namespace talk;

struct Read {
  int32_t kind;
  int32_t arg1;
  int32_t arg2;
  std::string text;
  std::string speaker;
};

// Reads the whole text, one read-on per wait, the message cleared after
// each as a key wait would.
std::vector<Read> ReadAll(const std::string& script) {
  talk_test::NullTalkHosts hosts;
  CD3DXTalkMessageDraw d(hosts.Hosts());
  d.SetNameTable({{"chr_a", "Ardo"}, {"chr_b", "Bero"}});
  d.SetText(script.data(), static_cast<uint32_t>(script.size()), 0);
  std::vector<Read> out;
  for (int i = 0; i < 20; ++i) {
    d.ReadOn();
    out.push_back({d.waitKind, d.waitArg1, d.waitArg2, d.PlainText(), d.SpeakerName()});
    if (d.waitKind == kWaitEnd) break;
    if (d.waitKind == kWaitKeyClear) d.ClearMessage();
  }
  return out;
}

TEST(TalkMessageDraw, ABlankLineAfterTextEndsThePage) {
  const auto r = ReadAll(talktest::CrLf("One\nTwo\n\nThree\n\\e"));
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].kind, kWaitKeyClear);
  EXPECT_EQ(r[0].text, "One\nTwo");
  EXPECT_EQ(r[1].kind, kWaitEnd);
  EXPECT_EQ(r[1].text, "Three");
}

// The blank line is two line breaks from the CR of the line end, each a
// CR LF, an LF or a lone CR.
TEST(TalkMessageDraw, ABlankLineIsAnyTwoLineBreaksAfterACr) {
  for (const char* script : {"One\r\n\nTwo\r\n\\e", "One\r\n\rTwo\r\n\\e", "One\r\n\r\nTwo\r\n\\e"}) {
    const auto r = ReadAll(script);
    ASSERT_EQ(r.size(), 2u) << script;
    EXPECT_EQ(r[0].kind, kWaitKeyClear) << script;
    EXPECT_EQ(r[0].text, "One") << script;
    EXPECT_EQ(r[1].text, "Two") << script;
  }
}

TEST(TalkMessageDraw, LfOnlyTextHasNoPageEnds) {
  const auto r = ReadAll("One\n\nTwo\n");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].kind, kWaitEnd);
  EXPECT_EQ(r[0].text, "One\nTwo");
}

TEST(TalkMessageDraw, WaitCodesAndTheirArguments) {
  struct Case {
    const char* script;
    int32_t kind, arg1, arg2;
  };
  const Case cases[] = {
      {"a\\k", kWaitKeyClear, 0, 0}, {"a\\l", kWaitKeyClear, 0, 0},  {"a\\p", kWaitKeyKeep, 0, 0},
      {"a\\e more", kWaitEnd, 0, 0}, {"a\\w<120>", kWaitTimer, 0, 120}, {"a\\wk<-2>", kWaitTimer, 1, -2},
      {"a\\w<0>", kWaitTimer, 0, 0}, {"a\\aw", kWaitMotion, 0, 0},      {"a\\awx2", kWaitMotion, 2, 0},
      {"a\\bgmw1", kWaitMusic, 1, 0}, {"a\\vpw5", kWaitVoice, 5, 0},    {"a\\spw0", kWaitSound, 0, 0},
      {"a\\sqw<40>", kWaitScript, 40, 0},
  };
  for (const Case& c : cases) {
    const auto r = ReadAll(c.script);
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r[0].kind, c.kind) << c.script;
    EXPECT_EQ(r[0].arg1, c.arg1) << c.script;
    EXPECT_EQ(r[0].arg2, c.arg2) << c.script;
    EXPECT_EQ(r[0].text, "a") << c.script;
  }
}

TEST(TalkMessageDraw, CodesWithoutTheirWaitsAndCodesNotKnown) {
  struct Case {
    const char* script;
    const char* text;
  };
  const Case cases[] = {
      // A timed wait without its list waits not and swallows to the ">".
      {"a\\w lost> b\\e", "a b"},
      // A comment block, line breaks and all.
      {"a\\{ one\r\ntwo \\}b\\e", "ab"},
      {"a\\{ never closed\\e", "a"},
      // An explicit line feed; a doubled backslash; a code the talk does
      // not know keeps its letters as text.
      {"a\\nb\\e", "a\nb"},
      {"a\\\\pb", "a"},
      {"a\\qz\\e", "aqz"},
      // The written-out dash is the long dash glyph.
      {"a\\'-'b\\e", "a\xE2\x80\x95" "b"},
  };
  for (const Case& c : cases) {
    const auto r = ReadAll(c.script);
    ASSERT_FALSE(r.empty()) << c.script;
    EXPECT_EQ(r[0].text, c.text) << c.script;
  }
  EXPECT_EQ(ReadAll("a\\\\pb")[0].kind, kWaitKeyKeep);
}

TEST(TalkMessageDraw, AWaitInsideALineKeepsTheLineGoing) {
  const auto r = ReadAll(talktest::CrLf("Gulls,\\w<30> then more\nNext\n\\k\\e"));
  ASSERT_GE(r.size(), 2u);
  EXPECT_EQ(r[0].kind, kWaitTimer);
  EXPECT_EQ(r[0].text, "Gulls,");
  EXPECT_EQ(r[1].kind, kWaitKeyClear);
  EXPECT_EQ(r[1].text, "Gulls, then more\nNext");
}

// A key wait that keeps the message keeps its line open too: the text
// after it goes on in the same line. The page end and the "l" code that
// fades the message hand the line over whole.
TEST(TalkMessageDraw, AKeyWaitThatKeepsTheMessageKeepsItsLineGoing) {
  const auto r = ReadAll(talktest::CrLf("Wait\\p for it.\nNext\\l\nAfter\\k\\e"));
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].kind, kWaitKeyKeep);
  EXPECT_EQ(r[0].text, "Wait");
  EXPECT_EQ(r[1].kind, kWaitKeyClear);
  EXPECT_EQ(r[1].text, "Wait for it.\nNext");
  EXPECT_EQ(r[2].text, "After");
  talk_test::NullTalkHosts hosts;
  CD3DXTalkMessageDraw d(hosts.Hosts());
  const std::string script = "One\\lTwo\\kThree\\e";
  d.SetText(script.data(), static_cast<uint32_t>(script.size()), 0);
  const bool expected[] = {true, false, false};
  for (const bool fades : expected) {
    d.ReadOn();
    EXPECT_EQ(d.fadeOnClose, fades) << d.PlainText();
    d.ClearMessage();
  }
}

// The name lookup runs before every character until a name is taken, so a
// line that ends in a key names the speaker too; the text before it stays.
TEST(TalkMessageDraw, ALineEndingInAKeyNamesTheSpeaker) {
  const auto r = ReadAll(talktest::CrLf("So said chr_b\nHello.\n\n\\e"));
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(r[0].speaker, "Bero");
  EXPECT_EQ(r[0].text, "So said \nHello.");
}

TEST(TalkMessageDraw, SpeakerNamesFromKeysAndBrackets) {
  const auto r = ReadAll(talktest::CrLf(
      "chr_a\nHello.\n\nBero Jr@chr_b\nHi.\n\n[\"Guest\"]\nWho?\n\nchr_z\nNobody.\n\\e"));
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].speaker, "Ardo");
  EXPECT_EQ(r[0].text, "Hello.");
  EXPECT_EQ(r[1].speaker, "Bero Jr");
  EXPECT_EQ(r[1].text, "Hi.");
  EXPECT_EQ(r[2].speaker, "Guest");
  EXPECT_EQ(r[2].text, "Who?");
  // A line that is no key is text.
  EXPECT_EQ(r[3].speaker, "");
  EXPECT_EQ(r[3].text, "chr_z\nNobody.");
  // The first "@" of the rest of the line splits the name from the key:
  // the whole line is no key ("x@chr_b" after its first "@"), but from the
  // "x" on it is name "x" and key chr_b, and "Jo@" stays text. A bracket
  // name is the quoted text only when no "," or ">" comes first.
  const auto more = ReadAll(talktest::CrLf("Jo@x@chr_b\nText.\n\n[a,\"Hidden\"]\nMore.\n\n\\e"));
  ASSERT_GE(more.size(), 2u);
  EXPECT_EQ(more[0].speaker, "x");
  EXPECT_EQ(more[0].text, "Jo@\nText.");
  EXPECT_EQ(more[1].speaker, "");
  EXPECT_EQ(more[1].text, "More.");
}

// A speaker's line followed by a blank line is a page of its own: the
// blank line ends it, with the name and no text.
TEST(TalkMessageDraw, ANameFollowedByABlankLineIsAPageOfItsOwn) {
  for (const char* line : {"chr_a", "[\"Ardo\"]"}) {
    const auto r = ReadAll(talktest::CrLf(std::string(line) + "\n\nNext\n\n\\e"));
    ASSERT_GE(r.size(), 2u) << line;
    EXPECT_EQ(r[0].kind, kWaitKeyClear) << line;
    EXPECT_EQ(r[0].speaker, "Ardo") << line;
    EXPECT_EQ(r[0].text, "") << line;
    EXPECT_EQ(r[1].text, "Next") << line;
  }
}

TEST(TalkMessageDraw, CommentsLabelsEscapesAndTagsAreNotDrawn) {
  const auto r = ReadAll(talktest::CrLf(
      "// a comment line\n:\"start\"\n/* a /* nested */ block */Text $: and\\@CHARA_IN@<1,2>on\n\\e"));
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].kind, kWaitEnd);
  EXPECT_EQ(r[0].text, "Text : andon");
}

TEST(TalkMessageDraw, ATagWithoutItsListSwallowsToTheNextCloser) {
  const auto r = ReadAll("A\\@JUMP@ lost text > B");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].text, "A B");
  // No closer at all: the rest of the text goes.
  EXPECT_EQ(ReadAll("A\\@JUMP@ lost")[0].text, "A");
}

TEST(TalkMessageDraw, GlyphsCountCharactersNotBytes) {
  EXPECT_EQ(CountGlyphs("abc"), 3);
  EXPECT_EQ(CountGlyphs("\xE3\x81\x82\xE3\x81\x84"), 2);
  EXPECT_EQ(FirstGlyphs("\xE3\x81\x82x\xE3\x81\x84", 2), "\xE3\x81\x82x");
  EXPECT_EQ(FirstGlyphs("ab", 5), "ab");
  EXPECT_EQ(FirstGlyphs("ab", 0), "");
}

TEST(TalkMessageDraw, FontSizeTagsMarkTheLinesThatFollow) {
  talk_test::NullTalkHosts hosts;
  CD3DXTalkMessageDraw d(hosts.Hosts());
  const std::string script = talktest::CrLf(
      "Small\\n\\@FONT_SIZE_CHANGE@<>Big one\\nBig two\\@FONT_SIZE_RESTORE@<>\\nSmall again\\p\\e");
  d.SetText(script.data(), static_cast<uint32_t>(script.size()), 0);
  d.ReadOn();
  ASSERT_EQ(d.waitKind, kWaitKeyKeep);
  ASSERT_EQ(d.Lines().size(), 4u);
  EXPECT_EQ(d.Lines()[1], "Big one");
  EXPECT_FALSE(d.LineLarge(0));
  EXPECT_TRUE(d.LineLarge(1));
  // A line keeps the font it began in.
  EXPECT_TRUE(d.LineLarge(2));
  EXPECT_FALSE(d.LineLarge(3));
  // The tags are no text.
  EXPECT_EQ(d.PlainText(), "Small\nBig one\nBig two\nSmall again");
}

}  // namespace
