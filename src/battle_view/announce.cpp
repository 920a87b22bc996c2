/*
 * Turns the battle's round, FIGHT, KO and winner records into part animations with voices. Follow
 * checks each record against its track's signature and frame count, calls the matching Build
 * method when they no longer fit, then steps the track up to the record's frame. Draw renders what
 * Follow left and steps nothing, so Follow has to run first in a frame. The tracks draw from
 * picture sets owned by the same object, which is why each builder places the sets it uses on the
 * screen centre before adding animations.
 */
#include "battle_view/announce.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>

#include "audio/se_manager.h"
#include "battle/battle_state.h"
#include "battle/battle_words.h"
#include "content/content_catalogue.h"
#include "gfx/bmfont.h"
#include "gfx/draw_list.h"
#include "scene/sys_window.h"

using namespace scene;
using namespace battle;

namespace battle_view {

using namespace audio;

}  // namespace battle_view

namespace battle_view {

CBtlAnnounce g_BtlAnnounce;

namespace {

constexpr const char* kAnnRoundPictures = "./grpdat/Announce/round_d00.pat";
constexpr const char* kAnnLessonPictures = "./grpdat/Announce/round_tutorial00.pat";
constexpr const char* kAnnNamePictures = "./grpdat/Announce/rc_cname/rc_cname_%s.pat";
constexpr int32_t kAnnCentreX = 640;
constexpr int32_t kAnnCentreY = 360;
constexpr float kAnnHeld = 9999.0f;  // seconds: a part that waits for its call
// A catch-up of more than this many frames is a loaded state, not play: its
// voices stay quiet.
constexpr int32_t kAnnAudibleCatchUp = 2;

// The index of a part here is also its index in the offsets of BtlAnnounce_VersionOffsets and in
// the digits of BuildRound, so the three orders have to change together.
constexpr const char* kAnnVersionParts[6] = {"VER_INFO__STRING_VER", "VER_INFO__VER_MAJOR0", "VER_INFO__VER_MAJOR1",
                                          "VER_INFO__VER_DOT",    "VER_INFO__VER_MINOR0", "VER_INFO__VER_MINOR1"};

// Cell lengths are kept in seconds at 60 frames a second: AnnSec(30) is 0.5.
float AnnSec(int32_t frames) { return static_cast<float>(frames) / 60.0f; }

// The number is padded to three digits, so "dv_down" and 9 give "dv_down009".
std::string AnnCell(const char* prefix, int32_t n) {
  char text[64];
  std::snprintf(text, sizeof text, "%s%03d", prefix, n);
  return text;
}

// Cells prefix + first .. prefix + last, each `seconds` long.
void AnnRun(CPaniData_Anime* a, const char* prefix, int32_t first, int32_t last, float seconds) {
  // Both ends are included: 0 to 8 adds nine cells.
  for (int32_t n = first; n <= last; ++n) a->AddFrame(AnnCell(prefix, n).c_str(), seconds);
}

// The final jump holds the animation on its last frame.
void AnnJumpToLast(CPaniData_Anime* a) { a->AddJump(static_cast<int32_t>(a->items.size()) - 1); }

CPaniData_Anime* AnnAdd(CPaniData_AnimeManager& set, CPaniData* data, const char* name, int32_t priority) {
  CPaniData_Anime* a = set.Add(data, name);
  a->SetPrio(priority);
  return a;
}

// Undoes the hold BuildRound puts on a first round's parts, both the long start wait and the
// hidden state. A name the set lacks is passed over, so callers may name parts that were not
// built.
void AnnRestart(CPaniData_AnimeManager& set, const char* name) {
  const int32_t i = set.FindIndex(name);
  if (i < 0) return;
  PaniSet_ResetKeepPosition(&set, i);
  set.At(static_cast<size_t>(i))->SetStartWait(0.0f);
  PaniSet_SetVisible(&set, i, true);
}

// With the count back at 0, the next AnnCatchUp replays the call from its first frame. The track
// counts as built even if its builder then adds nothing; otherwise an empty call would be built
// again each frame.
void AnnRebuild(AnnounceTrack& t) {
  t.set.Finalize();
  t.set.fade_threshold = t.set.fade_level = 0;
  t.built = true;
  t.frames = 0;
}

// Steps a call's animations up to the battle's frame; `before` runs ahead of
// each update with the frame it is for. A long catch-up drops the voices its
// sound items asked for.
template <class Before>
void AnnCatchUp(AnnounceTrack& t, int32_t frame, Before before) {
  // A record standing still or behind the track gives no steps; going back is dealt with by
  // AnnNeedsBuild, which resets the count before this runs.
  const int32_t behind = frame - t.frames;
  if (behind <= 0) return;
  CSoundEffect_Manager& sounds = SoundEffectManager();
  std::unique_lock<std::recursive_mutex> lock(sounds.mutex, std::defer_lock);
  size_t queued = 0;
  if (behind > kAnnAudibleCatchUp) {
    // Held through the whole loop, so no other thread can queue a sound between this size and the
    // cut at the end. The mutex is recursive, so code called on this thread can lock it again.
    lock.lock();
    queued = sounds.queue.size();
  }
  while (t.frames < frame) {
    // Runs before the update, so whatever it restarts already takes part in that same step.
    before(t.frames);
    t.set.Update();
    ++t.frames;
  }
  // Cuts only the tail added during the loop; sounds queued earlier stay. The size test keeps
  // resize from padding a queue that did not grow.
  if (lock.owns_lock() && sounds.queue.size() > queued) sounds.queue.resize(queued);
}

// Stores the new values in every case and only ever raises `changed`, so the caller must start it
// at false.
void AnnSignature(AnnounceTrack& t, int32_t a, int32_t b, int32_t c, int32_t d, bool* changed) {
  const int32_t s[4] = {a, b, c, d};
  for (int32_t i = 0; i < 4; ++i)
    if (t.signature[i] != s[i]) *changed = true;
  for (int32_t i = 0; i < 4; ++i) t.signature[i] = s[i];
}

// A call needs its animations built again when the battle built it anew:
// its frame went back, or it is made of other parts.
bool AnnNeedsBuild(AnnounceTrack& t, int32_t frame, int32_t a, int32_t b = 0, int32_t c = 0, int32_t d = 0) {
  bool changed = false;
  // Called ahead of the test below, as a short-circuited || could skip it and leave an old
  // signature that forces a second build later.
  AnnSignature(t, a, b, c, d, &changed);
  // A track at 120 updates with a record at frame 100 is rebuilt and then stepped 100 times; equal
  // counts, as in a paused call, leave it alone.
  return !t.built || changed || frame < t.frames;
}

}  // namespace

// The ones digit stays at 0 and the later parts at 7, 14 and 23 whatever the major is; only the
// leading text moves left to make room for a tens digit. Major 3 gives 0, -1, 0, 7, 14, 23 and
// major 12 gives -9, -9, 0, 7, 14, 23.
void BtlAnnounce_VersionOffsets(int32_t major, int32_t offsets[6]) {
  const bool tens = major >= 10;
  int32_t x = tens ? -9 : 0;
  offsets[0] = x;
  offsets[1] = tens ? x : -1;
  if (tens) x += 9;
  offsets[2] = x;
  x += 7;
  offsets[3] = x;
  x += 7;
  offsets[4] = x;
  x += 9;
  offsets[5] = x;
}

CBtlAnnounce::~CBtlAnnounce() { ReleaseAll(); }

bool CBtlAnnounce::LoadPictures() {
  lesson_pictures_.Load(kAnnLessonPictures);
  const bool ok = round_pictures_.Load(kAnnRoundPictures);
  if (!ok) std::fprintf(stderr, "announcer: %s is missing; the calls show nothing\n", kAnnRoundPictures);
  return ok;
}

bool CBtlAnnounce::LoadChara(int32_t side, const char* name) {
  if (side != 0 && side != 1) return false;
  char path[160];
  // A null name becomes an empty one, since a null pointer must not reach %s.
  std::snprintf(path, sizeof path, kAnnNamePictures, name != nullptr ? name : "");
  return name_pictures_[side].Load(path);
}

void CBtlAnnounce::ReleaseBattle() {
  for (CPaniData& names : name_pictures_) names.FreePat();
  // The signatures stay as they were. Clearing `built` is what makes the next Follow build again,
  // even when the next battle's record has the same values.
  for (AnnounceTrack* t : {&round_, &fight_, &ko_, &winner_}) {
    t->set.Finalize();
    t->built = false;
    t->frames = 0;
  }
}

void CBtlAnnounce::ReleaseAll() {
  ReleaseBattle();
  round_pictures_.FreePat();
  lesson_pictures_.FreePat();
}

// ---- building the calls ------------------------------------------------------

void CBtlAnnounce::BuildFight() {
  AnnRebuild(fight_);
  round_pictures_.SetPosition(kAnnCentreX, kAnnCentreY);
  CPaniData_Anime* call = AnnAdd(fight_.set, &round_pictures_, "FIGHT_CALL", 700);
  call->AddFrame("dv_divide000", 0.025f);
  // Sound items stand in line with the cells: 164 comes after the first cell, and 89 after seven
  // cells, which is 7 x 0.025 = 0.175 s of pictures.
  call->AddSe(164);
  AnnRun(call, "dv_divide", 1, 6, 0.025f);
  call->AddSe(89);
  AnnRun(call, "dv_divide", 7, 8, 0.025f);
  call->AddFrame("dv_divide009", 0.375f);
  AnnRun(call, "dv_divide", 100, 103, 0.0375f);
  AnnJumpToLast(call);
  // The backing reaches its cells 100 to 103 after 3 x 0.05 + 0.375 = 0.525 s, the call after 9 x
  // 0.025 + 0.375 = 0.6 s, so the backing starts to change first.
  CPaniData_Anime* back = AnnAdd(fight_.set, &round_pictures_, "KO_BACK", 700);
  AnnRun(back, "dv_blackbase", 0, 2, AnnSec(3));
  back->AddFrame("dv_blackbase003", 0.375f);
  AnnRun(back, "dv_blackbase", 100, 103, 0.0375f);
  AnnJumpToLast(back);
}

void CBtlAnnounce::BuildKo(const CBtlAnnounce_Ko& k) {
  AnnRebuild(ko_);
  // Leaves the track built but empty, so the silent KO is stepped and rendered with no animations
  // in it.
  if (k.no_announce != 0) return;
  const bool lesson = k.variant == 8 || k.variant == 9;
  CPaniData* pictures = lesson ? &lesson_pictures_ : &round_pictures_;
  pictures->SetPosition(kAnnCentreX, kAnnCentreY);
  const char* main = "";
  const char* backing = "";
  switch (k.variant) {
    case 0: main = "dv_down"; break;
    case 1: main = "dv_break"; break;
    case 2:
    case 3: main = "dv_dko"; break;
    case 4: main = "dv_timeup"; break;
    case 8: main = "SUCCESS"; break;
    case 9: main = "FAILED"; break;
    default: break;
  }
  if (k.variant >= 0 && k.variant <= 4) backing = "dv_blackbase";
  CPaniData_Anime* call = AnnAdd(ko_.set, pictures, "KO_CALL", 700);
  // Lesson results name their cells with an underscore and have no backing, hence the early
  // return. The last cell is reached after 9 + 60 + 4 + 4 = 77 frames and the jump then keeps it.
  if (lesson) {
    const std::string p = main;
    for (const char* n : {"_000", "_001", "_002"}) call->AddFrame((p + n).c_str(), AnnSec(3));
    call->AddFrame((p + "_100").c_str(), AnnSec(60));
    call->AddFrame((p + "_101").c_str(), AnnSec(4));
    call->AddFrame((p + "_200").c_str(), AnnSec(4));
    call->AddFrame((p + "_201").c_str(), AnnSec(999));
    AnnJumpToLast(call);
    return;
  }
  AnnRun(call, main, 0, 8, AnnSec(2));
  call->AddFrame(AnnCell(main, 9).c_str(), AnnSec(90));
  AnnRun(call, main, 100, 103, AnnSec(3));
  AnnJumpToLast(call);
  // Timed to turn to its cells 100 to 103 at frame 3 x 4 + 90 = 102, six frames before the call
  // does at 9 x 2 + 90 = 108.
  CPaniData_Anime* back = AnnAdd(ko_.set, pictures, "KO_BACK", 700);
  AnnRun(back, backing, 0, 2, AnnSec(4));
  back->AddFrame(AnnCell(backing, 3).c_str(), AnnSec(90));
  AnnRun(back, backing, 100, 103, AnnSec(3));
  AnnJumpToLast(back);
}

void CBtlAnnounce::BuildWinner(const CBtlAnnounce_Winner& w) {
  AnnRebuild(winner_);
  if (w.kind == 0) return;
  round_pictures_.SetPosition(kAnnCentreX, kAnnCentreY);
  char prefix[32];
  CPaniData_Anime* call = AnnAdd(winner_.set, &round_pictures_, "KOWINNER_CALL", 700);
  if (w.kind == 4) {
    std::snprintf(prefix, sizeof prefix, "draw_");
    call->AddSe(94);
  } else {
    // Sides count from 0 and cell names from 1: side 0 gives "winner_1p_", or "perfect_1p_" for a
    // perfect win.
    std::snprintf(prefix, sizeof prefix, w.perfect != 0 ? "perfect_%dp_" : "winner_%dp_", w.side + 1);
  }
  AnnRun(call, prefix, 0, 4, AnnSec(4));
  call->AddFrame(AnnCell(prefix, 5).c_str(), AnnSec(72));
  AnnRun(call, prefix, 100, 102, AnnSec(4));
  AnnJumpToLast(call);
  // Only this kind names the character. The name has the same cell lengths as the call, 20 + 72 +
  // 12 = 104 frames, so both move together, and its voice is 100 plus the character number:
  // character 5 speaks 105.
  if (w.kind == 1) {
    CPaniData& names = name_pictures_[w.side & 1];
    names.SetPosition(kAnnCentreX, kAnnCentreY);
    CPaniData_Anime* name = AnnAdd(winner_.set, &names, "KOWINNERCHARA_CALL", 701);
    name->AddSe(100 + w.chara);
    std::snprintf(prefix, sizeof prefix, "rc_cname_%dp_", w.side + 1);
    AnnRun(name, prefix, 0, 4, AnnSec(4));
    name->AddFrame(AnnCell(prefix, 5).c_str(), AnnSec(72));
    AnnRun(name, prefix, 100, 102, AnnSec(4));
    AnnJumpToLast(name);
  }
  // Holds until frame 6 + 100 + 1 = 107, when the call is already resting on its last cell.
  CPaniData_Anime* line = AnnAdd(winner_.set, &round_pictures_, "BACK_LINE", 700);
  AnnRun(line, "B_line", 0, 2, AnnSec(2));
  line->AddFrame("B_line100", AnnSec(100));
  line->AddFrame("B_line100", AnnSec(1));
  AnnRun(line, "B_line", 200, 203, AnnSec(3));
  AnnJumpToLast(line);
}

void CBtlAnnounce::BuildRound(const CBtlAnnounce_Round& r) {
  AnnRebuild(round_);
  round_pictures_.SetPosition(kAnnCentreX, kAnnCentreY);
  for (CPaniData& names : name_pictures_) names.SetPosition(kAnnCentreX, kAnnCentreY);
  CPaniData_AnimeManager& set = round_.set;
  const bool first = r.IsFirstCall();
  if (first) {
    CPaniData_Anime* rec = AnnAdd(set, &round_pictures_, "REC_CALL", 700);
    rec->AddFrame("recurring_l_000", AnnSec(4));
    rec->AddSe(162);
    AnnRun(rec, "recurring_l_", 1, 10, AnnSec(4));
    rec->AddFrame("recurring_l_011", AnnSec(30));
    // The tag stands after the 30-frame hold and before a one-frame cell, so a pass of the loop is
    // a single frame and the raised mode is noticed at once.
    rec->AddTag("WaitLoop");
    rec->AddFrame("recurring_l_011", AnnSec(1));
    // Loops until the call starts and raises every animation's mode.
    rec->AddModeTagJump("WaitLoop", kPaniJpGreater, 1);
    AnnRun(rec, "recurring_l_", 100, 104, AnnSec(4));
    AnnJumpToLast(rec);
    rec->SetStartWait(AnnSec(8));
    CPaniData_Anime* text = AnnAdd(set, &round_pictures_, "REC_CALL_T", 699);
    AnnRun(text, "recurring_t_", 0, 10, AnnSec(4));
    // This is 40 seconds, not frames. The text has no mode loop like REC_CALL; StartRoundCall
    // raises its speed instead to get it past this cell.
    text->AddFrame("recurring_t_011", 40.0f);
    text->AddFrame("recurring_t_100", AnnSec(4));
    AnnJumpToLast(text);
    text->SetStartWait(AnnSec(8));
  }
  // This kind has no round call: a first call keeps just its recording marks, and another one
  // stays empty.
  if (r.kind == -3) return;
  // Stands for kinds without a case below, -1 and -2 among them. Kinds 5 to 8 share a picture but
  // not a voice: kinds 0 to 8 speak 77 to 85, while -1 and -2 speak 86.
  const char* clause = "clause_r10";
  switch (r.kind) {
    case 0: clause = "clause_r00"; break;
    case 1: clause = "clause_r01"; break;
    case 2: clause = "clause_r02"; break;
    case 3: clause = "clause_r03"; break;
    case 4: clause = "clause_r04"; break;
    case 5:
    case 6:
    case 7:
    case 8: clause = "clause_r20"; break;
    default: break;
  }
  CPaniData_Anime* back = AnnAdd(set, &round_pictures_, "ROUND_CALL_BACK", 909);
  AnnRun(back, "clause_base", 0, 11, AnnSec(4));
  AnnJumpToLast(back);
  CPaniData_Anime* effect = AnnAdd(set, &round_pictures_, "ROUND_CALL_EFFECT", 910);
  AnnRun(effect, "clause_redef", 0, 1, AnnSec(4));
  effect->AddFrame("clause_redef002", AnnSec(60));
  effect->AddFrame("clause_redef100", AnnSec(1));
  AnnJumpToLast(effect);
  CPaniData_Anime* call = AnnAdd(set, &round_pictures_, "ROUND_CALL", 911);
  // The spoken round number (one voice for the last rounds).
  call->AddSe(r.kind == -1 || r.kind == -2 ? 86 : 77 + r.kind);
  call->AddSe(163);
  AnnRun(call, (std::string(clause) + "_").c_str(), 0, 6, AnnSec(4));
  AnnJumpToLast(call);
  if (first) {
    // Built now but kept hidden and waiting through the recording phase, until StartRoundCall
    // restarts them by name.
    for (CPaniData_Anime* a : {back, effect, call}) {
      a->SetView(0);
      a->SetStartWait(kAnnHeld);
    }
  }
  const BtlVersion version = BtlVersion_Get();
  if (!first || version.major == 0) return;
  // The -1 entries are the text and the dot, which have cell names of their own. Major 12, minor
  // 3, patch 4 gives -1, 1, 2, -1, 3, 4, and the last part uses "clause_v_4_000" and
  // "clause_v_4_001".
  const int32_t digits[6] = {-1, version.major / 10, version.major % 10, -1, version.minor, version.patch};
  for (int32_t part = 0; part < 6; ++part) {
    if (part == 1 && version.major < 10) continue;
    CPaniData_Anime* a = AnnAdd(set, &round_pictures_, kAnnVersionParts[part], 912);
    for (int32_t n = 0; n < 2; ++n) {
      char cell[40];
      if (part == 0) std::snprintf(cell, sizeof cell, "clause_v_ver_%03d", n);
      else if (part == 3) std::snprintf(cell, sizeof cell, "clause_v_dot_%03d", n);
      else std::snprintf(cell, sizeof cell, "clause_v_%d_%03d", digits[part], n);
      a->AddFrame(cell, AnnSec(25));
    }
    a->AddEnd(true);
    a->SetView(0);
    a->SetStartWait(kAnnHeld);
  }
}

// The moment a first round's call starts: the version number and the call
// come in, the recording mark leaves.
void CBtlAnnounce::StartRoundCall() {
  // Needs the animations of BuildRound in the set; Follow calls it from inside the catch-up,
  // between two updates.
  CPaniData_AnimeManager& set = round_.set;
  int32_t offsets[6];
  BtlAnnounce_VersionOffsets(BtlVersion_Get().major, offsets);
  for (int32_t part = 0; part < 6; ++part) {
    const int32_t i = set.FindIndex(kAnnVersionParts[part]);
    if (i < 0) continue;
    AnnRestart(set, kAnnVersionParts[part]);
    set.At(static_cast<size_t>(i))->SetPosition(offsets[part], 0);
  }
  for (const char* name : {"ROUND_CALL_BACK", "ROUND_CALL_EFFECT", "ROUND_CALL"}) AnnRestart(set, name);
  // Any mode above 1 lets REC_CALL out of its WaitLoop; 999 is well past it.
  set.SetMode(999);
  if (CPaniData_Anime* text = set.FindByName("REC_CALL_T")) text->speed = 240.0f;
}

// ---- following the battle ----------------------------------------------------

void CBtlAnnounce::Follow(const BtlAnnouncers& a) {
  const CBtlAnnounce_Round& r = a.round;
  if (AnnNeedsBuild(round_, r.frame, r.kind, r.rounds_to_win, r.has_holder)) BuildRound(r);
  // The battle skipped the first round's recording phase: its marks stay
  // out of sight.
  if (r.marks_hidden != 0) {
    // Done on each Follow and after the build, because a rebuild makes the marks visible again.
    // Rounds without marks find neither name.
    for (const char* name : {"REC_CALL", "REC_CALL_T"}) {
      const int32_t i = round_.set.FindIndex(name);
      if (i >= 0) PaniSet_SetVisible(&round_.set, i, false);
    }
  }
  const bool first = r.IsFirstCall();
  AnnCatchUp(round_, r.frame, [&](int32_t frame) {
    // Tests the replayed frame, not the record's, so a long catch-up also starts the call at its
    // place. With call_frame 120 it runs when 119 updates are done, just before the 120th.
    if (first && r.version_stage == 100 && frame == r.call_frame - 1) StartRoundCall();
  });
  if (AnnNeedsBuild(fight_, a.fight.frame, a.fight.has_holder)) BuildFight();
  AnnCatchUp(fight_, a.fight.frame, [](int32_t) {});
  const CBtlAnnounce_Ko& k = a.ko;
  if (AnnNeedsBuild(ko_, k.frame, k.variant, k.no_announce, k.has_holder)) BuildKo(k);
  AnnCatchUp(ko_, k.frame, [](int32_t) {});
  const CBtlAnnounce_Winner& w = a.win;
  // Side and character share one of the four signature places: side 1 with character 5 gives 1005.
  if (AnnNeedsBuild(winner_, w.frame, w.kind, w.side * 1000 + w.chara, w.perfect, w.has_holder)) BuildWinner(w);
  AnnCatchUp(winner_, w.frame, [](int32_t) {});
}

namespace {

constexpr int32_t kTitleFont = 3;
constexpr int32_t kTitleHeight = 13;
constexpr int32_t kTitlePriority = 912;
constexpr uint32_t kTitleGrey = 0x969696u;
constexpr int32_t kTitleFadeFrames = 30;

// Under the call: the music mark of the system window sheet, then the title
// in the title font brought to 13 pixels, both centred on the screen.
void DrawMusicTitle(const CBtlAnnounce_Round& r) {
  const char* title = GetMusicTitle();
  gfx::CBMFont* font = gfx::GetBMFont(kTitleFont);
  // A line height of 0 would divide by zero in the scale below.
  if (title == nullptr || font == nullptr || !font->IsLoaded() || font->line_height <= 0) return;
  const uint32_t colour =
      static_cast<uint32_t>(BtlAnnounce_MusicTitleAlpha(r.frame, r.end_frame)) << 24 | kTitleGrey;
  // The scale is a whole percentage, rounded down: a line height of 26 gives 1300 / 26 = 50. It is
  // set before the width is measured, as the centring depends on that width.
  font->draw_scale_x = font->draw_scale_y = kTitleHeight * 100 / font->line_height;
  const int32_t w = static_cast<int32_t>(font->GetTextWidth(title));
  // The mark hangs left of the centred title and ends where it begins: a width of 200 puts the
  // mark at 516 to 540 and the text at 540. Without the sheet the title is still drawn.
  if (gfx::DxTexHandle sheet = GetSysSheet(kSysSheetWindowA))
    gfx::DrawTexQuad(nullptr, sheet, 616 - w / 2, 658, 24, 32, 456, 448, 24, 32, colour, 0, kTitlePriority, 1);
  font->DrawText(nullptr, 640 - w / 2, 674 - font->GetScaledLineHeight() / 2, title, colour, kTitlePriority);
  // The font comes from a shared table, so its scale goes back to 100 percent for the next user.
  font->draw_scale_x = font->draw_scale_y = 100;
}

}  // namespace

const char* GetMusicTitle() {
  const int32_t number = BattleBgmNumber_Get();
  return number < 0 ? nullptr : content::ContentCatalogue_GetMusicTitle(number);
}

int32_t BtlAnnounce_MusicTitleAlpha(int32_t frame, int32_t end_frame) {
  // With end frame 200 the ramp starts at frame 120: alpha is 0 up to there, 15 * 255 / 30 = 127
  // at frame 135, and 255 from frame 150 on.
  const int32_t ramp = frame - end_frame + 80;
  return ramp < kTitleFadeFrames ? std::max(ramp, 0) * 255 / kTitleFadeFrames : 255;
}

void CBtlAnnounce::Draw(const BtlAnnouncers& a) {
  // An inactive call is only left out of the picture; Follow keeps stepping it, so it is at the
  // right cell when it becomes active.
  if (a.round.has_holder != 0 && a.round.active != 0) {
    round_.set.Render();
    if (a.round.IsFirstCall() && a.round.version_stage == 100) DrawMusicTitle(a.round);
  }
  if (a.fight.has_holder != 0 && a.fight.active != 0) fight_.set.Render();
  if (a.ko.has_holder != 0 && a.ko.active != 0) ko_.set.Render();
  if (a.win.has_holder != 0 && a.win.active != 0) winner_.set.Render();
}

bool BtlAnnounce_LoadCharaNamePat(int32_t slot, const char* name) { return g_BtlAnnounce.LoadChara(slot, name); }

}  // namespace battle_view
