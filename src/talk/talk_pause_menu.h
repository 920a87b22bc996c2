// src/talk (namespace talk): the talk's pause menu.
//
// A dimmed window over the talk with a column of items (back to the talk,
// the log, hiding the windows, the option pages, leaving); an item may ask
// for a yes/no confirmation first, and may carry a row of choices that left
// and right step through. The controller fills the items when a talk loads,
// opens the menu on the start key, feeds it the keys, reacts to what was
// chosen and draws it. Game thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scene/scene_dlg.h"

namespace talk {

// The "normal_se" sounds of the talk's menus.
inline constexpr int32_t kTalkSeMove = 150;
inline constexpr int32_t kTalkSeDecide = 156;
inline constexpr int32_t kTalkSeCancel = 143;
// The gallery's talk scene: its talks have no menus.
inline constexpr int32_t kTalkGalleryScene = 43;

inline constexpr const char* kTalkPauseHelpTextPath = "System/str_jp/TalkModePauseMenuHelpText.csv";
inline constexpr int32_t kTalkPauseHelpTexts = 32;

struct TalkPauseMenuItem {
  int32_t id = 0;
  std::string label;
  uint8_t needsConfirmation = 0;
  std::string confirmationText;
  std::string keyGuideText;
  uint8_t disabled = 0;
  // Choosing the item closes the menu with the fade (0: it vanishes at once).
  uint8_t fadesOut = 0;
  std::vector<std::string> choices;
  int32_t currentChoice = 0;
};

// The help texts below the window: row i is the help of the item whose id is
// i (by id, not by place: the story's menu and the others' hold different
// items, and a text by place would describe its neighbour in one of them);
// a missing file or row leaves the rest without one.
struct TalkPauseHelpTexts {
  std::vector<std::string> texts;  // up to 32, in row order
};
// Reads the help-text file (any thread: it touches only `out`).
void ReadTalkPauseHelpTexts(TalkPauseHelpTexts* out);

// Text in the current bitmap font at a given height (the guide font when no
// bitmap font is loaded); answers its width. A negative priority measures
// only.
int32_t DrawTalkFontText(int32_t x, int32_t y, const std::string& text, int32_t height, uint32_t colour,
                         int32_t priority);

class CTalkModePauseMenu {
 public:
  enum Result : int32_t { kResultNone = 0, kResultChosen = 1, kResultCancelled = 2 };
  enum State : int32_t { kClosed = 0, kOpening = 1, kOpen = 2, kClosing = 3, kClosedAfterUse = 4 };

  CTalkModePauseMenu();
  virtual ~CTalkModePauseMenu();
  CTalkModePauseMenu(const CTalkModePauseMenu&) = delete;
  CTalkModePauseMenu& operator=(const CTalkModePauseMenu&) = delete;

  void ClearItems();
  // Answers the new item's index.
  int32_t AddItem(int32_t id, const char* label, bool needs_confirmation, const char* confirmation_text,
                  const char* key_guide_text, bool fades_out);
  void SetHelpTexts(TalkPauseHelpTexts&& texts) { helpTexts_ = std::move(texts.texts); }
  void LoadHelpTexts();
  void Reset();
  void Update();
  void CursorUp();
  void CursorDown();
  void NextChoice(bool clamp);
  void PrevChoice(bool clamp);
  void Decide();
  void Cancel();
  void Draw(bool show_items);

  int32_t ItemCount() const { return static_cast<int32_t>(items.size()); }
  const TalkPauseMenuItem* CurrentItem() const;
  // The help of the item with that id, or null.
  const std::string* HelpText(int32_t id) const;
  // The help of the item under the cursor, or null.
  const std::string* CurrentHelpText() const;

  int32_t result = kResultNone;
  int32_t state = kClosed;
  uint8_t visible = 0;
  uint8_t busy = 0;
  uint8_t finished = 0;
  float alpha = 0.0f;
  int32_t cursor = 0;
  std::vector<std::unique_ptr<TalkPauseMenuItem>> items;
  scene::CSceneMessageDlg dialog;
  scene::CSelectCursor selectCursor;
  // The "normal_se" sounds the menu played, in order (tests read them).
  std::vector<int32_t> playedSounds;

 private:
  void PlaySe(int32_t number);
  std::vector<std::string> helpTexts_;
};

}  // namespace talk
