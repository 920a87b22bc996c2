/*
 * Carries a battle object's move requests from record to record and in and out of the battle state
 * image. Assign puts one request over another when the priority allows it, and TakeOver keeps part
 * of a request as the last move's record. Both records have a write, a read and a skip routine;
 * the three must agree on field order and size, because a mismatch shifts everything after the
 * block.
 */
#include "battle/records/move_request.h"

#include <cstring>

#include "battle/records/battle_state_stream.h"

namespace battle {

int32_t CBtlMoveRequest::Assign(const CBtlMoveRequest& source, bool force) {
  // An equal priority is taken, so of two requests at priority 5 the later one wins. A forced
  // source also brings its own, perhaps lower, priority, which the next comparison uses.
  if (!force && source.priority < priority) return 0;
  priority = source.priority;
  name = source.name;
  kind = source.kind;
  value = source.value;
  finalize_flag = source.finalize_flag;
  keep_flag = source.keep_flag;
  reserved = source.reserved;
  std::memcpy(move_codes, source.move_codes, sizeof move_codes);
  action = source.action;
  damage_rate = source.damage_rate;
  // A source whose own flag was not raised still gets it here from the name; a flag copied as 1
  // stays 1 under any name.
  if (name == kKeepMoveName) keep_flag = 1;
  return 1;
}

int32_t CBtlMoveRequest::GetMoveCode(int32_t i) const { return i >= 0 && i < 8 ? move_codes[i] : 0; }

void CBtlMoveRequest::SetMoveCode(int32_t i, int32_t code) {
  if (i >= 0 && i < 8) move_codes[i] = code;
}

void CBtlMoveRequest::SetDamageRateCorrect(int32_t rate) {
  damage_rate = rate >= 0 && rate <= 10000 ? rate : kDefaultDamageRateCorrect;
}

void CBtlMoveRequest::SetName(const char* text) {
  if (text != nullptr) name = text;
}

size_t CBtlMoveRequest::WriteState(BtlStateWriter& w) const {
  const size_t before = w.size();
  w.I32(kind);
  w.I32(value);
  w.String(name);
  w.I32Array(move_codes, 8);
  for (int32_t word : {priority, finalize_flag, finalize_code, keep_flag, reserved, spark_disable_attack,
                       spark_disable_move, action, damage_rate}) {
    w.I32(word);
  }
  return w.ok() ? w.size() - before : 0;
}

size_t CBtlMoveRequest::ReadState(BtlStateReader& r) {
  const size_t before = r.consumed();
  kind = r.I32();
  value = r.I32();
  r.String(&name);
  r.I32Array(move_codes, 8);
  for (int32_t* word : {&priority, &finalize_flag, &finalize_code, &keep_flag, &reserved, &spark_disable_attack,
                        &spark_disable_move, &action, &damage_rate}) {
    *word = r.I32();
  }
  // The fields are assigned before ok() is asked, so a return of 0 does not mean the old request
  // is still there.
  return r.ok() ? r.consumed() - before : 0;
}

size_t CBtlMoveRequest::SkipState(BtlStateReader& r) {
  const size_t before = r.consumed();
  r.Advance(8);
  r.SkipString();
  // The 8 move codes and the 9 single words of WriteState; a word added there has to be counted
  // here.
  r.Advance(17 * 4);
  return r.ok() ? r.consumed() - before : 0;
}

void LastMoveRecord::TakeOver(const CBtlMoveRequest& request) {
  kind = request.kind;
  value = request.value;
  name = request.name;
  std::memcpy(move_codes, request.move_codes, sizeof move_codes);
  spark_disable_attack = request.spark_disable_attack;
  spark_disable_move = request.spark_disable_move;
  action = request.action;
  damage_rate = request.damage_rate;
}

size_t LastMoveRecord_WriteState(BtlStateWriter& w, const LastMoveRecord& rec) {
  const size_t before = w.size();
  w.I32(rec.kind);
  w.I32(rec.value);
  w.String(rec.name);
  w.I32Array(rec.move_codes, 8);
  for (int32_t word : {rec.spark_disable_attack, rec.spark_disable_move, rec.action, rec.damage_rate}) w.I32(word);
  return w.ok() ? w.size() - before : 0;
}

size_t LastMoveRecord_SkipState(BtlStateReader& r) {
  const size_t before = r.consumed();
  r.Advance(8);
  r.SkipString();
  // Eight move codes and four single words, 48 bytes.
  r.Advance(12 * 4);
  return r.ok() ? r.consumed() - before : 0;
}

size_t LastMoveRecord_ReadState(BtlStateReader& r, LastMoveRecord* rec) {
  const size_t before = r.consumed();
  rec->kind = r.I32();
  rec->value = r.I32();
  r.String(&rec->name);
  r.I32Array(rec->move_codes, 8);
  for (int32_t* word : {&rec->spark_disable_attack, &rec->spark_disable_move, &rec->action, &rec->damage_rate}) {
    *word = r.I32();
  }
  return r.ok() ? r.consumed() - before : 0;
}

}  // namespace battle
