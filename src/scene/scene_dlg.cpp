/*
 * Runs message dialogs from setup to answer and draws them. An owner calls Open, adds lines or
 * choices, sets the input source, then calls BeginOpen; after that Update moves the state through
 * opening, open and closing, and Draw renders from the same fields. Pad input and the auto-close
 * timer both feed InputStep, which stores an answer that becomes the result once closing ends. The
 * file also owns the dialogs shared across the program and the word list used to replace tags in
 * messages.
 */
#include "scene/scene_dlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "audio/se_manager.h"
#include "gfx/bmfont.h"
#include "gfx/draw_list.h"
#include "gfx/language_font.h"
#include "input/pad_input.h"
#include "scene/glyph_draw.h"
#include "scene/glyph_measure.h"
#include "scene/sys_window.h"
#include "scene/system_strings.h"

namespace scene {

using namespace audio;
using namespace input;

namespace {

// While this is null, AddMessage copies tags as plain text.
gfx::CReplaceWordListBase* g_dialog_words = nullptr;

// System-string ids of the dialog's own texts.
enum : uint32_t {
  kStrAccept = 2,
  kStrCancel = 3,
  kStrYes = 4,
  kStrNo = 5,
  kStrOk = 8,
  kStrSelect = 9,
  kStrTime = 151,
};

// Choice ids: 2 positive, 1 negative.
constexpr int32_t kIdPositive = 2;
constexpr int32_t kIdNegative = 1;

constexpr int32_t kFadeFrames = 8;
// Eight steps reach 248, so a full 255 takes a ninth frame. A fade from 255 likewise has 7 left
// after eight steps, and the end of closing sets it to 0.
constexpr int32_t kFadeStep = 31;
constexpr int32_t kCancelJumpFrames = 5;  // the close follows once the counter exceeds this

void PlayNormal(int32_t element) { SoundEffectManager().PlayNormal(element); }

const char* Str(uint32_t id) { return SystemStringTable_Get(id); }

// The result is still null when slot 0 has no font either, so callers test it.
gfx::CBMFont* FontOrFirst(int32_t slot) {
  gfx::CBMFont* f = gfx::GetBMFont(slot);
  return f != nullptr ? f : gfx::GetBMFont(0);
}

}  // namespace

void PlayCursorMoveSe() { PlayNormal(kSeCursorMove); }
void PlayDecideSe() { PlayNormal(kSeDecide); }
void PlayCancelSe() { PlayNormal(kSeCancel); }
void PlaySystemSe() { PlayNormal(kSeSystem); }

void SetDialogWordReplaceList(gfx::CReplaceWordListBase* list) { g_dialog_words = list; }
gfx::CReplaceWordListBase* GetDialogWordReplaceList() { return g_dialog_words; }

// Fast at first, then slowing: v = 100 at t = 0.5 gives 75, and t = 1 gives the full 100.
int32_t DlgEaseOut(int32_t v, float t) {
  const float u = 1.0f - t;
  return static_cast<int32_t>((1.0f - u * u) * static_cast<float>(v));
}

// Runs from b at t = 0 to a at t = 1; a = 100, b = 0 and t = 0.25 give 25.
int32_t DlgLerp(int32_t a, int32_t b, float t) {
  return b + static_cast<int32_t>(static_cast<float>(a - b) * t);
}

// ---- Input ----

void SceneDlgInput_Poll(SceneDlgInputRecord* r) {
  // Cleared on every poll, so a press or direction lasts for one call unless a pad reports it
  // again.
  r->direction = 0;
  r->decide = r->cancel = r->other = 0;
  for (int32_t i = 0; i < kPadCount; ++i) {
    if (((static_cast<uint32_t>(r->pad_mask) >> i) & 1u) == 0) continue;
    CPadSnapshot s;
    s.Clear();
    if (r->input_mode == 1) {
      // Mode 1 reads player slots, of which only 0 and 1 exist here. Mode 2 reads the controlling
      // pad whichever mask bit led to it, so the mask still needs at least one bit set.
      if (i < 2) s.ReadPlayerPad(i, r->reader_level);
    } else if (r->input_mode == 2) {
      const int32_t pad = GetControllingPad();
      if (pad >= 0) s.ReadPad(pad, 0);
    } else {
      s.ReadPad(i, r->reader_level);
    }
    if (s.source == nullptr) continue;
    // The entered direction (key-repeated). 0xFF means "no change this
    // frame": an idle pad must not wipe out the direction another pad
    // entered, so only real directions count.
    const uint8_t dir = DirByte(s.dir, 1);
    if (dir >= 1 && dir <= 9) r->direction = dir;
    // After a decide, later pads add nothing but a direction. The deciding pad's own cancel is
    // still noted, and InputStep settles the tie by testing decide first.
    if (r->decide) continue;
    r->decide = s.IsDecidePushed(1) ? 1 : 0;
    if (!r->cancel) r->cancel = s.IsCancelPushed(1) ? 1 : 0;
    if (!r->other) r->other = s.TestButtons(s.source->AllButtonsMask(), 1) ? 1 : 0;
  }
}

// ---- The message dialog ----

CSceneMessageDlg::CSceneMessageDlg() = default;

CSceneMessageDlg::~CSceneMessageDlg() {
  // Comes before the lists are released because it still clears them, and it gives back an input
  // lock the dialog may hold.
  Reset();
  lines.Release();
  choices.Release();
  cursor.Finalize();
}

void CSceneMessageDlg::PlaySe(int32_t se) const {
  if (sound_muted == 0) PlayNormal(se);
}

// Prepares the dialog but leaves it idle and hidden until BeginOpen. It empties lines, choices,
// pad mask, guide text and auto-close block, so owners set these afterwards. Settings such as
// input_mode, alpha_mode, cancel_allowed and priority keep their values from the previous use.
int32_t CSceneMessageDlg::Open(int32_t new_kind, int32_t new_layout) {
  Reset();
  kind = new_kind;
  layout = 2;
  result = kDlgResultNone;
  pad_mask = 0;
  selected = 0;
  shown = 0;
  fade_alpha = 0;
  open_fraction = 0;
  published_alpha = 0;
  state = kDlgIdle;
  frame_counter = 0;
  answer = 0;
  active_frames = 0;
  keep_visible = 0;
  owner_flag_a = owner_flag_b = 0;
  input_delay = 0;
  cancelled = 1;
  auto_close = MessageDlgAutoClose{};
  cancel_choice = -1;
  cancel_jump_pending = 0;
  switch (kind) {
    case kDlgAcceptCancel:
      AddChoice(Str(kStrAccept), nullptr, kIdPositive, 1);
      AddChoice(Str(kStrCancel), nullptr, kIdNegative, 1);
      // This kind starts on the negative choice, while Yes/No starts on the positive one.
      // cancel_choice is a position in the list, not an id: 1 is the second row.
      SelectById(kIdNegative);
      cancel_choice = 1;
      layout = 1;
      break;
    case kDlgYesNo:
      AddChoice(Str(kStrYes), nullptr, kIdPositive, 1);
      AddChoice(Str(kStrNo), nullptr, kIdNegative, 1);
      cancel_choice = 1;
      layout = 1;
      break;
    case kDlgOk:
      AddChoice(Str(kStrOk), nullptr, kIdPositive, 1);
      layout = 1;
      break;
    default:
      break;
  }
  // 0 keeps the layout picked by the kind.
  if (new_layout != 0) layout = new_layout;
  std::memset(guide_override, 0, sizeof guide_override);
  return 1;
}

int32_t CSceneMessageDlg::BeginOpen() {
  state = kDlgOpening;
  frame_counter = 0;
  shown = 1;
  cursor.SetKind(0);
  return 1;
}

// Works in two passes: tags are replaced in a copy first, then the copy is split into lines. A
// line break inside a replacement text therefore splits the message too.
void CSceneMessageDlg::AddMessage(const char* text, int32_t font) {
  if (text == nullptr) return;
  gfx::CBMFont* f = FontOrFirst(font);
  const int32_t code_page = f != nullptr ? f->kind_ : -1;
  std::string copy;
  for (const char* p = text; *p != '\0';) {
    if (g_dialog_words != nullptr && *p == '<') {
      int32_t consumed = 0;
      if (const char* r = g_dialog_words->ReplaceTag(p, &consumed)) {
        copy += r;
        p += consumed;
        continue;
      }
    }
    // Two-byte characters are copied whole, so the second byte is not tested as the start of a
    // tag. The p[1] test keeps a cut-off character from carrying p past the terminator.
    if (gfx::IsLeadByte(static_cast<uint8_t>(*p), code_page) && p[1] != '\0') {
      copy.append(p, 2);
      p += 2;
      continue;
    }
    copy += *p++;
  }
  size_t start = 0;
  while (start < copy.size()) {
    const size_t end = copy.find_first_of("\r\n", start);
    const size_t stop = end == std::string::npos ? copy.size() : end;
    if (stop > start) AddMessageLine(copy.substr(start, stop - start).c_str(), font);
    if (end == std::string::npos) break;
    // A run of break characters counts as one break, so blank lines vanish: "a\r\n\r\nb" gives the
    // two lines a and b.
    start = copy.find_first_not_of("\r\n", end);
    if (start == std::string::npos) break;
  }
}

void CSceneMessageDlg::AddMessageLine(const char* text, int32_t font) {
  CSceneMenuItem item;
  item.SetText(text);
  item.SetFontIndex(font);
  lines.AddItem(item);
}

void CSceneMessageDlg::AddChoice(const char* text, const char* second_text, int32_t id, int32_t enabled) {
  CSceneMenuItem item;
  item.SetText(text);
  item.SetSecondText(second_text);
  item.SetId(id);
  item.SetEnabled(enabled);
  item.SetFontIndex(0);
  choices.AddItem(item);
}

// An unknown id leaves the selection where it was.
int32_t CSceneMessageDlg::SelectById(int32_t id) {
  const int32_t i = choices.FindById(id);
  if (i >= 0) selected = i;
  return selected;
}

// Pads add up over several calls: 0 and then 2 give mask 5. A negative pad empties the mask, and
// 32 or more is ignored because the shift would leave the 32-bit range.
void CSceneMessageDlg::SetInputSource(int32_t mode, int32_t pad) {
  input_mode = mode;
  if (pad < 0) {
    pad_mask = 0;
  } else if (pad < 32) {
    pad_mask |= static_cast<int32_t>(1u << pad);
  }
}

void CSceneMessageDlg::CopyText(const char* text) {
  std::memset(guide_override, 0, sizeof guide_override);
  if (text == nullptr) return;
  // Owners keep guide texts short; a longer one is cut rather than allowed
  // to run past the buffer.
  std::strncpy(guide_override, text, sizeof guide_override - 1);
}

// Has to follow Open, which clears the block. The timer runs while the dialog is open; hold delays
// the fade once it is closing.
void CSceneMessageDlg::SetAutoClose(const MessageDlgAutoClose& block) {
  auto_close.enabled = block.enabled;
  auto_close.timer = block.timer;
  auto_close.hold = block.hold;
  auto_close.action = block.action;
  auto_close.choice = block.choice;
}

void CSceneMessageDlg::AcquireInputLock(int32_t level) {
  // The first level stays until it is released; a second call neither replaces nor stacks it.
  if (lock_level >= 0) return;
  lock_level = level;
  lock_pushed_ = false;
  if (level > 0 && InputLockCount() < kInputLockDepth) {
    PushInputLock(level);
    lock_pushed_ = true;
  }
}

void CSceneMessageDlg::ReleaseInputLock() {
  if (lock_level < 0) return;
  // A level the full stack refused is still held, but removing "its" entry
  // would take away another screen's entry of the same level.
  if (lock_pushed_) PopInputLock(lock_level);
  else UpdateInputLockLevel();
  lock_pushed_ = false;
  lock_level = -1;
}

// Drops the contents and the lock but leaves state, answer and result alone, so the callers that
// end a dialog set those themselves and the result can be read afterwards.
void CSceneMessageDlg::Reset() {
  shown = 0;
  lines.Clear();
  choices.Clear();
  ReleaseInputLock();
  auto_close = MessageDlgAutoClose{};
}

int32_t CSceneMessageDlg::CompletedResult() const {
  // Custom choices carry ids chosen by the owner, so the outcome rests on whether the dialog was
  // cancelled, not on the id.
  if (kind == kDlgCustomChoices) return cancelled == 0 ? kDlgResultPositive : kDlgResultNegative;
  return answer == kIdPositive ? kDlgResultPositive : kDlgResultNegative;
}

// An immediate close works from any state but idle and skips the fade. The gradual one starts only
// from the open state; during opening it returns false and changes nothing. Clearing the answer
// makes the standard kinds end negative.
bool CSceneMessageDlg::Close(bool immediate) {
  if (immediate) {
    if (state == kDlgIdle) return false;
    answer = 0;
    // A custom dialog that was accepted and is still fading keeps its positive result when cut
    // short.
    result = (kind == kDlgCustomChoices && cancelled == 0) ? kDlgResultPositive : kDlgResultNegative;
    fade_alpha = 0;
    open_fraction = 0;
    Reset();
    state = kDlgIdle;
    frame_counter = 0;
    return true;
  }
  if (state != kDlgOpen) {
    // Already closing: ending the hold lets the fade go on at the next Update.
    if (state == kDlgClosing && auto_close.enabled) auto_close.hold = 0;
    return false;
  }
  answer = 0;
  BeginClose();
  return true;
}

void CSceneMessageDlg::BeginClose() {
  state = kDlgClosing;
  frame_counter = 0;
  if (auto_close.enabled) auto_close.hold = 0;
  // With keep_visible the alpha stays up while the closing frames pass, and the end of closing
  // then drops it to 0 in one step.
  if (keep_visible) {
    close_requested = 0;
  } else {
    close_requested = 1;
    shown = 0;
  }
}

// Ends at once but keeps the stored answer, which an immediate Close would discard.
void CSceneMessageDlg::Finish() {
  result = CompletedResult();
  fade_alpha = 0;
  open_fraction = 0;
  Reset();
  state = kDlgIdle;
  frame_counter = 0;
}

// Closing after input: the caller stores answer or cancelled around this call, before Update turns
// them into a result. Unlike BeginClose it ignores keep_visible and leaves the hold to InputStep.
void CSceneMessageDlg::StartClose() {
  state = kDlgClosing;
  frame_counter = 0;
  shown = 0;
}

int32_t CSceneMessageDlg::Update() {
  bool frozen = false;
  // While held, both the frame counter and the alpha stand still, so a hold of 30 delays the
  // closing by 30 updates.
  if (auto_close.enabled && state == kDlgClosing && auto_close.hold > 0) {
    --auto_close.hold;
    frozen = true;
  } else {
    ++frame_counter;
  }
  // Counts the frames in which no higher input lock is in force; a dialog without a lock counts
  // every frame.
  if (lock_level < 0 || lock_level >= CurrentInputLockLevel()) ++active_frames;
  const int32_t step = frozen ? 0 : kFadeStep;
  fade_alpha = shown ? std::min(fade_alpha + step, 255) : std::max(fade_alpha - step, 0);
  // Outside mode 1 the published value is a switch: 0 until the fade is complete, then 255.
  published_alpha = alpha_mode == 1 ? fade_alpha : (fade_alpha >= 255 ? 255 : 0);
  switch (state) {
    case kDlgOpening:
      open_fraction = 255 - 255 * frame_counter / kFadeFrames;
      if (frame_counter >= kFadeFrames) {
        state = kDlgOpen;
        frame_counter = 0;
      }
      break;
    case kDlgOpen:
      InputStep();
      break;
    case kDlgClosing:
      open_fraction = 255 - 255 * frame_counter / kFadeFrames;
      if (frame_counter >= kFadeFrames) {
        // The result appears only here, after the fade, so an owner polling it sees none while the
        // window is still closing.
        result = CompletedResult();
        open_fraction = 0;
        fade_alpha = 0;
        Reset();
        state = kDlgIdle;
        frame_counter = 0;
      }
      break;
    case kDlgFinishRequest:
      result = kDlgResultNegative;
      state = kDlgIdle;
      frame_counter = 0;
      break;
    default:
      break;
  }
  cursor.Update();
  return 1;
}

// Works in a fixed order: an expired timer replaces the pad input, a pending cancel jump swallows
// it, then decide is tested before cancel and cancel before direction. At most one of the three is
// acted on in a frame.
void CSceneMessageDlg::InputStep() {
  SceneDlgInputRecord in;
  // frame_counter restarts at 0 when the dialog becomes open and is raised before this call. A
  // delay of 0 therefore reads pads on the first open frame, and a delay of 10 on the eleventh.
  if (input_delay < frame_counter) {
    in.input_mode = (input_mode == 1 || input_mode == 2) ? input_mode : 0;
    in.pad_mask = pad_mask;
    // Without a lock the level is -1, which is read as 0.
    in.reader_level = std::max(lock_level, 0);
    SceneDlgInput_Poll(&in);
  }
  const int32_t count = choices.Count();
  bool auto_fired = false;
  if (auto_close.enabled && auto_close.timer > 0) --auto_close.timer;
  // Tested right after the decrement, so a timer of 60 fires on the 60th open frame. Pad input of
  // that frame is thrown away.
  if (auto_close.enabled && auto_close.timer <= 0) {
    in.direction = 0;
    in.decide = in.cancel = in.other = 0;
    if (auto_close.action == 0) in.decide = 1;
    else if (auto_close.action == 1) in.cancel = 1;
    // Moved before the current item is fetched below, so an automatic decide answers with this
    // choice.
    if (auto_close.choice >= 0 && auto_close.choice < count) selected = auto_close.choice;
    auto_fired = true;
  }
  if (cancel_jump_pending) {
    // The jump set the counter to 0, so the close starts on the sixth update after it. In a Yes/No
    // dialog the cursor rests on No for that time, and input has no effect.
    if (frame_counter > kCancelJumpFrames) {
      cancel_jump_pending = 0;
      answer = kIdNegative;
      StartClose();
      PlaySe(kSeCancel);
    }
    return;
  }
  const CSceneMenuItem* current = choices.At(selected);
  if (in.decide) {
    const int32_t id = count == 0 ? kIdNegative : (current != nullptr ? current->GetId() : kIdNegative);
    if (kind == kDlgClosableMessage || kind == kDlgMessageOnly) {
      // Messages are not answered by decide.
    } else if (kind == kDlgCustomChoices) {
      // With nothing to choose from, decide simply accepts. With choices, a disabled one sounds
      // the cancel effect and the dialog stays open.
      if (count == 0) {
        answer = kIdPositive;
        cancelled = 0;
        StartClose();
      } else if (current != nullptr && current->GetEnabled()) {
        answer = id;
        cancelled = 0;
        PlaySe(kSeDecide);
        StartClose();
      } else {
        PlaySe(kSeCancel);
      }
    } else {
      // Only these two ids map to a result; a choice with another id leaves the dialog open.
      if (id == kIdNegative || id == kIdPositive) {
        answer = id;
        StartClose();
      }
      PlaySe(kSeDecide);
    }
  } else if (in.cancel) {
    if (kind == kDlgCustomChoices) {
      if (cancel_allowed) {
        cancelled = 1;
        StartClose();
        PlaySe(kSeCancel);
      }
    } else {
      // A closable message goes at once; otherwise cancel only answers where
      // there is a negative choice to answer with (so the OK box and the
      // message that input cannot close ignore it).
      if (kind == kDlgClosableMessage) StartClose();
      if (HasChoiceId(kIdNegative)) {
        if (cancel_choice >= 0 && cancel_choice < count && selected != cancel_choice) {
          // The cursor first shows where cancel leads; the close follows.
          selected = cancel_choice;
          cancel_jump_pending = 1;
          PlaySe(kSeCursorMove);
          frame_counter = 0;
        } else {
          answer = kIdNegative;
          StartClose();
          PlaySe(kSeCancel);
        }
      }
    }
  } else if (count > 0 && (in.direction == 8 || in.direction == 2)) {
    const int32_t before = selected;
    // The selection wraps: with three choices, up from 0 goes to 2 and down from 2 goes to 0. A
    // single choice stays put, so no sound plays.
    if (in.direction == 8) selected = selected <= 0 ? count - 1 : selected - 1;
    else selected = selected >= count - 1 ? 0 : selected + 1;
    if (selected != before) PlaySe(kSeCursorMove);
  }
  // A player's answer cancels the hold and the fade starts with the next frame. An answer given by
  // the timer keeps it, so the window stands for that many frames first.
  if (state != kDlgOpen && auto_close.enabled && !auto_fired) auto_close.hold = 0;
}

// The first match wins: no_guide, then the owner's text, then a text by kind. Message-only and
// plain OK dialogs end up with an empty guide.
void CSceneMessageDlg::BuildGuideText(char out[256]) const {
  out[0] = '\0';
  if (no_guide) return;
  if (guide_override[0] != '\0' && std::strlen(guide_override) < 255) {
    // Passed as an argument, not as the format, so the percent signs of button tags are copied
    // unchanged.
    std::snprintf(out, 256, "%s", guide_override);
    return;
  }
  auto s = [](uint32_t id) {
    const char* t = Str(id);
    return t != nullptr ? t : "";
  };
  if (kind == kDlgMessageOnly) return;
  if (kind == kDlgCustomChoices) {
    std::string g;
    if (choices.Count() > 0) g += std::string("%DPAD_V%") + s(kStrSelect) + " ";
    g += std::string("%OK%") + s(kStrAccept) + " ";
    if (cancel_allowed) g += std::string("%CANCEL%") + s(kStrCancel) + " ";
    std::snprintf(out, 256, "%s", g.c_str());
    return;
  }
  if (HasChoiceId(kIdNegative)) {
    // Doubled percent signs print as one, leaving tags such as %OK% in the text.
    std::snprintf(out, 256, "%%DPAD_V%%%s %%OK%%%s %%CANCEL%%%s", s(kStrSelect), s(kStrAccept), s(kStrCancel));
  } else if (kind != kDlgOk) {
    std::snprintf(out, 256, "%%DPAD_V%%%s %%OK%%%s", s(kStrSelect), s(kStrAccept));
  }
}

namespace {

// What the dialog's window and texts are laid out by: the window's width W
// and height H, its top, the open factor e and the key-guide line.
struct DlgShape {
  uint32_t colour = 0;
  char guide[256] = {};
  int32_t guide_width = 0;
  int32_t width = 1280;
  int32_t height = 0;
  int32_t top = 0;
  int32_t message_block = 0;
  float e = 1.0f;
};

// Recomputed from the current contents and alpha on each call, so the window, texts and cursor of
// one draw agree. Needs the lines and choices still in place, which holds until Reset.
DlgShape ShapeOf(const CSceneMessageDlg& d) {
  DlgShape s;
  const uint32_t a = static_cast<uint32_t>(std::min(d.fade_alpha, 255)) << 24;
  s.colour = a | 0xFFFFFFu;
  const float t = static_cast<float>(d.fade_alpha) / 255.0f;
  int32_t widest = 0;
  for (int32_t i = 0; i < d.lines.Count(); ++i) {
    const CSceneMenuItem* line = d.lines.At(i);
    gfx::CBMFont* f = FontOrFirst(line->GetFontIndex());
    if (line->GetText() != nullptr && f != nullptr)
      widest = std::max(widest, static_cast<int32_t>(f->GetTextWidth(line->GetText())));
  }
  for (int32_t j = 0; j < d.choices.Count(); ++j) {
    const CSceneMenuItem* choice = d.choices.At(j);
    gfx::CBMFont* f = FontOrFirst(choice->GetFontIndex());
    if (choice->GetText() != nullptr && f != nullptr)
      widest = std::max(widest, static_cast<int32_t>(f->GetTextWidth(choice->GetText())));
  }
  d.BuildGuideText(s.guide);
  // Only the returned width matters here; Draw places the guide on the screen.
  s.guide_width = DrawGuideText(0, 0, s.guide, s.colour, -1);
  if (d.layout == 1) {
    // A widest text of 300 gives a width of 364, and a longer guide line widens it further. The
    // window drawn from it is capped at 1200.
    s.width = widest < 1344 ? widest + 64 : 1280;
    s.width = std::max(s.width, s.guide_width + 64);
  }
  const int32_t n = d.lines.Count();
  const int32_t c = d.choices.Count();
  // One line and one choice: the block is 24 + 32 = 56, the height 56 + 24 + 32 - 16 = 96, and the
  // top 360 - 48 = 312.
  s.message_block = n > 0 ? 24 * n + 32 : 0;
  s.height = c > 0 ? s.message_block + 24 * c + 32 : s.message_block;
  s.height -= 16;
  s.top = 360 - s.height / 2;
  // The share of the height that is open, taken from the alpha. At alpha 124 and height 96 the
  // eased height is 70, so e is about 0.73.
  s.e = s.height != 0 ? static_cast<float>(DlgEaseOut(s.height, t)) / static_cast<float>(s.height) : 1.0f;
  return s;
}

// The window behind: the compact titled window, or the wide centred frame.
void BuildDlgWindow(const CSceneMessageDlg& d, const DlgShape& s, SysWindowPieces* out) {
  if (d.layout == 1) {
    BuildDialogTitledWindow(out, 640, 360, std::min(s.width, 1200), s.height, s.e, s.colour, d.priority);
  } else {
    BuildCenteredWindowFrame(out, 640, s.top + 50, s.width - 450, s.height + 20, s.colour, d.priority);
  }
}

}  // namespace

void CSceneMessageDlg::BuildWindow(SysWindowPieces* out) const {
  // Leaves out untouched while the dialog is invisible.
  if (fade_alpha <= 0) return;
  BuildDlgWindow(*this, ShapeOf(*this), out);
}

int32_t CSceneMessageDlg::Draw() {
  if (fade_alpha <= 0) return 1;
  const DlgShape shape = ShapeOf(*this);
  const uint32_t a = static_cast<uint32_t>(std::min(fade_alpha, 255)) << 24;
  const uint32_t colour = shape.colour;
  const int32_t text_priority = priority + 1;
  gfx::CBMFont* first = gfx::GetBMFont(0);
  const gfx::DxTexHandle sheet = GetGuideGlyphSheet();
  const char* guide = shape.guide;
  const int32_t guide_width = shape.guide_width;
  const int32_t width = shape.width;
  const int32_t line_height = first != nullptr ? first->line_height : 24;
  const int32_t n = lines.Count();
  const int32_t c = choices.Count();
  const int32_t height = shape.height;
  const int32_t top = shape.top;
  const int32_t choice_top = top + shape.message_block;
  const int32_t text_top = top + line_height / 2;
  const float e = shape.e;
  int32_t collapse = 348;
  // The height from which the rows spread. With an odd number of lines and no choices it is the
  // middle line's own row, so that line stays still while the others move away from it.
  if (n % 2 == 1 && c == 0) collapse = text_top + 24 * (n / 2);

  for (int32_t i = 0; i < n; ++i) {
    const CSceneMenuItem* line = lines.At(i);
    if (line->GetText() == nullptr) continue;
    const int32_t row = text_top + 24 * i;
    // In layout 2 lines stand at their final row. Otherwise row 300 with collapse 348 and e = 0.5
    // is drawn at 324.
    const int32_t y = layout == 2 ? row : collapse + static_cast<int32_t>(static_cast<float>(row - collapse) * e);
    const uint32_t w = MeasureGlyphText(line->GetText(), 100, 100, line->GetFontIndex());
    DrawGlyphTextAligned(640 - static_cast<int32_t>(w / 2), y, line->GetText(), sheet, colour, text_priority, false,
                         100, 100, line->GetFontIndex());
  }
  for (int32_t j = 0; j < c; ++j) {
    const CSceneMenuItem* choice = choices.At(j);
    gfx::CBMFont* f = FontOrFirst(choice->GetFontIndex());
    if (choice->GetText() == nullptr || f == nullptr) continue;
    // Unlike the lines, choices move with e in either layout.
    const int32_t y = collapse + static_cast<int32_t>(static_cast<float>(choice_top - collapse + 30 * j) * e);
    const uint32_t choice_colour = a | (choice->GetEnabled() ? 0xFFFFFFu : 0x808080u);
    f->DrawTextCentered(nullptr, 640, y, choice->GetText(), choice_colour, text_priority);
  }
  if (selected >= 0 && selected < c) {
    cursor.priority = priority;
    cursor.alpha = fade_alpha;
    cursor.visible = 1;
    cursor.x = 640;
    cursor.y = 367 + static_cast<int32_t>(static_cast<float>(choice_top - 358 + 30 * selected) * e);
    // In thousandths of the cursor's own width: a window of 320 with a cursor of 640 gives 500. An
    // unknown width falls back to 1000, the unscaled size.
    cursor.x_scale = cursor.cursor_width > 0
                         ? static_cast<int32_t>(static_cast<float>(width) / static_cast<float>(cursor.cursor_width) *
                                                1000.0f)
                         : 1000;
    // The animation takes these fields at the next Update: what renders now
    // is where the cursor was put last frame.
    cursor.Render();
  }
  if (guide_width > 0) {
    // The left edge is set back by the measured width, so the guide ends at x = 1232 whatever its
    // length.
    const int32_t drawn = DrawGuideText(1232 - guide_width, 688, guide, colour, priority);
    // Without the glyph sheet a textureless quad would paint a white strip.
    if (sheet != nullptr)
      gfx::DrawTexQuad(nullptr, sheet, 1328 - drawn, 680, drawn, 40, 96, 96, 160, 32, colour, 0, priority, 1);
  }
  if (auto_close.enabled) {
    // The countdown's area: the compact window's, or the whole width.
    struct {
      int32_t x, y, width;
    } area = {0, top, width};
    if (layout == 1) area = {640, 360, std::min(width, 1200)};
    if (shown && first != nullptr) {
      const int32_t timer = std::max(auto_close.timer, 0);
      // Rounded up, so 61 frames show 2, 60 show 1, and 0 appears only when the timer has run out.
      const int32_t seconds = (timer + 59) / 60;
      uint32_t number_colour = colour;
      if (seconds <= 5) {
        // In the last five seconds green and blue fall from 248 to 0 over 32 frames and start
        // again, so the text pulses from near white to red.
        const uint32_t v = static_cast<uint32_t>((timer % 32) * 8) & 0xFFu;
        number_colour = a | 0xFF0000u | v << 8 | v;
      }
      const char* label = Str(kStrTime);
      if (label == nullptr) label = "";
      char number[16];
      std::snprintf(number, sizeof number, "%2d", seconds);
      const int32_t label_width = static_cast<int32_t>(first->GetTextWidth(label));
      const int32_t number_width = static_cast<int32_t>(first->GetTextWidth(number));
      const int32_t y = area.y + height / 2;
      // For the compact window the area's x and y are its centre, so the text ends at the right
      // edge, level with the bottom.
      const int32_t x = area.x + area.width / 2 - label_width - 16 - number_width;
      first->DrawText(nullptr, x, y, label, number_colour, text_priority);
      first->DrawText(nullptr, x + label_width + 16, y, number, number_colour, text_priority);
    }
  }
  // Drawing is single-threaded; the buffer keeps its room between draws.
  static SysWindowPieces window;
  // Emptied first, or the pieces of earlier draws would be queued again.
  window.clear();
  BuildDlgWindow(*this, shape, &window);
  // Queued after the cursor, which has the same priority: the draw list runs the latest command of
  // a bucket first, so the window lies beneath.
  SysWindow_QueuePieces(window);
  return 1;
}

// ---- Process-wide dialogs ----

namespace {
CSceneMessageDlg* g_system_dialog = nullptr;
CSceneMessageDlg* g_save_dialog = nullptr;
}  // namespace

// Built on first use and kept until the program ends, so ReleaseGlobalDialogs can empty it but not
// delete it.
CSceneMessageDlg& GetGeneralMessageDialog() {
  static CSceneMessageDlg dialog;
  return dialog;
}

CSceneMessageDlg& GetPointGainDialog() {
  static CSceneMessageDlg dialog;
  return dialog;
}

// Created on demand, also after ReleaseGlobalDialogs has deleted it; a reference taken before that
// is no longer valid.
CSceneMessageDlg& GetSystemMessageDlg() {
  if (g_system_dialog == nullptr) g_system_dialog = new CSceneMessageDlg();
  return *g_system_dialog;
}

// A repeated call returns the existing dialog in its present state. GetSaveDialog gives null
// before the first call and after deletion.
CSceneMessageDlg* CreateSaveDialog() {
  if (g_save_dialog == nullptr) g_save_dialog = new CSceneMessageDlg();
  return g_save_dialog;
}
CSceneMessageDlg* GetSaveDialog() { return g_save_dialog; }
void DeleteSaveDialog() {
  delete g_save_dialog;
  g_save_dialog = nullptr;
}

void ReleaseGlobalDialogs() {
  delete g_system_dialog;
  g_system_dialog = nullptr;
  DeleteSaveDialog();
  GetGeneralMessageDialog().Close(true);
  // Close returns early for an idle dialog, so this also clears lines added after Open when
  // BeginOpen never followed.
  GetGeneralMessageDialog().Reset();
  GetPointGainDialog().Close(true);
  GetPointGainDialog().Reset();
}

// Affects messages added from now on; lines already stored keep their text.
void InstallDialogServices() { SetDialogWordReplaceList(&gfx::GetGlobalReplaceWords()); }

}  // namespace scene
