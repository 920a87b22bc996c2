#include "menus/arcade.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "audio/bgm_player.h"
#include "audio/se_manager.h"
#include "battle/battle_setup.h"
#include "battle/data/chara_table.h"
#include "gfx/bmfont.h"
#include "gfx/draw_list.h"
#include "input/pad_input.h"
#include "menus/ac_result_text.h"
#include "menus/ending_scenes.h"
#include "menus/vs_record_text.h"
#include "menus/win_demo.h"
#include "save/player_result.h"
#include "save/save_data_files.h"
#include "core/battle_setting.h"
#include "battle/battle_words.h"
#include "core/mode_words.h"
#include "match/match_record.h"
#include "scene/credit_service.h"
#include "scene/scene_control.h"
#include "battle/battle_state.h"

using namespace scene;

namespace menus {
namespace {

constexpr int32_t kGameOver = 18;

std::unique_ptr<CAcResultScene> g_result;

int32_t ActiveSide() { return core::g_BtlSceneWords.active_player != 0 ? 1 : 0; }

// The side's credit line leaves with its status message: state 5, a
// 180-frame timer, both texts empty. The scenes after a run wait for it.
void ResetActiveCreditLine() { GetAppCredit().players[ActiveSide()].Reset(); }

constexpr int32_t kAcRevealFrames = 333;
constexpr int32_t kAcWaitFrames = 1199;
constexpr int32_t kAcFadeFull = 10000;
constexpr int32_t kAcFadeStep = 333;
constexpr int32_t kAcStateStart = 0, kAcStateReveal = 1, kAcStateLeave = 2, kAcStateWait = 4;
constexpr int32_t kAcResultMusic = 98;
// "normal_se": a line or a win counted up, and the total shown.
constexpr int32_t kAcSeCount = 150;
constexpr int32_t kAcSeTotal = 157;
// The draw frames at which the lines start, the total shows and its sound.
constexpr int32_t kAcLinesFrame = 170;
constexpr int32_t kAcTotalSoundFrame = 270;
constexpr int32_t kAcWinsTotalFrame = 220;

// The character's best for the kind in the side's profile slot (0 when the
// slot holds no profile).
int64_t AcBest(int32_t side, int32_t kind, int32_t chara) {
  const save::ProfileSlot& slot = save::GetProfileSlot(side);
  if (slot.holds_profile == 0 || chara < 0 || chara >= 40) return 0;
  switch (kind) {
    case kAcResultScore: return static_cast<int64_t>(slot.profile.BestScore(chara));
    case kAcResultTime: return slot.profile.BestTime(chara);
    default: return slot.profile.BestCount(chara);
  }
}

// The run's status for the result script: its kind, grade, whether it beat
// the kept best, the wins and whether the route was cleared.
void AcFillStatus(CAcResultScene& r, int32_t side) {
  const battle::CBtlPcInfo& info = r.carried->BtlPcInfo[side];
  AcGradeTable grades;
  AcResult_ReadGradeTable(&grades);
  r.wins = std::clamp(info.survival_wins, 0, 999);
  r.cleared = info.time_attack_cleared != 0;
  const int64_t best = AcBest(side, r.kind, info.chara_no);
  // The match ends of the run already kept its bests, so a best beaten then
  // reads as the run's own value here: the run's mark says it was beaten.
  const bool beaten_before = info.run_new_record != 0;
  switch (r.kind) {
    case kAcResultScore:
      r.value = info.GetScoreSortKey();
      r.new_record = beaten_before || r.value > best;
      r.rank = AcResult_Grade(kAcResultScore, r.value, grades);
      break;
    case kAcResultTime:
      r.value = info.ClearTime();
      // An uncleared run has no time to grade or keep.
      r.new_record = r.cleared && r.value > 0 && (beaten_before || best == 0 || r.value < best);
      r.rank = r.cleared ? AcResult_Grade(kAcResultTime, r.value, grades) : -1;
      break;
    default:
      r.value = r.wins;
      r.new_record = beaten_before || r.value > best;
      r.rank = AcResult_Grade(kAcResultSurvival, r.value, grades);
      break;
  }
  for (int32_t i = 0; i < CAcResultScene::kLines; ++i) {
    r.line_values[i] = r.kind == kAcResultScore ? std::clamp<int64_t>(info.stage_scores[i], 0, 999999999) * 100
                                                : info.stage_time.Get(i);
  }
  const battle::CBtlStageTable& route = info.stage_route;
  r.line_count = route.loaded != 0 ? std::clamp(route.count, 0, static_cast<int32_t>(CAcResultScene::kLines)) : 0;
  // Only the stages reached show, unless the route was run to its end.
  if (!r.cleared) r.line_count = std::min(r.line_count, std::max(info.route_index, 0));
  // The result script reads a record of this run alone: nothing the last
  // win demo left in it.
  CSceneWinDemo_St& st = WinDemoStatus();
  st = CSceneWinDemo_St{};
  std::string name;
  st.Winner = battle::BtlCharaTbl_CopyName(info.chara_no, &name) ? name : std::string();
  st.ResultType = r.kind;
  st.TotalWins = r.wins;
  st.Clear = r.cleared;
  st.Rank = r.rank;
  st.NewRecord = r.new_record;
}

void AcDrawFade(const CAcResultScene& r) {
  if (r.fade == 0) return;
  const uint32_t black = static_cast<uint32_t>(r.fade * 255 / kAcFadeFull) << 24;
  gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, black, black, black, black, 21, 1);
}

bool AcAnyButtonPushed() {
  input::CPadSnapshot snap;
  return snap.ReadPlayerPad(ActiveSide(), 0) && (snap.IsDecidePushed(1) || snap.IsAnyPushedButCancel() ||
                                                 snap.IsCancelPushed(1));
}

// A score-attack run's score goes into the local score ranking under the
// side's profile name, and the ranking's file is written at once: the
// rankings screen reads the table from it.
void AcEnterScoreRanking(const CAcResultScene& r, int32_t side) {
  if (r.kind != kAcResultScore) return;
  save::ScoreEntry e;
  e.score = r.value;
  e.chara = r.carried->BtlPcInfo[side].chara_no;
  save::ProfileSlot& slot = save::GetProfileSlot(side);
  const std::string name = slot.holds_profile != 0 ? PlayerRecord_GetDisplayName(&slot.profile) : std::string();
  std::snprintf(e.name, sizeof e.name, "%s", name.empty() ? "PLAYER" : name.c_str());
  save::CSaveDataFiles& files = save::GetSaveDataFiles();
  save::ScoreTable table = files.Scores();
  if (save::ScoreTable_Insert(&table, e) < 0) return;
  files.SetScores(table);
  files.Write(save::kRecordScoreRank, false);
}

void AcResultSe(int32_t n) { audio::SoundEffectManager().PlayNormal(n); }

// The count-up that goes with the drawing: each stage line's sound as it
// comes in, the survival wins counted one every fifth frame, and the
// total's sound (a time only when it has a grade).
void AcStepCounts(CAcResultScene& r) {
  const int32_t f = r.draw_frames;
  if (r.kind == kAcResultSurvival) {
    if (f < kAcLinesFrame) return;
    if (r.shown_count < r.wins && f % 5 == 4) {
      ++r.shown_count;
      AcResultSe(kAcSeCount);
    }
    if (f == 5 * r.wins + kAcWinsTotalFrame) AcResultSe(kAcSeTotal);
    return;
  }
  for (int32_t i = 0; i < r.line_count; ++i) {
    if (r.kind == kAcResultScore && r.line_values[i] <= 0) continue;
    if (f == kAcLinesFrame + 5 * i) AcResultSe(kAcSeCount);
  }
  if (f == kAcTotalSoundFrame && (r.kind == kAcResultScore || r.rank >= 0)) AcResultSe(kAcSeTotal);
}

}  // namespace

void AcResultScene_Create(const battle::BtlCarriedRecords& carried, int32_t kind) {
  g_result = std::make_unique<CAcResultScene>();
  g_result->carried = &carried;
  g_result->kind = std::clamp(kind, 0, 2);
  AcFillStatus(*g_result, ActiveSide());
  AcEnterScoreRanking(*g_result, ActiveSide());
  // The result's own piece, unless the last scene's music still plays.
  if (audio::GetPlayingBgmNo() < 0) audio::LoadBgm(kAcResultMusic);
}

void AcResultScene_Update() {
  if (g_result == nullptr) return;
  CAcResultScene& r = *g_result;
  switch (r.state) {
    case kAcStateStart:
      r.state = kAcStateReveal;
      // No player may start while the run's result shows.
      GetAppCredit().SetStartBlockOn();
      r.wait_timer = kAcWaitFrames;
      match::AcResult_ComputeRecord(*r.carried, ActiveSide(), r.kind);
      if (audio::GetPlayingBgmNo() < 0) audio::StartBgm();
      r.best = AcBest(ActiveSide(), r.kind, r.carried->BtlPcInfo[ActiveSide()].chara_no);
      break;
    case kAcStateReveal:
      r.fade = 0;
      if (r.frames >= kAcRevealFrames) r.state = kAcStateWait;
      break;
    case kAcStateWait:
      if (AcAnyButtonPushed()) r.wait_timer = 0;
      if (--r.wait_timer <= 0) {
        r.wait_timer = 0;
        r.state = kAcStateLeave;
      }
      break;
    case kAcStateLeave:
      r.fade = std::min(kAcFadeFull, r.fade + kAcFadeStep);
      if (r.fade >= kAcFadeFull) r.done = 1;
      break;
    default:
      break;
  }
  ++r.frames;
}

void AcResultScene_Draw() {
  if (g_result == nullptr) return;
  CAcResultScene& r = *g_result;
  ++r.draw_frames;
  AcStepCounts(r);
  constexpr uint32_t kBack = 0xFF101626u, kPanel = 0xC0202C48u;
  constexpr uint32_t kWhite = 0xFFFFFFFFu, kLabel = 0xFFA8C0E0u, kGold = 0xFFFFD040u;
  gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, kBack, kBack, kBack, kBack, 1, 1);
  gfx::DrawColorQuad(nullptr, 700, 150, 520, 480, kPanel, kPanel, kPanel, kPanel, 2, 1);
  gfx::CBMFont* font = gfx::GetBMFont(-1);
  if (font == nullptr) return AcDrawFade(r);
  static constexpr const char* kModeKeys[3] = {"EN_SCOREATTACKMODE", "EN_TIMEATTACKMODE", "EN_SURVIVALMODE"};
  font->DrawText(nullptr, 80, 80, VsText(kModeKeys[r.kind]), kWhite, 9);
  // The stage lines come in one after another from frame 170.
  if (r.kind != kAcResultSurvival) {
    const int32_t top = r.kind == kAcResultScore ? 184 : 186;
    for (int32_t i = 0; i < r.line_count; ++i) {
      // A stage that scored nothing has no line.
      if (r.kind == kAcResultScore && r.line_values[i] <= 0) continue;
      if (r.draw_frames < kAcLinesFrame + 5 * i) continue;
      char label[32];
      std::snprintf(label, sizeof label, "%s%2d", VsText("EN_STAGE"), i + 1);
      const int32_t y = top + 30 * i;
      font->DrawText(nullptr, 734, y, label, kLabel, 10);
      const int64_t v = r.line_values[i];
      const std::string text = r.kind == kAcResultScore ? FormatCommaNumber(static_cast<uint64_t>(v))
                               : v > 0                  ? FormatResultTime(v)
                                                        : std::string(kAcNoTime);
      font->DrawTextRight(nullptr, 1195, y, text.c_str(), kWhite, 10);
    }
  }
  if (r.draw_frames >= 220 || (r.kind == kAcResultSurvival && r.draw_frames >= 170)) {
    std::string value;
    std::string best;
    const char* total_key = "EN_TOTALSCORE";
    const char* best_key = "EN_BESTSCORE";
    if (r.kind == kAcResultScore) {
      value = FormatCommaNumber(static_cast<uint64_t>(std::max<int64_t>(r.value, 0)));
      best = FormatCommaNumber(static_cast<uint64_t>(std::max<int64_t>(r.best, 0)));
    } else if (r.kind == kAcResultTime) {
      total_key = "EN_TOTALTIME";
      best_key = "EN_BESTTIME";
      value = !r.cleared ? std::string(kAcNoTime) : r.value > 0 ? FormatResultTime(r.value) : std::string("99'59\"99");
      best = r.best > 0 ? FormatResultTime(r.best) : kAcNoTime;
    } else {
      total_key = "EN_WINS";
      best_key = "EN_BESTWIN";
      // The wins count up one every fifth frame.
      char text[16];
      std::snprintf(text, sizeof text, "%02d", r.shown_count);
      value = text;
      best = std::to_string(r.best);
    }
    font->DrawText(nullptr, 734, 507, VsText(total_key), kLabel, 9);
    font->DrawTextRight(nullptr, 1195, 507, value.c_str(), kWhite, 9);
    font->DrawText(nullptr, 734, 584, VsText(best_key), kLabel, 9);
    font->DrawTextRight(nullptr, 1195, 584, best.c_str(), kWhite, 9);
    if (r.new_record) font->DrawTextRight(nullptr, 1195, 460, "NEW RECORD", kGold, 9);
    if (r.rank >= 0 && r.rank <= 4) {
      // The grade, large, where the eye lands first.
      static constexpr const char* kGrades[5] = {"S", "A", "B", "C", "D"};
      const int32_t sx = font->draw_scale_x, sy = font->draw_scale_y;
      font->draw_scale_x = font->draw_scale_y = 800;
      font->DrawTextCentered(nullptr, 340, 250, kGrades[r.rank], kGold, 9);
      font->draw_scale_x = sx;
      font->draw_scale_y = sy;
    }
  }
  AcDrawFade(r);
}

int32_t AcResultScene_State() { return g_result != nullptr ? g_result->state : 0; }
bool AcResultScene_IsDone() { return g_result != nullptr && g_result->done != 0; }
void AcResultScene_Delete() { g_result.reset(); }
CAcResultScene* AcResultScene_Get() { return g_result.get(); }

bool ActiveSideCleared(const battle::BtlCarriedRecords& carried) {
  return carried.BtlPcInfo[ActiveSide()].time_attack_cleared != 0;
}

scene::SceneChange AcResult_GoToGameClear(const battle::BtlCarriedRecords& carried) {
  ResetActiveCreditLine();
  GameClearScene_SetChara(carried.BtlPcInfo[ActiveSide()].chara_no);
  return scene::SceneChange::EnterGameClear(0);
}

scene::SceneChange AcResult_GoToGameOver() {
  ResetActiveCreditLine();
  return scene::SceneChange::Enter(kGameOver);
}

}  // namespace menus
