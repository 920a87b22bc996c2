/*
 * Runs the gallery's lists of voices, music and win demos, from reading their tables to closing
 * behind a fade. Open fills one of two lists, sounds_ or demos_, and cursor_, scroll_ and the
 * drawing work on whichever list_mode_ picks. Update then runs once a frame and goes by flags in a
 * fixed order: the entry fade, a demo about to start, closing, a running fade, then an open dialog
 * or the pads. What is heard goes through GallerySoundOutput, while a win demo is described in the
 * shared request of core::GalleryWinDemo and played by another scene. Draw only reads the state
 * that Update left.
 */
#include "gallery/gallery_sound_player.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "audio/bgm_player.h"
#include "audio/se_manager.h"
#include "battle/battle_setup.h"
#include "battle/data/chara_table.h"
#include "core/battle_setting.h"
#include "core/gallery_win_demo.h"
#include "core/random.h"
#include "core/csv_table.h"
#include "core/game_file.h"
#include "gfx/draw_list.h"
#include "input/pad_input.h"
#include "save/play_points.h"
#include "save/play_records.h"
#include "save/sys_save_data.h"
#include "save/sysdata_settings.h"
#include "scene/color_fade.h"
#include "scene/glyph_draw.h"
#include "scene/glyph_measure.h"
#include "scene/glyph_text.h"
#include "scene/scene_dlg.h"
#include "scene/select_cursor.h"
#include "scene/sys_window.h"

namespace gallery {

namespace {

namespace sd = save::sysdata;

constexpr int32_t kSeCursor = 150, kSeDecide = 156, kSeCancel = 143;
constexpr int32_t kFadeFrames = 12;
constexpr int32_t kRowStep = 40, kBandTop = 60, kBandBottom = 540;
constexpr int32_t kRowsShown = 12;
constexpr int32_t kPriority = 26;
constexpr uint32_t kWhite = 0xFFFFFFFFu, kYellow = 0xFFFFFF00u, kGrey = 0xFFC8C8C8u;
constexpr int32_t kButtonSquare = 0, kButtonTriangle = 1;
constexpr int32_t kDlgChoiceNo = 1;
// The achievements of a bought entry first played: voices, music.
constexpr int32_t kVoiceAchievement = 22, kMusicAchievement = 23;
constexpr float kVoiceMusicScale = 0.5f;
constexpr const char* kBgTexture = "./grpdat/Gallery/gallery_bg00";

void Se(int32_t n) { audio::SoundEffectManager().PlayNormal(n); }

// A cell the table does not have reads as an empty string, so the parsers need no null checks.
std::string Cell(const core::CCsvTable& csv, uint32_t column, uint32_t row) {
  const char* c = csv.GetCell(column, row);
  return c != nullptr ? std::string(c) : std::string();
}
// A missing, empty or non-numeric cell reads as 0. Where 0 is also a real value, the caller has to
// test the text itself first.
int32_t CellInt(const core::CCsvTable& csv, uint32_t column, uint32_t row) {
  const char* c = csv.GetCell(column, row);
  return c != nullptr ? std::atoi(c) : 0;
}
// Rows from kFlagIds on are not read, however long the table is.
uint32_t RowEnd(const core::CCsvTable& csv) { return std::min<uint32_t>(csv.GetRowCount(), kFlagIds); }

bool Pushed(const input::CPadSnapshot& s, int32_t button) {
  return (s.buttons[button] & input::kPadPushed) != 0;
}

std::string Commas(uint32_t v) {
  // The largest value, 4,294,967,295, takes 13 characters and the terminator, so 32 are enough.
  char text[32];
  scene::FormatNumberWithCommas(v, text);
  return text;
}

// The sound layer: one element per voice entry, and the music player.
class LayerOutput : public GallerySoundOutput {
 public:
  // The entry number is the slot number. After a failed load the slot is empty again, and the
  // other voice calls then do nothing for that entry.
  bool LoadVoice(int32_t entry, const std::string& path) override {
    Slot(entry) = audio::CSoundEffect_Element::Create(&audio::SoundEffectManager());
    if (Slot(entry) == nullptr || !Slot(entry)->LoadFile(path)) {
      Slot(entry).reset();
      return false;
    }
    return true;
  }
  void PlayVoice(int32_t entry) override {
    if (auto& v = Slot(entry)) {
      v->ApplyVolume();
      v->Play(nullptr);
    }
  }
  void PauseVoice(int32_t entry) override {
    // A pause leaves out the rewind that StopVoice does, so that ResumeVoice can follow it.
    if (auto& v = Slot(entry)) v->Stop();
  }
  void ResumeVoice(int32_t entry) override {
    if (auto& v = Slot(entry)) v->Resume();
  }
  void StopVoice(int32_t entry) override {
    if (auto& v = Slot(entry)) v->StopAndRewind();
  }
  // An empty slot counts as not playing, so VoiceEnd treats an entry whose file failed to load as
  // one that has ended.
  bool VoicePlaying(int32_t entry) override { return Slot(entry) != nullptr && Slot(entry)->IsPlaying(); }
  void ReleaseVoices() override {
    for (auto& v : voices_) {
      if (v != nullptr) v->StopAndRewind();
      v.reset();
    }
  }
  // The old music stops before the new number is loaded, so a number that cannot be loaded leaves
  // nothing started.
  void PlayMusic(int32_t number) override {
    audio::StopBgmIfPlaying();
    if (audio::LoadBgm(number)) audio::StartBgm();
  }
  void PauseMusic() override { audio::PauseBgm(); }
  void RestartMusic() override { audio::StartBgm(); }
  void StopMusic() override { audio::StopBgmIfPlaying(); }
  int32_t PlayingMusic() override { return audio::GetPlayingBgmNo(); }
  // The option percents are read again at each call. The scale is passed on in ten-thousandths:
  // 0.5 becomes 5000 and 1.0 becomes 10000.
  void SetMusicScale(float scale) override {
    const audio::SoundOptionPercents o = audio::GetSoundOptionPercents();
    audio::SetBgmVolume(audio::OptionVolume(o.master, o.music), static_cast<int32_t>(scale * 10000.0f));
  }

 private:
  // Clamping keeps the index inside the array, but -1 then means entry 0. Callers therefore test
  // playing_ >= 0 before they pass it on.
  std::unique_ptr<audio::CSoundEffect_Element>& Slot(int32_t entry) {
    return voices_[static_cast<size_t>(std::clamp(entry, 0, kSoundEntriesMax - 1))];
  }
  std::array<std::unique_ptr<audio::CSoundEffect_Element>, kSoundEntriesMax> voices_;
};

// A win demo's partner when its row names none: a character of the select
// grid that a random pick may take (1 to 98, listed), drawn from the menus'
// generator as the select's random pick draws it, never the battle's. -1
// when there is none.
constexpr int32_t kRandomCell = 99, kMenuGenerator = 9;
int32_t PickPartner() {
  // A character that fills two cells of the grid is put in twice, and so is in the draw twice.
  std::vector<int32_t> cells;
  for (const std::vector<int32_t>& row : battle::BtlCharaTable().select_grid)
    for (int32_t no : row)
      if (no > 0 && no < kRandomCell && battle::BtlCharaTbl_IsListed(no)) cells.push_back(no);
  // The draw needs a range of at least one.
  if (cells.empty()) return -1;
  return cells[static_cast<size_t>(core::SharedRandGen_Draw(kMenuGenerator, static_cast<int32_t>(cells.size())))];
}

}  // namespace

// Keeps the rows of one group in table order. The first two rows are skipped, and `file` is used
// only in the warning.
std::vector<SoundEntry> SoundEntries_Parse(const std::string& text, int32_t group, const char* file) {
  std::vector<SoundEntry> out;
  const core::CCsvTable csv(text.data(), static_cast<uint32_t>(text.size()));
  for (uint32_t r = 2; r < RowEnd(csv); ++r) {
    // The empty test has to come first: an empty cell reads as 0 and would otherwise put the row
    // into group 0.
    if (Cell(csv, 1, r).empty() || CellInt(csv, 1, r) != group) continue;
    // The position in this list is also the voice slot, and there are kSoundEntriesMax slots. The
    // loop goes on after a full list, so each further row of the group gets its own warning.
    if (static_cast<int32_t>(out.size()) >= kSoundEntriesMax) {
      std::fprintf(stderr, "gallery: %s row %u is past the 128 entries of group %d; it is left out\n", file,
                   static_cast<unsigned>(r), static_cast<int>(group));
      continue;
    }
    SoundEntry e;
    e.group = group;
    e.flag_id = SoundFlagId(CellInt(csv, 2, r));
    e.key = Cell(csv, 3, r);
    e.title = Cell(csv, 4, r);
    e.file = Cell(csv, 5, r);
    e.hide_title = CellInt(csv, 6, r) != 0;
    e.unlock_kind = CellInt(csv, 8, r);
    e.unlock_param = CellInt(csv, 9, r);
    e.comment = Cell(csv, 11, r);
    out.push_back(std::move(e));
  }
  return out;
}

// Works like SoundEntries_Parse, with the character in the group's column and the other fields in
// columns of their own.
std::vector<WinDemoEntry> WinDemoEntries_Parse(const std::string& text, int32_t chara, const char* file) {
  std::vector<WinDemoEntry> out;
  const core::CCsvTable csv(text.data(), static_cast<uint32_t>(text.size()));
  for (uint32_t r = 2; r < RowEnd(csv); ++r) {
    if (Cell(csv, 1, r).empty() || CellInt(csv, 1, r) != chara) continue;
    if (static_cast<int32_t>(out.size()) >= kSoundEntriesMax) {
      std::fprintf(stderr, "gallery: %s row %u is past the 128 win demos of character %d; it is left out\n", file,
                   static_cast<unsigned>(r), static_cast<int>(chara));
      continue;
    }
    WinDemoEntry e;
    e.chara = chara;
    e.flag_id = WinDemoFlagId(CellInt(csv, 3, r));
    e.key = Cell(csv, 4, r);
    e.name = Cell(csv, 5, r);
    // Numbers outside the four variants go to the nearest one: -1 becomes 0 and 7 becomes 3.
    e.variant = std::clamp(CellInt(csv, 6, r), 0, 3);
    // A message number outside the table's 128 names no message.
    const int32_t m = CellInt(csv, 7, r);
    e.message = m >= 0 && m <= 127 ? m : -1;
    // Only a negative number makes StartWinDemo draw a partner. An empty cell reads as 0 and does
    // not.
    e.second_chara = CellInt(csv, 8, r);
    e.comment = Cell(csv, 11, r);
    out.push_back(std::move(e));
  }
  return out;
}

GallerySoundOutput& DefaultGallerySoundOutput() {
  // Created on the first call and kept until the program ends. Players built without an output
  // share it, and with it the same voice slots.
  static LayerOutput output;
  return output;
}

// What is held only between Open and Release. A null w_ is how Draw and Release know that there is
// nothing to draw or free.
struct CGallerySoundPlayer::Work {
  scene::CSceneMessageDlg dlg;
  gfx::DxTexHandle bg = nullptr;
};

// The output is borrowed, not owned. It has to outlive the player, whose destructor can still call
// it through Release.
CGallerySoundPlayer::CGallerySoundPlayer(GallerySoundOutput* output)
    : out_(output != nullptr ? output : &DefaultGallerySoundOutput()) {}

CGallerySoundPlayer::~CGallerySoundPlayer() { Release(); }

void CGallerySoundPlayer::LoadTexts() {
  // Cleared before the read, so that a failed read leaves empty texts and not those of an earlier
  // Open.
  for (std::string& t : texts_) t.clear();
  std::string text;
  if (!core::ReadGameFileText(kGallerySoundTextPath, &text)) {
    std::fprintf(stderr, "gallery: %s cannot be read; the sound lists show no texts\n", kGallerySoundTextPath);
    return;
  }
  const core::CCsvTable csv(text.data(), static_cast<uint32_t>(text.size()));
  // Row i of the first column becomes Text(i), so the order of the rows in the file fixes which
  // text appears where.
  for (int32_t i = 0; i < kSoundTexts; ++i) texts_[static_cast<size_t>(i)] = Cell(csv, 0, static_cast<uint32_t>(i));
}

void CGallerySoundPlayer::Open(int32_t group, bool list_mode, int32_t flag_id) {
  // Has to come before the fields are set: Release needs the old playing_ and group_ to stop a
  // voice that still sounds.
  Release();
  w_ = std::make_unique<Work>();
  open_ = true;
  list_mode_ = list_mode;
  group_ = group;
  item_flag_ = flag_id;
  cursor_ = scroll_ = 0;
  playing_ = -1;
  loop_ = paused_ = closing_ = closed_ = played_any_ = starting_demo_ = false;
  play_icon_frame_ = 0;
  // Zero makes the next Update the entry frame, which fades the list in. Until then Showing is
  // false.
  loaded_ = 0;
  frames_ = 0;
  dialog_ = kDialogNone;
  last_message_.clear();
  LoadTexts();
  RefreshGallerySoundMarks();
  if (list_mode_) {
    BuildSoundEntries();
  } else {
    BuildWinDemoEntries();
  }
  w_->bg = gfx::LoadTextureFromFile(kBgTexture);
}

void CGallerySoundPlayer::BuildSoundEntries() {
  sounds_.clear();
  std::string text;
  if (!core::ReadGameFileText(kSoundListPath, &text)) {
    std::fprintf(stderr, "gallery: %s cannot be read; the list is empty\n", kSoundListPath);
    return;
  }
  sounds_ = SoundEntries_Parse(text, group_, kSoundListPath);
  for (size_t i = 0; i < sounds_.size(); ++i) {
    const SoundEntry& e = sounds_[i];
    // Voices are all loaded here, one slot per entry. Music is loaded only when PlayEntry starts
    // it.
    if (group_ != -1) {
      const std::string path = "./se/" + e.file;
      // Its entry stays in the list and plays nothing.
      if (!out_->LoadVoice(static_cast<int32_t>(i), path))
        std::fprintf(stderr, "gallery: the voice %s cannot be loaded\n", path.c_str());
    }
    // Entries earned by play are marked when the list opens. Those of kind kUnlockBought are left
    // out, because StepDialog marks them once they are paid for.
    if (e.unlock_kind != kUnlockBought && UnlockKindEarned(e.unlock_kind, e.unlock_param))
      sd::MarkGalleryItemUnlocked(e.flag_id);
  }
}

// No unlock marks are set here: whether a demo can be watched is read from the win message bits
// each time, in Draw and in StartWinDemo.
void CGallerySoundPlayer::BuildWinDemoEntries() {
  demos_.clear();
  std::string text;
  if (!core::ReadGameFileText(kWinDemoListPath, &text)) {
    std::fprintf(stderr, "gallery: %s cannot be read; the list is empty\n", kWinDemoListPath);
    return;
  }
  demos_ = WinDemoEntries_Parse(text, group_, kWinDemoListPath);
}

// An index outside the list counts as locked.
bool CGallerySoundPlayer::EntryUnlocked(int32_t i) const {
  return i >= 0 && i < static_cast<int32_t>(sounds_.size()) &&
         IsGalleryItemUnlocked(sounds_[static_cast<size_t>(i)].flag_id);
}

// False from Open to the first Update, and again from the hand-over to the win demo until the
// first Update after it. It stays true during the closing fade.
bool CGallerySoundPlayer::Showing() const { return open_ && loaded_ > 0 && !closed_; }

void CGallerySoundPlayer::MoveCursor(int32_t step) {
  const int32_t n = list_mode_ ? static_cast<int32_t>(sounds_.size()) : static_cast<int32_t>(demos_.size());
  if (n <= 0) return;
  // Adding n keeps the remainder from going negative, so the cursor wraps both ways: with 5
  // entries, a step of -1 from 0 gives (0 - 1 + 5) % 5 = 4.
  cursor_ = (cursor_ + step + n) % n;
  // The list scrolls only when the cursor's row leaves the band.
  const int32_t y = kBandTop + kRowStep * cursor_;
  const int32_t d = y - scroll_;
  if (d < kBandTop || d > kBandBottom) scroll_ = y - std::clamp(d, kBandTop, kBandBottom);
  Se(kSeCursor);
}

// Called both when an entry is played and when one has been bought. Entries of other unlock kinds
// give nothing.
void CGallerySoundPlayer::CheckPlayAchievement(int32_t i) {
  if (i < 0 || i >= static_cast<int32_t>(sounds_.size())) return;
  if (sounds_[static_cast<size_t>(i)].unlock_kind == kUnlockBought)
    save::Achievement_Unlock(group_ == -1 ? kMusicAchievement : kVoiceAchievement);
}

// Expects a valid, unlocked index, which Decide has checked. The entry that is already current is
// paused or resumed, and another one replaces it.
void CGallerySoundPlayer::PlayEntry(int32_t i) {
  const SoundEntry& e = sounds_[static_cast<size_t>(i)];
  sd::MarkGalleryItemSeen(e.flag_id);
  CheckPlayAchievement(i);
  // The gallery item itself counts as seen once each unlocked entry has been played. Locked ones
  // do not hold it back: with 3 of 5 unlocked, the third one played marks it. The mark for the
  // current entry is set above so that it counts here.
  bool all_seen = true;
  for (const SoundEntry& s : sounds_)
    if (IsGalleryItemUnlocked(s.flag_id) && !sd::IsGalleryItemSeen(s.flag_id)) all_seen = false;
  if (all_seen) sd::MarkGalleryItemSeen(item_flag_);
  played_any_ = true;
  const bool music = group_ == -1;
  if (i == playing_) {
    if (music) {
      // Music that is no longer playing is started again too, not only music that was paused.
      if (out_->PlayingMusic() == -1 || paused_) {
        paused_ = false;
        out_->RestartMusic();
      } else {
        paused_ = true;
        out_->PauseMusic();
      }
    } else if (paused_) {
      paused_ = false;
      out_->ResumeVoice(i);
      // The gallery's music plays on under a voice at half volume. It returns to full while the
      // voice is paused.
      out_->SetMusicScale(kVoiceMusicScale);
    } else {
      paused_ = true;
      out_->PauseVoice(i);
      out_->SetMusicScale(1.0f);
    }
    return;
  }
  // Only voices need this, since PlayMusic stops the old music itself.
  if (playing_ >= 0 && !music) out_->StopVoice(playing_);
  paused_ = false;
  if (music) {
    out_->PlayMusic(std::atoi(e.file.c_str()));
  } else {
    out_->PlayVoice(i);
    out_->SetMusicScale(kVoiceMusicScale);
  }
  // Used as an on/off mark: Draw lights the play icon for any value but 0.
  play_icon_frame_ = 1;
  playing_ = i;
}

void CGallerySoundPlayer::Decide() {
  if (!list_mode_) {
    StartWinDemo();
    return;
  }
  if (cursor_ < 0 || cursor_ >= static_cast<int32_t>(sounds_.size())) return;
  if (EntryUnlocked(cursor_)) {
    PlayEntry(cursor_);
    return;
  }
  // A locked entry that cannot be bought gets no reaction at all.
  if (sounds_[static_cast<size_t>(cursor_)].Buyable()) AskBuyOne();
}

void CGallerySoundPlayer::StartWinDemo() {
  // Only a message the player has seen in play can be watched again.
  if (cursor_ < 0 || cursor_ >= static_cast<int32_t>(demos_.size())) return;
  const WinDemoEntry& e = demos_[static_cast<size_t>(cursor_)];
  if (e.message < 0 || !sd::IsWinMessageSeenBit(e.chara, e.message)) return;
  sd::MarkGalleryItemSeen(e.flag_id);
  core::GalleryWinDemoRequest& r = core::GalleryWinDemo();
  r.kind = e.variant;
  r.chara = e.chara;
  // Emptied first, so that no name from an earlier request remains.
  r.name.clear();
  if (!battle::BtlCharaTbl_CopyName(e.chara, &r.name))
    std::fprintf(stderr, "gallery: character %d of a win demo is not in the character table\n", e.chara);
  r.partner = e.second_chara >= 0 ? e.second_chara : PickPartner();
  // The streak kinds have one message each.
  r.message = e.variant == 1 || e.variant == 2 ? 0 : e.message;
  // Stays set while the demo runs. The first Update after the return finds it, clears it and
  // starts the gallery's music again.
  r.play = 1;
  r.open = 1;
  // The demo is nobody's match: no mode's rules follow it.
  core::g_BtlSetting.SetMode(0, core::kSinglePlayNormal);
  // The hand-over waits for the fade: Update returns kPlaysWinDemo only once the fade has ended.
  starting_demo_ = true;
  scene::StartColorFade(kFadeFrames);
  Se(kSeDecide);
}

// Only opens the question. StepDialog handles the answer and finds the entry through cursor_
// again, which cannot move meanwhile because Update reads no list input while a dialog is open.
void CGallerySoundPlayer::AskBuyOne() {
  const SoundEntry& e = sounds_[static_cast<size_t>(cursor_)];
  scene::CSceneMessageDlg& dlg = w_->dlg;
  dlg.Open(scene::kDlgYesNo, 0);
  dlg.AddMessage(e.title.c_str(), -1);
  dlg.AddMessage((std::to_string(e.unlock_param) + Text(0)).c_str(), -1);
  dlg.SelectById(kDlgChoiceNo);
  for (int32_t pad = 0; pad < 4; ++pad) dlg.SetInputSource(0, pad);
  dlg.SetPriority(40);
  dlg.BeginOpen();
  dialog_ = kDialogBuyOne;
  Se(kSeDecide);
}

void CGallerySoundPlayer::AskBuyAll() {
  // Summed in 64 bits and then capped. Three prices of 2,000,000,000 make 6,000,000,000, which
  // would wrap to 1,705,032,704 in 32 bits; here it becomes 4,294,967,295.
  uint64_t total = 0;
  for (const SoundEntry& e : sounds_)
    if (e.Buyable() && !IsGalleryItemUnlocked(e.flag_id)) total += static_cast<uint32_t>(e.unlock_param);
  buy_all_total_ = static_cast<uint32_t>(std::min<uint64_t>(total, 0xFFFFFFFFu));
  Se(kSeDecide);
  // With nothing left to pay for, a message takes the place of the question.
  if (buy_all_total_ == 0) {
    OpenMessage(Text(14), "");
    return;
  }
  scene::CSceneMessageDlg& dlg = w_->dlg;
  dlg.Open(scene::kDlgYesNo, 0);
  dlg.AddMessage(Text(11).c_str(), -1);
  dlg.AddMessage((Commas(buy_all_total_) + " " + Text(12)).c_str(), -1);
  dlg.SelectById(kDlgChoiceNo);
  for (int32_t pad = 0; pad < 4; ++pad) dlg.SetInputSource(0, pad);
  dlg.SetPriority(40);
  dlg.BeginOpen();
  dialog_ = kDialogBuyAll;
}

void CGallerySoundPlayer::OpenMessage(const std::string& first, const std::string& second) {
  scene::CSceneMessageDlg& dlg = w_->dlg;
  dlg.Open(scene::kDlgOk, 0);
  dlg.AddMessage(first.c_str(), -1);
  // An empty second text adds no line.
  if (!second.empty()) dlg.AddMessage(second.c_str(), -1);
  for (int32_t pad = 0; pad < 4; ++pad) dlg.SetInputSource(0, pad);
  dlg.SetPriority(40);
  dlg.BeginOpen();
  dialog_ = kDialogMessage;
  last_message_ = first;
}

// Takes the dialog one frame further and acts on its answer. A message closes on any answer, and a
// "no" closes a question without buying.
void CGallerySoundPlayer::StepDialog() {
  scene::CSceneMessageDlg& dlg = w_->dlg;
  dlg.Update();
  const int32_t result = dlg.result;
  if (result == scene::kDlgResultNone) return;
  if (dialog_ == kDialogMessage || result == scene::kDlgResultNegative) {
    dlg.Close(true);
    dialog_ = kDialogNone;
    return;
  }
  const bool all = dialog_ == kDialogBuyAll;
  // Read before dialog_ is reset below. For the whole list it is the total that the question
  // showed.
  const uint32_t price = all ? buy_all_total_ : static_cast<uint32_t>(sounds_[static_cast<size_t>(cursor_)].unlock_param);
  const uint32_t points = ::PlayPoints_Get();
  // The question has to be closed and dialog_ reset before OpenMessage, which opens the same
  // dialog object again and sets dialog_ itself. In the other order the message would be lost.
  dlg.Close(true);
  dialog_ = kDialogNone;
  // A price equal to the points goes through and leaves 0. The test also keeps the unsigned
  // subtraction below from wrapping.
  if (price > points) {
    OpenMessage(Text(1), Text(15));
    return;
  }
  ::PlayPoints_Set(points - price);
  int32_t last = cursor_;
  if (all) {
    for (size_t i = 0; i < sounds_.size(); ++i) {
      // The same condition as in AskBuyAll, so the entries marked are the ones that were summed.
      if (!sounds_[i].Buyable() || IsGalleryItemUnlocked(sounds_[i].flag_id)) continue;
      sd::MarkGalleryItemUnlocked(sounds_[i].flag_id);
      last = static_cast<int32_t>(i);
    }
  } else {
    sd::MarkGalleryItemUnlocked(sounds_[static_cast<size_t>(cursor_)].flag_id);
  }
  CheckPlayAchievement(last);
}

void CGallerySoundPlayer::Stop() {
  play_icon_frame_ = 0;
  if (group_ == -1) {
    paused_ = false;
    // With no entry playing, the music heard may be the gallery's own, so it is left alone.
    if (playing_ >= 0) out_->StopMusic();
  } else if (playing_ >= 0) {
    out_->StopVoice(playing_);
    out_->SetMusicScale(1.0f);
  }
  // Without this VoiceEnd would take the stopped voice for one that has ended and start it again
  // when looping.
  playing_ = -1;
}

void CGallerySoundPlayer::Cancel() {
  // Only starts the closing. Update releases everything once the fade is over.
  closing_ = true;
  scene::StartColorFade(kFadeFrames);
  Se(kSeCancel);
  // In the music list an entry takes the place of the gallery's music, so that has to be started
  // again. In a voice list it was only turned down, and restoring the scale below is enough.
  if (list_mode_ && group_ == -1) {
    // The gallery's own music comes back, unless it still plays.
    if (played_any_ || out_->PlayingMusic() == -1) out_->PlayMusic(kGalleryMusic);
  } else if (playing_ >= 0) {
    out_->StopVoice(playing_);
  }
  playing_ = -1;
  out_->SetMusicScale(1.0f);
}

void CGallerySoundPlayer::VoiceEnd() {
  // A paused voice is not playing either, so paused_ has to be tested to keep it from being taken
  // for a finished one. Music is not handled here.
  if (group_ == -1 || playing_ < 0 || paused_ || out_->VoicePlaying(playing_)) return;
  if (loop_) {
    out_->PlayVoice(playing_);
    return;
  }
  playing_ = -1;
  play_icon_frame_ = 0;
  out_->SetMusicScale(1.0f);
}

GallerySoundStep CGallerySoundPlayer::Update() {
  if (!open_) return GallerySoundStep::kClosed;
  ++frames_;
  if (closed_) return GallerySoundStep::kClosed;
  if (loaded_ == 0) {
    // The first frame after loading, and the first back from a win demo,
    // fades the list in; back from a demo the gallery's music starts again.
    scene::ScreenFade_SetBlack();
    scene::StartColorFadeFrom(kFadeFrames);
    ++loaded_;
    // For music this only lights the loop icon: the button that switches loop_ is ignored in that
    // list, and VoiceEnd leaves music alone.
    if (list_mode_ && group_ == -1) loop_ = true;
    core::GalleryWinDemoRequest& r = core::GalleryWinDemo();
    if (r.play != 0) {
      r.play = 0;
      out_->PlayMusic(kGalleryMusic);
    }
    return GallerySoundStep::kOpen;
  }
  if (starting_demo_) {
    if (scene::IsColorFadeActive()) return GallerySoundStep::kOpen;
    // The win demo scene plays the request and comes back to the gallery
    // with entry code 0: this player keeps its list and cursor meanwhile.
    starting_demo_ = false;
    // Makes the next Update an entry frame again. The list and cursor_ are not touched.
    loaded_ = 0;
    return GallerySoundStep::kPlaysWinDemo;
  }
  if (closing_) {
    if (scene::IsColorFadeActive()) return GallerySoundStep::kOpen;
    Release();
    core::GalleryWinDemo_Clear();
    // open_ stays true, so this flag is what makes further Updates return kClosed until the next
    // Open.
    closed_ = true;
    return GallerySoundStep::kClosed;
  }
  // No input is taken while a fade runs, so a press cannot act on a list that is still fading in.
  if (scene::IsColorFadeActive()) return GallerySoundStep::kOpen;
  input::CPadSnapshot s;
  s.ReadAllPads();
  if (dialog_ != kDialogNone) {
    StepDialog();
  } else {
    const int32_t dir = input::DirByte(s.dir, 1);
    // Directions are tested before buttons and only one branch runs, so a frame carries out at
    // most one action.
    if (dir == 2) {
      MoveCursor(1);
    } else if (dir == 8) {
      MoveCursor(-1);
    } else if (s.IsDecidePushed(1)) {
      Decide();
    } else if (s.IsCancelPushed(1)) {
      Cancel();
      return GallerySoundStep::kOpen;
    } else if (list_mode_ && Pushed(s, kButtonTriangle) && group_ != -1) {
      loop_ = !loop_;
    } else if (list_mode_ && Pushed(s, kButtonSquare)) {
      Stop();
    } else if (list_mode_ && group_ != -1 && s.TestStartButton(1)) {
      AskBuyAll();
    }
  }
  // Also runs while a dialog is open, so a looping voice goes on behind the question.
  if (list_mode_) VoiceEnd();
  return GallerySoundStep::kOpen;
}

void CGallerySoundPlayer::Draw() {
  if (!open_ || closed_ || w_ == nullptr) return;
  if (w_->bg != nullptr) gfx::DrawTexQuad(nullptr, w_->bg, 0, 0, 1280, 720, 0, 0, 1280, 720, kWhite, 0, 1, 1);
  gfx::DxTexHandle font = scene::GetGuideIconTexture();
  const int32_t n = list_mode_ ? static_cast<int32_t>(sounds_.size()) : static_cast<int32_t>(demos_.size());
  const uint32_t band = 0xA0000000u, row = 0x60303048u, hi = 0xC0705020u;
  gfx::DrawColorQuad(nullptr, 48, 100, 620, 520, band, band, band, band, 2, 1);
  for (int32_t k = 0; k < n; ++k) {
    const int32_t y = 120 - scroll_ + kRowStep * k;
    // scroll_ changes in whole rows of 40, so a row is drawn in full or skipped. Rows are kept
    // from y = 120 to 120 + 40 * 11 = 560.
    if (y < 120 || y > 120 + kRowStep * (kRowsShown - 1)) continue;
    const uint32_t c = k == cursor_ ? hi : row;
    gfx::DrawColorQuad(nullptr, 64, y - 4, 592, 34, c, c, c, c, 3, 1);
    std::string title, status;
    uint32_t colour = kGrey;
    if (list_mode_) {
      const SoundEntry& e = sounds_[static_cast<size_t>(k)];
      const bool open = EntryUnlocked(k);
      // A title marked as hidden is replaced by Text(5) until the entry is unlocked.
      title = !open && e.hide_title ? Text(5) : e.title;
      if (open) {
        status = Text(7);
        colour = kYellow;
      } else if (e.Buyable()) {
        status = std::to_string(e.unlock_param) + Text(8);
        colour = kWhite;
      } else {
        status = Text(6);
      }
    } else {
      const WinDemoEntry& e = demos_[static_cast<size_t>(k)];
      title = e.name;
      const bool seen = e.message >= 0 && sd::IsWinMessageSeenBit(e.chara, e.message);
      status = seen ? Text(7) : Text(6);
      colour = seen ? kYellow : kGrey;
    }
    scene::DrawGlyphTextAligned(90, y, title.c_str(), font, kWhite, kPriority, false, 100, 100, -1);
    const int32_t w = static_cast<int32_t>(scene::MeasureGlyphText(status.c_str(), 100, 100, -1));
    // Subtracting the measured width makes the status texts end at x = 640, whatever their length.
    scene::DrawGlyphTextAligned(640 - w, y, status.c_str(), font, colour, kPriority, false, 100, 100, -1);
  }
  if (n > kRowsShown)
    scene::DrawScrollBar(684, 131, scroll_, 472, kRowStep * (n - 1) - 20, 480, 255, frames_, 3);
  // The panel of what plays (or of the win demo under the cursor).
  gfx::DrawColorQuad(nullptr, 700, 140, 520, 160, band, band, band, band, 2, 1);
  std::string now;
  // In the sound lists the panel follows the entry being played, not the cursor. The comment at
  // the bottom follows the cursor.
  if (list_mode_ && playing_ >= 0) now = sounds_[static_cast<size_t>(playing_)].title;
  // In an empty list cursor_ is 0 and n is 0, so this test also keeps the index valid.
  if (!list_mode_ && cursor_ < n) now = demos_[static_cast<size_t>(cursor_)].name;
  scene::DrawGlyphTextAligned(764, 174, now.c_str(), font, kWhite, 32, false, 100, 100, -1);
  if (list_mode_) {
    // The play icon (lit while something plays, dim while paused) and the
    // loop icon.
    const uint32_t play = play_icon_frame_ == 0 ? 0xFF505050u : paused_ ? 0xFFA0A040u : 0xFF40E060u;
    const uint32_t loop = loop_ ? 0xFF40A0FFu : 0xFF505050u;
    gfx::DrawColorQuad(nullptr, 800, 226, 48, 32, play, play, play, play, 32, 1);
    gfx::DrawColorQuad(nullptr, 930, 226, 48, 32, loop, loop, loop, loop, 32, 1);
    scene::DrawGlyphTextAligned(824, 270, "PLAY", font, kWhite, 32, false, 80, 80, -1);
    scene::DrawGlyphTextAligned(954, 270, "LOOP", font, kWhite, 32, false, 80, 80, -1);
  }
  std::string comment;
  if (list_mode_ && cursor_ < n) comment = sounds_[static_cast<size_t>(cursor_)].comment;
  if (!list_mode_ && cursor_ < n) comment = demos_[static_cast<size_t>(cursor_)].comment;
  if (!comment.empty())
    scene::DrawGlyphTextAligned(190, 650, comment.c_str(), font, kWhite, 30, false, 100, 100, -1);
  if (dialog_ != kDialogNone) {
    w_->dlg.Draw();
  } else {
    // Each kind of list has its own guide text, as its buttons differ: 9 for win demos, 3 for
    // music and 2 for voices.
    const int32_t guide = !list_mode_ ? 9 : group_ == -1 ? 3 : 2;
    scene::DrawGuideLine(640, 688, 2, Text(guide).c_str(), kWhite, 30, frames_);
  }
}

// Can be called again at any time, as a null w_ ends it at once. Voices are stopped and freed,
// while music is left playing. The lists and cursor_ stay as they are until the next Open.
void CGallerySoundPlayer::Release() {
  if (w_ == nullptr) return;
  if (playing_ >= 0 && group_ != -1) out_->StopVoice(playing_);
  out_->ReleaseVoices();
  w_->dlg.Close(true);
  if (w_->bg != nullptr) gfx::DeleteDxTexture(w_->bg);
  w_.reset();
  dialog_ = kDialogNone;
}

}  // namespace gallery
