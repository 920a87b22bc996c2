/*
 * Shows the stored replays as a plain list and starts the chosen one. Entering the scene reads the
 * whole store into memory and builds the text lines from the slot headers; later frames draw those
 * lines and read the pads. A replay's inputs are decoded only when it is chosen, and the versus
 * screen follows only if the playback accepts it.
 */
#include "app/replay_stand_in.h"

#include "app/battle_runner.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/se_manager.h"
#include "battle/battle_finish.h"
#include "battle/replay_file.h"
#include "battle/replay_recorder.h"
#include "core/mode_words.h"
#include "gfx/draw_list.h"
#include "input/pad_input.h"
#include "save/replay_store.h"
#include "scene/glyph_draw.h"
#include "scene/glyph_measure.h"
#include "scene/scene_control.h"
#include "scene/scene_object.h"
#include "scene/sys_window.h"
#include "select/replay_playback.h"
#include "select/select_helpers.h"

namespace app {
namespace {

constexpr uint32_t kBackColour = 0xFF181C28u;
constexpr uint32_t kBandColour = 0xFF303850u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kDim = 0xFF8890A8u;
constexpr int32_t kSeCursor = 150;
constexpr int32_t kSeDecide = 156;
constexpr int32_t kSeCancel = 143;
constexpr int32_t kDirUp = 8, kDirDown = 2;
constexpr int32_t kShownRows = 8;

void Se(int32_t n) { audio::SoundEffectManager().PlayNormal(n); }

void CentredLine(int32_t y, const std::string& text, uint32_t colour) {
  // Half the measured width is taken from the middle of the 1280-wide screen: a text 200 wide
  // starts at x 540.
  const int32_t w = static_cast<int32_t>(scene::MeasureGlyphText(text.c_str(), 100, 100, 0));
  scene::DrawGlyphTextAligned(640 - w / 2, y, text.c_str(), scene::GetGuideIconTexture(), colour, 10, false, 100,
                              100, 0);
}

// Reads the lowest byte first, whatever the machine's own order: 01 02 00 00 gives 513.
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

std::string CharaName(uint32_t chara) {
  // The limit is checked while the number is still unsigned, so a damaged slot's huge value cannot
  // turn into a negative table index.
  const char* name = chara < save::kRepDataCharaLimit ? selection::CharaTable_GetName(static_cast<int32_t>(chara))
                                                      : nullptr;
  return name != nullptr ? name : "?";
}

// "demo_a vs demo_b   won by player 1", from the slot's header alone (the
// list never reads a replay it does not play).
std::string SlotLine(const uint8_t* slot) {
  const uint8_t* p1 = slot + save::kRepDataPlayerAt[0];
  const uint8_t* p2 = slot + save::kRepDataPlayerAt[1];
  // 0 and 1 name players 1 and 2; any other value, negative ones included, reads as no winner.
  const int32_t winner = static_cast<int32_t>(Le32(slot + save::kRepDataWinnerAt));
  const std::string result = winner == 0 || winner == 1 ? "won by player " + std::to_string(winner + 1) : "no winner";
  return CharaName(Le32(p1 + 16)) + " vs " + CharaName(Le32(p2 + 16)) + "   " + result;
}

// "Saved 2026/12/16 17:05".
std::string SlotDate(const uint8_t* slot) {
  const uint8_t* t = slot + save::kRepDataSaveTimeAt;
  char date[48];
  // The remainders hold each field after the year to two digits even when the slot has odd values.
  // The longest result, with a five-digit year, is 23 characters and fits the buffer.
  std::snprintf(date, sizeof date, "Saved %04u/%02u/%02u %02u:%02u", Le16(t), Le16(t + 2) % 100u, Le16(t + 6) % 100u,
                Le16(t + 8) % 100u, Le16(t + 10) % 100u);
  return date;
}

// The list scene. A non-zero scene entry code marks a fresh entry; Update clears it and rebuilds
// everything through Begin, so nothing from an earlier visit is shown.
class ReplayMenuStandIn : public scene::SceneObject {
 public:
  int32_t Update() override {
    if (core::SceneEntryCode != 0) {
      core::SceneEntryCode = 0;
      Begin();
    }
    ++frames_;
    // Drawn before the pads are read, so this call shows the cursor as the previous frame left it.
    Draw();
    input::CPadSnapshot snap;
    // The press that chose the menu may still be held: nothing counts on
    // the screen's first frame.
    if (frames_ <= 1 || !snap.ReadAllPads()) return 1;
    const uint8_t dir = input::DirByte(snap.dir, 1);
    const int32_t count = static_cast<int32_t>(slots_.size());
    if ((dir == kDirUp || dir == kDirDown) && count > 1) {
      // Wraps at both ends. Going up adds count - 1 instead of subtracting 1, which keeps the
      // remainder from going negative: with 5 replays, up from 0 gives 4.
      cursor_ = (cursor_ + (dir == kDirDown ? 1 : count - 1)) % count;
      Se(kSeCursor);
    } else if (snap.IsDecidePushed(1) && count > 0) {
      Se(kSeDecide);
      Play(slots_[static_cast<size_t>(cursor_)]);
    } else if (snap.IsCancelPushed(1)) {
      Se(kSeCancel);
      image_.clear();
      scene::g_SceneControl.ChangeTo(scene::scene_no::kMainMenu);
    }
    return 1;
  }
  void Draw() override {
    gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, kBackColour, kBackColour, kBackColour, kBackColour, 1, 1);
    gfx::DrawColorQuad(nullptr, 0, 150, 1280, 440, kBandColour, kBandColour, kBandColour, kBandColour, 2, 1);
    CentredLine(170, "The replay menu is not built yet: the stored replays, newest first", kWhite);
    if (slots_.empty()) {
      CentredLine(300, message_.empty() ? "No replays are stored." : message_, kWhite);
    } else {
      // Scrolls just far enough to keep the cursor on the last visible row: with the cursor at 10
      // the list starts at 3 and shows 3 to 10.
      const int32_t first = cursor_ < kShownRows ? 0 : cursor_ - kShownRows + 1;
      for (int32_t row = 0; row < kShownRows && first + row < static_cast<int32_t>(slots_.size()); ++row) {
        const int32_t n = first + row;
        const std::string line = (n == cursor_ ? "> " : "  ") + lines_[static_cast<size_t>(n)] + (n == cursor_ ? " <" : "  ");
        CentredLine(220 + 30 * row, line, n == cursor_ ? kWhite : kDim);
      }
      // The chosen replay's date on a line of its own, under the list.
      CentredLine(475, dates_[static_cast<size_t>(cursor_)], kDim);
      if (!message_.empty()) CentredLine(510, message_, kWhite);
    }
    CentredLine(550, slots_.empty() ? "%CANCEL% Back to the main menu" : "%OK% Play   %CANCEL% Back to the main menu",
                kWhite);
  }

 private:
  void Begin() {
    frames_ = 0;
    cursor_ = 0;
    slots_.clear();
    lines_.clear();
    dates_.clear();
    message_.clear();
    std::fprintf(stderr, "scene %d: The replay menu is not built yet; cancel goes back to the main menu\n",
                 static_cast<int>(scene::scene_no::kReplayMenu));
    // A damaged store leaves the list empty, and Draw then shows the message in place of the usual
    // empty text. After any other result the loop below reads every slot, so the image must hold
    // all of them.
    if (save::RepData_ReadStore(&image_, &message_) == save::RepDataRead::kDamaged) {
      std::fprintf(stderr, "%s\n", message_.c_str());
      return;
    }
    // The store keeps its replays in save order: the newest is the last used.
    for (int32_t n = static_cast<int32_t>(save::kRepDataSlots) - 1; n >= 0; --n) {
      const uint8_t* slot = image_.data() + static_cast<size_t>(n) * save::kRepDataSlotBytes;
      if (!save::RepDataSlot_IsUsed(slot)) continue;
      // The three lists grow together, so one cursor position serves them all; slots_ maps it back
      // to the slot's number in the store.
      slots_.push_back(n);
      lines_.push_back(SlotLine(slot));
      dates_.push_back(SlotDate(slot));
    }
  }
  void Play(int32_t n) {
    const uint8_t* slot = image_.data() + static_cast<size_t>(n) * save::kRepDataSlotBytes;
    battle::ReplayHeader header;
    battle::ReplayInputData replay;
    std::string why;
    // The playback is set up only after the slot has been read successfully; whichever step
    // refuses leaves its reason in the same string.
    if (!save::RepData_ReadSlotReplay(slot, &header, &replay, nullptr, &why) ||
        !selection::ReplayPlayback_Setup(header, replay, &why)) {
      // The scene stays open with the image still loaded, so another replay can be chosen. The
      // message remains under the list until another refusal replaces it or the scene is entered
      // again.
      message_ = "This replay cannot be played: " + why + ".";
      std::fprintf(stderr, "%s: stored replay %d is refused: %s\n", save::RepData_FileName().c_str(), n, why.c_str());
      return;
    }
    // The replay has been handed to the playback by now, so the store's bytes are dropped; the
    // next entry reads them again.
    image_.clear();
    scene::g_SceneControl.ChangeTo(scene::scene_no::kVsScreen);
  }

  // The whole store as read on entry; Play finds a slot in it by number times slot size.
  std::vector<uint8_t> image_;
  std::vector<int32_t> slots_;
  std::vector<std::string> lines_;
  std::vector<std::string> dates_;
  std::string message_;
  int32_t cursor_ = 0;
  // Begin sets this to 0 and Update raises it before use, so the entry frame counts as 1 and input
  // starts at 2.
  int32_t frames_ = 0;
};

}  // namespace

void InstallReplayMenuStandIn() {
  // Static, so the registered address stays valid after this function returns. A scene already
  // registered under the number is left in place.
  static ReplayMenuStandIn stand_in;
  if (scene::RegisteredScene(scene::scene_no::kReplayMenu) == nullptr) {
    scene::RegisterScene(scene::scene_no::kReplayMenu, &stand_in);
  }
}

void KeepFinishedReplay() {
  static bool kept = false;
  if (!battle::BtlRound_IsMatchOver()) {
    kept = false;
    return;
  }
  if (kept || !battle::ReplayRec_IsRecording() || !BattleRunOwnsBattle()) return;
  // Set before the save, so one finished match gets one attempt even when it is refused.
  kept = true;
  std::string message;
  int32_t slot = -1;
  if (save::RepData_SaveReplay(battle::Replay_GetHeader(), battle::ReplayRec_GetReplay(),
                               battle::ReplayRec_StoppedForLength(), save::RepData_Now(), &message, &slot)) {
    std::fprintf(stderr, "replay: the match is kept in slot %d of %s\n", static_cast<int>(slot),
                 save::RepData_FileName().c_str());
  } else {
    std::fprintf(stderr, "replay: the match is not kept: %s\n", message.c_str());
  }
}

}  // namespace app
