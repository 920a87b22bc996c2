/*
 * Runs the choice that follows a versus match, from building the rows to the result the owner
 * reads. Init resets the sides; the owner then marks sides without a part, fills records and
 * no_rematch, opens the menu and calls Update and Draw each frame. Update steps both sides' state
 * machines, then turns their combined decision into a closing animation or a leave question. Draw
 * works from the alpha, cursor and decided values the update left. A side's final_result carries
 * its answer as well as the -1 for taking no part, and it outlives Close.
 */
#include "menus/vs_end_menu.h"

#include <algorithm>
#include <cstdio>

#include "gfx/bmfont.h"
#include "gfx/draw_list.h"
#include "menus/vs_record_text.h"
#include "scene/glyph_draw.h"
#include "scene/sys_window.h"

namespace menus {
namespace {

// Fade and alpha run at slightly different speeds: fade reaches 255 on frame 8, while alpha in
// steps of 31 stands at 248 by then and needs a ninth.
constexpr int32_t kEndOpenFrames = 8;
constexpr int32_t kEndAlphaStep = 31;
constexpr int32_t kEndInputHoldOff = 30;  // frames of a selection before input counts
constexpr int32_t kEndNetTimeout = 10800;
// A side goes from opening to selecting by itself and to decided on a choice. There it waits until
// the menu closes as a whole, or until a refused leave question puts it back to selecting.
constexpr int32_t kEndStateIdle = 0, kEndStateOpening = 2, kEndStateSelecting = 3, kEndStateDecided = 4, kEndStateClosing = 5,
                  kEndStateClosing2 = 6, kEndStateCloseNext = 7, kEndStateGiveUp = 8;
constexpr uint8_t kEndDirUp = 8, kEndDirDown = 2;

struct EndItemText {
  const char* text;
  const char* help;
  int32_t id;
};
constexpr EndItemText kEndOfflineItems[] = {
    {"VS_ONCEAGAIN", "VS_ONCEAGAIN_INFO", kVsEndOnceAgain},
    {"VS_RET_CHARASEL", "VS_RET_CHARASEL_INFO", kVsEndCharaSelect},
    {"VS_RET_MAINMENU", "VS_RET_MAINMENU_INFO", kVsEndLeave},
};

// The clamp comes before the shift, as a value outside 0 to 255 would give wrong alpha bits. Alpha
// 255 on 0x303030 gives 0xFF303030.
uint32_t EndWithAlpha(uint32_t rgb, int32_t a) { return static_cast<uint32_t>(std::clamp(a, 0, 255)) << 24 | (rgb & 0xFFFFFFu); }

void EndText(int32_t x, int32_t y, const char* text, uint32_t colour, int32_t priority) {
  if (gfx::CBMFont* font = gfx::GetBMFont(-1)) font->DrawText(nullptr, x, y, text, colour, priority);
}

// A quadratic ease-out in thousandths, so the window opens fast and settles slowly: alpha 0 gives
// 0, 127 gives 748 and 255 gives 1000.
int32_t EndOpenFactorOf(int32_t alpha) {
  const float r = 1.0f - static_cast<float>(alpha) / 255.0f;
  return static_cast<int32_t>((1.0f - r * r) * 1000.0f);
}

}  // namespace

CVsEndMenu::CVsEndMenu() { Init(kVsEndKindDefault); }

CVsEndMenu::~CVsEndMenu() {
  Close();
  FreeResultPicture();
}

// Replaces both side records, which also wipes a mark set by SetNoPart, so that call has to come
// afterwards.
void CVsEndMenu::Init(int32_t k) {
  kind = k;
  for (int32_t i = 0; i < 2; ++i) {
    VsEndMenuSide& s = sides[i];
    s = VsEndMenuSide{};
    s.side = i;
    s.kind = k;
    if (i == 1 && k < kVsEndKindOffline) s.final_result = -1;
  }
}

// Open leaves final_result alone, so a mark set before it still holds.
void CVsEndMenu::SetNoPart(int32_t side) { sides[side & 1].final_result = -1; }

// Row number and item id are separate: in the two-row matchmaking menu, row 1 carries id 2. Code
// that acts on a row therefore goes through ItemId.
void CVsEndMenu::BuildItems() {
  items.Clear();
  auto add = [this](const char* text, const char* help, int32_t id) {
    scene::CSceneMenuItem tmpl;
    tmpl.SetText(VsText(text));
    tmpl.SetSecondText(VsText(help));
    tmpl.SetId(id);
    items.AddItem(tmpl);
  };
  switch (kind) {
    case kVsEndKindNoChoice:
    case kVsEndKindRoomNoChoice:
      break;
    case kVsEndKindMatchmaking: {
      // Once either side has two wins, the rematch row gives way to one with the character select
      // code, so the records must be filled before Open. Wins of 2 and 0 swap the row; 1 and 1
      // keep the rematch.
      const bool two_wins = std::max(records[0].wins, 0) >= 2 || std::max(records[1].wins, 0) >= 2;
      if (two_wins) {
        add("VS_WANT_PLAYERMATCH", "VS_WANT_PLAYERMATCH_INFO", kVsEndCharaSelect);
      } else {
        add("VS_ONCEAGAIN", "VS_ONCEAGAIN_INFO", kVsEndOnceAgain);
      }
      add("VS_END_RANKMATCH", "VS_END_RANKMATCH_INFO", kVsEndLeave);
      break;
    }
    case kVsEndKindRoom:
      add("VS_ONCEAGAIN", "VS_ONCEAGAIN_INFO", kVsEndOnceAgain);
      add("VS_RET_NETWORKROOM", "VS_RET_NETWORKROOM_INFO", kVsEndLeave);
      break;
    default:
      for (const EndItemText& t : kEndOfflineItems) add(t.text, t.help, t.id);
      break;
  }
  items_built = 1;
}

// The items are built first because the cursor check needs their count. With no_rematch set the
// cursor starts on row 1, past the greyed rematch; in a kind without items it falls back to 0. Set
// no_rematch before this call.
void CVsEndMenu::Open() {
  active = 0;
  items.Clear();
  items_built = 0;
  BuildItems();
  for (VsEndMenuSide& s : sides) {
    s.state = kEndStateOpening;
    s.frame = 0;
    s.cursor = no_rematch != 0 ? 1 : 0;
    if (s.cursor >= items.Count()) s.cursor = 0;
  }
  active = 1;
  input_enabled = 1;
  for (scene::CSelectCursor& c : cursors) c.SetKind(0);
}

// The side records are left as they are, so the owner can still read the outcome after Update has
// closed the menu. The result picture stays loaded too.
void CVsEndMenu::Close() {
  confirmation.reset();
  items.Clear();
  for (scene::CSelectCursor& c : cursors) c.Finalize();
  active = 0;
  items_built = 0;
}

// A row without an item gives -1, which Decide turns away.
int32_t CVsEndMenu::ItemId(int32_t index) const {
  const scene::CSceneMenuItem* item = items.At(index);
  return item != nullptr ? item->GetId() : -1;
}

int32_t CVsEndMenu::IndexOfId(int32_t id) const { return items.FindById(id); }

// False means no pad could be read, and Select then leaves the side as it is. With all_pads set
// both sides read the same pads, so one press can decide for both.
bool CVsEndMenu::ReadSidePads(const VsEndMenuSide& s, input::CPadSnapshot* snap) const {
  if (all_pads != 0) return snap->ReadAllPads();
  if (kind >= kVsEndKindOffline) return snap->ReadPlayerPad(s.side, 0);
  // The kinds without columns listen to both players.
  input::CPadSnapshot other;
  // Both reads are stored before they are tested, since an || over the calls would skip player 1
  // whenever player 0 answered. Buttons are merged, but player 1's direction counts only when
  // player 0's pad could not be read.
  const bool a = snap->ReadPlayerPad(0, 0);
  const bool b = other.ReadPlayerPad(1, 0);
  if (b) {
    for (int32_t i = 0; i < input::kPadButtons; ++i) snap->buttons[i] |= other.buttons[i];
    if (!a) snap->dir = other.dir;
  }
  return a || b;
}

// Parks the side in the decided state, which UpdateSide leaves untouched; LeaveStep or CloseStep
// moves it on later.
void CVsEndMenu::Decide(VsEndMenuSide& s, int32_t code) {
  // A rematch the win limit has taken away, and codes the menu does not
  // know, decide nothing.
  if (code == kVsEndOnceAgain && no_rematch != 0) return;
  if (code < 0 || code > kVsEndLeave) return;
  local_decided = 1;
  s.code = code;
  s.decided = 1;
  s.state = kEndStateDecided;
  s.frame = 0;
  s.net_timeout = kEndNetTimeout;
  scene::PlayDecideSe();
}

void CVsEndMenu::Select(VsEndMenuSide& s) {
  const bool input_allowed = input_enabled != 0 && s.frame > kEndInputHoldOff && dialog_busy == 0;
  if (!input_allowed) return;
  input::CPadSnapshot snap;
  if (!ReadSidePads(s, &snap)) return;
  // These kinds bypass Decide and set the state themselves: no sound plays, and the next
  // UpdateSide begins the close.
  if (kind == kVsEndKindNoChoice || kind == kVsEndKindRoomNoChoice) {
    if ((auto_decide != 0 && input_enabled != 0) || snap.IsDecidePushed(1) || snap.IsCancelPushed(1)) {
      s.code = kVsEndLeave;
      s.decided = 1;
      s.state = kEndStateCloseNext;
    }
    return;
  }
  const int32_t count = items.Count();
  // Only an online side is decided for by the time limit.
  if (auto_decide != 0 && (kind == kVsEndKindMatchmaking || kind == kVsEndKindRoom)) {
    // The cursor moves to the leave row as well, because DrawColumn keeps the cursor's row white
    // once a side has decided.
    const int32_t leave = IndexOfId(kVsEndLeave);
    if (leave >= 0) s.cursor = leave;
    Decide(s, kVsEndLeave);
    return;
  }
  if (snap.IsDecidePushed(1)) {
    Decide(s, ItemId(s.cursor));
    return;
  }
  const uint8_t dir = input::DirByte(snap.dir, 1);
  if (count > 1 && (dir == kEndDirUp || dir == kEndDirDown)) {
    // Adding count - 1 instead of subtracting 1 keeps the sum from going negative: with three
    // rows, up from row 0 gives (0 + 2) % 3 = 2. A greyed rematch row is not skipped; Decide
    // refuses it.
    s.cursor = (s.cursor + (dir == kEndDirDown ? 1 : count - 1)) % count;
    scene::PlayCursorMoveSe();
  }
}

// Runs even for a side that takes no part, so that its column fades in and out with the other. The
// frame counter rises before the state is looked at, so a state entered with frame 0 sees 1 on its
// first step.
void CVsEndMenu::UpdateSide(VsEndMenuSide& s) {
  ++s.frame;
  if (input::InputLockCount() == 0) ++s.free_frames;
  s.alpha = s.shown != 0 ? std::min(255, s.alpha + kEndAlphaStep) : std::max(0, s.alpha - kEndAlphaStep);
  switch (s.state) {
    case kEndStateOpening:
      s.fade = s.frame * 255 / kEndOpenFrames;
      if (s.frame >= kEndOpenFrames) {
        s.fade = 255;
        s.state = kEndStateSelecting;
        // Alpha starts to rise on the next frame, so the panel grows during the first nine frames
        // of the selection, well inside the input hold-off.
        s.shown = 1;
        s.frame = 0;
      }
      break;
    case kEndStateSelecting:
      if (TakesPart(s)) Select(s);
      break;
    case kEndStateClosing:
    case kEndStateClosing2:
      s.fade = 255 - s.frame * 255 / kEndOpenFrames;
      if (s.frame >= kEndOpenFrames) {
        // An undecided side still has code 0 and ends with 1: if side 0 leaves while side 1 is
        // choosing, the results are 3 and 1, and the largest is 3. The check preserves the -1 of a
        // side without a part.
        if (TakesPart(s)) s.final_result = s.code > kVsEndLeave ? 3 : s.code + 1;
        s.fade = 0;
        s.alpha = 0;
        s.state = kEndStateIdle;
        s.frame = 0;
      }
      break;
    case kEndStateCloseNext:
      s.state = kEndStateClosing;
      s.frame = 0;
      break;
    case kEndStateGiveUp:
      s.final_result = 3;
      s.net_timeout = 0;
      s.state = kEndStateIdle;
      break;
    default:
      break;
  }
}

// The codes are ordered so that the larger one prevails: once again (0) against character select
// (1) gives 1, so a rematch needs every side that takes part to ask for it.
int32_t CVsEndMenu::GetDecision() const {
  if (kind >= kVsEndKindOffline && kind <= kVsEndKindRoom) {
    int32_t best = -1;
    for (const VsEndMenuSide& s : sides) {
      if (!TakesPart(s)) continue;
      // Offline a leave is answered at once, whatever the other side does.
      if (s.decided != 0 && s.code == kVsEndLeave && kind == kVsEndKindOffline) return kVsEndLeave;
      if (s.decided == 0) return -1;
      best = std::max(best, s.code);
    }
    return best;
  }
  return sides[0].decided != 0 ? sides[0].code : -1;
}

// With nobody taking part, kinds 2 to 4 answer 0 here although IsFinished is true, so 0 alone does
// not prove that the menu still runs.
int32_t CVsEndMenu::GetFinalResult() const {
  if (kind >= kVsEndKindOffline && kind <= kVsEndKindRoom) {
    int32_t best = 0;
    for (const VsEndMenuSide& s : sides) {
      if (!TakesPart(s)) continue;
      if (s.final_result == 0) return 0;
      best = std::max(best, s.final_result);
    }
    return best;
  }
  return sides[0].final_result;
}

// A side without a part never holds the menu up. When both are out this is true at once, and the
// first Update closes the menu.
bool CVsEndMenu::IsFinished() const {
  for (const VsEndMenuSide& s : sides) {
    if (TakesPart(s) && s.final_result == 0) return false;
  }
  return true;
}

// Leaves the dialog idle with a result set, the pair LeaveStep waits for, so the next Update acts
// on it.
void CVsEndMenu::AnswerConfirmation(int32_t result) {
  if (!confirmation) return;
  confirmation->state = scene::kDlgIdle;
  confirmation->result = result;
}

// Called on each Update while the decision is to leave. The first call opens the question; later
// calls return early until the dialog is idle with an answer.
void CVsEndMenu::LeaveStep() {
  if (!confirmation) {
    // Keeps both sides from choosing behind the dialog; DrawColumn also dims its window while this
    // is 0.
    input_enabled = 0;
    confirmation = std::make_unique<scene::CSceneMessageDlg>();
    scene::CSceneMessageDlg& d = *confirmation;
    d.Open(scene::kDlgAcceptCancel, 1);
    d.AcquireInputLock(1);
    d.SetPriority(priority + 1);
    d.AddMessage(VsText(kind == kVsEndKindMatchmaking ? "RET_RANKMATCHMENU"
                        : kind == kVsEndKindRoom      ? "RET_NETROOM"
                                                      : "RET_MAINMENU"),
                 -1);
    // Only a side that chose to leave answers (both in the kinds without
    // columns).
    d.SetInputSource(0, -1);
    for (const VsEndMenuSide& s : sides) {
      const bool leaves = kind < kVsEndKindOffline || kind > kVsEndKindRoom ||
                          (TakesPart(s) && s.decided != 0 && s.code == kVsEndLeave);
      const int32_t pad = input::GetPlayerPad(s.side);
      if (leaves && pad >= 0) d.SetInputSource(0, pad);
    }
    d.cursor.SetKind(0);
    d.BeginOpen();
    scene::PlayDecideSe();
    return;
  }
  if (!confirmation->IsIdle() || confirmation->result == scene::kDlgResultNone) return;
  // Copied out because the reset below destroys the dialog. Whatever is not the positive answer
  // counts as a no.
  const int32_t answer = confirmation->result;
  confirmation->ReleaseInputLock();
  confirmation.reset();
  if (answer == scene::kDlgResultPositive) {
    CloseStep();
    return;
  }
  for (VsEndMenuSide& s : sides) {
    if (!TakesPart(s)) continue;
    s.decided = 0;
    s.state = kEndStateSelecting;
    // Restarting the count brings the 30-frame hold-off back, so the press that said no cannot
    // choose again at once. The cursor keeps its row.
    s.frame = 0;
  }
  input_enabled = 1;
}

void CVsEndMenu::CloseStep() {
  for (VsEndMenuSide& s : sides) {
    s.shown = 0;
    s.state = kEndStateClosing;
    s.frame = 0;
  }
  // The decision stays set while the sides close. Without this flag Update would act on it every
  // frame, putting frame back to 0 so that the close never ended, or asking about leaving again.
  closing = 1;
}

// The sides step first and the dialog second, so a choice or an answer made in this frame is acted
// on within the same call.
void CVsEndMenu::Update() {
  if (active == 0) return;
  for (VsEndMenuSide& s : sides) UpdateSide(s);
  // An answered dialog is not stepped again, which keeps its result in place until LeaveStep takes
  // it.
  if (confirmation && !(confirmation->IsIdle() && confirmation->result != scene::kDlgResultNone)) {
    confirmation->Update();
  }
  // The kinds without a choice stay out because their code is leave too, and it would bring up the
  // question.
  if (kind != kVsEndKindNoChoice && kind != kVsEndKindRoomNoChoice && closing == 0) {
    const int32_t c = GetDecision();
    if (c == kVsEndLeave) {
      LeaveStep();
    } else if (c == kVsEndOnceAgain || c == kVsEndCharaSelect) {
      CloseStep();
    }
  }
  if (IsFinished()) {
    Close();
    return;
  }
  for (int32_t i = 0; i < 2; ++i) cursors[i].Update();
}

// A picture already held is kept. Without one the menu still draws, only without the marks.
void CVsEndMenu::LoadResultPicture() {
  if (marks_ == nullptr) marks_ = gfx::LoadTextureFromFile("grpdat/Winner/result_mes00");
}

// Clearing the handle lets the owner free the picture early and the destructor call this again
// without deleting it twice.
void CVsEndMenu::FreeResultPicture() {
  if (marks_ != nullptr) gfx::DeleteDxTexture(marks_);
  marks_ = nullptr;
}

void CVsEndMenu::DrawColumn(const VsEndMenuSide& s) {
  // The two x anchors of a side have to move together: hx - 72 equals cx - 190, the panel's left
  // edge, at 170 for side 0 and 730 for side 1.
  constexpr int32_t kCentre[2] = {360, 920};
  constexpr int32_t kHeader[2] = {242, 802};
  constexpr int32_t kPanelW = 380, kPanelH = 330, kWindowOffset = 120, kRowOffset = 172;
  constexpr int32_t kCentreLine = 410;
  const int32_t p = priority;
  const int32_t a = s.alpha;
  const uint32_t white = EndWithAlpha(0xFFFFFF, a);
  const uint32_t grey = EndWithAlpha(0x808080, a);
  const int32_t cx = kCentre[s.side];
  const int32_t hx = kHeader[s.side];
  // Here 165 + 392 = 557 exceeds 410, so top is 410 - 165 - 32 = 213, window_y is 333 and b is
  // 362. Three items then sit at 362, 392 and 422, with the stripes above them at 250, 282 and
  // 314.
  const int32_t top = kPanelH / 2 + 392 > kCentreLine ? kCentreLine - kPanelH / 2 - 32 : 360;
  const int32_t window_y = top + kWindowOffset;
  const int32_t b = top + kWindowOffset - kPanelH / 2 + kRowOffset + 22;

  // The window, opened with the side's alpha.
  scene::CSceneWindowFrame frame;
  frame.centre_x = cx;
  frame.centre_y = window_y;
  frame.width = kPanelW;
  frame.height = kPanelH;
  frame.open = static_cast<float>(EndOpenFactorOf(a)) / 1000.0f;
  frame.colour = white;
  frame.priority = p;
  const bool selecting = TakesPart(s) && s.decided == 0;
  char guide[160];
  // The doubled signs leave single ones in the result, so the guide starts with %DPAD_V% followed
  // by the select text.
  std::snprintf(guide, sizeof guide, "%%DPAD_V%%%s %%OK%%%s", VsText("SELECT"), VsText("ACCEPT"));
  frame.title = selecting ? guide : nullptr;
  frame.dim = input_enabled == 0 ? 1 : 0;
  frame.DrawTitled();

  // The side mark, and the win or lose mark once a winner is known.
  if (marks_ != nullptr) {
    // The picture holds the side marks at rows 0 and 24, each 24 high, then the win mark at 48 and
    // the lose mark at 88, each 40 high.
    gfx::DrawTexQuad(nullptr, marks_, hx - 20, b - 180, 128, 24, 0, s.side == 0 ? 0 : 24, 128, 24, white, 0, p + 1, 1);
    if (winner == 0 || winner == 1) {
      gfx::DrawTexQuad(nullptr, marks_, hx + 130, b - 190, 128, 40, 0, winner == s.side ? 48 : 88, 128, 40, white, 0,
                       p + 1, 1);
    }
  }

  // The record stripes.
  const VsEndMenuRecord& r = records[s.side];
  const uint32_t stripe = EndWithAlpha(0x303030, a);
  const int32_t stripe_x = hx - 72;
  const int32_t value_w = kPanelW - 20;
  gfx::DrawColorQuad(nullptr, stripe_x, b - 112, kPanelW, 30, stripe, stripe, stripe, stripe, p, 1);
  VsRecord_DrawLine(hx - 62, b - 106, value_w, r.wins, r.losses, white, p + 1);
  gfx::DrawColorQuad(nullptr, stripe_x, b - 80, kPanelW, 30, stripe, stripe, stripe, stripe, p, 1);
  EndText(hx - 62, b - 74, VsText("VS_WINRATIO"), white, p + 1);
  // Counts are raised to 0 before the cast, as a negative one would become a huge unsigned number.
  VsRecord_DrawRatio(hx - 62, b - 74, value_w, static_cast<uint32_t>(std::max(r.games, 0)),
                     static_cast<uint32_t>(std::max(r.wins, 0)), white, p + 1);
  if (r.streak != 0) {
    gfx::DrawColorQuad(nullptr, stripe_x, b - 48, kPanelW, 30, stripe, stripe, stripe, stripe, p, 1);
    EndText(hx - 62, b - 42, VsText("VS_CONSECTIVEWINS"), white, p + 1);
    char count[16];
    std::snprintf(count, sizeof count, "%u", static_cast<unsigned>(std::min(r.streak, 9999)));
    if (gfx::CBMFont* font = gfx::GetBMFont(-1)) font->DrawTextRight(nullptr, hx + value_w - 62, b - 42, count, white, p + 1);
  }

  // The items and the cursor.
  for (int32_t i = 0; i < items.Count(); ++i) {
    const int32_t id = ItemId(i);
    uint32_t colour = white;
    if (!TakesPart(s)) {
      colour = grey;
    } else if (s.decided != 0) {
      colour = i == s.cursor ? white : grey;
    } else if (input_enabled == 0) {
      colour = grey;
    }
    // Comes last to override the choices above: with no_rematch set this row is grey even under
    // the cursor.
    if (id == kVsEndOnceAgain && no_rematch != 0) colour = grey;
    const scene::CSceneMenuItem* item = items.At(i);
    EndText(hx - 48, b + 30 * i, item->GetText() != nullptr ? item->GetText() : "", colour, p + 1);
  }
  scene::CSelectCursor& cursor = cursors[s.side];
  cursor.visible = TakesPart(s) && items.Count() > 0 ? 1 : 0;
  cursor.x = cx;
  cursor.y = b + 30 * s.cursor + 8;
  cursor.alpha = a;
  cursor.priority = p;
  cursor.SyncAnimations();
  cursor.Render();
}

// The computer's own match has nothing to choose: a band with the title
// banner, and once a winner is known each side's mark with its win or lose
// mark.
void CVsEndMenu::DrawNoChoice() {
  const int32_t p = priority;
  const uint32_t white = EndWithAlpha(0xFFFFFF, sides[0].alpha);
  scene::DrawWideBandWindow(white, p);
  if (gfx::DxTexHandle banner = scene::GetSysSheet(scene::kSysSheetTitle0))
    gfx::DrawTexQuad(nullptr, banner, 512, 176, 256, 32, 0, 0, 256, 32, white, 0, p + 1, 1);
  if (marks_ == nullptr || (winner != 0 && winner != 1)) return;
  // Side 1 takes no part in this kind, yet its alpha has risen as well because UpdateSide opens
  // both sides.
  for (const VsEndMenuSide& s : sides) {
    const uint32_t colour = EndWithAlpha(0xFFFFFF, s.alpha);
    const int32_t x = s.side == 0 ? 104 : 664;
    gfx::DrawTexQuad(nullptr, marks_, x + 128, 240, 128, 24, 0, s.side == 0 ? 0 : 24, 128, 24, colour, 0, p + 1, 1);
    gfx::DrawTexQuad(nullptr, marks_, s.side == 0 ? 390 : 950, 230, 128, 40, 0, winner == s.side ? 48 : 88, 128, 40,
                     colour, 0, p + 1, 1);
  }
}

void CVsEndMenu::Draw() {
  if (active == 0) return;
  if (confirmation) confirmation->Draw();
  if (kind == kVsEndKindNoChoice) {
    DrawNoChoice();
  } else {
    for (const VsEndMenuSide& s : sides) DrawColumn(s);
  }
  // The screen darkens with the stronger of the two alphas, scaled so that 255 gives 150 and the
  // picture behind stays visible.
  const int32_t dim = std::max(sides[0].alpha, sides[1].alpha) * 150 / 255;
  const uint32_t black = EndWithAlpha(0, dim);
  gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, black, black, black, black, priority, 1);
}

}  // namespace menus
