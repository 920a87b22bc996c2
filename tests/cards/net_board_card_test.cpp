#include "cards/net_board_card.h"

#include <gtest/gtest.h>

namespace cards {
namespace {

TEST(NetBoardCard, OnePartChangesAloneAndKindsWithoutPicturesNeedNoFiles) {
  const netwidgets::NetBoardCardMaker make = NetBoardCardMaker();
  std::unique_ptr<netwidgets::NetBoardCard> card = make();
  card->Clear();
  card->SetKind(0);
  for (int32_t slot = 0; slot < 4; ++slot) card->SetPart(slot, 10 + slot);
  card->SetPart(2, 40);
  card->SetPart(4, 99);  // no such slot
  EXPECT_EQ(card->Part(0), 10);
  EXPECT_EQ(card->Part(1), 11);
  EXPECT_EQ(card->Part(2), 40);
  EXPECT_EQ(card->Part(3), 13);
  EXPECT_EQ(card->PictureWidth(), 0) << "nothing prepared";
  // With no part cache a card needing pictures cannot be ready from it,
  // while the kinds drawn without pictures always are.
  EXPECT_FALSE(card->PrepareTextures(true));
  card->SetKind(6);
  EXPECT_TRUE(card->PrepareTextures(true));
  EXPECT_EQ(card->Kind(), 6);
  card->ReleaseTextures(true);
  EXPECT_EQ(card->Part(0), 0);
}

}  // namespace
}  // namespace cards
