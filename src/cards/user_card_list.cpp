/*
 * Lets each side pick a saved card, make a new one or play as a guest, then loads the matching
 * profile into that side's save slot. Each frame the update reads the pads and steps both slots'
 * state machines, and the draw shows whatever the slots then hold. The usual path is slide in,
 * list, row chosen, an optional question, apply or guest, slide out, done. The slots live in one
 * shared list; a reset slot takes part only if it is enabled before its next update.
 */
#include "cards/user_card_list.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/save_file.h"
#include "gfx/draw_list.h"
#include "input/pad_input.h"
#include "ranking/member_rank_lists.h"
#include "save/player_result.h"
#include "scene/csv_file.h"
#include "scene/glyph_draw.h"
#include "scene/sys_window.h"

namespace cards {
namespace {

constexpr const char* kUserFolder = "./winsave/userdata";
constexpr const char* kCardPrefix = "_pdata_";
constexpr const char* kTextPath = "System/str_jp/UserCardText.csv";
constexpr size_t kLabelBytes = 32;
// The slide states last longer than the 12-frame ease below, so the panel rests in place, or out
// of sight, until the state ends.
constexpr int32_t kSlideFrames = 30;
constexpr int32_t kPanelEaseFrames = 12;
constexpr int32_t kQuestionAnswerFrom = 30;
constexpr int32_t kAlphaStep = 32;

UserCardList g_list;

// Indexed by the kCardText constants and matched row for row with the csv file, so the order must
// not change.
const char* const kDefaultTexts[kCardTextRows] = {
    "<Guest>",           "<New card>", "PLAYER CARD",     "Choose the card to play with",
    "Make a new card?",  "Card made",  "Card read",       "Playing as a guest",
    "Yes",               "No",         "Another button: play as a guest",
};

struct Texts {
  bool loaded = false;
  std::string rows[kCardTextRows];
};
Texts g_texts;

// Setting strip_frames to 0 also makes the strip text grow in again.
void ClearCounters(UserCardSlot* s) {
  s->choice = 0;
  s->strip_frames = 0;
}

// The done flag stays set until the slot is reset, which keeps a skip request from loading the
// guest profile again.
void Finish(UserCardSlot* s) {
  s->state = kCardDone;
  s->done = 1;
  s->result = kCardResultDone;
}

CPlayerResult& SideProfile(int32_t side) { return save::GetProfileSlot(side).profile; }

// Keeps the cursor in the list (no wrap) and the shown rows round it.
void MoveCursor(UserCardSlot* s, int32_t step) {
  // An empty list gives last = -1; the max keeps the clamp's bounds in order and the cursor at 0.
  const int32_t last = static_cast<int32_t>(s->rows.size()) - 1;
  s->cursor = std::clamp(s->cursor + step, 0, std::max(last, 0));
  if (s->cursor < s->top) s->top = s->cursor;
  // Scrolls just far enough to show the cursor on the bottom row: with 5 rows visible and the
  // cursor at 10, top becomes 6.
  if (s->cursor >= s->top + s->visible) s->top = s->cursor - s->visible + 1;
}

void MakeNewCard(UserCardSlot* s) {
  CPlayerResult& p = SideProfile(s->side);
  // A new card starts from a new block, never from what the slot last held.
  p.local_flag = 0;
  p.side = s->side;
  p.InitNew();
  // The name left here is not empty, so the profile load that follows in kCardApply takes the card
  // path and not the guest one.
  p.user_name = UserCard_UniqueNewName(StampLocalDateTime());
  p.Save();
}

void CardListText(int32_t x, int32_t y, const std::string& text, uint32_t colour, int32_t priority,
                  int32_t x_scale = 100) {
  scene::DrawGlyphTextAligned(x, y, text.c_str(), scene::GetGuideIconTexture(), colour, priority, false, x_scale, 100,
                              0);
}

void CardListQuad(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, int32_t priority) {
  gfx::DrawColorQuad(nullptr, x, y, w, h, colour, colour, colour, colour, priority, 1);
}

uint32_t CardListAlpha(uint32_t colour, int32_t alpha) {
  // Replaces the top byte and keeps the colour: 0xFF3070C0 with alpha 64 gives 0x403070C0. The
  // clamp stops a larger alpha from losing its high bits in the shift.
  return (colour & 0x00FFFFFFu) | static_cast<uint32_t>(std::clamp(alpha, 0, 255)) << 24;
}

// The panel's offset from its place: eased in from the side's screen edge
// over its first frames, the other way while it slides out.
int32_t PanelOffset(const UserCardSlot& s) {
  int32_t t = std::min(s.panel_frames, kPanelEaseFrames);
  if (s.panel_mode == kCardPanelSlidingOut) t = kPanelEaseFrames - t;
  else if (s.panel_mode == kCardPanelShown) t = kPanelEaseFrames;
  // Squaring makes the panel slow down as it nears its place: sliding in, frame 0 is 640 pixels
  // out, frame 6 is 160 and frame 12 is 0.
  const float rest = 1.0f - static_cast<float>(t) / kPanelEaseFrames;
  const int32_t distance = static_cast<int32_t>(rest * rest * 640.0f);
  return s.side == 0 ? -distance : distance;
}

void DrawList(const UserCardSlot& s) {
  const int32_t x = s.side == 0 ? 64 : 768;
  CardListQuad(x, 520, 448, 160, 0x96000000u, 998);
  const int32_t count = static_cast<int32_t>(s.rows.size());
  for (int32_t i = 0; i < s.visible && s.top + i < count; ++i) {
    const int32_t row = s.top + i;
    const UserCardRow& r = s.rows[static_cast<size_t>(row)];
    // The last arm is a temporary, so the whole expression yields a copy; binding it to the const
    // reference keeps it alive for this pass.
    const std::string& label = !r.label.empty() ? r.label : !r.key.empty() ? r.key : std::string("Error.");
    const int32_t y = 530 + 24 * i;
    if (row == s.cursor) {
      CardListQuad(x + 4, y - 2, 440, 24, 0xBC0000FFu, 999);
      char number[32];
      std::snprintf(number, sizeof number, "%d/%d", row + 1, count);
      CardListText(x + 400, y, number, 0xFFFFFFFFu, 1000, 70);
    }
    CardListText(x + 8, y, label, 0xFFFFFFFFu, 1000, 70);
  }
}

void DrawPanel(const UserCardSlot& s) {
  const int32_t x = (s.side == 0 ? 64 : 768) + PanelOffset(s);
  const int32_t y = 400;
  CardListQuad(x, y, 448, 112, 0xD0182838u, 1000);
  CardListQuad(x, y, 448, 28, 0xFF2F5F8Fu, 1001);
  CardListText(x + 12, y + 4, UserCardText(kCardTextTitle), 0xFFFFFFFFu, 1002);
  // The seconds left, two digits.
  char seconds[8];
  // The timer can run past the limit in later states, so the clamp keeps the number from going
  // negative and within two digits.
  std::snprintf(seconds, sizeof seconds, "%02d", std::clamp((kCardTimeLimit - s.timer) / 60, 0, 99));
  CardListText(x + 400, y + 4, seconds, 0xFFFFE060u, 1002);
  // Kinds 1 to 5 pick five consecutive text rows starting at kCardTextStrip; 0 means no strip.
  if (s.strip_kind >= 1 && s.strip_kind <= 5) {
    // The strip grows in over 4 frames and fades from the fifth over 10.
    const int32_t grow = std::min(s.strip_frames + 1, 4);
    const int32_t alpha = s.strip_frames < 4 ? 255 : std::max(255 - (s.strip_frames - 4) * 10, 160);
    CardListText(x + 12, y + 36, UserCardText(kCardTextStrip + s.strip_kind - 1), CardListAlpha(0xFFFFFFFFu, alpha), 1002,
         25 * grow);
  }
  // alpha_select stays 1 once the question has opened, so alpha[1] stays up and the buttons leave
  // with the panel instead of giving way to the hint.
  if (s.state == kCardNewQuestion || s.alpha[1] > 0) {
    // The answer not selected is drawn at a quarter of the alpha, 63 when fully faded in.
    CardListQuad(x + 40, y + 70, 160, 28, CardListAlpha(0xFF3070C0u, s.choice == 0 ? s.alpha[1] : s.alpha[1] / 4), 1001);
    CardListQuad(x + 248, y + 70, 160, 28, CardListAlpha(0xFF3070C0u, s.choice == 1 ? s.alpha[1] : s.alpha[1] / 4), 1001);
    CardListText(x + 100, y + 74, UserCardText(kCardTextYes), 0xFFFFFFFFu, 1002);
    CardListText(x + 310, y + 74, UserCardText(kCardTextNo), 0xFFFFFFFFu, 1002);
  } else {
    // The hint pulses.
    const int32_t pulse = 160 + (s.panel_frames * 6) % 96;
    CardListText(x + 12, y + 74, UserCardText(kCardTextHint), CardListAlpha(0xFFC0D0E0u, pulse), 1002, 80);
  }
}

}  // namespace

UserCardList& GetUserCardList() { return g_list; }

void UserCardList_Construct() {
  for (int32_t side = 0; side < 2; ++side) {
    UserCardSlot& s = g_list.slots[side];
    s = UserCardSlot{};
    // The side must be set before the reset, which copies it to the pad.
    s.side = side;
    UserCardSlot_Reset(&s);
  }
  g_list.busy = 0;
}

// Leaves the side and the rows alone; the rows are rebuilt when the list state is entered. It also
// clears the enabled flag, so enabling has to come after it, or the slot goes straight to done
// without showing a panel.
void UserCardSlot_Reset(UserCardSlot* s) {
  s->pad = s->side;
  s->activity = 0;
  s->done = 0;
  s->enabled = 0;
  s->state = kCardStart;
  s->next_state = kCardStart;
  s->state_frames = 0;
  s->choice = 0;
  s->timer = 0;
  s->result = kCardResultBusy;
  s->panel_mode = kCardPanelHidden;
  s->panel_frames = 0;
  s->alpha_select = 0;
  s->alpha[0] = s->alpha[1] = 0;
  s->strip_kind = 0;
  s->strip_frames = 0;
  s->skip_request = 0;
  s->cursor = 0;
  s->chosen = -1;
  s->top = 0;
  s->visible = kCardVisibleRows;
}

void UserCardList_ResetSlot(int32_t side) {
  if (side == 0 || side == 1) UserCardSlot_Reset(&g_list.slots[side]);
}

void UserCardList_ResetAll() {
  g_list.busy = 0;
  UserCardList_ResetSlot(0);
  UserCardList_ResetSlot(1);
}

bool UserCardList_BothDone() { return g_list.slots[0].done != 0 && g_list.slots[1].done != 0; }

void UserCardSlot_SetEnabled(UserCardSlot* s, int32_t flag) { s->enabled = flag; }

// Goes through kCardTransition, which costs one update but clears the choice and the strip
// counter; a direct assignment to the state does neither.
void UserCardSlot_GoTo(UserCardSlot* s, int32_t state) {
  s->next_state = state;
  s->state = kCardTransition;
}

// Does not touch state_frames, so the new state's first-frame set-up runs only if that count is 0
// at the next update.
void UserCardSlot_SetState(UserCardSlot* s, int32_t state) { s->state = state; }

bool UserCardSlot_HasCardProfile(const UserCardSlot& s) {
  return s.state == kCardDone && SideProfile(s.side).fresh == 0;
}

UserCardInput UserCardInput_ReadPlayer(int32_t player) {
  UserCardInput in;
  input::CPadSnapshot snap;
  if (!snap.ReadPlayerPad(player, 0)) return in;
  const uint8_t pushed = input::DirByte(snap.dir, 1);
  // Only the four straight directions pass; a diagonal leaves the default.
  if (pushed == 2 || pushed == 4 || pushed == 6 || pushed == 8) in.direction = pushed;
  in.decide = snap.IsDecidePushed(1);
  in.any = in.decide || snap.IsAnyPushedButCancel() || snap.IsCancelPushed(1);
  return in;
}

// Advances one slot by one frame. Each case may change the state, and the new one runs from the
// next update on; the counters and fades after the switch run in every state, but a skip returns
// before them.
int32_t UserCardSlot_Update(UserCardSlot* s, const UserCardInput& in) {
  s->result = s->done != 0 ? kCardResultDone : kCardResultBusy;
  const int32_t before = s->state;
  // A skip works from whichever state the slot is in. The chosen row and the name are cleared
  // before the load because either one makes it load a guest.
  if (s->skip_request != 0 && s->done == 0) {
    s->strip_kind = 0;
    s->panel_frames = 0;
    s->alpha_select = 0;
    s->chosen = -1;
    SideProfile(s->side).user_name.clear();
    UserCardSlot_LoadProfile(*s);
    Finish(s);
    s->panel_mode = kCardPanelHidden;
    return s->result;
  }
  // True in the first update of a state, since state_frames returns to 0 whenever the state
  // changes.
  const bool first = s->state_frames == 0;
  s->activity = 0;
  switch (s->state) {
    case kCardStart:
      s->strip_kind = 0;
      ClearCounters(s);
      if (s->enabled != 0) {
        s->state = kCardSlideIn;
        s->alpha_select = 0;
      } else {
        s->state = kCardNotTaking;
      }
      break;
    case kCardSlideIn:
      if (first) {
        s->panel_mode = kCardPanelSlidingIn;
        s->panel_frames = 0;
      }
      if (s->state_frames >= kSlideFrames) {
        s->state = kCardListSetUp;
        s->panel_mode = kCardPanelShown;
        s->panel_frames = 0;
      }
      break;
    case kCardListSetUp:
      s->strip_kind = 0;
      s->state = kCardList;
      break;
    case kCardList: {
      if (first) {
        // The folder is read once per entry, so the chosen index still fits these rows when
        // kCardApply uses it.
        s->rows = UserCardList_BuildRows();
        s->cursor = 0;
        s->top = 0;
        s->visible = kCardVisibleRows;
        s->chosen = -1;
        s->strip_kind = 1;
        s->strip_frames = 0;
      }
      // Directions follow the numeric keypad: 2 and 8 move one row down or up, 6 and 4 a whole
      // page.
      if (in.direction == 2) MoveCursor(s, 1);
      else if (in.direction == 8) MoveCursor(s, -1);
      else if (in.direction == 6) MoveCursor(s, kCardVisibleRows);
      else if (in.direction == 4) MoveCursor(s, -kCardVisibleRows);
      // The time limit wins over a decide pushed in the same frame. Another button counts as
      // playing as a guest only from kCardAnyButtonFrom on, so an early press does nothing.
      if (s->timer >= kCardTimeLimit || (in.any && !in.decide && s->timer >= kCardAnyButtonFrom)) {
        s->chosen = -1;
        UserCardSlot_GoTo(s, kCardGuest);
      } else if (in.decide) {
        s->chosen = s->cursor;
        s->state = kCardRowChosen;
      }
      break;
    }
    case kCardRowChosen:
      if (first) {
        s->strip_kind = 1;
        s->strip_frames = 0;
      }
      if (s->chosen == kCardGuestRow) UserCardSlot_GoTo(s, kCardGuest);
      else if (s->chosen == kCardNewRow) s->state = kCardNewQuestion;
      else s->state = kCardExisting;
      break;
    case kCardExisting: s->state = kCardApply; break;
    case kCardNewQuestion: {
      if (first) {
        s->strip_kind = 0;
        // The question gets the full time limit again, and No is preselected, so running out of
        // time never makes a card.
        s->timer = 0;
        s->choice = 1;
        s->alpha_select = 1;
      }
      if (in.direction == 2 || in.direction == 8) s->choice ^= 1;
      bool answered = in.decide;
      if (s->timer >= kCardTimeLimit) {
        s->choice = 1;
        answered = true;
      }
      // An answer in the first 30 frames is dropped, not remembered, so a press carried over from
      // the list cannot confirm the question. A timeout stays true until it is taken.
      if (answered && s->state_frames >= kQuestionAnswerFrom) {
        if (s->choice == 0) {
          s->strip_kind = 1;
          s->strip_frames = 0;
          UserCardSlot_GoTo(s, kCardApply);
        } else {
          UserCardSlot_GoTo(s, kCardGuest);
        }
      }
      break;
    }
    case kCardNotTaking: Finish(s); break;
    case kCardApply: {
      s->activity = 1;
      const int32_t count = static_cast<int32_t>(s->rows.size());
      // The new-card row has no key, so its name is made here; a later row's key becomes the user
      // name. Both must happen before the load, which reads that name.
      if (s->chosen == kCardNewRow) {
        MakeNewCard(s);
      } else if (s->chosen > kCardNewRow && s->chosen < count) {
        SideProfile(s->side).user_name = s->rows[static_cast<size_t>(s->chosen)].key;
      }
      UserCardSlot_LoadProfile(*s);
      s->state = kCardSlideOut;
      break;
    }
    case kCardGuest:
      s->activity = 1;
      s->chosen = -1;
      SideProfile(s->side).user_name.clear();
      UserCardSlot_LoadProfile(*s);
      s->state = kCardSlideOut;
      break;
    case kCardTransition:
      s->state = s->next_state;
      ClearCounters(s);
      break;
    case kCardSlideOut:
      if (first) {
        s->panel_mode = kCardPanelSlidingOut;
        s->panel_frames = 0;
      }
      if (s->state_frames >= kSlideFrames) {
        s->panel_mode = kCardPanelHidden;
        Finish(s);
      }
      break;
    case kCardDone:
    // An unknown state also reports done, but leaves the done flag as it was.
    default: s->result = kCardResultDone; break;
  }
  // Cross-fades the two alphas: the one alpha_select names rises by 32 a frame, reaching 255 in 8
  // frames, while the other falls.
  const int32_t rise = s->alpha_select & 1;
  s->alpha[rise] = std::min(s->alpha[rise] + kAlphaStep, 255);
  s->alpha[rise ^ 1] = std::max(s->alpha[rise ^ 1] - kAlphaStep, 0);
  ++s->panel_frames;
  ++s->strip_frames;
  if (s->state == before) ++s->state_frames;
  else s->state_frames = 0;
  // The time limit stands still while the panel slides, so the player loses no time to the
  // animation.
  if (s->panel_mode != kCardPanelSlidingIn && s->panel_mode != kCardPanelSlidingOut) ++s->timer;
  return s->result;
}

void UserCardList_UpdateWith(const UserCardInput in[2]) {
  // Starts from the activity of the previous frame and then adds this frame's, so busy stays set
  // for one update after a load.
  g_list.busy = g_list.slots[0].activity != 0 || g_list.slots[1].activity != 0 ? 1 : 0;
  for (int32_t side = 0; side < 2; ++side) {
    UserCardSlot_Update(&g_list.slots[side], in[side]);
    if (g_list.busy == 0) g_list.busy = g_list.slots[side].activity;
  }
}

void UserCardList_Update() {
  UserCardInput in[2];
  for (int32_t side = 0; side < 2; ++side) {
    const int32_t pad = g_list.slots[side].pad;
    // A slot with a negative pad gets empty input but is still stepped, so its time limit still
    // ends the choice.
    if (pad >= 0) in[side] = UserCardInput_ReadPlayer(pad);
  }
  UserCardList_UpdateWith(in);
}

void UserCardList_DrawAll() {
  for (const UserCardSlot& s : g_list.slots) {
    // The list vanishes as soon as a row is chosen, while the panel stays until its slide out
    // ends.
    if (s.state == kCardList) DrawList(s);
    if (s.panel_mode != kCardPanelHidden && s.skip_request == 0) DrawPanel(s);
  }
}

std::vector<UserCardRow> UserCardList_BuildRows() {
  std::vector<UserCardRow> rows(2);
  rows[kCardGuestRow].label = UserCardText(kCardTextGuest);
  rows[kCardNewRow].label = UserCardText(kCardTextNew);
  const std::filesystem::path folder = core::ResolveSavePath(kUserFolder);
  std::vector<std::string> stems;
  std::error_code error;
  // An error ends the walk without throwing; with an unreadable folder the list still offers the
  // guest and new-card rows.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->is_directory(error)) continue;
    const std::filesystem::path& path = it->path();
    const std::string stem = path.stem().string();
    if (path.extension() != ".dat" || stem.rfind(kCardPrefix, 0) != 0) continue;
    if (!IsUsableUserName(stem)) continue;
    stems.push_back(stem);
  }
  // Directory order is unspecified, so sorting gives the rows a stable order.
  std::sort(stems.begin(), stems.end());
  for (const std::string& stem : stems) {
    UserCardRow row;
    row.key = stem;
    std::string name;
    if (ReadUserCardName(stem, &name)) row.label = name.substr(0, kLabelBytes);
    // A card whose name is empty or cannot be read is still listed, under its file stem.
    if (row.label.empty()) row.label = stem;
    rows.push_back(row);
  }
  return rows;
}

std::string UserCard_NewName(const std::string& stamp14) {
  if (stamp14.size() != 14) return kCardPrefix;
  // Drops the first two digits of the stamp: "12345678901234" gives "_pdata_345678901234". The
  // prefix is what the row builder looks for, so the new card turns up in later lists.
  return kCardPrefix + stamp14.substr(2);
}

std::string UserCard_UniqueNewName(const std::string& stamp14) {
  const std::string base = UserCard_NewName(stamp14);
  std::string name = base;
  for (int32_t n = 2; n < 1000; ++n) {
    const std::string host = core::ResolveSavePath(std::string(kUserFolder) + "/" + name + ".dat");
    std::error_code error;
    if (!std::filesystem::exists(host, error)) break;
    // The number is added to the base and not to the previous try, giving base_2, then base_3.
    name = base + "_" + std::to_string(n);
  }
  return name;
}

void UserCardSlot_LoadProfile(const UserCardSlot& s) {
  CPlayerResult& p = SideProfile(s.side);
  // The chosen row and the user name must both be set before this call; an empty name means guest
  // whatever the row.
  const bool guest = s.chosen < 0 || s.chosen == kCardGuestRow || p.user_name.empty();
  p.local_flag = 0;
  p.side = s.side;
  p.Begin(guest ? 1 : 0);
  p.guest = guest ? 1 : 0;
  // Each rated character's run-time word points at its first open entry of
  // the member-card ranking lists.
  for (int32_t c = 0; c < CPlayerResult::kCharas; ++c)
    p.runtime_words[c] = p.GetRating(c) != 0 ? ranking::RankingList_FirstOpenEntry(c) : -1;
}

void UserCardText_Load() {
  // The built-in words go in first, so a missing file, a short one or an empty cell leaves them in
  // place.
  for (int32_t i = 0; i < kCardTextRows; ++i) g_texts.rows[i] = kDefaultTexts[i];
  // Set before the file is read, so a failed read is not tried again at each text lookup.
  g_texts.loaded = true;
  scene::CCsvFile file;
  if (!file.Load(kTextPath)) {
    std::fprintf(stderr, "user cards: %s could not be read; the built-in words are used\n", kTextPath);
    return;
  }
  const uint32_t count = std::min<uint32_t>(file.GetRowCount(), kCardTextRows);
  for (uint32_t i = 0; i < count; ++i) {
    const char* cell = file.GetCell(i, 0);
    if (cell != nullptr && *cell != '\0') g_texts.rows[i] = cell;
  }
}

const std::string& UserCardText(int32_t row) {
  if (!g_texts.loaded) UserCardText_Load();
  static const std::string empty;
  // A row out of range gives a shared empty string, so the returned reference is valid for any
  // number.
  return row >= 0 && row < kCardTextRows ? g_texts.rows[row] : empty;
}

void Profile_CountPlayTimeBand(int32_t side) {
  CPlayerResult& p = SideProfile(side);
  if (p.active != 0) p.CountTimeOfDayPlay();
}

// Slot 0 is the local profile, 1 and 2 are the sides. The result is 1 even for another number,
// which saves nothing, so it does not tell whether a save took place.
int32_t SaveProfileSlot(int32_t n) {
  if (n == 0) PlayerResult_GetLocal().Save();
  else if (n == 1 || n == 2) SideProfile(n - 1).Save();
  return 1;
}

}  // namespace cards
