// Public header of src/scene (namespace scene).
// Modal dialogs: the polymorphic base of every modal dialog and menu, and
// the general message box.
//
// A screen opens a CSceneMessageDlg by kind (0 accept/cancel, 1 yes/no,
// 2 OK, 3 a message that cancel closes, 4 a message that input cannot
// close, 5 caller-supplied choices), adds its message lines, says which
// pads may answer, starts the opening, then calls Update and Draw once per
// frame. Once the dialog is back to idle (state 0) the owner reads result
// (1 negative, 2 positive) and answer (the choice id that ended it).
//
// The dialog fades in and out over 8 frames, may count down to an
// automatic answer (600 frames by default, then an 8-frame hold before the
// close), plays the "normal_se" system sounds and, while open, may hold a
// level of the input-lock stack so that readers below it see no pads.
#pragma once

#include <cstdint>

#include "scene/scene_menu.h"
#include "scene/select_cursor.h"
#include "scene/sys_window.h"

namespace gfx {
class CReplaceWordListBase;
}

namespace scene {

// Base of every modal dialog and menu. It carries nothing but the virtual
// destructor: each dialog keeps its own state.
class CSceneDlgBase {
 public:
  virtual ~CSceneDlgBase() = default;
};

// The "normal_se" system sounds of menus and dialogs.
enum : int32_t {
  kSeCursorMove = 150,
  kSeDecide = 156,
  kSeCancel = 143,  // cancel and refusal
  kSeSystem = 151,
};
void PlayCursorMoveSe();
void PlayDecideSe();
void PlayCancelSe();
void PlaySystemSe();

// Dialog kinds and states.
enum : int32_t {
  kDlgAcceptCancel = 0,
  kDlgYesNo = 1,
  kDlgOk = 2,
  kDlgClosableMessage = 3,
  kDlgMessageOnly = 4,
  kDlgCustomChoices = 5,
};
enum : int32_t { kDlgIdle = 0, kDlgOpening = 1, kDlgOpen = 2, kDlgClosing = 3, kDlgFinishRequest = 4 };
// Results.
enum : int32_t { kDlgResultNone = 0, kDlgResultNegative = 1, kDlgResultPositive = 2 };

class CSceneMessageDlg;

struct MessageDlgAutoClose {
  uint8_t enabled = 0;
  int32_t timer = 600;  // frames left
  int32_t hold = 8;     // frames the close waits after an automatic answer
  int32_t action = 0;   // 0 acts as decide, 1 as cancel
  int32_t choice = -1;  // choice index selected when it fires, -1 keeps the current one
};

// Input of one dialog frame: which pads are asked, and what they did.
struct SceneDlgInputRecord {
  int32_t input_mode = 0;  // 0 pads of the mask, 1 players 1 and 2, 2 the controlling pad
  int32_t pad_mask = 0;
  int32_t reader_level = 0;
  int32_t direction = 0;  // numpad direction entered (with key repeat), 0 none
  uint8_t decide = 0;
  uint8_t cancel = 0;
  uint8_t other = 0;  // any other button pushed
};
// Fills the outputs from the pads the record names.
void SceneDlgInput_Poll(SceneDlgInputRecord* record);

// The word list AddMessage replaces "<key>" words through (set once at
// start-up; null: no replacement).
void SetDialogWordReplaceList(gfx::CReplaceWordListBase* list);
gfx::CReplaceWordListBase* GetDialogWordReplaceList();

// Layout helpers of Draw (single precision, truncating toward zero).
int32_t DlgEaseOut(int32_t v, float t);
int32_t DlgLerp(int32_t a, int32_t b, float t);

class CSceneMessageDlg : public CSceneDlgBase {
 public:
  CSceneMessageDlg();
  ~CSceneMessageDlg() override;
  CSceneMessageDlg(const CSceneMessageDlg&) = delete;
  CSceneMessageDlg& operator=(const CSceneMessageDlg&) = delete;

  // Re-initialises the dialog for a kind (its own choices for kinds 0..2)
  // and a layout (0 keeps the kind's). The pad mask is cleared: the owner
  // must say which pads answer. Always 1.
  int32_t Open(int32_t kind, int32_t layout);
  // Starts the 8-frame opening with cursor kind 0. Always 1.
  int32_t BeginOpen();
  // Message text through the word list, split into lines at CR/LF runs;
  // font -1 = the default font.
  void AddMessage(const char* text, int32_t font);
  // One message line as it stands.
  void AddMessageLine(const char* text, int32_t font);
  void AddChoice(const char* text, const char* second_text, int32_t id, int32_t enabled);
  // Puts the cursor on the first choice with that id; answers the selected
  // index (unchanged when no choice has it).
  int32_t SelectById(int32_t id);
  // mode: 0 pads of the mask, 1 the players' pads, 2 the controlling pad;
  // pad < 0 clears the mask, else adds that pad.
  void SetInputSource(int32_t mode, int32_t pad);
  // The key-guide line instead of the kind's one (at most 255 bytes kept).
  void CopyText(const char* text);
  void SetAutoClose(const MessageDlgAutoClose& block);
  void SetInputDelay60() { input_delay = 60; }
  // Takes a level of the input-lock stack while the dialog holds none. The
  // level is held (the dialog reads its pads at it) even when a full stack
  // refused the push; only a pushed entry is removed again on release.
  void AcquireInputLock(int32_t level);
  void ReleaseInputLock();
  // Hides, frees lines and choices, releases the lock, resets auto-close.
  void Reset();
  // immediate: ends at once (refused when idle). Otherwise starts the
  // faded close (only while open). Answers whether it did.
  bool Close(bool immediate);
  int32_t Update();
  int32_t Draw();
  // The window pieces Draw queues behind the texts, appended to out
  // (nothing while faded out).
  void BuildWindow(SysWindowPieces* out) const;
  // Ends at once with the result the answer gives.
  void Finish();
  // The faded close without the state check.
  void BeginClose();
  void SetKeepVisible(int32_t flag) { keep_visible = static_cast<uint8_t>(flag); }
  void SetOwnerFlagA() { owner_flag_a = 1; }
  void SetOwnerFlagB() { owner_flag_b = 1; }
  void SetPriority(int32_t p) { priority = second_priority = p; }

  bool IsIdle() const { return state == kDlgIdle; }
  int32_t ChoiceCount() const { return choices.Count(); }
  int32_t MessageLineCount() const { return lines.Count(); }
  // The key-guide line Draw shows (empty when none).
  void BuildGuideText(char out[256]) const;

  CSelectCursor cursor;
  MessageDlgAutoClose auto_close;
  int32_t kind = kDlgAcceptCancel;
  int32_t layout = 2;  // 1 compact centred window, 2 wide layout
  int32_t input_mode = 0;
  int32_t pad_mask = 1;
  int32_t priority = 999;  // window frame and cursor; texts at priority + 1
  int32_t second_priority = 999;
  int32_t lock_level = -1;  // held input-lock level, -1 none
  int32_t alpha_mode = 0;   // 1: published alpha follows the fade
  int32_t published_alpha = 0;
  int32_t selected = 0;
  int32_t sound_muted = 0;
  int32_t shown = 0;
  int32_t no_guide = 0;
  int32_t fade_alpha = 0;
  int32_t owner_flag_a = 0;
  int32_t open_fraction = 0;  // 255 - 255 x frame / 8 while opening and closing
  int32_t answer = 0;
  int32_t result = kDlgResultNone;
  int32_t state = kDlgIdle;
  int32_t cancel_jump_pending = 0;
  int32_t frame_counter = 0;
  int32_t close_requested = 0;
  int32_t active_frames = 0;
  int32_t cancel_allowed = 1;
  int32_t input_delay = 0;
  int32_t owner_flag_b = 0;
  uint8_t keep_visible = 0;
  int32_t cancelled = 0;
  CSceneMenuList lines;
  CSceneMenuList choices;
  int32_t cancel_choice = -1;
  char guide_override[256] = {};

 private:
  // Whether the held level is an entry this dialog put on the stack.
  bool lock_pushed_ = false;

  void InputStep();
  // state 3, counter 0, shown 0.
  void StartClose();
  // The result a completed close gives.
  int32_t CompletedResult() const;
  bool HasChoiceId(int32_t id) const { return choices.FindById(id) >= 0; }
  void PlaySe(int32_t se) const;
};

// ---- The dialogs that live for the whole process ----

// The general-purpose dialog (options screens).
CSceneMessageDlg& GetGeneralMessageDialog();
// The point-gain notice's dialog.
CSceneMessageDlg& GetPointGainDialog();
// The runtime core's shared system-message dialog (made on the heap at
// first use, deleted by ReleaseGlobalDialogs).
CSceneMessageDlg& GetSystemMessageDlg();
// The save-data layer's dialog: created on the heap by CreateSaveDialog,
// drawn over a black screen while saving; null until created.
CSceneMessageDlg* CreateSaveDialog();
CSceneMessageDlg* GetSaveDialog();
void DeleteSaveDialog();
// Shutdown: deletes the heap dialogs and resets the static ones.
void ReleaseGlobalDialogs();

// Start-up wiring: the dialogs replace words through the global word list.
void InstallDialogServices();

}  // namespace scene
