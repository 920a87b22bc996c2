/*
 * Asks where to go after an online set and leaves the answer in a record that outlives the menu.
 * BuildItems fills the rows, Start begins the fade-in, and Step and Draw then run each frame until
 * the state is done. Step writes the request only after the fade-out. The training row also
 * depends on the hand-over record, which other code fills through NetExitTraining.
 */
#include "menus/vs_net_exit_menu.h"

#include <algorithm>

#include "battle/data/chara_table.h"
#include "gfx/bmfont.h"
#include "input/pad_input.h"
#include "menus/vs_record_text.h"
#include "save/sys_save_data.h"
#include "scene/scene_dlg.h"
#include "scene/sys_window.h"

namespace menus {
namespace {

// A fade takes nine steps either way: eight of them cover 248, and the ninth passes the limit and
// is clamped in Step.
constexpr int32_t kAlphaStep = 31;
constexpr int32_t kPriority = 900;
constexpr int32_t kCentreX = 640, kCentreY = 360, kWidth = 580, kHeight = 120;
constexpr int32_t kItemX = 360, kItemY = 305, kCursorY = 316, kRowHeight = 30;
constexpr uint32_t kWhite = 0xFFFFFFFFu, kGrey = 0xFF808080u;
constexpr uint8_t kDirUp = 8, kDirDown = 2;
// The saved unlock flags a fighter's slot is read from (the first row).
constexpr int32_t kUnlockRowFlags = 4;

struct ItemText {
  const char* text;
  const char* help;
};
// Row number and item id are the same here: BuildItems passes the index as the id, and Step and
// Draw hand the row to IsItemEnabled. The order must follow the kNetExitItem constants.
constexpr ItemText kItems[] = {
    {"VS_EXIT_RETURN", "VS_EXIT_RETURN_INFO"},
    {"VS_EXIT_REPLAY", "VS_EXIT_REPLAY_INFO"},
    {"VS_EXIT_TRAINING", "VS_EXIT_TRAINING_INFO"},
};
constexpr ItemText kEndRanked = {"VS_EXIT_END_RANKED_MATCH", "VS_EXIT_END_RANKED_MATCH_INFO"};
constexpr ItemText kEndCasual = {"VS_EXIT_END_CASUAL_MATCH", "VS_EXIT_END_CASUAL_MATCH_INFO"};

NetExitReturnRequest g_return;
NetTrainingHandOver g_training;

// The table check comes first, so the unlock lookup only sees fighters the table accepts.
bool PlayableOffline(int32_t chara) {
  if (!battle::BtlCharaTbl_IsUsable(chara)) return false;
  const uint8_t* flags = save::sysdata::UnlockFlag(0);
  return battle::BtlCharaTbl_IsUnlocked(chara, flags, kUnlockRowFlags);
}

}  // namespace

NetExitReturnRequest& NetExitReturn() { return g_return; }
NetTrainingHandOver& NetExitTraining() { return g_training; }
// Assigns in place, so references handed out earlier still point at the live records.
void ResetNetExitRecords() {
  g_return = NetExitReturnRequest{};
  g_training = NetTrainingHandOver{};
}

CVsNetExitMenu::~CVsNetExitMenu() {
  cursor.Finalize();
  items.Release();
}

// Puts the cursor back on the first row, which Start does not do, so call this before Start on
// each opening.
void CVsNetExitMenu::BuildItems(bool is_ranked) {
  ranked = is_ranked ? 1 : 0;
  items.Clear();
  auto add = [this](const ItemText& t, int32_t kind) {
    scene::CSceneMenuItem tmpl;
    tmpl.SetText(VsText(t.text));
    tmpl.SetSecondText(VsText(t.help));
    tmpl.SetId(kind);
    items.AddItem(tmpl);
  };
  for (int32_t i = 0; i < 3; ++i) add(kItems[i], i);
  add(is_ranked ? kEndRanked : kEndCasual, kNetExitItemEnd);
  cursor.SetKind(1);
  cursor_index = 0;
}

// Before this call Step only counts frames and Draw shows nothing.
void CVsNetExitMenu::Start(int32_t side) {
  local_side = side;
  alpha = 0;
  frames = 0;
  state = kFadingIn;
}

// Reads the hand-over record on each call, so a change to it shows at once in both the row's
// colour and what a press does.
bool CVsNetExitMenu::IsItemEnabled(int32_t item) const {
  if (item != kNetExitItemTraining) return true;
  const NetTrainingHandOver& t = g_training;
  return t.valid != 0 && PlayableOffline(t.chara[0]) && PlayableOffline(t.chara[1]);
}

void CVsNetExitMenu::Step() {
  ++frames;
  switch (state) {
    case kFadingIn:
      alpha += kAlphaStep;
      if (alpha >= 255) {
        alpha = 255;
        state = kSelecting;
      }
      break;
    case kSelecting: {
      input::CPadSnapshot snap;
      const bool read = local_side >= 0 ? snap.ReadPlayerPad(local_side, 0) : snap.ReadAllPads();
      if (!read) break;
      // A press on a disabled training row is ignored without a sound, and the direction is still
      // read in the same frame.
      if (snap.IsDecidePushed(1) && IsItemEnabled(cursor_index)) {
        scene::PlayDecideSe();
        state = kFadingOut;
        break;
      }
      const int32_t count = items.Count();
      const uint8_t dir = input::DirByte(snap.dir, 1);
      if (count > 1 && (dir == kDirUp || dir == kDirDown)) {
        // Wraps at both ends: with four rows, up from row 0 gives (0 + 3) % 4 = 3.
        cursor_index = (cursor_index + (dir == kDirDown ? 1 : count - 1)) % count;
        scene::PlayCursorMoveSe();
      }
      break;
    }
    case kFadingOut:
      alpha -= kAlphaStep;
      if (alpha <= 0) {
        alpha = 0;
        // The cursor cannot move during the fade-out, so this is still the row that was picked.
        // With no item there, the request falls back to waiting for a match.
        const scene::CSceneMenuItem* item = items.At(cursor_index);
        g_return.kind = item != nullptr ? item->GetId() : kNetExitItemReturn;
        g_return.word_a = -1;
        g_return.word_b = 0;
        g_return.ranked = ranked;
        g_return.pending = 1;
        state = kDone;
      }
      break;
    default:
      break;
  }
}

void CVsNetExitMenu::Draw() {
  if (state == kIdle || state == kDone) return;
  scene::CSceneWindowFrame window;
  window.centre_x = kCentreX;
  window.centre_y = kCentreY;
  window.width = kWidth;
  window.height = kHeight;
  window.open = static_cast<float>(std::clamp(alpha, 0, 255)) / 255.0f;
  window.colour = kWhite;
  window.priority = kPriority;
  window.DrawTitled();
  // Both fades show the bare window; rows, cursor and guide line belong to the selection alone.
  if (state != kSelecting) return;
  if (gfx::CBMFont* font = gfx::GetBMFont(0)) {
    // The scale belongs to the font itself, so it is saved and put back to leave other text drawn
    // with this font unchanged.
    const int32_t sx = font->draw_scale_x, sy = font->draw_scale_y;
    font->draw_scale_x = font->draw_scale_y = 100;
    for (int32_t i = 0; i < items.Count(); ++i) {
      const char* text = items.At(i)->GetText();
      if (text == nullptr) continue;
      font->DrawText(nullptr, kItemX, kItemY + kRowHeight * i, text, IsItemEnabled(i) ? kWhite : kGrey, kPriority + 2);
    }
    font->draw_scale_x = sx;
    font->draw_scale_y = sy;
  }
  cursor.visible = 1;
  cursor.x = kCentreX;
  cursor.y = kCursorY + kRowHeight * cursor_index;
  cursor.alpha = 255;
  cursor.priority = kPriority + 1;
  // The cursor's animation advances here and not in Step, so its speed follows the number of Draw
  // calls.
  cursor.Update();
  cursor.Render();
  scene::DrawGuideLineRight(688, VsText("VS_EXIT_KEY_GUID"), kWhite, kPriority, frames);
}

}  // namespace menus
