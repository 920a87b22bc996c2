// Public header of src/options (namespace options): the option pages.
//
// Most pages are tables of settings: each item a text row of the option
// texts (its label and choices), a help line, a place, and the setting its
// choice edits (a byte of the save data's options block, plus one where the
// block keeps 1 for the first choice; the master volume; a replay or talk
// setting). A page stores its items into their settings every frame it
// stays open, so a change holds at once; the options scene applies them to
// the game (options/option_settings.h). A stored value outside a setting's
// choices loads as its default choice.
//
// Page kinds (CreateOptionPage): 0 system, 1 sound, 2 display, 3 controller,
// 4 game, 5 battle keys, 6 menu keys, 7 replay, 8 licence, 10 versus,
// 11 versus CPU, 12 CPU versus CPU, 13 arcade, 14 single play, 15 message;
// other kinds are none (null). Game thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "audio/se_manager.h"
#include "options/option_page.h"

namespace save {
class SysDataSaveFlow;
namespace sysdata {
struct SysSaveData;
}  // namespace sysdata
}  // namespace save

namespace options {

enum class SettingStore : int32_t {
  kNone,           // an action, the defaults or back
  kByte,           // options block byte `where`, the choice as it is
  kBytePlusOne,    // options block byte `where`, choice + 1
  kWord,           // options block 32-bit word at `where`
  kMasterVolume,   // the master volume (0..100)
  kReplayFlag,     // replay auto-save byte `where` (0..4)
  kTalkSetting,    // talk setting `where` (0 or 1)
  kOptionByte,     // option byte `where` after the block: 0 A (the boot mode), 1 B, 2 C
  kLanguage,       // the current language (the settings file's) and its block byte
};

struct PageItemSpec {
  int32_t label_row = 0;
  int32_t choices = 0;  // 0: no choices; -1: the 101 percentages
  int32_t help = 0;
  int32_t y = 0;
  SettingStore store = SettingStore::kNone;
  int32_t where = 0;
  int32_t default_choice = 0;
};

// The stored value of a setting in `data` as a choice (-1 when it is out
// of the `choices` range), and a choice into it.
int32_t ReadSetting(const save::sysdata::SysSaveData& data, SettingStore store, int32_t where, int32_t choices);
void WriteSetting(save::sysdata::SysSaveData& data, SettingStore store, int32_t where, int32_t choice);

class COptionTablePage : public COptionCSComponent {
 public:
  // The page reads and writes the settings of `sysdata`.
  COptionTablePage(save::sysdata::SysSaveData& sysdata, int32_t title_row, int32_t height, int32_t guide_row,
                   const PageItemSpec* items, int32_t count);
  void SetDefaults() override;
  void StoreSettings() override;
  void LoadSettings() override;
  void BuildItems() override;
  int32_t Update() override;
  void Draw() override;
  uint32_t GetItemColor(int32_t item, int32_t choice, uint32_t colour) override;
  // The back item's help line when the page is built in input mode 2 (over
  // a rule page); -1 keeps the table's.
  void SetHubBackHelp(int32_t help) { hub_back_help_ = help; }

 protected:
  const PageItemSpec& Spec(int32_t i) const { return items_[static_cast<size_t>(i)]; }
  int32_t Count() const { return count_; }
  int32_t guide_row_;
  save::sysdata::SysSaveData& sysdata_;

 private:
  int32_t title_row_;
  int32_t height_;
  const PageItemSpec* items_;
  int32_t count_;
  int32_t hub_back_help_ = -1;
};

// The sound page: four volumes, a repeating test effect on the effects item
// and, on the voices item, the player's menu voice: once on arrival, and
// again when the voice volume changes after it has ended.
class COptionSound : public COptionTablePage {
 public:
  COptionSound(save::sysdata::SysSaveData& sysdata, int32_t input_mode);
  ~COptionSound() override;
  void BuildItems() override;
  int32_t Update() override;
  // How many times the menu voice was started (tests).
  int32_t VoicePlays() const { return voice_plays_; }

 private:
  int32_t test_counter_ = 0;
  std::unique_ptr<audio::CSoundEffect_Element> voice_;
  int32_t last_cursor_ = -1;
  int32_t last_voice_volume_ = -1;
  int32_t voice_plays_ = 0;
};

// The system page: autosave, the key guide, the button pictures, the second
// keyboard player, the save action (whose messages it shows while
// it runs), the VS screen switches, the boot mode and the language. A
// changed language takes hold at once; leaving the page or deciding on the
// language leaves the options for the language reload. The defaults give
// the storefront's language and write the settings file at once. Its save
// runs through the flow it is built with.
class COptionSystem : public COptionTablePage {
 public:
  COptionSystem(save::sysdata::SysSaveData& sysdata, save::SysDataSaveFlow& save_flow);
  void SetDefaults() override;
  void LoadSettings() override;
  void StoreSettings() override;
  int32_t Update() override;
  void Draw() override;
  // The language shows in the plain colour on the storefront's language,
  // the one the defaults give.
  uint32_t GetItemColor(int32_t item, int32_t choice, uint32_t colour) override;
  // While the save started here runs.
  bool IsFlowRunning() const { return running_ != 0; }

 private:
  save::SysDataSaveFlow& save_flow_;
  int32_t running_ = 0;  // 1 while the save flow runs
};

// The licence page: the licence lines 29 at a time; the direction keys
// scroll (down and up by a line, right and left by a page), decide or
// cancel close it.
class COptionLicense : public COptionCSComponent {
 public:
  static constexpr int32_t kLinesShown = 29;
  void SetDefaults() override {}
  void StoreSettings() override {}
  void LoadSettings() override {}
  void BuildItems() override;
  int32_t Update() override { return UpdateCommon(); }
  void Draw() override;
  bool HookDirection(int32_t direction, int32_t* moved) override;
  bool HookButtons(const input::CPadSnapshot& snapshot, int32_t* out) override;
  void OnCursorMoved(int32_t direction) override;
  uint32_t GetItemColor(int32_t, int32_t, uint32_t colour) override { return colour; }
  int32_t FirstLine() const { return first_line_; }
  // The line count less a page, 0 when it fits.
  static int32_t LastFirstLine();

 private:
  int32_t first_line_ = 0;
  int32_t frame_counter_ = 0;
};

// The display page: the window and screen values of the settings file,
// shown as they are and applied only by decide on one of them (or on the
// defaults): the window's mode, size, sync and antialiasing as a display
// request the page hands back (full-screen mode, resolution, vertical sync,
// antialiasing: the window layer above applies it between frames), the
// brightness, aspect and character quality into the settings at once.
// Moving a value alone changes nothing.
class COptionDisplay : public COptionTablePage {
 public:
  explicit COptionDisplay(save::sysdata::SysSaveData& sysdata);
  void SetDefaults() override;
  void StoreSettings() override {}
  void LoadSettings() override;
  int32_t Update() override;
  // The request the last decide made, once: false when there is none.
  bool TakeRequest(int32_t request[4]);

 private:
  void Apply();
  int32_t request_[4] = {-1, -1, -1, -1};
  bool requested_ = false;
};

inline constexpr int32_t kOptionPageArcade = 13;
inline constexpr int32_t kOptionPageSingle = 14;

// The arcade and single-play rule pages: hubs that open the controller,
// keyboard, sound and message pages over themselves (state 1) and take
// their list back when the page closes (state 0). A hub never closes while
// a page is open over it.
class COptionHub : public COptionTablePage {
 public:
  COptionHub(save::sysdata::SysSaveData& sysdata, bool arcade);
  ~COptionHub() override;
  void BuildItems() override;
  int32_t Update() override;
  void Draw() override;
  // 3 built not yet, 0 the list, 1 a page open over it.
  int32_t State() const { return state_; }
  COptionCSComponent* SubPage() const { return sub_.get(); }
  // The item that opened the page over the hub.
  int32_t SubPageItem() const { return sub_item_; }
  // Set by the arcade page's profile item; the single-player menu that
  // hosts the page shows the character's profile view and clears it.
  bool ProfileViewRequested() const { return profile_view_request_; }
  void ClearProfileViewRequest() { profile_view_request_ = false; }

 private:
  std::unique_ptr<COptionCSComponent> CreateSubPage(int32_t kind);
  void OpenSubPage(int32_t label_row);
  bool arcade_;
  int32_t state_ = 3;
  int32_t sub_item_ = -1;
  bool profile_view_request_ = false;
  std::unique_ptr<COptionCSComponent> sub_;
};

// The page of a kind, on the settings of `sysdata`; null for a kind
// without one. The system page saves through `save_flow`: without one (a
// page opened over another screen, which never asks for it) there is no
// system page.
std::unique_ptr<COptionCSComponent> CreateOptionPage(int32_t kind, save::sysdata::SysSaveData& sysdata,
                                                     save::SysDataSaveFlow* save_flow);

// The first of pads 0..pads-1 whose decide is pushed this frame, -1 none:
// the pad a controller page takes, the proof a keyboard page came from a
// local player.
int32_t DecidePad(int32_t pads);

}  // namespace options
