// The network character sprite's palettes, the avatar set's entries and the
// dot faces' index textures.
#include "netwidgets/net_chara_sprite.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "gfx/chara_shaders.h"
#include "gfx/draw_list.h"
#include "gfx/dx_texture.h"
#include "netwidgets/net_avatars.h"
#include "netwidgets/net_dot_faces.h"
#include "support/demo_chara_files.h"
#include "support/gfx_fixture.h"
#include "support/reference_image.h"

namespace netwidgets {
namespace {

// A palette of `colours` colours whose palette i of colour c has every
// entry's first byte c and second byte i, entry e's third byte e.
std::unique_ptr<chardata::CCharaPalette> MarkedPalette(int32_t colours) {
  // Only the buffers for the requested colours are allocated, so a lookup past `colours` would
  // find no buffer to read. The tests that ask for such a colour rely on the sprite choosing
  // another one first.
  auto p = std::make_unique<chardata::CCharaPalette>();
  for (int32_t c = 0; c < colours; ++c) {
    p->buffers[c] = std::make_unique<chardata::CCharaPalette::ColourBuffer>();
    for (int32_t i = 0; i < 16; ++i)
      for (int32_t e = 0; e < 256; ++e) {
        // A colour buffer is 16 palettes of 256 entries of 4 bytes, so palette i begins at i *
        // 1024. Palette 8, entry 20 is at 8 * 1024 + 20 * 4 = 8272.
        uint8_t* entry = p->buffers[c]->data() + i * 1024 + e * 4;
        // The first two bytes are a mark of origin: wherever the sprite copies this entry, the
        // test can still read which colour and which palette it came from. Colour numbers must
        // stay below 256 for the mark to hold.
        entry[0] = static_cast<uint8_t>(c);
        entry[1] = static_cast<uint8_t>(i);
        entry[2] = static_cast<uint8_t>(e);
        entry[3] = 255;
      }
  }
  p->count = colours;
  return p;
}

// Knows one character, number 3, and answers null for any other, which lets a test bind a
// character the table does not hold. The record is a plain member, so a test fills in just what it
// needs.
struct OneChara final : NetCharaTable {
  const NetCharaRecord* Record(int32_t chara) const override { return chara == 3 ? &record : nullptr; }
  NetCharaRecord record;
};

// Without the second argument the six custom values are zeros, so Colour(42) is a custom colour
// made entirely of colour 0.
NetColorSelection Colour(int32_t n, std::array<int32_t, 6> custom = {}) {
  NetColorSelection s;
  s.colour = n;
  s.custom = custom;
  return s;
}

// Colour and palette index of palette i's entry e.
std::pair<int, int> EntryOf(const CNetworkCharaSprite& s, int32_t i, int32_t e) {
  // Reads the palettes the sprite has built, not the source, with the same 4 bytes per entry. The
  // two bytes returned are the marks MarkedPalette wrote.
  const uint8_t* entry = s.Palettes().pointers[i] + e * 4;
  return {entry[0], entry[1]};
}

TEST(NetCharaSprite, TheSameCharacterAndColourBuildsOnce) {
  auto palette = MarkedPalette(50);
  OneChara table;
  // The record holds a plain pointer and the test keeps ownership. The palette is declared before
  // the table and the sprite, so it is destroyed after both.
  table.record.palette = palette.get();
  CNetworkCharaSprite sprite(table, nullptr);
  sprite.SetChara(3, Colour(5));
  sprite.SetChara(3, Colour(5));
  EXPECT_EQ(sprite.PaletteBuilds(), 1);
  EXPECT_TRUE(sprite.HasPaletteData());
  // Another colour, another custom value, another character: each a build.
  sprite.SetChara(3, Colour(6));
  EXPECT_EQ(sprite.PaletteBuilds(), 2);
  // Two builds, not one: the selections share colour 42 and differ in the last custom value alone,
  // so the comparison must cover the six custom values as well as the colour number. The count
  // goes from 2 to 4.
  sprite.SetChara(3, Colour(42, {1, 2, 3, 4, 5, 6}));
  sprite.SetChara(3, Colour(42, {1, 2, 3, 4, 5, 7}));
  EXPECT_EQ(sprite.PaletteBuilds(), 4);
  // Clear() has to forget the remembered selection too. If it did not, the identical call that
  // follows would be taken for a repeat and the sprite would stay without palettes.
  sprite.Clear();
  sprite.SetChara(3, Colour(42, {1, 2, 3, 4, 5, 7}));
  EXPECT_EQ(sprite.PaletteBuilds(), 5) << "a cleared sprite binds afresh";
}

TEST(NetCharaSprite, OrdinaryColoursAreTheCharactersOwnCustomOnesAreParts) {
  auto palette = MarkedPalette(50);
  OneChara table;
  table.record.palette = palette.get();
  chardata::ColorEditPartLists parts;
  // The indexes are character, part, palette group. Group 0 shows up in palettes 0 and 8 below,
  // group 1 in palette 1. With custom values {7, 8, 9, 1, 1, 1}, entry 10 of palette 0 is in part
  // 1 and takes colour 8, entry 20 is in part 2 and takes 9, and entry 5 is in no list and takes
  // the first value, 7. Entry 10 of palette 1 is 7 as well, since group 1 lists just entry 12.
  parts.lists[3][1][0] = {10, 11};
  parts.lists[3][2][0] = {20, 300, -1};  // out of range indexes are skipped
  parts.lists[3][1][1] = {12};
  CNetworkCharaSprite sprite(table, &parts);
  struct Case {
    NetColorSelection member;
    bool custom;
    // (palette, entry) -> expected colour
    std::vector<std::array<int, 3>> expect;
  } cases[] = {
      {Colour(41), false, {{0, 10, 41}, {8, 20, 41}, {1, 12, 41}, {0, 5, 41}}},
      {Colour(0), false, {{0, 10, 0}, {3, 7, 0}}},
      // A custom colour of zeros is colour 0 throughout.
      {Colour(45 - 3), true, {{0, 10, 0}}},
      {Colour(42, {7, 8, 9, 1, 1, 1}), true, {{0, 5, 7}, {0, 10, 8}, {8, 11, 8}, {0, 20, 9}, {8, 20, 9}, {1, 12, 8}, {1, 10, 7}}},
      {Colour(60, {2, 2, 2, 2, 2, 2}), true, {{0, 10, 2}, {0, 20, 2}, {0, 30, 2}}},
  };
  // One sprite serves the cases in turn, so each also checks that nothing of the previous
  // selection's colours is left in the palettes.
  for (const Case& c : cases) {
    sprite.SetChara(3, c.member);
    EXPECT_EQ(sprite.IsCustom(), c.custom) << c.member.colour;
    for (const auto& [pal, entry, colour] : c.expect) {
      EXPECT_EQ(EntryOf(sprite, pal, entry).first, colour) << c.member.colour << " palette " << pal << " entry " << entry;
      EXPECT_EQ(EntryOf(sprite, pal, entry).second, pal) << "palette i from the colour's palette i";
    }
  }
  // The palette holds colours 0 to 49, so 55 has no buffer, and the entry must come out marked 0.
  sprite.SetChara(3, Colour(55));
  EXPECT_EQ(EntryOf(sprite, 0, 1).first, 0) << "a colour the character lacks: its first colour";
}

TEST(NetCharaSprite, WithoutPalettesOrPicturesNothingIsDrawn) {
  OneChara table;
  CNetworkCharaSprite sprite(table, nullptr);
  sprite.SetChara(3, Colour(1));
  // Being set and having something to draw are separate: the selection is accepted although the
  // record has no palette, and Draw() reports the lack by returning false.
  EXPECT_TRUE(sprite.IsSet());
  EXPECT_FALSE(sprite.HasPaletteData()) << "no palette source: no palette";
  EXPECT_EQ(sprite.PaletteTexture(), nullptr);
  EXPECT_FALSE(sprite.Draw(0, 0, 0, 0xFFFFFFFFu, 10));
  sprite.SetChara(7, Colour(1));  // a character the table does not hold
  EXPECT_FALSE(sprite.Draw(0, 0, 0, 0xFFFFFFFFu, 10));
  EXPECT_FALSE(sprite.Draw(0, 0, 2, 0xFFFFFFFFu, 10));
}

// Stands in for the game's files and notes each request. Palettes fail for multiples of 3 and
// avatars for odd numbers, so the two outcomes vary independently: 66 has an avatar but no
// palette, 65 a palette but no avatar.
struct FakeFiles final : NetCharaFiles {
  std::vector<int32_t> DisplayOrder() override { return {}; }
  std::string ShortName(int32_t chara) override { return "c" + std::to_string(chara); }
  const chardata::ColorEditPartLists* PartLists() override { return nullptr; }
  bool LoadPalette(int32_t chara, chardata::CCharaPalette* out) override {
    palettes.push_back(chara);
    if (chara % 3 == 0) return false;
    out->count = 1;
    return true;
  }
  bool LoadAvatar(int32_t chara, NetAvatarData*) override {
    avatars.push_back(chara);
    return chara % 2 == 0;
  }
  std::vector<int32_t> palettes, avatars;
};

TEST(NetAvatarSet, TheFirst64CharactersGetTwoEntriesEach) {
  std::vector<int32_t> order;
  for (int32_t i = 69; i >= 0; --i) order.push_back(i);  // 70 characters
  // The -1 goes between 65 and 64. Characters 69 to 65 fill entries 0 to 9, so 64 must land in
  // entry 10; if the gap used up entries, it would land in 12.
  order.insert(order.begin() + 5, -1);
  FakeFiles files;
  NetAvatarSet set;
  set.LoadAll(order, files);
  EXPECT_EQ(set.AssignedCharas(), 64);
  const auto& e = set.Entries();
  EXPECT_EQ(e[0].chara, 69);
  EXPECT_EQ(e[1].chara, 69);
  EXPECT_EQ(e[10].chara, 64) << "the -1 takes no entries";
  // With two entries each, entry 127 belongs to the 64th character, 69 - 63 = 6. Characters 5 to 0
  // get no entry.
  EXPECT_EQ(e[127].chara, 6);
  // The avatar is requested once per entry, not once per character: 64 * 2 = 128.
  EXPECT_EQ(files.avatars.size(), 128u);
  for (const NetAvatarEntry& entry : e) {
    ASSERT_TRUE(entry.assigned);
    EXPECT_EQ(entry.ready, entry.chara % 2 == 0) << entry.chara;
    // A failed load still leaves the entry with a record, whose character is -1, so a non-null
    // record does not mean the avatar is ready.
    EXPECT_EQ(entry.record->chara, entry.ready ? entry.chara : -1);
  }
  // Character 66 has no palette file and is ready all the same.
  EXPECT_TRUE(e[6].ready);
  EXPECT_EQ(e[6].chara, 66);
  set.Release();
  EXPECT_EQ(set.ReadyCount(), 0);
  EXPECT_EQ(set.Entries()[0].record, nullptr);
}

class NetDotFaceTexture : public gfx::GfxDeviceTest {};

TEST_F(NetDotFaceTexture, AWidthOf30UploadsStraight) {
  // Bitmap rows are padded to a multiple of 4 bytes, which 30 and 46 are not and 32 is. The
  // picture's pixels are packed without padding, and a mix-up of the two layouts would skew the
  // rows of the first two widths.
  for (int32_t w : {30, 46, 32}) {
    NetBmpPicture pic;
    pic.info.width = w;
    pic.info.height = 3;
    // Rows are 50 apart and at most 46 wide, so no value occurs twice and the largest is 45 + 100
    // = 145, which fits a byte. A pixel from the wrong row or column therefore always shows.
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < w; ++x) pic.pixels.push_back(static_cast<uint8_t>(x + 50 * y));
    gfx::DxTexHandle t = CreateNetIndexTexture(pic);
    ASSERT_NE(t, nullptr);
    const auto* bits = static_cast<const uint8_t*>(gfx::LockDxTex(t));
    // Texture rows are a pitch apart, which can be more than the width, so the comparison below
    // steps by pitch and not by w.
    const int32_t pitch = gfx::GetDxTexPitch(t);
    ASSERT_NE(bits, nullptr);
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < w; ++x)
        ASSERT_EQ(bits[y * pitch + x], static_cast<uint8_t>(x + 50 * y)) << w << " " << x << "," << y;
    gfx::UnlockDxTex(t);
    gfx::DeleteDxTexture(t);
  }
  NetBmpPicture short_pic;
  short_pic.info.width = 30;
  short_pic.info.height = 3;
  // One byte short of 30 * 3 = 90.
  short_pic.pixels.assign(89, 0);
  EXPECT_EQ(CreateNetIndexTexture(short_pic), nullptr) << "pixels that do not fill the size are not uploaded";
}

TEST_F(NetDotFaceTexture, TheDemoFightersFacesLoadWithTheirPalettes) {
  gfx::DemoDataRoot demo;
  gfx::RegisterCharaShaders();
  DemoCharaFiles files;
  NetDotFaces faces;
  // The capture spans LoadAll() alone and is collected before the first check, so failure messages
  // of the test itself do not get into the text searched.
  testing::internal::CaptureStderr();
  faces.LoadAll(files, {0, 1, 5});
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("face_chr005_1p.bmp cannot be read"), std::string::npos) << err;
  EXPECT_EQ(err.find("face_chr006"), std::string::npos) << "a character the table does not list is quiet";
  for (int32_t chara : {0, 1}) {
    const NetCharaRecord* r = faces.Record(chara);
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->palette, nullptr) << chara;
    EXPECT_GE(r->palette->count, 2);
    for (const NetCharaPattern& p : r->patterns) {
      EXPECT_NE(p.texture, nullptr);
      EXPECT_EQ(p.width, 46);
      EXPECT_EQ(p.height, 48);
    }
    CNetworkCharaSprite sprite(faces, nullptr);
    sprite.SetChara(chara, Colour(1));
    EXPECT_NE(sprite.PaletteTexture(), nullptr);
    EXPECT_TRUE(sprite.Draw(100, 100, 1, 0xFFFFFFFFu, 10));
    EXPECT_FALSE(sprite.Draw(100, 100, 2, 0xFFFFFFFFu, 10));
  }
  // Ready says that loading has finished, not that it found anything: the record exists with null
  // textures and a null palette, and users must test those.
  EXPECT_TRUE(faces.Face(5).ready) << "a face without pictures is ready";
  EXPECT_EQ(faces.Record(5)->patterns[0].texture, nullptr);
  EXPECT_EQ(faces.Record(5)->palette, nullptr);
  // Nothing here renders what was drawn, so the default draw list is emptied by hand before the
  // faces go out of scope.
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
}

// The demo fighters' dot faces as the rooms show them: demo_a's 1p face in
// its colours 0, 1 and 2 along the top, its 2p face below; demo_b's the
// same on the right; the last column a custom colour made of colour 7.
// Full size, the screen's top left 320 x 180 (the faces are 46 x 48).
// After a meant change: GFX_WRITE_REFERENCE=1 ... --gtest_filter='NetDotFaceTexture.Picture*'
TEST_F(NetDotFaceTexture, PictureOfTheFacesInTheirColours) {
  gfx::DemoDataRoot demo;
  gfx::RegisterCharaShaders();
  DemoCharaFiles files;
  NetDotFaces faces;
  faces.LoadAll(files, {0, 1});
  // Each sprite holds the palettes of one selection, so the eight are kept alive until
  // RenderScreen() has used them.
  std::vector<std::unique_ptr<CNetworkCharaSprite>> sprites;
  gfx::DrawColorQuad(nullptr, 0, 0, 320, 180, 0xFF405060u, 0xFF405060u, 0xFF203040u, 0xFF203040u, 0, 0);
  // The sprites get no part lists, but with the six custom values equal it does not matter which
  // part an entry belongs to.
  const NetColorSelection colours[4] = {Colour(0), Colour(1), Colour(2), Colour(42, {7, 7, 7, 7, 7, 7})};
  for (int32_t chara = 0; chara < 2; ++chara)
    for (int32_t c = 0; c < 4; ++c) {
      sprites.push_back(std::make_unique<CNetworkCharaSprite>(faces, nullptr));
      sprites.back()->SetChara(chara, colours[c]);
      // The last face, character 1 in its custom colour with pattern 1, is drawn at x = 8 + 160 +
      // 3 * 38 = 282 and y = 30 + 70 = 100.
      for (int32_t pattern = 0; pattern < 2; ++pattern)
        EXPECT_TRUE(sprites.back()->Draw(8 + chara * 160 + c * 38, 30 + pattern * 70, pattern, 0xFFFFFFFFu, 20));
    }
  const std::vector<uint32_t> screen = RenderScreen();
  std::vector<uint32_t> corner(static_cast<size_t>(gfx::kRefW) * gfx::kRefH);
  for (int32_t y = 0; y < gfx::kRefH; ++y)
    for (int32_t x = 0; x < gfx::kRefW; ++x) corner[static_cast<size_t>(y * gfx::kRefW + x)] = At(screen, x, y);
  EXPECT_EQ(gfx::CompareWithReference(corner, std::string(GAME_SOURCE_DIR) + "/tests/netwidgets/data/dot_faces.png"), 0);
}

}  // namespace
}  // namespace netwidgets
