// A live system-data record with a different value in every block, all in
// the ranges the image reader keeps: what a long-played save looks like.
#pragma once

#include <cstdint>
#include <cstring>

#include "save/sys_save_data.h"

inline void FillSampleRecord(save::sysdata::SysSaveData* d, uint32_t seed) {
  using namespace save::sysdata;
  InitNew(d, 1);
  auto v = [&](uint32_t i) { return (seed * 2654435761u + i * 40503u) >> 7; };
  d->boot_marker = 2;
  d->header_points = v(1) % 1000000;
  for (int i = 0; i < 8; ++i) d->saved_time[i] = static_cast<uint16_t>(2000 + i + seed);
  d->settings[2] = 1;
  d->settings[14] = static_cast<uint8_t>(seed % 50);
  d->settings[135] = 1;
  for (int32_t c = 0; c < kCharaCount; ++c) {
    CharaProgress* p = Chara(c);
    p->use_count = v(10 + c) % kCountCap;
    p->arcade_clear_count = v(60 + c) % 1000;
    p->clear_record[0] = static_cast<int32_t>(v(110 + c) % 256);
    p->clear_record[1] = static_cast<int32_t>(v(160 + c) % 3);
    p->best_progress = static_cast<int32_t>(v(210 + c) % 200);
    for (int32_t b = 0; b < kCharaCount; ++b) *DefeatFlag(c, b) = static_cast<uint8_t>((v(300 + 40 * c + b) >> 3) & 1);
    for (int32_t i = 0; i < kFlagsPerTable; i += 5) *FlagTableEntry(c, i) = static_cast<uint8_t>(v(c * 128 + i) & 1);
    for (int32_t t = 0; t < kCharaByteTables; ++t) d->chara_tables[t][c][(c + t) % 16] = 1;
  }
  d->unlock_flags[1] = 1;
  d->unlock_flags[5] = 1;
  d->total_score = v(2) % kTotalScoreCap;
  d->survival_wins = static_cast<int32_t>(v(3) % 9999);
  d->win_counter = 200;
  d->finish_counter_a = 17;
  d->finish_counter_b = 255;
  d->total_c = v(4) % kTotalCCap;
  for (int32_t i = 0; i < kCustomizeBytes - 200; i += 97) d->customize[i] = static_cast<uint8_t>(v(i) | 1);
  std::memcpy(d->customize + 17025, "card text", 10);
  for (int32_t i = 0; i < kGalleryItems; i += 7) d->gallery_seen[i] = 1;
  for (int32_t i = 3; i < kGalleryItems; i += 11) d->gallery_unlocked[i] = 1;
  for (int32_t r = 0; r < kActivityRows; ++r) {
    for (int32_t i = 0; i < kActivityCount; i += 3) d->activity_history[r][i] = static_cast<uint16_t>(v(r * 256 + i));
  }
  d->replay_option_value = 3;
  d->replay_option_byte = 1;
  for (int32_t i = 0; i < kVoiceFlagBytes; i += 3) d->voice_flags[i] = static_cast<uint8_t>(v(i) & 1);
  d->option_a = 4;
  d->option_b = 5;
  d->option_c = 6;
  d->extra_keys[0] = 0x0409;
  d->extra_keys[1] = 0x0411;
  d->master_volume = 77;
  const int32_t tutorial[kTutorialValues] = {1, 2, 0, 99, -5, 123456};
  std::memcpy(d->tutorial, tutorial, sizeof tutorial);
  d->pad_entry[2] = 9;
  d->repeat_clear_ending = 1;
  d->network.SetRoomValue(static_cast<int32_t>(seed));
  d->network.SetSideValue(0, 4);
  d->network.SetRoomText(5, 1, "keyword", 7);
  d->network.SetMenuMusic(0, -2);
  d->network.LastPick_Set(1, 40, 12);
  d->network.SetMatchSelection(200);
  for (size_t i = 0; i + 4 < d->save_buffer.size(); i += 1013) d->save_buffer[i] = static_cast<uint8_t>(v(static_cast<uint32_t>(i)));
  d->talk_a = 0;
  d->talk_b = 1;
}

#include "save/sysdata_save_request.h"
#include "save/sysdata_settings.h"
#include "scene/scene_dlg.h"

// Answers the save flow's question when one is open, as a player would with
// the decide button on "yes" (or the second choice for "no"); true when
// one was answered. A "yes" to "go on without saving?" turns autosave off:
// `keep_autosave` turns it on again for tests that save once more after.
// `record`: the system data the flow was built with (whose autosave
// option `keep_autosave` turns back on).
inline bool AnswerSaveFlowQuestion(save::SysDataSaveFlow& flow, save::sysdata::SysSaveData& record, bool yes,
                                   bool keep_autosave) {
  scene::CSceneMessageDlg* dlg = scene::GetSaveDialog();
  if (dlg == nullptr || dlg->kind != scene::kDlgYesNo || dlg->state != scene::kDlgOpen) return false;
  dlg->answer = yes ? 2 : 1;
  dlg->Finish();
  flow.UpdateSysDataDialog();
  if (keep_autosave) {
    save::sysdata::SetAutoSave(record, 1);
    flow.SetRunAutoSave(true);
  }
  return true;
}

// Polls a started request each frame until it has finished, answering
// "yes" to any question; the frames it took, or -1 after `limit`.
inline int PollSaveRequestToEnd(save::SysDataSaveFlow& flow, save::sysdata::SysSaveData& record,
                                save::SysDataSaveRequest* req, int limit, int* questions) {
  for (int frame = 1; frame <= limit; ++frame) {
    flow.SysDataDialog_Poll(req);
    if (req->finished != 0) return frame;
    if (AnswerSaveFlowQuestion(flow, record, true, true) && questions != nullptr) ++*questions;
  }
  return -1;
}
