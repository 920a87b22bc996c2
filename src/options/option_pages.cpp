/*
 * Holds the tables behind the option pages, moves their choices to and from the system data, and
 * creates a page from its kind number. A table page builds one item per row, loads it through
 * ReadSetting and writes it back through WriteSetting after every frame that keeps the page open.
 * The sound and system pages add previews and saving to that; the display page edits the settings
 * file's values and hands part of them over as a request. A hub owns one sub-page at a time and
 * passes the frames to it until its closing zoom is over.
 */
#include "options/option_pages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "audio/se_manager.h"
#include "battle/data/chara_table.h"
#include "core/settings.h"
#include "gfx/draw_list.h"
#include "options/controller_page.h"
#include "options/key_pages.h"
#include "options/option_texts.h"
#include "save/sys_save_data.h"
#include "save/sysdata_save_flow.h"
#include "save/sysdata_save_request.h"
#include "save/sysdata_settings.h"
#include "scene/glyph_draw.h"
#include "scene/glyph_text.h"
#include "scene/not_built.h"
#include "scene/select_cursor.h"
#include "scene/sys_window.h"
#include "storefront/storefront.h"

namespace options {

namespace {

using S = SettingStore;
namespace sd = save::sysdata;

constexpr int32_t kPercentChoices = 101;
constexpr int32_t kTestEffect = 6;
constexpr int32_t kTestEffectFrames = 60;
constexpr int32_t kVoiceItem = 3, kVoiceCategory = 1;
constexpr const char* kVoiceFallback = "chr100";

// The text rows of the common items.
constexpr int32_t kRowDefaults = 0, kRowBack = 1, kRowConfirm = 2;
constexpr int32_t kRowSaveNow = 6;
constexpr int32_t kGuidePage = 47, kGuideRules = 49;
// The back item's help line on a page opened over a rule page.
constexpr int32_t kHelpBackToHub = 48;

// The game page: the rules of offline play.
// Items 7 to 9: the play switch at block byte 18, the option byte sent with
// the player's online data (B), and the subtitle switch (C), which the
// battle preparation hands to the fighters' scripts.
const PageItemSpec kGameItems[] = {
    {12, 5, 22, 0, S::kBytePlusOne, 6, 2},   {13, 3, 23, 32, S::kBytePlusOne, 7, 1},
    {14, 3, 24, 64, S::kBytePlusOne, 8, 1},  {15, 5, 25, 96, S::kByte, 9, 2},
    {16, 5, 26, 128, S::kByte, 10, 2},       {17, 2, 27, 160, S::kByte, 11, 0},
    {18, 5, 28, 192, S::kByte, sd::kSetInputDelay, 2},
    {19, 2, 29, 224, S::kByte, sd::kSetPlaySwitch, 0}, {20, 2, 30, 256, S::kOptionByte, 1, 0},
    {21, 2, 31, 288, S::kOptionByte, 2, 1},
    {kRowDefaults, 0, 33, 352, S::kNone, 0, 0}, {kRowBack, 0, 34, 384, S::kNone, 0, 0},
};
// The versus win limit: no limit, or 1 to 10 wins.
constexpr int32_t kRowWinLimit = 22, kWinLimitChoices = 11;
// Columns: label row, choices, help line, y, store, place in the store, default choice. The rows
// share bytes 8, 10 and 11 with the game page, so both pages edit the same settings.
const PageItemSpec kVersusItems[] = {
    {kRowConfirm, 0, 35, 0, S::kNone, 0, 0}, {14, 3, 24, 32, S::kBytePlusOne, 8, 1},
    {16, 5, 26, 64, S::kByte, 10, 2},        {17, 2, 27, 96, S::kByte, 11, 0},
    {kRowWinLimit, kWinLimitChoices, 32, 128, S::kByte, sd::kSetVersusWinLimit, 0},
    {kRowDefaults, 0, 33, 192, S::kNone, 0, 0}, {kRowBack, 0, 34, 224, S::kNone, 0, 0},
};
const PageItemSpec kVersusCpuItems[] = {
    {kRowConfirm, 0, 35, 0, S::kNone, 0, 0}, {12, 5, 22, 32, S::kBytePlusOne, 6, 2},
    {14, 3, 24, 64, S::kBytePlusOne, 8, 1},  {16, 5, 26, 96, S::kByte, 10, 2},
    {17, 2, 27, 128, S::kByte, 11, 0},
    {kRowWinLimit, kWinLimitChoices, 32, 160, S::kByte, sd::kSetVersusWinLimit, 0},
    {kRowDefaults, 0, 33, 224, S::kNone, 0, 0}, {kRowBack, 0, 34, 256, S::kNone, 0, 0},
};
// The watch page: the computer's rules for a match between two computers;
// a match no player fights has no win limit.
const PageItemSpec kWatchItems[] = {
    {kRowConfirm, 0, 35, 0, S::kNone, 0, 0}, {12, 5, 22, 32, S::kBytePlusOne, 6, 2},
    {14, 3, 24, 64, S::kBytePlusOne, 8, 1},  {16, 5, 26, 96, S::kByte, 10, 2},
    {17, 2, 27, 128, S::kByte, 11, 0},
    {kRowDefaults, 0, 33, 192, S::kNone, 0, 0}, {kRowBack, 0, 34, 224, S::kNone, 0, 0},
};
// Places 0 to 3 are bytes of one 32-bit value, and place 4 is a byte of its own; ReadSetting and
// WriteSetting split them.
const PageItemSpec kReplayItems[] = {
    {54, 2, 36, 0, S::kReplayFlag, 0, 0},     {55, 2, 37, 32, S::kReplayFlag, 1, 0},
    {56, 2, 38, 64, S::kReplayFlag, 2, 0},    {57, 2, 39, 96, S::kReplayFlag, 3, 0},
    {58, 2, 40, 128, S::kReplayFlag, 4, 0},   {kRowDefaults, 0, 17, 192, S::kNone, 0, 0},
    {kRowBack, 0, 18, 224, S::kNone, 0, 0},
};
const PageItemSpec kMessageItems[] = {
    {32, 2, 45, 0, S::kTalkSetting, 0, 1},   {33, 2, 46, 32, S::kTalkSetting, 1, 0},
    {kRowDefaults, 0, 47, 96, S::kNone, 0, 0}, {kRowBack, 0, 48, 128, S::kNone, 0, 0},
};
// A choice count of -1 asks BuildItems for the percent list, so the defaults 100 and 25 are
// percentages.
const PageItemSpec kSoundItems[] = {
    {23, -1, 12, 0, S::kMasterVolume, 0, 100}, {24, -1, 13, 32, S::kByte, sd::kSetVolumeA, 25},
    {25, -1, 14, 64, S::kByte, sd::kSetVolumeB, 25}, {26, -1, 15, 96, S::kByte, sd::kSetVolumeC, 25},
    {kRowDefaults, 0, 17, 160, S::kNone, 0, 0}, {kRowBack, 0, 18, 192, S::kNone, 0, 0},
};
// The display page: every value is the settings file's (the store is
// unused: the page reads and writes them itself).
constexpr int32_t kDisplayItems = 7;
constexpr int32_t kDisplayDefaultsItem = 7;
const PageItemSpec kDisplayTable[] = {
    {65, 0, 55, 0, S::kNone, 0, 0},   {66, 3, 56, 32, S::kNone, 0, 0},  {53, 2, 8, 64, S::kNone, 0, 1},
    {71, 3, 61, 96, S::kNone, 0, 0},  {73, 10, 63, 128, S::kNone, 0, 4}, {74, 4, 64, 160, S::kNone, 0, 0},
    {75, 2, 65, 192, S::kNone, 0, 1}, {kRowDefaults, 0, 20, 256, S::kNone, 0, 0},
    {kRowBack, 0, 21, 288, S::kNone, 0, 0},
};
// The position is the stored ResolutionType, for instance 5 for 1920 x 1080, so inserting a line
// in the middle would change what saved settings mean.
constexpr const char* kResolutionTexts[] = {"1280 x 720",  "1280 x 768",  "1366 x 768",  "1440 x 864", "1600 x 900",
                                            "1920 x 1080", "1920 x 1152", "2560 x 1440", "3840 x 2160"};
// The order must be that of kDisplayTable's first seven rows. LoadSettings uses the pointer
// unchecked, so its index must stay below kDisplayItems.
int32_t* DisplayValue(int32_t item) {
  core::CSystemSettings& s = core::GetSystemSettings();
  int32_t* values[kDisplayItems] = {&s.ResolutionType, &s.FullScreen, &s.UseVSync,          &s.Antialias,
                                    &s.Brightness,     &s.AspectRatio, &s.CharacterQualityUp};
  return item >= 0 && item < kDisplayItems ? values[item] : nullptr;
}

// The hubs' sub-page items, by the label row they show.
constexpr int32_t kRowSoundPage = 41, kRowControllerPage = 43, kRowMessagePage = 44, kRowProfile = 45,
                  kRowKeyboardPage = 63;
constexpr int32_t kHubTitleSource = 192;
// OpenSubPage takes 4 from the cursor to pick the page, so the controller, keyboard, sound and
// message rows must stay items 4 to 7 in this order.
const PageItemSpec kArcadeItems[] = {
    {kRowConfirm, 0, 35, 0, S::kNone, 0, 0},        {12, 5, 22, 32, S::kBytePlusOne, 6, 2},
    {13, 3, 23, 64, S::kBytePlusOne, 7, 1},         {15, 5, 25, 96, S::kByte, 9, 2},
    {kRowControllerPage, 0, 42, 144, S::kNone, 0, 0}, {kRowKeyboardPage, 0, 66, 176, S::kNone, 0, 0},
    {kRowSoundPage, 0, 41, 208, S::kNone, 0, 0},    {kRowMessagePage, 0, 43, 240, S::kNone, 0, 0},
    {kRowProfile, 0, 44, 288, S::kNone, 0, 0},      {kRowDefaults, 0, 33, 320, S::kNone, 0, 0},
    {kRowBack, 0, 34, 352, S::kNone, 0, 0},
};
// Here the sub-pages are items 1 to 3, again in the order CreateSubPage expects.
const PageItemSpec kSingleItems[] = {
    {kRowConfirm, 0, 35, 0, S::kNone, 0, 0},          {kRowControllerPage, 0, 42, 48, S::kNone, 0, 0},
    {kRowKeyboardPage, 0, 66, 80, S::kNone, 0, 0},    {kRowSoundPage, 0, 41, 112, S::kNone, 0, 0},
    {kRowBack, 0, 34, 144, S::kNone, 0, 0},
};

// The system data is loaded at start-up and, when that failed, by the load
// flow the main menu opens; the page saves, and loads nothing.
constexpr int32_t kSysAutoSave = 0, kSysSaveNow = 4, kSysLanguage = 8;
constexpr int32_t kRowLanguage = 52;
// kSysAutoSave, kSysSaveNow and kSysLanguage are positions in this table, and StoreSettings reads
// items 1 and 2 by number; moving a row means changing those too.
const PageItemSpec kSystemItems[] = {
    {5, 2, 2, 0, S::kByte, sd::kSetAutoSave, 1},
    {60, 3, 50, 32, S::kWord, sd::kSetSystemValue, 0},
    {72, 2, 62, 64, S::kWord, sd::kSetPadValue, 0},
    {68, 2, 58, 96, S::kWord, sd::kSetSecondRowInUse, 0},
    {kRowSaveNow, 0, 3, 128, S::kNone, 0, 0},
    {10, 2, 6, 160, S::kByte, 2, 0},
    {11, 2, 7, 192, S::kByte, 3, 0},
    {59, 4, 49, 224, S::kOptionByte, 0, 0},
    {kRowLanguage, sd::kLanguageCount, 9, 256, S::kLanguage, 0, 1},
    {kRowDefaults, 0, 10, 320, S::kNone, 0, 0},
    {kRowBack, 0, 11, 352, S::kNone, 0, 0},
};

template <size_t N>
constexpr int32_t CountOf(const PageItemSpec (&)[N]) {
  return static_cast<int32_t>(N);
}

}  // namespace

// Turns a stored value into a choice index, or -1 when the place is unknown or the value is not
// below `choices`; LoadSettings then uses the default. For kBytePlusOne with 5 choices, a byte of
// 3 gives choice 2, while 0 and 6 give -1.
int32_t ReadSetting(const sd::SysSaveData& data, SettingStore store, int32_t where, int32_t choices) {
  const uint8_t* block = data.settings;
  int32_t v = -1;
  switch (store) {
    case S::kNone: return -1;
    case S::kByte: v = where >= 0 && where < sd::kSettingsBytes ? block[where] : -1; break;
    case S::kBytePlusOne: v = where >= 0 && where < sd::kSettingsBytes ? block[where] - 1 : -1; break;
    case S::kWord: v = static_cast<int32_t>(sd::SettingWord(data, where)); break;
    case S::kMasterVolume: v = data.master_volume; break;
    case S::kReplayFlag:
      // Shifts the wanted byte down before masking: place 2 of 0x00010000 gives 1.
      if (where >= 0 && where < 4) v = static_cast<int32_t>(data.replay_option_value >> (8 * where) & 0xFFu);
      if (where == 4) v = data.replay_option_byte;
      break;
    case S::kTalkSetting: v = static_cast<int32_t>(where == 0 ? data.talk_a : data.talk_b); break;
    case S::kOptionByte:
      if (where == 0) v = data.option_a;
      if (where == 1) v = data.option_b;
      if (where == 2) v = data.option_c;
      break;
    case S::kLanguage: v = CurrentLanguage(); break;
  }
  return v >= 0 && v < choices ? v : -1;
}

// The reverse of ReadSetting. Only the language is checked against a range; other choices are
// written as they come, so the caller must pass a valid index.
void WriteSetting(sd::SysSaveData& data, SettingStore store, int32_t where, int32_t choice) {
  uint8_t* block = data.settings;
  const uint8_t byte = static_cast<uint8_t>(choice);
  switch (store) {
    case S::kNone: break;
    case S::kByte:
      if (where >= 0 && where < sd::kSettingsBytes) block[where] = byte;
      break;
    case S::kBytePlusOne:
      if (where >= 0 && where < sd::kSettingsBytes) block[where] = static_cast<uint8_t>(choice + 1);
      break;
    case S::kWord:
      // Just these three places may take four bytes, lowest byte first: choice 2 writes 2, 0, 0,
      // 0. Another place is ignored, which keeps the write from running over neighbouring
      // settings.
      if (where == sd::kSetSystemValue || where == sd::kSetPadValue || where == sd::kSetSecondRowInUse) {
        const uint32_t w = static_cast<uint32_t>(choice);
        for (int32_t i = 0; i < 4; ++i) block[where + i] = static_cast<uint8_t>(w >> (8 * i));
      }
      break;
    case S::kMasterVolume: data.master_volume = byte; break;
    case S::kReplayFlag:
      if (where >= 0 && where < 4) {
        uint32_t& v = data.replay_option_value;
        // Clears the one byte, then puts the choice in, so the other three flags survive: place 1
        // with choice 1 turns 0x00000001 into 0x00000101.
        v = (v & ~(0xFFu << (8 * where))) | static_cast<uint32_t>(byte) << (8 * where);
      } else if (where == 4) {
        data.replay_option_byte = byte;
      }
      break;
    case S::kTalkSetting:
      (where == 0 ? data.talk_a : data.talk_b) = static_cast<uint32_t>(choice);
      break;
    case S::kOptionByte:
      if (where == 0) data.option_a = byte;
      if (where == 1) data.option_b = byte;
      if (where == 2) data.option_c = byte;
      break;
    case S::kLanguage:
      // Both copies of the language change together, or neither does when the choice is out of
      // range.
      if (choice >= 0 && choice < sd::kLanguageCount) {
        core::GetSystemSettings().Language = byte;
        sd::SetLanguage(data, choice);
      }
      break;
  }
}

// ---- the table page ----

COptionTablePage::COptionTablePage(sd::SysSaveData& sysdata, int32_t title_row, int32_t height, int32_t guide_row,
                                   const PageItemSpec* items, int32_t count)
    : guide_row_(guide_row),
      sysdata_(sysdata),
      title_row_(title_row),
      height_(height),
      items_(items),
      count_(count) {}

// The order counts: CreateItems empties the list, the choices come next, and LoadSettings runs
// last because SetChoice clamps to the choices present.
void COptionTablePage::BuildItems() {
  CreateItems(count_);
  for (int32_t i = 0; i < count_; ++i) {
    const PageItemSpec& s = Spec(i);
    // Opened on top of a rule page (input mode 2), back returns to that
    // page: its help line says so.
    const int32_t help = s.label_row == kRowBack && InputMode() == 2 && hub_back_help_ >= 0 ? hub_back_help_ : s.help;
    if (s.choices >= 0) {
      BuildItem(i, s.label_row, s.choices, help, s.y);
    } else {
      BuildItem(i, s.label_row, 0, help, s.y);
      for (int32_t c = 0; c < kPercentChoices; ++c) AddChoice(i, (std::to_string(c) + "%").c_str(), c);
    }
  }
  // Pages with title row -1 keep an empty title, and DrawCommon then leaves out the plate.
  if (title_row_ >= 0) SetTitles(OptionText(title_row_, 0), OptionText(title_row_, 1));
  SetGeometry(height_);
  LoadSettings();
}

void COptionTablePage::LoadSettings() {
  for (int32_t i = 0; i < count_; ++i) {
    const PageItemSpec& s = Spec(i);
    if (s.store == S::kNone) continue;
    const int32_t v = ReadSetting(sysdata_, s.store, s.where, ChoiceCount(i));
    // A value the game never writes loads as the default.
    SetChoice(i, v >= 0 ? v : s.default_choice);
  }
}

void COptionTablePage::StoreSettings() {
  for (int32_t i = 0; i < count_; ++i) {
    const PageItemSpec& s = Spec(i);
    if (s.store != S::kNone) WriteSetting(sysdata_, s.store, s.where, Choice(i));
  }
}

void COptionTablePage::SetDefaults() {
  for (int32_t i = 0; i < count_; ++i) {
    const PageItemSpec& s = Spec(i);
    if (s.store != S::kNone && !IsDisabled(i)) SetChoice(i, s.default_choice);
  }
  StoreSettings();
}

// Storing in each frame that stays lets a setting follow the player's steps while the page is
// open. A closing result returns before it.
int32_t COptionTablePage::Update() {
  const int32_t r = UpdateCommon();
  if (r != kPageStay) return r;
  StoreSettings();
  return kPageStay;
}

void COptionTablePage::Draw() {
  DrawCommon();
  DrawGuide(guide_row_);
}

// Items that store nothing, such as back, have no default to differ from and keep the plain
// colour.
uint32_t COptionTablePage::GetItemColor(int32_t item, int32_t choice, uint32_t colour) {
  if (item < 0 || item >= count_ || Spec(item).store == S::kNone) return colour;
  return choice == Spec(item).default_choice ? colour : kOptionChangedColour;
}

// ---- sound ----

COptionSound::COptionSound(sd::SysSaveData& sysdata, int32_t input_mode)
    : COptionTablePage(sysdata, 41, 384, kGuidePage, kSoundItems, CountOf(kSoundItems)) {
  // Set ahead of BuildItems, which picks the back item's help line by mode 2. ResetZoomKind
  // replaces the mode afterwards.
  SetInputMode(input_mode);
  SetHubBackHelp(kHelpBackToHub);
  // Holding left or right runs through a hundred steps quickly.
  input::SetKeyRepeat(0, 20, 1);
  input::SetKeyRepeat(1, 60, 4);
  input::SetKeyRepeat(2, 0, 2);
}

// The key repeat set by the constructor belongs to the input module, not the page, so it must be
// put back here, and sounds still playing are stopped.
COptionSound::~COptionSound() {
  input::ResetKeyRepeatStates();
  audio::SoundEffectManager().StopByName("normal_se", kTestEffect, 0);
  if (voice_ != nullptr) voice_->StopAndRewind();
}

void COptionSound::BuildItems() {
  COptionTablePage::BuildItems();
  // The voice of the player's menu character; without one, the first
  // character's.
  voice_ = audio::CSoundEffect_Element::Create(&audio::SoundEffectManager());
  if (voice_ == nullptr) return;
  std::string folder;
  // The fallback folder serves twice: when the character has no name, and when its own file cannot
  // be loaded.
  if (!battle::BtlCharaTbl_CopyName(sysdata_.system_voice, &folder) || folder.empty()) folder = kVoiceFallback;
  if (!voice_->LoadFile("./se/mainmenu_se/" + folder + "/sys_010_s_0600"))
    voice_->LoadFile(std::string("./se/mainmenu_se/") + kVoiceFallback + "/sys_010_s_0600");
  voice_->category = kVoiceCategory;
}

// Previews the volumes. The base runs first, so the new choices are already stored when the voice
// volume is applied and the sounds start.
int32_t COptionSound::Update() {
  const int32_t r = COptionTablePage::Update();
  if (r != kPageStay) return r;
  const int32_t voice_volume = Choice(kVoiceItem);
  if (Cursor() == kVoiceItem && voice_ != nullptr) {
    voice_->ApplyVolume();
    const bool arrived = last_cursor_ != kVoiceItem;
    // Plays on arrival at the item or after a change, but does not restart a voice that is still
    // sounding. A change made meanwhile does not replay it later, since last_voice_volume_ takes
    // it over in the same frame.
    if (!voice_->IsPlaying() && (arrived || voice_volume != last_voice_volume_)) {
      voice_->Play(nullptr);
      ++voice_plays_;
    }
  } else if (voice_ != nullptr && last_cursor_ == kVoiceItem) {
    voice_->StopAndRewind();
  }
  last_cursor_ = Cursor();
  last_voice_volume_ = voice_volume;
  // The effects volume is heard while it is chosen: a test effect once a second.
  if (Cursor() == 2) {
    if (test_counter_ == 0) audio::SoundEffectManager().PlayNormal(kTestEffect);
    test_counter_ = (test_counter_ + 1) % kTestEffectFrames;
  } else {
    // Stopped in every frame the cursor is elsewhere: the effect started
    // a second ago may still sound although the count has come round to 0.
    audio::SoundEffectManager().StopByName("normal_se", kTestEffect, 0);
    test_counter_ = 0;
  }
  return kPageStay;
}

// ---- system ----

COptionSystem::COptionSystem(sd::SysSaveData& sysdata, save::SysDataSaveFlow& save_flow)
    : COptionTablePage(sysdata, 34, 544, kGuidePage, kSystemItems, CountOf(kSystemItems)), save_flow_(save_flow) {}

void COptionSystem::LoadSettings() {
  COptionTablePage::LoadSettings();
  // Saving switched off for this run (the player chose to go on without
  // it): autosave is out of reach. The player's own save stays: it is how a
  // run that went on without saving still keeps its data.
  SetDisabled(kSysAutoSave, !save_flow_.RunAutoSave());
}

void COptionSystem::StoreSettings() {
  COptionTablePage::StoreSettings();
  // The key guide and the button pictures change as the player steps them.
  scene::SetKeyGuideSetting(Choice(1));
  scene::SetGlyphStyleOption(Choice(2));
}

namespace {
int32_t StorefrontLanguage() { return sd::StorefrontLanguageIndex(storefront::Default().UiLanguage().c_str()); }
}  // namespace

// The base call sets the language to the table's default 1, so the storefront's language must be
// chosen after it and stored a second time.
void COptionSystem::SetDefaults() {
  COptionTablePage::SetDefaults();
  // The language of new data: the storefront's; the settings file takes
  // it at once.
  SetChoice(kSysLanguage, StorefrontLanguage());
  StoreSettings();
  core::SaveSettingsFile();
}

int32_t COptionSystem::Update() {
  // While a save runs, only its dialog is stepped; the page reads no input and stores nothing.
  if (running_ != 0) {
    save_flow_.UpdateSysDataDialog();
    if (save_flow_.IsBusy()) return kPageStay;
    const bool went_through = save_flow_.LastResult() > 0;
    std::fprintf(stderr, "options: the system data was %ssaved\n", went_through ? "" : "not ");
    running_ = 0;
    // A failed save may have switched saving off.
    LoadSettings();
    return kPageStay;
  }
  // Calls the common step directly, because the settings file has to be written before a closing
  // result goes out.
  const int32_t r = UpdateCommon();
  if (r != kPageStay) {
    core::SaveSettingsFile();
    return r;
  }
  StoreSettings();
  input::CPadSnapshot snap;
  // UpdateCommon keeps its snapshot to itself, so the decide button is read again for the rows it
  // does not handle.
  snap.ReadAllPads();
  if (!IsZoomDone() || !snap.IsDecidePushed(1)) return kPageStay;
  if (IsDisabled(Cursor())) {
    PlaySe(kSeCursor);
    return kPageStay;
  }
  if (Cursor() == kSysLanguage) {
    // Decide on the language leaves the options; the scene goes on to the
    // language reload only when the language has changed.
    core::SaveSettingsFile();
    PlaySe(kSeDecide);
    return kPageLeaveOptions;
  }
  if (Cursor() == kSysSaveNow) {
    core::SaveSettingsFile();
    PlaySe(kSeDecide);
    // True means that the save has begun, not that it succeeded; running_ then holds Update in its
    // waiting branch until the flow is idle.
    if (save_flow_.SaveSysDataByPlayer()) {
      running_ = 1;
    } else {
      std::fprintf(stderr, "options: the system data was not saved\n");
    }
  }
  return kPageStay;
}

uint32_t COptionSystem::GetItemColor(int32_t item, int32_t choice, uint32_t colour) {
  if (item != kSysLanguage) return COptionTablePage::GetItemColor(item, choice, colour);
  return choice == StorefrontLanguage() ? colour : kOptionChangedColour;
}

void COptionSystem::Draw() {
  DrawCommon();
  if (running_ != 0) {
    save_flow_.SaveMessageDlg_Draw();
    return;
  }
  DrawGuide(guide_row_);
}

// ---- display ----

COptionDisplay::COptionDisplay(sd::SysSaveData& sysdata)
    : COptionTablePage(sysdata, 42, 480, kGuidePage, kDisplayTable, CountOf(kDisplayTable)) {}

void COptionDisplay::LoadSettings() {
  // LoadSettings can run again on the same items; without this test each run would add the nine
  // resolutions once more.
  if (ChoiceCount(0) == 0)
    for (int32_t r = 0; r < 9; ++r) AddChoice(0, kResolutionTexts[r], r);
  // A value edited by hand outside the choices shows as the default.
  for (int32_t i = 0; i < kDisplayItems; ++i) {
    const int32_t v = *DisplayValue(i);
    // SetChoice alone would clamp: a ResolutionType of 12 would become 8, the largest resolution,
    // instead of the default 0.
    SetChoice(i, v >= 0 && v < ChoiceCount(i) ? v : Spec(i).default_choice);
  }
}

// Changes only the choices on screen. When the defaults item calls this, Update runs Apply in the
// same frame, because decide was pushed on item 7.
void COptionDisplay::SetDefaults() {
  for (int32_t i = 0; i < kDisplayItems; ++i) SetChoice(i, Spec(i).default_choice);
}

void COptionDisplay::Apply() {
  // The request starts with full screen, then resolution, the reverse of the items; whoever takes
  // it must read it in this order.
  request_[0] = Choice(1);
  request_[1] = Choice(0);
  request_[2] = Choice(2);
  request_[3] = Choice(3);
  requested_ = true;
  core::CSystemSettings& s = core::GetSystemSettings();
  s.Brightness = Choice(4);
  s.AspectRatio = Choice(5);
  s.CharacterQualityUp = Choice(6);
}

// Hands a request over once. With none waiting, the caller's array is left untouched; a second
// Apply before the call replaces the first.
bool COptionDisplay::TakeRequest(int32_t request[4]) {
  if (!requested_) return false;
  for (int32_t i = 0; i < 4; ++i) request[i] = request_[i];
  requested_ = false;
  return true;
}

// Choices count only after a decide on items 0 to 7. Back and cancel return before Apply, so
// unconfirmed steps are dropped.
int32_t COptionDisplay::Update() {
  input::CPadSnapshot snap;
  snap.ReadAllPads();
  const int32_t r = UpdateCommon();
  if (r != kPageStay) return r;
  // The defaults item has already put every value back (the common step).
  if (IsZoomDone() && snap.IsDecidePushed(1) && Cursor() <= kDisplayDefaultsItem) Apply();
  return kPageStay;
}

// ---- licence ----

int32_t COptionLicense::LastFirstLine() { return std::max(LicenceLineCount() - kLinesShown, 0); }

// The one item has no text and no choices, so the common step finds nothing to change on it;
// scrolling lives in first_line_.
void COptionLicense::BuildItems() {
  first_line_ = 0;
  CreateItems(1);
}

// Returning true at all times keeps the list cursor still. The hook only reports whether a move is
// possible, and OnCursorMoved makes it.
bool COptionLicense::HookDirection(int32_t direction, int32_t* moved) {
  const bool forward = direction == 2 || direction == 6;
  const bool back = direction == 8 || direction == 4;
  // A move that cannot happen is silent.
  *moved = (forward && first_line_ < LastFirstLine()) || (back && first_line_ > 0) ? 1 : 0;
  return true;
}

// Called by UpdateCommon only for a move the hook has allowed, so the single steps need no bounds.
// The larger steps stop at the ends when fewer lines are left than a full step.
void COptionLicense::OnCursorMoved(int32_t direction) {
  switch (direction) {
    case 2: ++first_line_; break;
    case 8: --first_line_; break;
    case 6: first_line_ = std::min(first_line_ + kLinesShown, LastFirstLine()); break;
    case 4: first_line_ = std::max(first_line_ - kLinesShown, 0); break;
    default: break;
  }
}

bool COptionLicense::HookButtons(const input::CPadSnapshot& snapshot, int32_t* out) {
  *out = snapshot.IsDecidePushed(1) || snapshot.IsCancelPushed(1) ? 2 : 0;
  return true;
}

void COptionLicense::Draw() {
  ++frame_counter_;
  // Without its text the page draws nothing at all, not even the dimming:
  // it only waits to be closed.
  if (LicenceLineCount() == 0) return;
  const float z = ZoomFraction();
  // How open the page is, from 0 to 1 and back while closing. Its square makes the text and scroll
  // bar spread later than the frame: halfway, the frame has half its height and the lines a
  // quarter of their spacing.
  const float f = IsClosing() ? 1.0f - z : z;
  const float s = f * f;
  const int32_t p = DrawPriority();
  const int32_t alpha = static_cast<int32_t>(127.5f * z);
  const uint32_t dim = static_cast<uint32_t>(IsClosing() ? 127 - alpha : alpha) << 24;
  gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, dim, dim, dim, dim, p - 2, 1);
  const int32_t hs = static_cast<int32_t>(608.0f * f);
  if (hs > 80) DrawWindowFrame(1280, hs, 0, 366 - hs / 2, 366 + hs / 2);
  const uint32_t colour = static_cast<uint32_t>(255.0f * f) << 24 | 0xFFFFFFu;
  for (int32_t k = 0; k < kLinesShown; ++k) {
    const char* line = LicenceLine(first_line_ + k);
    if (line == nullptr || hs <= 80) continue;
    // Lines are 18 apart around 366: fully open, the first stands at 126 and the second at 144.
    const int32_t y = 366 + static_cast<int32_t>(static_cast<float>(18 * k - 240) * s);
    scene::DrawGlyphTextAligned(96, y, line, scene::GetGuideIconTexture(), colour, p + 1, false, 75, 75, 0);
  }
  const int32_t h = static_cast<int32_t>(492.0f * s);
  scene::DrawScrollBar(1220, 384 - h / 2, first_line_, kLinesShown, LicenceLineCount(), h,
                       static_cast<int32_t>(255.0f * f), frame_counter_, p + 1);
  DrawGuide(51);
}

// ---- the hubs ----

COptionHub::COptionHub(sd::SysSaveData& sysdata, bool arcade)
    : COptionTablePage(sysdata, -1, arcade ? 544 : 352, kGuideRules, arcade ? kArcadeItems : kSingleItems,
                       arcade ? CountOf(kArcadeItems) : CountOf(kSingleItems)),
      arcade_(arcade) {}

COptionHub::~COptionHub() = default;

void COptionHub::BuildItems() {
  COptionTablePage::BuildItems();
  SetTitleSource(kHubTitleSource);
  sub_.reset();
  sub_item_ = -1;
  state_ = 0;
}

std::unique_ptr<COptionCSComponent> COptionHub::CreateSubPage(int32_t kind) {
  // The arcade page counts its sub-pages from its controller item (0), the
  // single page from its own (1).
  if (!arcade_) --kind;
  switch (kind) {
    case 0: return std::make_unique<COptionController>(sysdata_);
    case 1: return std::make_unique<COptionKeyboard>(sysdata_);
    // Mode 2 is what makes the sound page show the help line for going back to this hub.
    case 2: return std::make_unique<COptionSound>(sysdata_, 2);
    case 3:
      if (!arcade_) return nullptr;
      return std::make_unique<COptionTablePage>(sysdata_, -1, 320, kGuidePage, kMessageItems, CountOf(kMessageItems));
    default: return nullptr;
  }
}

// The page comes from the cursor, while `label_row` only picks the title sheet and the report, so
// both must name the same item.
void COptionHub::OpenSubPage(int32_t label_row) {
  const int32_t kind = arcade_ ? Cursor() - 4 : Cursor();
  sub_ = CreateSubPage(kind);
  if (sub_ == nullptr) {
    scene::ReportNotBuiltOnce(label_row == kRowControllerPage ? "The controller page" : "The keyboard key pages");
    PlaySe(kSeCancel);
    return;
  }
  const int32_t title = label_row == kRowMessagePage ? scene::kSysSheetTitle1 : scene::kSysSheetTitle0;
  sub_->SetTextures(scene::GetSysSheet(scene::kSysSheetWindowA), scene::GetGuideIconTexture(), scene::GetSysSheet(title));
  // The controller page takes the pad that pushed decide; the keyboard
  // page shows its columns only for a decide from a pad (from elsewhere it
  // still answers the keyboard's menu keys).
  const int32_t pad = DecidePad(input::kPadCount);
  if (auto* controller = dynamic_cast<COptionController*>(sub_.get()); controller != nullptr && pad >= 0) {
    controller->SetPadIndex(0, pad);
  } else if (auto* keys = dynamic_cast<COptionKeyPage*>(sub_.get()); keys != nullptr && pad >= 0) {
    keys->SetColumns();
  }
  sub_->BuildItems();
  // Comes after BuildItems, because this replaces input mode 2, which the sound page's help line
  // depends on.
  sub_->ResetZoomKind(4, 1);
  sub_item_ = Cursor();
  state_ = 1;
  PlaySe(kSeDecide);
}

// With a sub-page open the hub passes the frame on, reading no input and storing nothing of its
// own.
int32_t COptionHub::Update() {
  if (state_ == 1) {
    // After ResetZoom the sub-page must still be updated: its Update steps the closing zoom, and
    // it is freed once IsClosed is true.
    if (sub_ != nullptr && sub_->Update() == kPageClose) sub_->ResetZoom();
    if (sub_ == nullptr || sub_->IsClosed()) {
      sub_.reset();
      state_ = 0;
    }
    return kPageStay;
  }
  if (state_ != 0) return kPageStay;
  input::CPadSnapshot snap;
  snap.ReadAllPads();
  const int32_t r = UpdateCommon();
  if (r != kPageStay) return r;
  StoreSettings();
  if (!IsZoomDone() || !snap.IsDecidePushed(1) || IsDisabled(Cursor())) return kPageStay;
  const OptionItem* item = Item(Cursor());
  if (item == nullptr) return kPageStay;
  // Rows are recognised by label text, so one chain serves both tables; the arcade_ tests cover
  // rows the single page lacks.
  const auto is = [&](int32_t row) {
    const char* text = OptionText(row, 0);
    return text != nullptr && item->label == text;
  };
  if (is(kRowSoundPage)) {
    OpenSubPage(kRowSoundPage);
  } else if (is(kRowControllerPage)) {
    OpenSubPage(kRowControllerPage);
  } else if (arcade_ && is(kRowMessagePage)) {
    OpenSubPage(kRowMessagePage);
  } else if (arcade_ && is(kRowProfile)) {
    // Not a sub-page: a flag is raised, and Draw leaves out the guide line while it stands.
    profile_view_request_ = true;
    PlaySe(kSeDecide);
  } else if (is(kRowKeyboardPage)) {
    OpenSubPage(kRowKeyboardPage);
  }
  return kPageStay;
}

void COptionHub::Draw() {
  DrawCommon();
  if (sub_ == nullptr && !(arcade_ && profile_view_request_)) DrawGuide(guide_row_);
  if (sub_ != nullptr) {
    // DrawCommon uses priorities from two below its own to one above. With the hub at 20 the
    // sub-page is at 30, so its dimming at 28 stays apart from the hub's words at 21.
    sub_->SetDrawPriority(DrawPriority() + 10);
    sub_->Draw();
  }
}

// ---- the factory ----

int32_t DecidePad(int32_t pads) {
  // The lowest pad wins when several push decide; `pads` beyond kPadCount is cut off.
  for (int32_t pad = 0; pad < pads && pad < input::kPadCount; ++pad) {
    input::CPadSnapshot snap;
    snap.ReadPad(pad, input::CurrentInputLockLevel());
    if (snap.IsDecidePushed(1)) return pad;
  }
  return -1;
}

// Null for an unknown kind, and for the system page when no save flow is given, so the caller must
// check.
std::unique_ptr<COptionCSComponent> CreateOptionPage(int32_t kind, sd::SysSaveData& sysdata,
                                                      save::SysDataSaveFlow* save_flow) {
  switch (kind) {
    case 0: return save_flow != nullptr ? std::make_unique<COptionSystem>(sysdata, *save_flow) : nullptr;
    case 1: return std::make_unique<COptionSound>(sysdata, 3);
    case 2: return std::make_unique<COptionDisplay>(sysdata);
    case 3: return std::make_unique<COptionController>(sysdata);
    case 5: return std::make_unique<COptionKeyboard>(sysdata);
    case 6: return std::make_unique<COptionKeyboardMenu>(sysdata);
    case 4: {
      auto page = std::make_unique<COptionTablePage>(sysdata, 35, 576, kGuidePage, kGameItems, CountOf(kGameItems));
      // With mode 1 BuildItems keeps the usual back help; kHelpBackToHub shows only if the mode is
      // set to 2 before building.
      page->SetInputMode(1);
      page->SetHubBackHelp(kHelpBackToHub);
      return page;
    }
    case 7: return std::make_unique<COptionTablePage>(sysdata, 36, 416, kGuidePage, kReplayItems, CountOf(kReplayItems));
    case 8: return std::make_unique<COptionLicense>();
    case 10: return std::make_unique<COptionTablePage>(sysdata, 38, 416, kGuideRules, kVersusItems, CountOf(kVersusItems));
    case 11:
      return std::make_unique<COptionTablePage>(sysdata, 39, 448, kGuideRules, kVersusCpuItems, CountOf(kVersusCpuItems));
    case 12: return std::make_unique<COptionTablePage>(sysdata, 40, 416, kGuideRules, kWatchItems, CountOf(kWatchItems));
    case 13: return std::make_unique<COptionHub>(sysdata, true);
    case 14: return std::make_unique<COptionHub>(sysdata, false);
    case 15: return std::make_unique<COptionTablePage>(sysdata, -1, 320, kGuidePage, kMessageItems, CountOf(kMessageItems));
    default: return nullptr;
  }
}

}  // namespace options
