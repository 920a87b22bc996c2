// The shared select's pick message: what goes on the wire and what of a
// peer's message is refused before anything of it is kept.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "online/select_pick_message.h"

namespace online {
namespace {

// Fighters 0 .. 9 and 20 exist.
struct TenFighters : SelectPickCheck {
  // The gap between 9 and 20 matters: 10 must be refused although 20 is accepted, so a plain upper
  // limit would not pass as a check.
  bool IsFighter(int32_t chara) override { return (chara >= 0 && chara < 10) || chara == 20; }
};

// Builds messages with the real writer, which looks only at whether values fit their fields.
// Colour 47 or fighter 65535 can therefore be written here and left for the reader to refuse.
std::vector<uint8_t> Message(int32_t side, int32_t chara, int32_t colour, int32_t decided) {
  std::vector<uint8_t> m(kSelectPickMessageBytes);
  EXPECT_TRUE(WriteSelectPickMessage(side, SelectPick{chara, colour, decided}, m.data()));
  return m;
}

TEST(SelectPickMessage, APickCrossesWhole) {
  TenFighters check;
  // 46 is the highest colour that passes; 47 is refused in the next test.
  const std::vector<uint8_t> m = Message(1, 20, 46, 1);
  EXPECT_EQ(m[0], kMsgSelectPick);
  SelectPick got;
  std::string why;
  ASSERT_TRUE(ReadSelectPickMessage(m.data(), m.size(), 1, check, &got, &why)) << why;
  EXPECT_EQ(got.chara, 20);
  EXPECT_EQ(got.color, 46);
  EXPECT_EQ(got.decided, 1);
}

TEST(SelectPickMessage, APeersPickOutOfBoundsIsRefusedAndSaysWhy) {
  TenFighters check;
  struct Case {
    std::vector<uint8_t> bytes;
    const char* why;
  };
  const std::vector<uint8_t> whole = Message(1, 3, 0, 0);
  std::vector<uint8_t> long_one = Message(1, 3, 0, 0);
  // The length must match exactly, so a surplus byte is refused just like a missing one.
  long_one.push_back(0);
  std::vector<uint8_t> two_decided = Message(1, 3, 0, 0);
  // Byte 3 holds the decided word, which may only be 0 or 1.
  two_decided[3] = 2;
  std::vector<uint8_t> other_type = Message(1, 3, 0, 0);
  other_type[0] = 97;
  const Case cases[] = {
      {std::vector<uint8_t>(whole.begin(), whole.begin() + 6), "a pick of 6 bytes, not 7"},
      {long_one, "a pick of 8 bytes, not 7"},
      {other_type, "not a pick message"},
      {Message(0, 3, 0, 0), "a pick for side 0, not the peer's side 1"},
      {two_decided, "a decided word of 2"},
      {Message(1, 3, 47, 0), "colour 47 is not offered"},
      {Message(1, 255, 0, 0), "no fighter 255 in the table"},
      {Message(1, 10, 0, 1), "no fighter 10 in the table"},
      {Message(1, 65535, 0, 0), "no fighter 65535 in the table"},
      // The random cell is a cursor's place, never a final pick.
      {Message(1, kSelectPickRandomCell, 0, 1), "no fighter 99 in the table"},
  };
  for (const Case& c : cases) {
    // No refused message carries a 5 as fighter or colour, so a value stored before the refusal
    // would show.
    SelectPick got{5, 5, 0};
    std::string why;
    EXPECT_FALSE(ReadSelectPickMessage(c.bytes.data(), c.bytes.size(), 1, check, &got, &why)) << c.why;
    EXPECT_EQ(why, c.why);
    // Nothing of a refused message is kept.
    EXPECT_EQ(got.chara, 5) << c.why;
    EXPECT_EQ(got.color, 5) << c.why;
  }
  // A cursor resting on the random cell is no fighter yet, and passes.
  SelectPick got;
  // The same cell 99 was refused above with decided at 1. TenFighters does not know 99 either, so
  // the reader must let an undecided random cell through without the fighter check.
  const std::vector<uint8_t> resting = Message(1, kSelectPickRandomCell, 0, 0);
  EXPECT_TRUE(ReadSelectPickMessage(resting.data(), resting.size(), 1, check, &got, nullptr));
  EXPECT_EQ(got.chara, kSelectPickRandomCell);
  // The length is right but there are no bytes, so the null pointer itself has to be caught before
  // reading.
  EXPECT_FALSE(ReadSelectPickMessage(nullptr, 7, 1, check, &got, nullptr));
}

TEST(SelectPickMessage, OnlyWhatFitsTheWireIsWritten) {
  uint8_t m[kSelectPickMessageBytes];
  EXPECT_FALSE(WriteSelectPickMessage(2, SelectPick{1, 0, 0}, m));
  EXPECT_FALSE(WriteSelectPickMessage(-1, SelectPick{1, 0, 0}, m));
  EXPECT_FALSE(WriteSelectPickMessage(0, SelectPick{-1, 0, 0}, m));
  // 0x10000 is the first value too large for the 16-bit fighter field; 65535 was still written in
  // the test above.
  EXPECT_FALSE(WriteSelectPickMessage(0, SelectPick{0x10000, 0, 0}, m));
  // The colour has one byte, so 256 would wrap to 0 and arrive as a valid choice.
  EXPECT_FALSE(WriteSelectPickMessage(0, SelectPick{1, 256, 0}, m));
  EXPECT_TRUE(WriteSelectPickMessage(0, SelectPick{1, 0, 0}, m));
}

}  // namespace
}  // namespace online
