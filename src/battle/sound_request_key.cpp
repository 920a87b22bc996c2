/*
 * Builds each sound request with its five-word key and hands it to the presenter, while a fade
 * goes into the battle's own record and needs no presenter.
 */
#include "battle/sound_request_key.h"

#include "battle/battle_fades.h"
#include "battle/battle_proc.h"
#include "battle/battle_state.h"
#include "battle/objects/chara_data.h"

namespace battle {

void InitSoundRequestKey(SoundRequestKey* key, const CHARA_DATA* object, int32_t sound_id) {
  if (key == nullptr) return;
  // All five words are written before the object is tested, so a reused key keeps no words of an
  // earlier requester.
  key->words = {sound_id, 0, 0, 0, 0};
  if (object == nullptr) return;
  key->words[1] = object->player_no;
  key->words[2] = object->side;
  key->words[3] = object->anim.pattern;
  key->words[4] = object->anim.frame;
}

void Btl_RequestSound(const CHARA_DATA* requester, int32_t list, int32_t number, int32_t kind) {
  BtlSounds* presenter = BtlProc_GetSounds();
  if (presenter == nullptr || number < 0) return;
  BtlSoundRequest request;
  request.list = list;
  request.number = number;
  InitSoundRequestKey(&request.key, requester, kind);
  presenter->PlaySe(request);
}

void Btl_StartSoundFade(int32_t kind, int32_t percent, int32_t frames) {
  BtlState().sound_fades.Start(kind, percent, frames);
}

}  // namespace battle
