#include "battle/objects/chara_setup_state.h"

#include "battle/objects/chara_frame.h"
#include "battle/objects/chara_ops.h"

namespace battle {

void CCharaSetupState::Capture() {
  PLAYER_DATA* c = character;
  if (c == nullptr) return;
  data_set = c->chara_data_set;
  captured_side = c->side & 1;
  colour_no = c->colour_no;
  inverse_control = c->control_kind != 1 ? 1 : 0;
  status_bytes[0] = c->status_bytes[0];
  status_bytes[1] = c->status_bytes[1];
  status_word = c->status_word;
  const CHARA_STATUS* status = c->GetStatus();
  stock_total = status != nullptr ? CharaStatus_GetLifeTotal(status) : 0;
  sp_value = c->sp_gauge.value;
  status_byte = c->status_bytes[2];
  record_word = c->record_word;
}

void CCharaSetupState::Apply() {
  PLAYER_DATA* c = character;
  if (c == nullptr) return;
  // The reset takes the gauge's start values from the fighter's status
  // through its owner link, which a first battle has not set yet: without
  // it the first battle of a process started with other gauge values than
  // every later one.
  c->player = c;
  c->Reset(0);
  c->input_history.Clear();
  c->chara_data_set = data_set;
  c->side = c->side_copy = static_cast<uint8_t>(side & 0xFF);
  c->speed_word = 128;
  c->setup_status = 0;
  c->colour_no = static_cast<uint8_t>(colour_no);
  c->status_bytes[0] = static_cast<uint8_t>(status_bytes[0]);
  c->status_bytes[1] = static_cast<uint8_t>(status_bytes[1]);
  c->status_word = status_word;
  c->status_bytes[2] = static_cast<uint8_t>(status_byte);
  c->control_kind = inverse_control == 0 ? 1 : 0;
  c->hp = c->hp_source = stock_total;
  c->sp_gauge.AddValue(sp_value, 0, false);
  c->player = c;
  c->scale_x = c->scale_y = 1.0f;
  if (data_set != nullptr) {
    c->anim.Init();
    if (data_set->set.list != nullptr) {
      c->pattern_data = data_set->set.list;
      c->anim.patterns = data_set->set.list;
      Chara_RefreshFrameFlags(c);
    }
  }
  c->record_word = record_word;
  if (slot_index >= 0) c->player_no = static_cast<uint8_t>(slot_index);
  c->setup_applied = 1;
}

}  // namespace battle
