#include "battle_view/battle_presenter.h"

#include <mutex>
#include <string>

#include "audio/bgm_player.h"
#include "audio/se_manager.h"
#include "audio/sound_fade.h"
#include "battle/battle_round.h"
#include "battle/battle_setup.h"
#include "battle/battle_start.h"
#include "battle/battle_fades.h"
#include "battle/sound_request_key.h"
#include "battle/announcers.h"
#include "battle/cutin_blackout.h"
#include "battle_view/announce.h"
#include "battle_view/aura_view.h"
#include "battle_view/battle_fonts.h"
#include "battle_view/chara_draw_battle.h"
#include "battle_view/cutin_view.h"
#include "battle_view/mode_overlays.h"
#include "battle_view/training_menu_view.h"
#include "training/training.h"
#include "battle_view/pause_notice.h"
#include "battle_view/player_plate.h"
#include "battle_view/round_fades.h"
#include "battle_view/round_info_view.h"
#include "battle_view/score_bonus_rows.h"
#include "battle_view/side_timer_view.h"
#include "battle_view/stage_objects.h"
#include "battle_view/stage_view.h"
#include "battle/data/stage_list.h"
#include "core/mode_words.h"
#include "gfx/draw_list.h"
#include "gfx/offscreen_layer.h"
#include "gfx/stage_sprite.h"
#include "hud/battle_cockpit.h"
#include "hud/battle_hud.h"
#include "hud/cockpit_feed.h"
#include "hud/pc_gauge_view.h"
#include "replay/replay_hud.h"
#include "scene/credit_service.h"
#include "scene/now_loading.h"
#include "training/recorder_panel.h"
#include "training/training_control.h"
#include "training/training_mode.h"
#include "tutorial/lesson_display.h"
#include "tutorial/tutorial_manager.h"
#include "battle/battle_state.h"

using namespace core;
using namespace scene;
using namespace battle;

namespace battle_view {

using namespace audio;

}  // namespace battle_view

namespace battle_view {

namespace {

constexpr int32_t kScreenW = 1280;
constexpr int32_t kScreenH = 720;
constexpr int32_t kFlashPriority = 1024;
constexpr uint8_t kFlashBlend = 1;

void FullScreenQuad(uint32_t colour, int32_t priority, uint8_t blend) {
  const uint8_t old_blend = gfx::SetDrawBlendMode(blend);
  gfx::DrawColorQuad(nullptr, 0, 0, kScreenW, kScreenH, colour, colour, colour, colour, priority, 0);
  gfx::SetDrawBlendMode(old_blend);
}

// A battle list's name in the sound layer: "normal_se", or a fighter's own
// list named by its player number.
std::string ListName(int32_t list) { return list < 0 ? std::string("normal_se") : std::to_string(list); }

}  // namespace

void BattleViewPresenter::DiscardFrameDrawing() {
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  gfx::CDrawList::Reset(gfx::GetOffscreenDrawLayer().GetDrawList());
}

void BattleViewPresenter::DrawScreenFlash(int32_t alpha, uint32_t color) {
  FullScreenQuad((static_cast<uint32_t>(alpha & 0xFF) << 24) | (color & 0xFFFFFFu), kFlashPriority, kFlashBlend);
}

void BattleViewPresenter::DrawBlackScreen() { FullScreenQuad(0xFF000000u, kFlashPriority, kFlashBlend); }

// Battle sounds are queued with their key: during a rollback session the
// sound layer drops a re-simulated frame's repeat of a request it already
// started, and stops what the corrected frames no longer ask for.
void BattleViewPresenter::PlaySe(const BtlSoundRequest& request) {
  PlayKeyedSe(ListName(request.list), request.number, request.key.words);
}

void BattleViewPresenter::StopSe(int32_t list, int32_t number, int32_t category, int32_t fade_frames) {
  StopSeForScript(list == kBtlSoundAllLists ? std::string() : ListName(list), number, category, fade_frames);
}

// Every effect of every list at once, the queued ones too (a battle's start,
// a state slot's load, a replay seek): nothing of the frames left behind
// goes on sounding.
void BattleViewPresenter::StopSoundEffects() { SoundEffectManager().StopAll(); }

// The battle's end takes its music and effects with it; a locked track (a
// scene that keeps its music over the battle) plays on.
void BattleViewPresenter::StopSounds(bool bgm) {
  if (!bgm) return;
  if (!IsBgmLocked()) StopAndFreeBgm();
  SoundEffectManager().StopAll();
}

// The battle's fades are the battle's: the sound layer's copies take them
// over (the scene's common tail then steps them once more, as the battle's
// were stepped at the end of the frame).
void BattleViewPresenter::FollowSoundFades(const BtlSoundFades& fades) {
  FollowBgmFade(fades.music);
  const bool effects = FollowSeFade(0, fades.effects[0]);
  const bool voices = FollowSeFade(1, fades.effects[1]);
  if (effects || voices) ApplySoundOptionVolumes();
}

// The finish's calls carry only their first word (which call it was).
void BattleViewPresenter::PlayNormalSe(int32_t number, int32_t first_param) {
  PlayKeyedSe("normal_se", number, {first_param, 0, 0, 0, 0});
}

void BattleViewPresenter::SetSoundRollbackFrames(bool on, int32_t live_frame, int32_t simulated_frame) {
  SeRollback_SetFrames(on, live_frame, simulated_frame);
}

void BattleViewPresenter::RollbackSoundsLoaded(int32_t frame) { SeRollback_StateLoaded(frame); }

void BattleViewPresenter::RollbackSoundsFinished() { SeRollback_Finished(); }

void BattleViewPresenter::DropOldSoundRequests() { SoundEffectManager().DropOldRecords(); }

void BattleViewPresenter::StartNetWaitOverlay() {
  // Over the battle as it stands: the animation at once, no black cover.
  GetNowLoading().StartShown();
}

void BattleViewPresenter::DrawNetWaitOverlay() {
  CNowLoading& overlay = GetNowLoading();
  overlay.Update();
  overlay.Draw();
}

void BattleViewPresenter::SetupStageMatrices(const BattleView& view) {
  matrices_ = MakeBattleViewMatrices(TalkShakenCamera(view.Record().BtlCamera, talk_.ActiveTalkWords()));
  BtlBgObject_Update(view, BtlBgObject_HaltState(view));
}

void BattleViewPresenter::DrawStage(const BattleView& view, bool) {
  BtlCutIn_Draw(view);
  BtlBg_ApplyOnce();
  // A cut-in that blacks the screen out hides the stage and its objects.
  if (BtlBg_IsVisible())
    BtlBg_DrawComposite(kStagePriority, TalkShakenCamera(view.Record().BtlCamera, talk_.ActiveTalkWords()), view);
  // The objects' shadows and reflections, queued by the object pass, go
  // over the stage at its shadow alpha.
  gfx::RenderOffscreenDrawList(BtlBg_GetCurrentData().shadow_alpha);
}

void BattleViewPresenter::DrawObject(const BattleView& view, CHARA_DATA* object, bool, bool draw) {
  // While a cut-in holds, the fighters take the default folder's stage light.
  gfx::SetBtlBlackOutSwitch(view.Record().BtlCutIn.hold_count != 0 ? 1 : 0);
  if (draw) Chara_DrawBattleObject(view, object, matrices_, talk_.ActiveTalkWords());
}

void BattleViewPresenter::UpdateCockpit(const BattleView& view) {
  // A battle that no loader gave a cockpit still gets one, without portraits.
  if (hud::Cockpit_Get() == nullptr) {
    const int32_t none[2] = {-1, -1};
    hud::Cockpit_CreateForBattle(hud::Cockpit_DisplayModeFor(BtlSetting(view.Record()).GetGameMode()), none);
  }
  hud::Cockpit_FeedFromBattle(view);
  Cockpit_UpdatePlayerPlates(view);
}

void BattleViewPresenter::ShowCockpitView(int32_t view) { hud::Cockpit_ShowView(view); }
void BattleViewPresenter::StartCockpit(const battle::BattleView& view) { hud::Cockpit_StartBattle(view); }
int32_t BattleViewPresenter::SaveCockpitImage(uint8_t* out, size_t room) const { return hud::Cockpit_SaveBlock(out, room); }
int32_t BattleViewPresenter::LoadCockpitImage(const uint8_t* in, size_t available) {
  return hud::Cockpit_LoadBlock(in, available);
}
int32_t BattleViewPresenter::CheckCockpitImage(const uint8_t* in, size_t available) const {
  return hud::Cockpit_CheckBlock(in, available);
}

void BattleViewPresenter::SetCockpitOnTop(bool on) { hud::Cockpit_SetPrioU(on ? 1 : 0); }

void BattleViewPresenter::HideCockpit() { hud::Cockpit_HideForFinish(); }

// The music player may start a queued piece again, and this one starts from
// its beginning.
void BattleViewPresenter::PlayBgm(int32_t number) {
  SetBgmLock(0);
  if (LoadBgm(number)) StartBgm();
}

// A locked track (a scene that keeps its music over the battle) is left to
// play; so is the battle's music when it already plays, which the next
// round's call, or a re-simulated frame's, asks for again.
void BattleViewPresenter::StartBattleMusic(int32_t number) {
  if (number < 0 || IsBgmLocked() || GetPlayingBgmNo() == number) return;
  // Opening it stops and frees whatever played.
  if (LoadBgm(number)) StartBgm();
}

// A stage already loaded is not read again. Another one goes whole first
// (model, lights, objects, targets), so that the next frame prepares the new
// stage's objects and targets with its own settings.
void BattleViewPresenter::LoadStage(int32_t index) {
  if (BtlBg_GetCurrentIndex() == index && BtlBg_IsCurrentStage(index)) return;
  BtlBg_Unload();
  BtlBg_LoadFbx(index);
}

void BtlProc_DrawCockpit(const BattleView& view, bool draw, PlateCardDrawer& cards) {
  if (!draw) return;
  if (hud::CBattleCockpit* cockpit = hud::Cockpit_Get()) {
    cockpit->Draw(view);
    // The players' names over the cockpit, fading with it.
    for (int32_t side = 0; side < 2; ++side) {
      PlayerPlate_DrawInBattle(view, nullptr, side, cockpit->GetFadeAlpha(255), hud::kCockpitPriority + 10, cards);
      PlayerPlate_DrawComment(view, nullptr, side, cockpit->GetFadeAlpha(255), hud::kCockpitPriority + 10);
    }
  }
  hud::GrvGauge_DrawForBattle(view);
  // Every fighter's own gauge over the cockpit.
  hud::PcGauges_DrawForBattle(view);
}

void BattleViewPresenter::DrawPanels(const BattleView& view, bool, bool full) {
  const BattleState& record = view.Record();
  // A latched frame (a fast-forward repeat, a skipped seek frame) shows
  // neither the hit displays nor the head-up display.
  if (full) {
    hud::HitDisplays_DrawForBattle(view);
    // The training menu's head-up display switch leaves the stage clear.
    BtlProc_DrawCockpit(view, !BtlSetting(view.Record()).IsTraining() || training::TrainingSetting().block.viewHud != 0,
                        cards_);
  }
  hud::TalkBalloons_DrawForBattle(view);
  // The rating banner's plates: the names the battle shows and the points
  // the match's result gave.
  RoundInfoSide sides[2];
  for (int32_t side = 0; side < 2; ++side) {
    sides[side].player.name = record.BtlSideNames.name[side];
    sides[side].points = record.BtlSideRating[side].points;
    sides[side].delta = record.BtlSideRating[side].delta;
  }
  BtlRound_DrawInfo(nullptr, view, sides);
  // After an online match, the players' whole cards at the bottom.
  PlayerPlate_DrawResultCards(cards_, view);
  // A score attack round's bonus rows.
  ScoreBonus_Draw(score_sheet_);
  // The arcade-style training's play-time countdown.
  const CAppCredit& credit = GetAppCredit();
  for (int32_t side = 0; side < 2; ++side) {
    if (!SideTimer_IsShownInBattle(view, side)) continue;
    const SideTimerLabel label = SideTimer_GetLabel(side);
    SideTimer_Draw(nullptr, record.BtlPcInfo[side].timer, credit.players[side].state, label.text, label.colour);
  }
  // The lesson's own layer over the battle: its talk, title, steps and guide.
  if (BtlSetting(record).IsTutorial()) {
    tutorial::DrawLessonHud(lesson_text_, tutorial::TutorialManager(), view.HoldKind() != 0, BtlSetting(record).GetMainSide(),
                            hud::kCockpitPriority);
  }
}

void BattleViewPresenter::DrawRoundInfo(const BattleView& view) {
  const BtlAnnouncers& records = view.Record().ann_records;
  g_BtlAnnounce.Follow(records);
  g_BtlAnnounce.Draw(records);
  // The black between rounds goes over the calls: the next round's call
  // comes out of it.
  DrawRoundFades(view);
}

void BattleViewPresenter::UpdateReplayHud(const BattleView& view) { replay_hud_.Update(view); }

void BattleViewPresenter::DrawReplayHud(const BattleView& view) { replay_hud_.Draw(view, FindBMFontSlot20()); }

void BattleViewPresenter::DrawTrainingRecorderInfo(const BattleView& view) {
  training::Training_DrawRecorderInfo(view, FindBMFontSlot20());
  const training::RecorderHoldBar bar = training::Training_RecorderHoldBar(view);
  Training_DrawProgressBar(bar.total, bar.done, 287);
}

void BattleViewPresenter::DrawTrainingDisplays(const BattleView& view) {
  TrainingMenu_Draw();
  Training_DrawDisplays(view);
  // The read-outs stay off the screen while the training menu waits and
  // while a restart sets the battle up again.
  if (training::CBtlTrainingMode_Get().hideDisplays != 0 || training::Training_IsRestarting() != 0) return;
  training::TrainingDamageInfo_Draw(FindBMFontSlot20());
  training::TrainingFrameInfo_DrawBoth(FindBMFontSlot20());
}

void BattleViewPresenter::DrawDemoLogo() { battle_view::DrawDemoLogo(); }

void BattleViewPresenter::DrawResultChoiceWindow() { BtlResult_DrawChoiceWindow(lesson_text_); }

void BattleViewPresenter::ReleaseBattleResources() {
  g_BtlAnnounce.ReleaseBattle();
  hud::BattleHud_ReleaseResources();
  hud::Cockpit_Destroy();
  PcAuraEffect_ReleaseAll();
  BattlePlates_Release();
  Chara_ReleaseDataSetPalettes();
  score_sheet_.Release();
}

void BattleViewPresenter::FreePlateTextures(int32_t player) {
  // The battle keeps a plate for each side only.
  if (player == 0 || player == 1) PlateTextures_Free(&BattlePlate(player));
}

void BattleViewPresenter::DrawPauseNotice(int32_t player, int32_t count, int32_t total) {
  DrawPlayerPauseNotice(player, count, total);
}

void BattleViewPresenter::DrawLeaveFade() { DrawLeaveFadeQuad(); }

}  // namespace battle_view
