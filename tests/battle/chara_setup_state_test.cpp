/*
 * Checks that a fighter's set-up values survive a rebuild by way of a snapshot. The snapshot is
 * pointed at a fighter, Capture reads the values out, the test wipes them on the fighter, and
 * Apply writes them back. Some fields are not carried at all: Apply gives them fixed starting
 * values. The second test covers the clamped life total, another control kind, a fighter with no
 * data set and a snapshot with no fighter.
 */
#include "battle/objects/chara_setup_state.h"

#include <gtest/gtest.h>

#include <memory>

#include "chardata/mrv6_file.h"

using namespace chardata;
using namespace battle;

namespace {

// A fighter with every set-up value away from its reset value.
void Dress(PLAYER_DATA* f, CHARA_STATUS* status, CCharaDataSet* set) {
  f->status = status;
  f->chara_data_set = set;
  f->side = 3;  // captured as 3 & 1
  f->side_copy = 3;
  f->colour_no = 7;
  f->control_kind = 1;
  f->status_bytes[0] = 11;
  f->status_bytes[1] = 12;
  // The third byte travels apart from the other two: the snapshot holds it in status_byte, not in
  // its status_bytes array.
  f->status_bytes[2] = 13;
  f->status_word = 0x12345;
  f->record_word = -9;
  f->sp_gauge.value = 4500;
  f->speed_word = 77;
  f->setup_status = 5;
  f->scale_x = f->scale_y = 2.5f;
  f->hp = f->hp_source = 1;
}

}  // namespace

TEST(CharaSetupState, CaptureThenApplyCarriesTheValuesAcrossARebuild) {
  CHARA_STATUS status;
  // Defaults go in first, so that the two life words set next are the ones that stand.
  CharaStatus_InitDefaults(&status);  // the gauge's maximum among them
  status.words[CHARA_STATUS::kLifeBase] = 9000;
  status.words[CHARA_STATUS::kLifeBands] = 1000;
  CCharaDataSet set;
  set.set.list = Mrv6DataList_New();
  auto fighter = std::make_unique<PLAYER_DATA>();
  Dress(fighter.get(), &status, &set);

  CCharaSetupState snap;
  snap.character = fighter.get();
  snap.Capture();
  EXPECT_EQ(snap.data_set, &set);
  EXPECT_EQ(snap.captured_side, 1);
  EXPECT_EQ(snap.colour_no, 7);
  // The flag runs opposite to control_kind: kind 1 is captured as 0, and Apply turns 0 back into
  // 1.
  EXPECT_EQ(snap.inverse_control, 0);
  // 9000 base plus 1000 bands; the fighter's current hp of 1 plays no part.
  EXPECT_EQ(snap.stock_total, 10000);
  EXPECT_EQ(snap.sp_value, 4500);
  EXPECT_EQ(snap.status_byte, 13);

  // The rebuild: everything the snapshot names is lost.
  fighter->chara_data_set = nullptr;
  fighter->colour_no = 0;
  fighter->status_bytes[0] = fighter->status_bytes[1] = fighter->status_bytes[2] = 0;
  fighter->status_word = fighter->record_word = 0;
  fighter->control_kind = 0;
  snap.side = 0x101;  // only the low byte is a side
  snap.Apply();

  EXPECT_EQ(fighter->chara_data_set, &set);
  EXPECT_EQ(fighter->side, 1);
  EXPECT_EQ(fighter->side_copy, 1);
  // Speed, set-up status and scale were left dressed at 77, 5 and 2.5, so these checks show that
  // Apply itself overwrites them.
  EXPECT_EQ(fighter->speed_word, 128);
  EXPECT_EQ(fighter->setup_status, 0);
  EXPECT_EQ(fighter->colour_no, 7);
  EXPECT_EQ(fighter->status_bytes[0], 11);
  EXPECT_EQ(fighter->status_bytes[1], 12);
  EXPECT_EQ(fighter->status_bytes[2], 13);
  EXPECT_EQ(fighter->status_word, 0x12345);
  EXPECT_EQ(fighter->record_word, -9);
  EXPECT_EQ(fighter->control_kind, 1);
  // Both life fields are filled from the captured total, so the fighter starts at full life and
  // not at its old 1.
  EXPECT_EQ(fighter->hp, 10000);
  EXPECT_EQ(fighter->hp_source, 10000);
  EXPECT_EQ(fighter->sp_gauge.value, 4500);
  EXPECT_EQ(fighter->player, fighter.get());
  EXPECT_EQ(fighter->scale_x, 1.0f);
  EXPECT_EQ(fighter->scale_y, 1.0f);
  EXPECT_EQ(fighter->anim.patterns, set.set.list);
  EXPECT_EQ(fighter->pattern_data, set.set.list);
  EXPECT_EQ(fighter->setup_applied, 1);

  // Taken again, the snapshot is the same: the values went round unchanged.
  CCharaSetupState again;
  again.character = fighter.get();
  again.Capture();
  EXPECT_EQ(again.captured_side, 1);
  EXPECT_EQ(again.colour_no, snap.colour_no);
  EXPECT_EQ(again.inverse_control, snap.inverse_control);
  EXPECT_EQ(again.status_bytes[0], snap.status_bytes[0]);
  EXPECT_EQ(again.status_bytes[1], snap.status_bytes[1]);
  EXPECT_EQ(again.status_word, snap.status_word);
  EXPECT_EQ(again.stock_total, snap.stock_total);
  EXPECT_EQ(again.sp_value, snap.sp_value);
  EXPECT_EQ(again.status_byte, snap.status_byte);
  EXPECT_EQ(again.record_word, snap.record_word);
  fighter->status = nullptr;
  FreeMrv6Data(set.set.list);
}

TEST(CharaSetupState, ControlStockAndMissingFighter) {
  auto fighter = std::make_unique<PLAYER_DATA>();
  CHARA_STATUS status;
  status.words[CHARA_STATUS::kLifeBase] = -500;  // a negative sum counts as 0
  fighter->status = &status;
  // Kind 4 does not make the round trip: it is captured as 1, which Apply writes back as 0.
  fighter->control_kind = 4;
  CCharaSetupState snap;
  snap.character = fighter.get();
  snap.Capture();
  EXPECT_EQ(snap.inverse_control, 1);
  EXPECT_EQ(snap.stock_total, 0);
  snap.Apply();
  EXPECT_EQ(fighter->control_kind, 0);
  // No data set: the play state is left as the reset made it.
  EXPECT_EQ(fighter->anim.patterns, nullptr);
  fighter->status = nullptr;

  // The character pointer is left unset here, so both calls must cope without a fighter.
  CCharaSetupState empty;
  empty.Capture();
  empty.Apply();  // nothing to do, nothing touched
  EXPECT_EQ(empty.data_set, nullptr);
}
