// The keyboard setting and pad setting screens: small hosts that the pause
// menu, character select, the single-player menu and an online room's extra
// menu open to let a player change keys or pad buttons without going to the
// options screen. Each loads its cursor animation on a loader thread, shows
// its page (the options' battle-key page or controller page) with a zoom-in,
// runs it until the player leaves and, for the pad screen, copies the
// options' pad rows into the pad configurations when the page has closed.
//
// The host calls StartLoad each time it shows the screen, Update and Draw
// every frame while it does, reads IsFinished to know when to close it, and
// Release when it leaves.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/thread_wrapper.h"
#include "gfx/dx_texture.h"
#include "screens/setting_pages.h"

namespace scene { class CPaniData; }
namespace scene { class CPaniData_AnimeManager; }

namespace screens {

inline constexpr const char* kSettingCursorPath = "./grpdat/MainMenuCS/honoo00.pat";

class SettingScreenBase {
 public:
  enum State : int32_t { kIdle = 0, kLoading = 2, kRunning = 3, kClosing = 4, kFinished = 5 };

  virtual ~SettingScreenBase();
  SettingScreenBase(const SettingScreenBase&) = delete;
  SettingScreenBase& operator=(const SettingScreenBase&) = delete;

  // Resets the page and starts the loader: state 2, or 5 (finished at the
  // next Update) when the thread cannot start. True on success.
  bool StartLoad();
  // Once per frame; always 1.
  int32_t Update();
  // The page, in states 3 and 4.
  void Draw();
  // Joins the loader, frees the textures and the animations; loaded = 0.
  void Release();

  int32_t state() const { return state_; }
  int32_t counter() const { return counter_; }
  bool IsLoaded() const { return loaded_.load(std::memory_order_acquire) != 0; }
  bool IsFinished() const { return finished_ != 0; }
  int32_t priority() const { return priority_; }
  SettingPage* page() const { return page_.get(); }
  scene::CPaniData_AnimeManager* animations() const { return manager_.get(); }
  // The lock level the hosted page reads the pads at (the host's level).
  void SetInputLevel(int32_t level) { input_level_ = level; }

 protected:
  SettingScreenBase(std::unique_ptr<SettingPage> page, int32_t page_height);
  // The set-up once the loader is done.
  virtual void ConfigurePage();
  // When the page has closed, before the screen counts as finished.
  virtual void OnPageClosed() {}

 private:
  static uint32_t LoaderMain(void* self);
  void Load();

  int32_t state_ = kIdle;
  int32_t counter_ = 0;
  std::atomic<int32_t> loaded_{0};
  int32_t finished_ = 0;
  int32_t priority_ = 800;
  std::unique_ptr<SettingPage> page_;
  gfx::DxTexHandle textures_[3] = {};
  std::unique_ptr<scene::CPaniData> anime_data_;
  std::unique_ptr<scene::CPaniData_AnimeManager> manager_;
  core::CThread loader_;
  int32_t page_height_;
  int32_t input_level_ = 0;
};

class CKeyboardSetCS : public SettingScreenBase {
 public:
  // Null: the options' battle-key page, on the keys of `sysdata`.
  explicit CKeyboardSetCS(save::sysdata::SysSaveData& sysdata, std::unique_ptr<SettingPage> page = nullptr);
  // The page's columns: player 0, player 1 when the second keyboard player
  // is enabled (else none), driven by pads 0 and 1.
  void InitPageOptions();
};

class CPadSetCS : public SettingScreenBase {
 public:
  // Null: the options' controller page, players 1 and 2 joined with pads
  // 0 and 1. The pad rows of `sysdata` are what the page edits and what
  // the pads play by once it has closed.
  explicit CPadSetCS(save::sysdata::SysSaveData& sysdata, std::unique_ptr<SettingPage> page = nullptr);
  void ApplyAssignments();
  void SetPlayerConfig(int32_t player, int32_t config);
  void ConfigurePage() override;

 protected:
  void OnPageClosed() override;

 private:
  save::sysdata::SysSaveData& sysdata_;
};

}  // namespace screens
