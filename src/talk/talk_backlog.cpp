/*
 * Stores the talk's messages and shows them as a scrolling full-screen log with a cursor and voice
 * replay. AddMessage gives each entry a line number; its screen height is that line times
 * lineHeight plus scroll, and cursor, scrolling and drawing all build on this. Init has to run
 * first, since it sets lineHeight. Open starts the fade-in, Update then steps the state each frame
 * and lays out the entries near the view, and Draw shows the laid-out entries. Indices into the
 * entries are kept in visibleList, so removing an entry must also drop the layout.
 */
#include "talk/talk_backlog.h"

#include <algorithm>

#include "audio/se_manager.h"
#include "gfx/draw_list.h"
#include "scene/credit_service.h"
#include "scene/select_cursor.h"
#include "talk/message_config.h"
#include "talk/talk_controller.h"
#include "talk/talk_pause_menu.h"

namespace talk {
namespace {

constexpr int32_t kViewTop = 100;
constexpr int32_t kTextPriority = 799;
constexpr uint32_t kNameColourRgb = 0xFFE080u;

// The cursor frame's nine pieces in the talk interface picture: 16 x 16
// cells from (0, 96), corners, edges and middle.
constexpr int32_t kFramePiece = 16;
constexpr int32_t kFrameU = 0;
constexpr int32_t kFrameV = 96;

void DrawNineSliceFrame(gfx::DxTexHandle picture, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour,
                        int32_t priority) {
  const int32_t p = kFramePiece;
  // Below 32 pixels either way the corner pieces would overlap, so nothing is drawn. Otherwise
  // corners keep their size and the rest stretches: a width of 1248 splits into 16, 1216 and 16.
  if (w < 2 * p || h < 2 * p) return;
  const int32_t xs[3] = {x, x + p, x + w - p};
  const int32_t ws[3] = {p, w - 2 * p, p};
  const int32_t ys[3] = {y, y + p, y + h - p};
  const int32_t hs[3] = {p, h - 2 * p, p};
  for (int32_t row = 0; row < 3; ++row)
    for (int32_t col = 0; col < 3; ++col)
      gfx::DrawTexQuad(nullptr, picture, xs[col], ys[row], ws[col], hs[row], kFrameU + col * p, kFrameV + row * p, p,
                       p, colour, 0, priority, 1);
}

}  // namespace

CTalkBackLog::CTalkBackLog() {
  entries.reserve(kMaxEntries);
  visibleList.reserve(20);
  Reset();
}

CTalkBackLog::~CTalkBackLog() { Release(); }

void CTalkBackLog::Reset() {
  state = kNeverOpened;
  scroll = cursor = previousCursor = scrollSteps = cursorTop = cursorHeight = 0;
  entries.clear();
  visibleList.clear();
  for (uint8_t& p : plateInUse) p = 0;
  for (CTalkSoundVoice& v : voices) v.RefreshVolume();
  firstVisible = lastVisible = 0;
  owner = nullptr;
  backgroundAlpha = textAlpha = 0;
  upHold = downHold = 0;
  lineHeight = voiceIconOffset = 0;
  frameCounter = 0;
  savedCredit = 0x7FFFFFFF;
  playedSounds.clear();
}

void CTalkBackLog::Release() {
  for (uint8_t& p : plateInUse) p = 0;
  entries.clear();
  pendingSpeakerName.clear();
  for (CTalkSoundVoice& v : voices) {
    v.stream.Stop();
    v.Release();
  }
}

// Release stops the voices and drops the pending speaker name, which Reset leaves alone. Reset
// zeroes lineHeight and clears the owner, so both are set after it.
void CTalkBackLog::Init(const void* new_owner) {
  Release();
  Reset();
  visibleList.clear();
  // The row spacing comes from the message window's fonts, while LayoutEntry takes the glyph sizes
  // from the log's own settings. Changing one does not move the other.
  lineHeight = GetTalkConfigInt(kCfgMessage, kKeyMsgNormalFontH) + GetTalkConfigInt(kCfgMessage, kKeyMsgRubyFontH) +
               GetTalkConfigInt(kCfgMessage, kKeyMsgCorrectLineH);
  drawOffsetY = GetTalkConfigInt(kCfgBackLog, kKeyBackLogOffsetY);
  voiceIconOffset = 0;
  owner = new_owner;
}

void CTalkBackLog::PlaySe(int32_t number) {
  playedSounds.push_back(number);
  audio::SoundEffectManager().PlayNormal(number);
}

// ---- geometry ----

int32_t CTalkBackLog::LogHeight() const {
  // Line numbers run on through the log, so the last entry alone gives the height: its first line,
  // one line for the name, then its text lines.
  if (entries.empty()) return 0;
  const TalkBackLogEntry& last = entries.back();
  return (last.firstLine + 1 + static_cast<int32_t>(last.lines.size())) * lineHeight;
}

// The scroll that puts the end of the log at the lower edge of the view. With offset 0 and a log
// 1000 high it is -280.
int32_t CTalkBackLog::MinScroll() const { return 720 + drawOffsetY - LogHeight(); }

int32_t CTalkBackLog::MaxScroll() const {
  // An entry without a name still reserves the name's line, so the limit moves up one line to
  // bring its first text line to the view's top. A log shorter than the view gives a minimum above
  // this; both limits are then equal and nothing scrolls.
  const int32_t top = !entries.empty() && entries.front().speakerName.empty() ? kViewTop - lineHeight : kViewTop;
  const int32_t min_scroll = MinScroll();
  return min_scroll < top ? top : min_scroll;
}

int32_t CTalkBackLog::EntryTop(int32_t index) const {
  if (index < 0 || index >= EntryCount()) return 0;
  const TalkBackLogEntry& e = entries[static_cast<size_t>(index)];
  // Without a name the entry starts at its text, so the cursor frame does not enclose the empty
  // name line. EntryHeight leaves out the same line.
  return (e.speakerName.empty() ? e.firstLine + 1 : e.firstLine) * lineHeight;
}

int32_t CTalkBackLog::EntryHeight(int32_t index) const {
  if (index < 0 || index >= EntryCount()) return 0;
  const TalkBackLogEntry& e = entries[static_cast<size_t>(index)];
  const int32_t n = static_cast<int32_t>(e.lines.size());
  return (e.speakerName.empty() ? n : n + 1) * lineHeight;
}

int32_t CTalkBackLog::EntryAtLine(int32_t line) const {
  if (entries.empty()) return 0;
  // The last entry whose first line is at or before the line.
  auto it = std::upper_bound(entries.begin(), entries.end(), line,
                             [](int32_t l, const TalkBackLogEntry& e) { return l < e.firstLine; });
  if (it == entries.begin()) return 0;
  return static_cast<int32_t>(it - entries.begin()) - 1;
}

// ---- adding ----

void CTalkBackLog::AddMessage(const std::vector<std::string>& lines, const std::string& text,
                              const TalkVoiceRecord* voice) {
  // Returning here leaves the pending speaker name in place for the next message that has lines.
  if (lines.empty()) return;
  if (EntryCount() >= kMaxEntries) {
    // The oldest goes; the rest keep their order and their line numbers,
    // and nothing stays laid out.
    entries.erase(entries.begin());
    // Erasing the front shifts each index down by one, so the indices in visibleList would point
    // at the wrong entries. UpdateVisibleRange lays the band out again.
    for (uint8_t& p : plateInUse) p = 0;
    visibleList.clear();
    for (TalkBackLogEntry& e : entries) {
      e.laidOut = 0;
      e.namePlate = -1;
    }
    if (cursor > 0) --cursor;
    if (previousCursor > 0) --previousCursor;
  }
  TalkBackLogEntry entry;
  entry.speakerName = pendingSpeakerName;
  entry.text = text.substr(0, kMaxText);
  entry.lines = lines;
  if (!entries.empty()) {
    const TalkBackLogEntry& prev = entries.back();
    entry.firstLine = prev.firstLine + static_cast<int32_t>(prev.lines.size()) + 2;
  }
  if (voice != nullptr) entry.voice = *voice;
  entries.push_back(std::move(entry));
  pendingSpeakerName.clear();
  // A new message takes the view to the end of the log and the cursor to itself, ending any slide
  // under way.
  scroll = MinScroll();
  scrollSteps = 0;
  cursor = previousCursor = EntryCount() - 1;
  cursorTop = EntryTop(cursor);
  cursorHeight = EntryHeight(cursor);
}

// ---- opening, stepping, closing ----

void CTalkBackLog::Open() {
  backgroundAlpha = textAlpha = 0;
  state = kOpening;
  upHold = downHold = 0;
  // The credit lines stay off the screen while the log covers it.
  scene::CAppCredit& credit = scene::GetAppCredit();
  // Read before the mode is changed, because Update puts this value back when closing starts.
  savedCredit = credit.GetDisplayMode();
  credit.SetDisplayMode(1);
}

void CTalkBackLog::StopVoices() {
  for (CTalkSoundVoice& v : voices)
    if (v.stream.IsPlaying()) v.stream.Stop();
}

void CTalkBackLog::StepCursor(CTalkKeyState& keys) {
  const int32_t before = cursor;
  // Keys are not read during a slide, and the hold counters stand still with it. A held key moves
  // the cursor at count 1, then at 21, 24, 27 and so on. Up wins when both are held.
  if (scrollSteps == 0) {
    if (keys.entries[kKeyUpHeld].pressed & 1) {
      ++upHold;
      downHold = 0;
      if (upHold == 1 || (upHold > 20 && upHold % 3 == 0)) --cursor;
    } else {
      upHold = 0;
      if (keys.entries[kKeyDownHeld].pressed & 1) {
        ++downHold;
        if (downHold == 1 || (downHold > 20 && downHold % 3 == 0)) ++cursor;
      } else {
        downHold = 0;
      }
    }
  }
  // Needs at least one entry, or the upper bound would fall below the lower; Update checks this.
  // At either end the clamp undoes the move, so no sound plays.
  cursor = std::clamp(cursor, 0, EntryCount() - 1);
  bool started = false;
  if (cursor != before) {
    PlaySe(kTalkSeMove);
    // Held, the log button makes the frame jump instead of sliding.
    scrollSteps = (keys.entries[kKeyBackLogHeld].pressed & 1) != 0 ? 0 : 3;
    previousCursor = before;
    started = true;
  }
  // The frame that starts a slide does not count down, so the slide takes three quarter steps and
  // then snaps. Over 90 pixels it goes 22, 44, 66, then 90; the snap also makes up what integer
  // division lost.
  if (scrollSteps > 0 && !started) --scrollSteps;
  if (scrollSteps > 0) {
    cursorTop += (EntryTop(cursor) - EntryTop(previousCursor)) / 4;
    cursorHeight += (EntryHeight(cursor) - EntryHeight(previousCursor)) / 4;
  } else {
    cursorTop = EntryTop(cursor);
    cursorHeight = EntryHeight(cursor);
  }
  const int32_t bottom = 720 + drawOffsetY;
  // Scrolls just far enough to keep the cursor's entry in view. With scroll 100, top 800, height
  // 90 and bottom 720 the entry would end at 990, so scroll becomes -170.
  if (scroll + cursorTop < kViewTop) {
    scroll = kViewTop - cursorTop;
  } else if (scroll + cursorTop + cursorHeight > bottom) {
    scroll = bottom - cursorTop - cursorHeight;
  }
  scroll = std::max(std::min(scroll, MaxScroll()), MinScroll());
}

bool CTalkBackLog::Update(CTalkKeyState& keys) {
  ++frameCounter;
  for (CTalkSoundVoice& v : voices) v.stream.UpdateFade();
  switch (state) {
    case kOpening:
      // Both opacities are percentages. The text is full after five frames and the background
      // after ten, which opens the log to input; closing runs at the same rates.
      textAlpha = std::min(textAlpha + 20, 100);
      backgroundAlpha += 10;
      if (backgroundAlpha >= 100) {
        backgroundAlpha = textAlpha = 100;
        state = kOpen;
      }
      break;
    case kOpen:
      if (!entries.empty()) {
        StepCursor(keys);
        if (keys.Take(kKeyDecide2)) {
          const TalkBackLogEntry& e = entries[static_cast<size_t>(cursor)];
          // The player number indexes the three voices, so it is checked first, and the file name
          // must pass its own test before it is joined to the folder.
          if (e.voice.hasVoice != 0 && e.voice.voicePlayer >= 0 && e.voice.voicePlayer < 3 &&
              TalkSoundNameAllowed(e.voice.file)) {
            StopVoices();
            voices[e.voice.voicePlayer].Play(CTalkSoundVoice::kFolder + e.voice.file, 0.0, 0, 1.0f,
                                             e.voice.parameter);
          }
        }
      }
      // Outside the test for entries, so an empty log can be closed too.
      if (keys.Take(kKeyCancel2)) {
        backgroundAlpha = textAlpha = 100;
        state = kClosing;
        PlaySe(kTalkSeCancel);
        scene::GetAppCredit().SetDisplayMode(savedCredit);
        StopVoices();
      }
      break;
    case kClosing:
      backgroundAlpha -= 10;
      textAlpha = std::max(textAlpha - 20, 0);
      if (backgroundAlpha <= 0) {
        backgroundAlpha = textAlpha = 0;
        // This frame still returns true; the next Update returns false.
        state = kClosed;
      }
      break;
    case kClosed:
      return false;
    default:
      break;
  }
  UpdateVisibleRange();
  return true;
}

// ---- the laid-out band ----

void CTalkBackLog::ComputeVisibleRange(int32_t* first, int32_t* last) const {
  const int32_t lh = lineHeight > 0 ? lineHeight : 1;
  // Scroll beyond the view's top means that the whole log fits, so each entry is in range.
  if (scroll > kViewTop) {
    *first = 0;
    *last = EntryCount() - 1;
    return;
  }
  *first = EntryAtLine(std::max(0, (-kViewTop - scroll) / lh));
  const TalkBackLogEntry& end = entries.back();
  const int32_t last_line = end.firstLine + static_cast<int32_t>(end.lines.size()) + 1;
  *last = EntryAtLine(std::clamp((620 - scroll) / lh, 0, last_line));
}

void CTalkBackLog::UpdateVisibleRange() {
  if (entries.empty()) return;
  int32_t first = 0, last = 0;
  ComputeVisibleRange(&first, &last);
  // Collected first because ReleaseEntries erases from visibleList, which must not happen while it
  // is being walked. Releasing before laying out also frees name plates for the entries coming in.
  std::vector<int32_t> outside;
  for (const int32_t i : visibleList)
    if (i < first || i > last) outside.push_back(i);
  if (!outside.empty()) ReleaseEntries(outside);
  for (int32_t i = first; i <= last; ++i)
    if (entries[static_cast<size_t>(i)].laidOut == 0) LayoutEntry(i);
  firstVisible = first;
  lastVisible = last;
}

void CTalkBackLog::LayoutEntry(int32_t index) {
  TalkBackLogEntry& e = entries[static_cast<size_t>(index)];
  normalFontH = GetTalkConfigInt(kCfgBackLog, kKeyBackLogNormalFontH);
  rubyFontH = GetTalkConfigInt(kCfgBackLog, kKeyBackLogRubyFontH);
  // The middle of the text below its ruby space. Draw takes off 16, half the icon's height, to
  // centre the icon there: fonts of 24 and 10 give 23.
  voiceIconOffset = normalFontH / 2 + rubyFontH + 1;
  textX = 144 - TalkFontDrawInfo(9) + GetTalkConfigInt(kCfgBackLog, kKeyBackLogDrawOffsetX);
  // The band is far smaller than the plates; an entry past them shows its
  // text without its name.
  e.namePlate = -1;
  for (int32_t p = 0; p < kNamePlates; ++p) {
    if (plateInUse[p] == 0) {
      plateInUse[p] = 1;
      e.namePlate = p;
      break;
    }
  }
  e.laidOut = 1;
  visibleList.push_back(index);
  // Scrolling up adds smaller indices behind larger ones, so the list is sorted back into log
  // order.
  std::sort(visibleList.begin(), visibleList.end());
}

void CTalkBackLog::ReleaseEntries(const std::vector<int32_t>& indices) {
  for (const int32_t i : indices) {
    if (i < 0 || i >= EntryCount()) continue;
    TalkBackLogEntry& e = entries[static_cast<size_t>(i)];
    if (e.namePlate >= 0 && e.namePlate < kNamePlates) plateInUse[e.namePlate] = 0;
    e.namePlate = -1;
    e.laidOut = 0;
    visibleList.erase(std::remove(visibleList.begin(), visibleList.end(), i), visibleList.end());
  }
}

void CTalkBackLog::Relayout() {
  if (entries.empty()) return;
  int32_t first = 0, last = 0;
  ComputeVisibleRange(&first, &last);
  // A copy, since ReleaseEntries erases from visibleList while reading the indices it was given.
  // Laying everything out again picks up changed font settings, but not a new lineHeight.
  const std::vector<int32_t> copy = visibleList;
  ReleaseEntries(copy);
  for (int32_t i = first; i <= last; ++i) LayoutEntry(i);
  firstVisible = first;
  lastVisible = last;
}

// ---- drawing ----

void CTalkBackLog::Draw(gfx::DxTexHandle picture) {
  const int32_t a = textAlpha * 255 / 100;
  const uint32_t c = static_cast<uint32_t>(std::clamp(a, 0, 255)) << 24 | 0xFFFFFFu;
  const int32_t lh = lineHeight > 0 ? lineHeight : 1;
  const int32_t text_h = normalFontH > 0 ? normalFontH : 24;
  // The laid-out entries: the speaker's name on its line, the text below.
  for (const int32_t i : visibleList) {
    const TalkBackLogEntry& e = entries[static_cast<size_t>(i)];
    if (e.namePlate >= 0 && !e.speakerName.empty()) {
      const uint32_t name_c = (c & 0xFF000000u) | kNameColourRgb;
      DrawTalkFontText(144, scroll + e.firstLine * lh + rubyFontH, e.speakerName, text_h, name_c, kTextPriority);
    }
    for (size_t k = 0; k < e.lines.size(); ++k) {
      const int32_t y = scroll + (e.firstLine + 1 + static_cast<int32_t>(k)) * lh + rubyFontH;
      DrawTalkFontText(textX, y, e.lines[k], text_h, c, kTextPriority);
    }
  }
  // Black at twice the percentage, so a fully open log dims the talk at 200 of 255 and does not
  // hide it. The priority, 796, puts it behind the text although it is queued later.
  const uint32_t dim = static_cast<uint32_t>(std::clamp(2 * backgroundAlpha, 0, 255)) << 24;
  gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, dim, dim, dim, dim, 796, 1);
  const char* guide = GetTalkText(0);
  if (guide != nullptr) scene::DrawGuideLine(640, 688, 2, guide, c, 800, frameCounter);
  if (MinScroll() < MaxScroll()) {
    const int32_t view = 620 + drawOffsetY;
    // The bar's position counts from the top of the log: 0 at MaxScroll, growing as scroll falls.
    scene::DrawScrollBar(1251, kViewTop, MaxScroll() - scroll, view - kViewTop, LogHeight(), view - kViewTop, a,
                         frameCounter, 800);
  }
  // Without the guide text or the picture, the entries' text stays and the frame, header and voice
  // icons are left out.
  if (guide == nullptr || picture == nullptr) return;
  if (!entries.empty()) DrawNineSliceFrame(picture, 16, scroll + cursorTop - 29, 1248, cursorHeight + 63, c, 797);
  gfx::DrawTexQuad(nullptr, picture, 0, 0, 896, 80, 0, 0, 896, 80, c, 0, 800, 1);
  // The header's right part stretches 128 source pixels over 384, filling the width from 896 to
  // 1280.
  gfx::DrawTexQuad(nullptr, picture, 896, 0, 384, 80, 896, 0, 128, 80, c, 0, 800, 1);
  // The range dates from the last Update, so the count is checked as well; in an empty log 0 to 0
  // would otherwise read a missing entry.
  for (int32_t i = firstVisible; i <= lastVisible && i < EntryCount(); ++i) {
    if (entries[static_cast<size_t>(i)].voice.hasVoice == 0) continue;
    const int32_t y = scroll + EntryTop(i) + voiceIconOffset - 16;
    gfx::DrawTexQuad(nullptr, picture, 24, y, 64, 32, 577, 97, 64, 32, c, 0, 799, 1);
  }
}

}  // namespace talk
