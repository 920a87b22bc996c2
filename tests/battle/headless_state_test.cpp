// The battle stands on its own: this executable links the battle library and
// nothing of the drawing layer, so a fighter is set up, played, saved and
// reloaded here with no window and no GL context.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "battle/objects/chara_data.h"
#include "battle/input/chara_input.h"
#include "battle/battle_state.h"
#include "chardata/mrv6_file.h"
#include "chardata/mrv6_playback.h"

using namespace chardata;
using namespace battle;

namespace {

// Pattern 0: three frames of durations 2, 3 and 1 that loop back to the
// first; the end actions are the table's, the pictures there are none.
Mrv6DataList* LoopingTable() {
  Mrv6DataList* list = Mrv6DataList_New();
  auto* p = new Mrv6Pattern();
  const uint16_t durations[] = {2, 3, 1};
  for (uint16_t d : durations) {
    Mrv6Frame& f = p->frame_store.emplace_back();
    f.image.duration = d;
    f.image.end_action = 1;  // next frame
    p->frames.push_back(&f);
  }
  p->frames.back()->image.end_action = 2;  // back to the start
  list->patterns[0] = p;
  return list;
}

struct Image {
  std::array<uint8_t, CMrv6AnimState::kImageSize> anim{};
  std::array<uint8_t, 16> input{};
  std::array<uint8_t, kRandStateImageSize> rand{};
};

Image Save(const PLAYER_DATA& f) {
  Image img;
  EXPECT_EQ(f.anim.SaveState(img.anim.data()), CMrv6AnimState::kImageSize);
  EXPECT_EQ(InputRecord_Save(f.input_a, img.input.data(), img.input.size()), 16);
  EXPECT_EQ(SaveMasterRandState(img.rand.data(), img.rand.size()), kRandStateImageSize);
  return img;
}

void Load(PLAYER_DATA* f, const Image& img) {
  EXPECT_EQ(f->anim.LoadState(img.anim.data()), CMrv6AnimState::kImageSize);
  EXPECT_EQ(InputRecord_Load(f->input_a, img.input.data(), img.input.size()), 16);
  EXPECT_EQ(LoadMasterRandState(img.rand.data(), img.rand.size()), kRandStateImageSize);
}

// One step: the fighter's playback advances and one draw is taken from the
// master generator into its input record, as a battle step would.
struct Trace {
  int32_t frame, elapsed, draw;
  bool operator==(const Trace&) const = default;
};
std::vector<Trace> Play(PLAYER_DATA* f, int steps) {
  std::vector<Trace> out;
  for (int i = 0; i < steps; ++i) {
    Mrv6AdvanceInfo info;
    f->anim.Advance(&info);
    const int32_t draw = MasterRandDraw(9);
    InputRecord_SetDirection(f->input_a, draw + 1);
    out.push_back({f->anim.frame, f->anim.elapsed, draw});
  }
  return out;
}

}  // namespace

TEST(HeadlessBattle, FighterStateSavesAndReloadsWithoutGraphics) {
  Mrv6DataList* table = LoopingTable();
  CCharaDataSet data;
  data.set.list = table;  // no sheet, no part pictures: nothing to draw with
  auto fighter = std::make_unique<PLAYER_DATA>();
  fighter->chara_data_set = &data;
  fighter->anim.Init();
  fighter->anim.patterns = table;
  fighter->anim.pattern = 0;
  fighter->anim.EnterFrame();
  InputRecord_Reset(fighter->input_a);
  MasterRandSeed(1234);

  Play(fighter.get(), 4);
  const Image saved = Save(*fighter);
  const std::vector<Trace> first = Play(fighter.get(), 9);

  // Reloading the image brings back the same future, and the same image.
  Load(fighter.get(), saved);
  EXPECT_EQ(fighter->anim.patterns, table);
  EXPECT_EQ(Play(fighter.get(), 9), first);
  Load(fighter.get(), saved);
  const Image again = Save(*fighter);
  EXPECT_EQ(again.anim, saved.anim);
  EXPECT_EQ(again.input, saved.input);
  EXPECT_EQ(again.rand, saved.rand);

  // The loop came round: the table's end actions, not a picture, drove it.
  bool wrapped = false;
  for (size_t i = 1; i < first.size(); ++i) wrapped |= first[i].frame < first[i - 1].frame;
  EXPECT_TRUE(wrapped);
  FreeMrv6Data(table);
}
