/*
 * Runs the picture shown while a battle loads, by calling a Squirrel script's functions, and
 * decides when it may give way. The fighters' names and the stage go into one shared status
 * record, which the script reads through tSceneVS.GetStatus. Begin builds the VM and loads the
 * script, Show takes over music and frame pause, Update and Render drive the frames, and End
 * undoes it all. VsFade then darkens the picture by a frame count.
 */
#include "vs_screen/vs_screen.h"

#include <algorithm>
#include <cstdio>

#include "audio/bgm_player.h"
#include "battle/data/chara_table.h"
#include "gfx/draw_list.h"
#include "select/battle_slot_list.h"
#include "scene/pani_script.h"
#include "squirrel/bind/sqrat.h"

namespace vs_screen {

namespace {

constexpr int32_t kVsScreenW = 1280;
constexpr int32_t kVsScreenH = 720;
constexpr int32_t kFadeBucket = 500;

CSceneVS_PlayerSt g_status;

std::string NameOf(int32_t chara) {
  std::string name;
  if (!battle::BtlCharaTbl_CopyName(chara, &name)) name.clear();
  return name;
}

squirrel::SQInteger ScriptGetStatus(squirrel::HSQUIRRELVM v) {
  // The record itself, not a copy: what the script writes stays for the
  // showing, as the record's owner expects.
  if (!Sqrat::PushInstance<CSceneVS_PlayerSt>(v, &g_status, false)) squirrel::sq_pushnull(v);
  // One value is on the stack on both paths, the record or null, as Squirrel expects from a native
  // function returning 1.
  return 1;
}

}  // namespace

CSceneVS_PlayerSt& VsScreen_Status() { return g_status; }

void VsScreen_SetStatus(const VsSideSummary sides[2], int32_t stage) {
  g_status.chara1 = sides[0].chara;
  g_status.chara2 = sides[1].chara;
  g_status.Player1 = NameOf(sides[0].chara);
  g_status.Player2 = NameOf(sides[1].chara);
  g_status.Stage = stage;
}

void VsScreen_FillStatus(int32_t stage) {
  VsSideSummary sides[2];
  for (int32_t slot = 0; slot < 2; ++slot) {
    const int32_t team = selection::CharaSelectSlot_GetTeam(slot);
    // Sides follow the team, not the slot: slot 0 on team 1 and slot 1 on team 0 swap places. Any
    // other team number falls back to the slot's own.
    const int32_t place = team == 1 ? 1 : team == 0 ? 0 : slot;
    sides[place] = {selection::CharaSelectSlot_GetChara(slot), selection::CharaSelectSlot_GetColor(slot),
                    selection::CharaSelectSlot_GetKind(slot), slot};
  }
  VsScreen_SetStatus(sides, stage);
}

void RegisterScriptSceneVs(squirrel::HSQUIRRELVM vm) {
  Sqrat::Class<CSceneVS_PlayerSt> record(vm);
  record.Var("Player1", &CSceneVS_PlayerSt::Player1)
      .Var("Player2", &CSceneVS_PlayerSt::Player2)
      .Var("Stage", &CSceneVS_PlayerSt::Stage);
  Sqrat::Table table(vm);
  table.Bind("CPlayerSt", record);
  table.SquirrelFunc("GetStatus", &ScriptGetStatus);
  Sqrat::RootTable(vm).Bind("tSceneVS", table);
}

CScene_VsScreen::~CScene_VsScreen() {
  script_.Release();
  vm_.reset();
}

bool CScene_VsScreen::Begin(const char* path) {
  // An earlier script must finalize and be released while its VM still exists, since the
  // assignment to vm_ below destroys that VM.
  if (script_.IsLoaded()) script_.CallFunction(kVsScriptTable, "Finalize");
  script_.Release();
  frame_counter_ = 0;
  minimum_shown_ = false;
  vm_ = std::make_unique<core::CSquirrel>(1024);
  if (vm_->GetVM() != nullptr) {
    scene::RegisterScriptPAni(vm_->GetVM());
    RegisterScriptSceneVs(vm_->GetVM());
  }
  if (vm_->GetVM() == nullptr || !script_.Load(vm_.get(), path, kVsScriptName)) {
    std::fprintf(stderr, "VS screen: cannot load %s; the screen stays black\n", path);
    return false;
  }
  script_.CallFunction(kVsScriptTable, "Initialize");
  return true;
}

void CScene_VsScreen::Show(bool play_music, const FramePauseAccess& pause) {
  audio::StopBgmIfPlaying();
  if (play_music && audio::LoadBgm(kVsScreenBgm)) audio::StartBgm();
  // The pause is saved once per showing; a second Show before End would otherwise save
  // kVsFramePauseMs as the value to restore.
  if (pause.get != nullptr && pause.set != nullptr && !pause_saved_) {
    pause_ = pause;
    saved_pause_ = pause.get();
    pause_saved_ = true;
    pause.set(kVsFramePauseMs);
  }
  showing_ = true;
}

bool CScene_VsScreen::Update() {
  ++frame_counter_;
  script_.CallFunction(kVsScriptTable, "Update");
  if (frame_counter_ >= kVsMinimumFrames) minimum_shown_ = true;
  return frame_counter_ < kVsMinimumFrames;
}

int32_t CScene_VsScreen::Render() {
  script_.CallFunction(kVsScriptTable, "Render");
  return 1;
}

void CScene_VsScreen::End() {
  if (script_.IsLoaded()) {
    script_.CallFunction(kVsScriptTable, "Finalize");
    script_.Release();
  }
  vm_.reset();
  // Music is stopped only after a Show, so ending a screen that was merely loaded leaves the
  // current music alone.
  if (showing_) audio::StopBgmIfPlaying();
  if (pause_saved_ && pause_.set != nullptr) pause_.set(saved_pause_);
  pause_saved_ = false;
  showing_ = false;
}

CScene_VsScreen& VsScreen() {
  static CScene_VsScreen screen;
  return screen;
}

// Loading outranks everything: with load_state 0 even a leave request returns 0, so the caller
// keeps waiting until the loader has finished or failed.
int32_t VsScreen_Decide(int32_t load_state, bool skip, bool leave, bool talk_only, bool minimum_shown) {
  if (load_state == 0) return 0;
  if (load_state < 0) return -1;
  if (leave) return -1;
  return talk_only || minimum_shown || skip ? 1 : 0;
}

void VsFade::Start() {
  mode_ = 2;
  count_ = 0;
  length_ = kLength;
}

void VsFade::Step() {
  // The count stops at the length, so a finished fade stays full black until Stop.
  if (mode_ == 2 && count_ < length_) ++count_;
}

int32_t VsFade::Alpha() const {
  if (mode_ == 0 || length_ <= 0) return 0;
  // Integer steps: count 1 gives 8, 15 gives 127 and 30 gives 255.
  return std::clamp(count_ * 255 / length_, 0, 255);
}

void VsFade::Draw() const {
  if (mode_ == 0) return;
  const uint32_t colour = static_cast<uint32_t>(Alpha()) << 24;
  gfx::DrawColorQuad(nullptr, 0, 0, kVsScreenW, kVsScreenH, colour, colour, colour, colour, kFadeBucket, 1);
}

void VsFade::Stop() {
  mode_ = 0;
  count_ = 0;
}

}  // namespace vs_screen
