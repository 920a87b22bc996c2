/*
 * Runs one visit to the customisation scene as a small state machine. Step builds a record at
 * entry and starts a worker that loads the shared pictures and texts; StepRecord then creates a
 * menu, lets another worker run its Init, fades it in, updates it and fades it out towards the
 * kind it answered. The game thread keeps off what a worker is filling until that worker has ended
 * or the menu reports itself loaded. Release undoes the visit, joining the worker before anything
 * it may touch is freed.
 */
#include "customize/customize_scene.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "core/game_file.h"
#include "core/mode_words.h"
#include "customize/customize_menu.h"
#include "gfx/draw_list.h"
#include "scene/color_fade.h"
#include "scene/now_loading.h"
#include "scene/part_anime.h"
#include "scene/part_anime_manager.h"
#include "scene/scene_control.h"
#include "scene/scene_loader.h"
#include "scene/scene_procedures.h"

namespace customize {

namespace {

constexpr const char* kNaviTexture = "grpdat/Customize/customize_navi00";
constexpr int32_t kBgPriority = 10;
constexpr int32_t kMenuPriority = 4;
constexpr int32_t kFadePriority = 999;
constexpr uint32_t kBlack = 0xFF000000u;

// One job on a thread of its own. A thread that cannot start does its job
// on the game thread instead: the scene must never wait for a thread that
// does not exist.
class CustomizeWorker : public scene::CSceneResourceThread {
 public:
  explicit CustomizeWorker(std::function<void()> job) : job_(std::move(job)) {}
  // Joined here, while job_ still exists; by the time the base destructor runs the function would
  // already be destroyed under Run.
  ~CustomizeWorker() override { Join(); }
  void Begin() {
    if (!Start()) {
      std::fprintf(stderr, "customize: no worker thread could start; loading on the game thread\n");
      job_();
      ran_inline_ = true;
    }
  }
  // A job done inline has no thread to ask, so its own flag answers and the state machine moves on
  // in the same way.
  bool Ended() const { return ran_inline_ || !IsRunning(); }

 protected:
  int32_t Run() override {
    job_();
    SetDone();
    return 0;
  }

 private:
  std::function<void()> job_;
  bool ran_inline_ = false;
};

}  // namespace

// The loading job holds a plain pointer to this record and the Init job one to its menu, so
// neither may be freed or replaced before the worker is joined.
struct CustomizeSceneRecord {
  explicit CustomizeSceneRecord(save::sysdata::SysSaveData& data) : sysdata(data) {}
  // The system data the menus edit.
  save::sysdata::SysSaveData& sysdata;
  int32_t state = kSceneLoading;
  int32_t current_kind = -1;
  int32_t next_kind = kMenuTop;
  std::unique_ptr<CustomizeWorker> worker;
  gfx::DxTexHandle navi = nullptr;
  scene::CPaniData bg_data;
  scene::CPaniData_AnimeManager bg;
  std::unique_ptr<CCustomizeMenuBase> menu;
};

namespace {

using SceneRecord = CustomizeSceneRecord;

int32_t BgNumber() { return scene::g_SceneWords.customize_page; }

// Runs as the worker's job and fills bg_data, bg and navi. Page 1 gives
// "./grpdat/MenuCommon/menu_bg01.pat", from which the cell "menu_bg100" is shown. A load that
// fails is reported and skipped, so the scene opens all the same.
void LoadShared(SceneRecord* s, int32_t bg_number) {
  char path[64];
  std::snprintf(path, sizeof path, "./grpdat/MenuCommon/menu_bg%02d.pat", bg_number);
  s->bg_data.Clear();
  if (s->bg_data.Load(path)) {
    scene::CPaniData_Anime* a = s->bg.Add(&s->bg_data, "CustomizeMenu_BG");
    char cell[32];
    std::snprintf(cell, sizeof cell, "menu_bg%03d", 100);
    a->AddFrame(cell, 1.0f / 60.0f);
    a->AddEnd(true);
    a->ResetPlay();
    a->SetPosition(640, 360);
    a->SetPrio(kBgPriority);
  } else {
    std::fprintf(stderr, "customize: %s cannot be read; the menus have no backdrop\n", path);
  }
  s->navi = gfx::LoadTextureFromFile(kNaviTexture);
  if (s->navi == nullptr) std::fprintf(stderr, "customize: %s is missing; the windows have no frames\n", kNaviTexture);
  SetCustomizeNaviTexture(s->navi);
  std::string text;
  if (!core::ReadGameFileText(kCustomizeTextPath, &text)) {
    // No text of an earlier visit may stay: the menus show none.
    CustomizeText_Clear();
    std::fprintf(stderr, "customize: %s cannot be read; the menus show no texts\n", kCustomizeTextPath);
    return;
  }
  CustomizeText_Set(text);
}

void StartMenu(SceneRecord* s, int32_t kind) {
  s->menu = CreateCustomizeMenu(kind, s->sysdata);
  if (s->menu == nullptr) {
    std::fprintf(stderr, "customize: menu %d is not built; the top menu opens instead\n", kind);
    // next_kind has to follow the replacement, because StepRecord copies it into current_kind once
    // the menu is loaded.
    s->next_kind = kMenuTop;
    s->menu = CreateCustomizeMenu(kMenuTop, s->sysdata);
  }
  CCustomizeMenuBase* menu = s->menu.get();
  s->worker = std::make_unique<CustomizeWorker>([menu] { menu->Init(); });
  s->worker->Begin();
  scene::GetNowLoading().Restart();
  s->state = kMenuLoading;
}

// The menu state machine; true when the scene is over.
bool StepRecord(SceneRecord* s) {
  switch (s->state) {
    case kSceneLoading:
      if (!s->worker->Ended()) return false;
      s->worker.reset();
      StartMenu(s, s->next_kind);
      return false;
    case kMenuLoading:
      // The flag, not the worker's end, opens the menu, so the thread may still be returning from
      // Init when the fade-in starts; the worker object is kept until the fade-out.
      if (!s->menu->IsLoaded()) return false;
      scene::StartColorFadeFrom(kCustomizeFadeFrames);
      s->current_kind = s->next_kind;
      s->next_kind = -1;
      s->state = kFadeIn;
      return false;
    case kFadeIn:
      s->menu->UpdateExtra();
      if (!scene::IsColorFadeActive()) s->state = kActive;
      return false;
    case kActive: {
      s->menu->UpdateExtra();
      const int32_t r = s->menu->Update();
      if (r == kMenuStay) return false;
      scene::StartColorFade(kCustomizeFadeFrames);
      s->next_kind = r;
      s->state = kFadeOut;
      return false;
    }
    case kFadeOut:
      s->menu->SetLeaving();
      // Both waits matter: the menu must stay drawable until the fade has covered it, and it must
      // not be destroyed while its Init is still on the worker.
      if (scene::IsColorFadeActive() || (s->worker != nullptr && !s->worker->Ended())) return false;
      s->worker.reset();
      s->menu.reset();
      // The record now has no menu although its state is still kFadeOut, so Step must release it
      // without drawing it.
      if (s->next_kind == kMenuLeave) return true;
      StartMenu(s, s->next_kind);
      return false;
    default: return false;
  }
}

void DrawRecord(SceneRecord* s) {
  scene::CNowLoading& loading = scene::GetNowLoading();
  loading.Update();
  // In these two states the menu may be null or in the worker's hands, so it is not drawn.
  if (s->state == kSceneLoading || s->state == kMenuLoading) {
    gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, kBlack, kBlack, kBlack, kBlack, 1, 1);
    loading.Draw();
    return;
  }
  if (s->state == kFadeOut) loading.Draw();
  s->bg.Render();
  s->menu->Draw(0xFFFFFFFFu, kMenuPriority);
  scene::ScreenFade_SetPriority(kFadePriority);
  scene::DrawColorFade();
}

}  // namespace

void SetCustomizeMenuBgNumber(int32_t n) { scene::g_SceneWords.customize_page = n; }

CCustomizeScene::CCustomizeScene(scene::SceneSessionProvider& online, save::sysdata::SysSaveData& sysdata)
    : online_(online), sysdata_(sysdata) {}
// A record left at the end of the run is dropped without its pictures'
// release: the device is gone by then.
CCustomizeScene::~CCustomizeScene() = default;

scene::SceneChange CCustomizeScene::Step(const scene::MenuInput& /*input*/) {
  // The entry word is cleared at once, so later frames step the same record instead of building a
  // new one.
  if (core::SceneEntryCode != 0) {
    core::SceneEntryCode = 0;
    Release();
    record_ = std::make_unique<SceneRecord>(sysdata_);
    SceneRecord* s = record_.get();
    // Read here and captured by value, so the worker does not touch the global scene word.
    const int32_t bg_number = BgNumber();
    s->worker = std::make_unique<CustomizeWorker>([s, bg_number] { LoadShared(s, bg_number); });
    scene::CNowLoading& loading = scene::GetNowLoading();
    loading.Start();
    loading.cover_flag = 0;  // the scene covers the screen itself
    s->worker->Begin();
  }
  SceneRecord* s = record_.get();
  if (s == nullptr) return scene::SceneChange::Stay();
  const bool end = StepRecord(s);
  // Release joins the worker, so a broken session is acted on only when that join cannot hold up
  // the frame.
  const bool worker_idle = s->worker == nullptr || s->worker->Ended();
  // While the scene loads, the worker may be adding to bg; StepRecord leaves that state only after
  // the worker has ended.
  if (s->state != kSceneLoading) s->bg.Update();
  scene::UpdateColorFade();
  if (worker_idle && online_.IsNetworkSessionBroken()) {
    Release();
    // Leaving the session takes the game to the title.
    return online_.LeaveBrokenNetworkSession();
  }
  if (end) {
    Release();
    return scene::SceneChange::Enter(scene::scene_no::kMainMenu);
  }
  DrawRecord(s);
  return scene::SceneChange::Stay();
}

// Does nothing without a record, so Step can call it at any entry. The shared texture handle is
// cleared before the texture is deleted, and the animations are finalised before the pattern data
// they were built from.
void CCustomizeScene::Release() {
  if (record_ == nullptr) return;
  SceneRecord* s = record_.get();
  s->worker.reset();  // joins
  SetCustomizeNaviTexture(nullptr);
  if (s->navi != nullptr) gfx::DeleteDxTexture(s->navi);
  s->bg.Finalize();
  s->bg_data.FreePat();
  s->menu.reset();
  CustomizeText_Clear();
  record_.reset();
  scene::ScreenFade_ResetPriority();
}

int32_t CCustomizeScene::State() const { return record_ != nullptr ? record_->state : -1; }
// Still names the previous menu while the next one loads, and is -1 until the first has loaded.
int32_t CCustomizeScene::CurrentKind() const { return record_ != nullptr ? record_->current_kind : -1; }
CCustomizeMenuBase* CCustomizeScene::Menu() const { return record_ != nullptr ? record_->menu.get() : nullptr; }

}  // namespace customize
