// The texture row without a device: a failed texture keeps the size asked
// for, a second begin before the end gives no list and leaves the first
// drawing as it was, an end without a begin does nothing, and a row
// without a texture queues nothing.
#include "netwidgets/net_texture_row.h"

#include <gtest/gtest.h>

namespace netwidgets {
namespace {

TEST(NetTextureRow, AFailedTextureKeepsItsSizeAndABeginTwiceGivesNoList) {
  CTextureRow row;
  row.CreateTexture(740, 1200);
  EXPECT_EQ(row.texture(), nullptr);
  EXPECT_EQ(row.width(), 740);
  EXPECT_EQ(row.height(), 1200);
  gfx::CDrawList* first = row.BeginDraw();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(row.BeginDraw(), nullptr);
  EXPECT_TRUE(row.drawing());
  row.EndDraw();
  EXPECT_FALSE(row.drawing());
  row.EndDraw();
  EXPECT_FALSE(row.drawing());
  // Drawing may begin again once it has ended.
  EXPECT_NE(row.BeginDraw(), nullptr);
  row.EndDraw();
  row.SetQuad(270, 200, 420, 60, 420, 120);
  EXPECT_EQ(row.CenterY(), 230);
  EXPECT_EQ(row.LocalX(300), 30);
  gfx::CDrawList list;
  gfx::CDrawList::Create(&list, 2, 64);
  row.DrawQuad(&list);
  row.DrawQuadAlpha(0, 0, 10, 10, 0, 0, 10, 10, 1, 128, &list);
  EXPECT_EQ(list.Cursor(), 0u);
  gfx::CDrawList::Release(&list);
  row.Release();
  EXPECT_EQ(row.width(), 0);
  EXPECT_EQ(row.height(), 0);
}

}  // namespace
}  // namespace netwidgets
