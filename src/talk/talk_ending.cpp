/*
 * Reads the CSV tables that describe the endings, picks the one for a mode and character, and runs
 * the closing pictures as a timed sequence. The loaders fill tables shared by the whole module,
 * which FindTalkEnding and TalkEndingLastCg then consult. Load fills the textures, Start puts the
 * first picture on hold, each Step moves the sequence on by one frame, and Draw paints what the
 * fades currently give. The picture set is looked up through CurrentEndingIndex on every call, so
 * changing that index during a sequence changes its picture count and timings.
 */
#include "talk/talk_ending.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <algorithm>
#include "core/csv_table.h"
#include "core/game_file.h"
#include "gfx/draw_list.h"
#include "talk/talk_picture.h"

namespace talk {
namespace {

EndingCgSet g_sets[2];
TalkEndingInfo g_info;
int32_t g_current_ending = 0;

constexpr int32_t kMaxEndings = 10;
constexpr int32_t kMaxListEntries = 32;
constexpr size_t kMaxEndingName = 31;
constexpr size_t kMaxCharaName = 7;

bool ReadText(const char* path, std::string* out) {
  std::vector<uint8_t> bytes;
  if (!core::ReadGameFileWhole(path, &bytes)) return false;
  out->assign(bytes.begin(), bytes.end());
  return true;
}

// A missing cell and text that is no number both give 0, not the field's default. A blank fade
// cell therefore means fadeFrames 0, which StartFade turns into an immediate change.
int32_t Number(const core::CCsvTable& t, uint32_t column, uint32_t row) {
  const char* cell = t.GetCell(column, row);
  return cell != nullptr ? std::atoi(cell) : 0;
}

// A cell that must be there: null when missing or empty.
const char* Field(const core::CCsvTable& t, uint32_t column, uint32_t row) { return t.GetCell(column, row); }

// Compares the exact text, so "-01" is not an end mark. A missing cell is not one either, which
// lets the callers report an unclosed section.
bool IsEnd(const char* cell) { return cell != nullptr && std::strcmp(cell, "-1") == 0; }

}  // namespace

EndingCgSet& EndingCgSetAt(int32_t set) { return g_sets[set == 1 ? 1 : 0]; }
TalkEndingInfo& EndingInfo() { return g_info; }
int32_t& CurrentEndingIndex() { return g_current_ending; }

// Row 0 is skipped, row 1 holds the numbers, and the names follow in column 0. With a name count
// of 3, rows 2, 3 and 4 are read.
bool ParseEndingCgInfo(const std::string& text, EndingCgSet* set) {
  set->ResetNumbers();
  core::CCsvTable t(text.data(), static_cast<uint32_t>(text.size()));
  if (t.GetRowCount() < 2) return false;
  const int32_t names = Number(t, 0, 1);
  set->lastPictureCount = Number(t, 1, 1);
  set->minimumFrames = Number(t, 2, 1);
  set->fadeFrames = Number(t, 3, 1);
  set->holdFrames = Number(t, 4, 1);
  // A row announced but missing ends the list there.
  std::vector<std::string> list;
  for (int32_t i = 0; i < names; ++i) {
    const char* name = t.GetCell(0, static_cast<uint32_t>(i) + 2);
    if (name == nullptr) break;
    list.emplace_back(name);
  }
  // Swapped in only at the end, so the early return above leaves the previous names in place.
  set->staffRollPictures.swap(list);
  return true;
}

void LoadEndingCgInfo() {
  for (int32_t s = 0; s < 2; ++s) {
    char path[128];
    if (s == 0) {
      std::snprintf(path, sizeof path, "%s/ed_cg_info.csv", kEndingPictureFolder);
    } else {
      std::snprintf(path, sizeof path, "%s/ed_cg_info_%04d.csv", kEndingPictureFolder, s);
    }
    EndingCgSet& set = g_sets[s];
    set.ResetNumbers();
    std::string text;
    if (!ReadText(path, &text) || !ParseEndingCgInfo(text, &set)) {
      set.ResetNumbers();
      // Only set 0 is reported; set 1 falls back to the default numbers silently.
      if (s == 0) std::fprintf(stderr, "talk: cannot read %s (the ending has no last pictures)\n", path);
    }
  }
}

void ResetTalkEndingInfo() { g_info = TalkEndingInfo{}; }

bool ParseTalkEndingInfo(const std::string& text, TalkEndingInfo* info, std::string* error) {
  *info = TalkEndingInfo{};
  core::CCsvTable t(text.data(), static_cast<uint32_t>(text.size()));
  const uint32_t rows = t.GetRowCount();
  // Clears whatever was parsed so far, so a failure never leaves a half-filled table. Rows count
  // from 0 in the code and from 1 in the message.
  auto fail = [&](uint32_t row, const char* why) {
    char line[128];
    std::snprintf(line, sizeof line, "row %u: %s", row + 1, why);
    *error = line;
    *info = TalkEndingInfo{};
    return false;
  };
  uint32_t row = 0;
  while (row < rows) {
    const char* head = t.GetCell(0, row);
    if (head == nullptr) break;  // an empty row ends the file
    // With "[def]" on row 0, the values are on rows 1 to 5, the -1 on row 6, and the next section
    // starts at row 7.
    if (std::strcmp(head, "[def]") == 0) {
      int32_t values[5];
      for (uint32_t i = 0; i < 5; ++i) {
        const char* cell = Field(t, 0, row + 1 + i);
        if (cell == nullptr) return fail(row + 1 + i, "a default value is missing");
        values[i] = std::atoi(cell);
      }
      if (values[2] == 0 || values[3] == 0) return fail(row, "the scroll scale and fraction cannot be 0");
      if (!IsEnd(Field(t, 0, row + 6))) return fail(row + 6, "\"[def]\" does not end with -1");
      info->defaultBgm = values[0];
      info->defaultStaffRollLength = values[1];
      info->scrollScale = values[2];
      info->scrollFraction = values[3];
      info->scrollSpeed = values[4];
      row += 7;
    } else if (std::strcmp(head, "[ed_info]") == 0) {
      for (++row;; ++row) {
        const char* name = Field(t, 0, row);
        if (name == nullptr) return fail(row, "\"[ed_info]\" does not end with -1");
        // Tested before the other columns are fetched, because the closing row needs nothing but
        // its -1.
        if (IsEnd(name)) break;
        const char* bgm = Field(t, 1, row);
        const char* length = Field(t, 2, row);
        const char* set = Field(t, 3, row);
        if (bgm == nullptr || length == nullptr || set == nullptr) return fail(row, "an ending misses a field");
        if (std::strlen(name) > kMaxEndingName) return fail(row, "an ending name is longer than 31 characters");
        // The table holds ten: further endings are never found.
        if (info->endings.size() < kMaxEndings) {
          info->endings.push_back({name, std::atoi(bgm), std::atoi(length), std::atoi(set)});
        }
      }
      ++row;
    } else if (std::strcmp(head, "[ed_list]") == 0) {
      for (++row;; ++row) {
        const char* kind = Field(t, 0, row);
        if (kind == nullptr) return fail(row, "\"[ed_list]\" does not end with -1");
        if (IsEnd(kind)) break;
        const char* chara = Field(t, 1, row);
        const char* only = Field(t, 2, row);
        const char* ending = Field(t, 3, row);
        if (chara == nullptr || only == nullptr || ending == nullptr) return fail(row, "a list entry misses a field");
        int32_t mode;
        if (std::strcmp(kind, "normal") == 0) {
          mode = 0;
        } else if (std::strcmp(kind, "boss_rush") == 0) {
          mode = 6;
        } else {
          return fail(row, "a list entry's kind is neither \"normal\" nor \"boss_rush\"");
        }
        if (std::strlen(chara) > kMaxCharaName) return fail(row, "a character name is longer than 7 characters");
        if (std::strlen(ending) > kMaxEndingName) return fail(row, "an ending name is longer than 31 characters");
        // Entries past the limit are dropped without an error, but only after the checks above, so
        // a malformed one still fails the whole file.
        if (info->list.size() < kMaxListEntries) info->list.push_back({mode, chara, std::atoi(only), ending});
      }
      ++row;
    } else {
      break;  // a row that names no section ends the reading
    }
  }
  return true;
}

bool LoadTalkEndingInfo() {
  ResetTalkEndingInfo();
  std::string text;
  if (!ReadText(kEndingInfoPath, &text)) {
    std::fprintf(stderr, "talk: cannot read %s (every ending takes the default music and roll)\n", kEndingInfoPath);
    return false;
  }
  std::string error;
  if (!ParseTalkEndingInfo(text, &g_info, &error)) {
    std::fprintf(stderr, "talk: %s is damaged at %s (every ending takes the defaults)\n", kEndingInfoPath,
                 error.c_str());
    return false;
  }
  return true;
}

bool FindTalkEnding(int32_t modeKind, const std::string& chara, int32_t variant, int32_t* bgm,
                    int32_t* staffRollLength, int32_t* lastCgSet) {
  const TalkEndingInfo& info = g_info;
  *bgm = info.defaultBgm;
  *staffRollLength = info.defaultStaffRollLength;
  *lastCgSet = info.defaultLastCgSet;
  const TalkEndingListEntry* pick = nullptr;
  // The first match decides; later entries for the same mode and character are not tried, even if
  // the variant test below turns this one down.
  for (const TalkEndingListEntry& e : info.list) {
    if (e.modeKind == modeKind && e.chara == chara) {
      pick = &e;
      break;
    }
  }
  if (pick == nullptr) return false;
  for (const TalkEndingEntry& e : info.endings) {
    if (e.name != pick->ending || (pick->variantOnly == 1 && variant != 1)) continue;
    *bgm = e.bgm;
    *staffRollLength = e.staffRollLength;
    *lastCgSet = e.lastCgSet;
    return true;
  }
  return false;
}

// ---- the last pictures ----

int32_t TalkEndingLastCg::Load(const std::atomic<int32_t>* stop) {
  // The stop flag is looked at once, before Release, so a stopped call leaves the pictures already
  // held untouched.
  if (stop != nullptr && stop->load() != 0) return 1;
  Release();
  const int32_t count = std::min(Set().lastPictureCount, kEndingLastPictureMax);
  for (int32_t i = 0; i < count; ++i) {
    char name[128];
    std::snprintf(name, sizeof name, "%s/ed_last%02d", kEndingPictureFolder, i);
    pictures[i] = LoadTalkTexture(name);
    if (pictures[i] == nullptr) {
      std::fprintf(stderr, "talk: no ending picture %s\n", name);
      return -1;
    }
  }
  return 0;
}

bool TalkEndingLastCg::IsLoaded() const {
  const int32_t count = std::min(Set().lastPictureCount, kEndingLastPictureMax);
  // A set without pictures counts as not loaded, although Load returns 0 for it.
  if (count <= 0) return false;
  for (int32_t i = 0; i < count; ++i)
    if (pictures[i] == nullptr) return false;
  return true;
}

// Shows picture 0 at full opacity at once: its fade is already complete, with alpha 1 * 0 / 1 +
// 255 = 255. The done flag and the other fades are left alone; Reset clears those.
void TalkEndingLastCg::Start() {
  current = 0;
  runCount = 0;
  holdCount = 0;
  state = kHolding;
  fades[0] = Fade{1, 255, 0, 1, 1};
}

// With 30 frames from 255 to 0, alpha at frame 15 is 15 * -255 / 30 + 255 = 128. For 0 frames or
// fewer the fade is created already finished with a total of 1, which also keeps Alpha from
// dividing by zero.
void TalkEndingLastCg::StartFade(int32_t index, int32_t start, int32_t change) {
  const int32_t frames = Set().fadeFrames;
  fades[index] = frames > 0 ? Fade{1, start, change, frames, 0} : Fade{1, start, change, 1, 1};
}

// With the default timings and two pictures, the first holds until step 240, is faded out at 270,
// the second is faded in at 300, and the sequence finishes at 540.
void TalkEndingLastCg::Step(bool decidePushed) {
  const EndingCgSet& set = Set();
  // Runs before the counter below, so with a minimum of 60 frames the key first works on step 61.
  if (state != kFinished && done != 0 && decidePushed) {
    state = kFinished;
    return;
  }
  if (state >= kHolding && state <= kFadingIn && ++runCount >= set.minimumFrames) done = 1;
  // Fades advance before the state switch, so one started in this step stays at elapsed 0 until
  // the next.
  for (Fade& f : fades)
    if (f.active != 0 && f.elapsed < f.total) ++f.elapsed;
  const int32_t count = std::min(set.lastPictureCount, kEndingLastPictureMax);
  switch (state) {
    case kHolding:
      if (++holdCount >= set.holdFrames) {
        if (current + 1 < count) {
          holdCount = 0;
          state = kFadingOut;
          StartFade(current, 255, -255);
        } else {
          // The last picture gets no fade-out; it keeps its opacity, and Draw goes on showing it
          // after the finish.
          state = kFinished;
        }
      }
      break;
    case kFadingOut:
      if (fades[current].elapsed == fades[current].total) {
        holdCount = 0;
        // Moves on only once the old picture has reached alpha 0, so the two never overlap. The
        // hold state checked that a next picture exists.
        ++current;
        StartFade(current, 0, 255);
        state = kFadingIn;
      }
      break;
    case kFadingIn:
      if (fades[current].elapsed == fades[current].total) {
        holdCount = 0;
        state = kHolding;
      }
      break;
    default:
      break;
  }
}

void TalkEndingLastCg::Draw() const {
  const int32_t count = std::min(Set().lastPictureCount, kEndingLastPictureMax);
  for (int32_t i = 0; i < count; ++i) {
    if (pictures[i] == nullptr) continue;
    const uint32_t alpha = static_cast<uint32_t>(std::clamp(fades[i].Alpha(), 0, 255));
    // Opacity goes in the top byte over white, so alpha 128 gives 0x80FFFFFF. A picture whose fade
    // is inactive has alpha 0.
    const uint32_t colour = (alpha << 24) | 0x00FFFFFFu;
    gfx::DrawTexQuad(nullptr, pictures[i], 0, 0, gfx::GetDxTexWidth(pictures[i]), gfx::GetDxTexHeight(pictures[i]), 0,
                     0, gfx::GetDxTexWidth(pictures[i]), gfx::GetDxTexHeight(pictures[i]), colour, 0, priority, 1);
  }
}

// Each handle is nulled after deletion, so the destructor or a repeated call does not delete it
// twice.
void TalkEndingLastCg::Release() {
  for (gfx::DxTexHandle& p : pictures) {
    if (p != nullptr) gfx::DeleteDxTexture(p);
    p = nullptr;
  }
}

// Textures are kept; only Release drops them.
void TalkEndingLastCg::Reset() {
  state = kIdle;
  done = 0;
  runCount = 0;
  holdCount = 0;
  current = 0;
  for (Fade& f : fades) f = Fade{};
  priority = 400;
}

}  // namespace talk
