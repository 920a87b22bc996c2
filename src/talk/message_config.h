// src/talk (namespace talk): the talk's message configuration and its
// interface texts.
//
// Where a talk places its characters, name plates and message, and how large
// its fonts are, comes from an INI file of integers: the story route has
// "TalkMessageConfig.ini", every other mode "ArcadeTalkMessageConfig.ini".
// Both are loaded at start-up into a store of eight slots; one slot is
// current and every accessor reads it. A missing key, or a store with no
// loaded current slot, reads as 0 and each accessor gives its formula with
// the missing values as 0 (so the right in position is then 1280).
//
// The interface texts are the 39 short texts of "System/str_jp/BackLog.csv"
// that the backlog, the pause menu and the fast-forward bar show. Game
// thread, except that a talk's load fills the texts on its loader thread
// while the game thread leaves them alone.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/ini_file.h"

namespace talk {

inline constexpr const char* kStoryMessageConfigPath = "BattleRes/talk/script/TalkMessageConfig.ini";
inline constexpr const char* kArcadeMessageConfigPath = "BattleRes/talk/script/ArcadeTalkMessageConfig.ini";

// Section numbers of GetTalkConfigInt.
enum TalkConfigSection : int32_t {
  kCfgCharacter = 0, kCfgName = 1, kCfgMessage = 2, kCfgWinDemo = 3, kCfgBackLog = 4,
};
// Key numbers of GetTalkConfigInt (the table's order; a key name may stand
// in several sections).
enum TalkConfigKey : int32_t {
  kKeyCharaInOffsetX = 0, kKeyCharaOutOffsetX = 1, kKeyCharaBackOffsetX = 2, kKeyCharaFrontOffsetX = 3,
  kKeyShakeMarginH = 4,
  kKeyNameNormalFontH = 5, kKeyNameSubFontH = 6, kKeyNameEmphasisFontH = 7, kKeyNameSpaceW = 8,
  kKeyNameBaseY = 9,
  kKeyMsgNormalFontH = 10, kKeyMsgRubyFontH = 11, kKeyMsgEmphasisFontH = 12, kKeyMsgEmphasisAddY = 13,
  kKeyMsgCorrectLineH = 14, kKeyMsgDrawOffsetX = 15, kKeyMsgPosX = 16, kKeyMsgPosY = 17,
  kKeyWinDemoNormalFontH = 18, kKeyWinDemoRubyFontH = 19, kKeyWinDemoDrawX = 20, kKeyWinDemoDrawY = 21,
  kKeyWinDemoCgFontH = 22, kKeyWinDemoAlignY = 23,
  kKeyBackLogOffsetY = 24, kKeyBackLogNormalFontH = 25, kKeyBackLogRubyFontH = 26,
  kKeyBackLogEmphasisFontH = 27, kKeyBackLogEmphasisAddY = 28, kKeyBackLogCorrectLineH = 29,
  kKeyBackLogDrawOffsetX = 30, kKeyBackLogPosX = 31, kKeyBackLogPosY = 32,
  kTalkConfigKeyCount = 33,
};
const char* TalkConfigSectionName(int32_t section);
const char* TalkConfigKeyName(int32_t key);

class CTalkMessageConfig {
 public:
  static constexpr int32_t kSlots = 8;
  CTalkMessageConfig() = default;
  virtual ~CTalkMessageConfig();
  CTalkMessageConfig(const CTalkMessageConfig&) = delete;
  CTalkMessageConfig& operator=(const CTalkMessageConfig&) = delete;

  // The first slot whose name is the given one, loaded or not; -1 none.
  int32_t FindSlot(const std::string& file_name) const;
  bool HoldsFile(const std::string& file_name) const { return FindSlot(file_name) != -1; }
  // False when no slot is current; otherwise the current slot's name.
  bool GetCurrentFileName(std::string* out) const;
  // The slot of that name unloads; its name and the current slot stay.
  void Unload(const std::string& file_name);
  void UnloadAll();
  // Every slot unloads and loses its name; no slot is current.
  void Forget();
  // The slot already holding the name unloads, then the first free slot
  // takes the file and becomes current. False when all eight are in use
  // or the file cannot be read (the current slot then stays).
  bool Load(const std::string& file_name);
  // The slot holding the name becomes current; answers it or -1 (the
  // current slot then stays).
  int32_t Select(const std::string& file_name);
  int32_t Current() const { return current_; }
  bool Used(int32_t slot) const { return slot >= 0 && slot < kSlots && used_[static_cast<size_t>(slot)]; }

  // The key's value in the current slot; `present` (when given) tells
  // whether it was there.
  int32_t GetInt(int32_t section, int32_t key, bool* present = nullptr);

 private:
  std::array<std::string, kSlots> file_names_;
  std::array<core::CIniFile, kSlots> files_;
  std::array<bool, kSlots> used_{};
  int32_t current_ = -1;
};

// The one store of the program.
CTalkMessageConfig& TalkMessageConfig();

bool TalkMessageConfig_Load(const std::string& file_name);
int32_t SelectMessageConfig(const std::string& file_name);
int32_t SelectArcadeMessageConfig();
void UnloadAllMessageConfigs();
// The store as at start: nothing loaded, named or selected.
void ForgetAllMessageConfigs();
// Start-up (and the language reload): the arcade file, then the story file,
// and the arcade file made current.
void LoadStartUpMessageConfigs();

int32_t GetTalkConfigInt(int32_t section, int32_t key);
int32_t GetTalkCharaLeftInX();
int32_t GetTalkCharaRightInX();
int32_t GetTalkCharaLeftFrontX();
int32_t GetTalkCharaRightFrontX();
int32_t GetTalkCharaLeftBackX();
int32_t GetTalkCharaRightBackX();
int32_t GetTalkCharaLeftOutX();
int32_t GetTalkCharaRightOutX();
int32_t GetTalkCharaLeftBackOutX();
// 1280 + OUT - BACK: the back position sits inside the out one on the
// right too, mirrored from the left's -BACK - OUT only in sign of OUT.
int32_t GetTalkCharaRightBackOutX();
int32_t GetTalkCharaCenterX();
int32_t GetTalkCharaCenterLeftX();
int32_t GetTalkCharaCenterRightX();
int32_t GetTalkCharaStandY();
int32_t GetTalkNameLeftX();
int32_t GetTalkNameRightX();
int32_t GetTalkNamePlateBaseY();
int32_t GetTalkMessageLineHeight();

// ---- the talk font draw information ----
// Sixteen values for the whole program, from
// "BattleRes/talk/script/talk_font_draw_info.csv" in the current language's
// section; the defaults stay when the file or the section is missing.
inline constexpr int32_t kTalkFontDrawInfoCount = 16;
int32_t TalkFontDrawInfo(int32_t index);
void ResetTalkFontDrawInfo();
bool LoadTalkFontDrawInfo(int32_t language);

// ---- the interface texts ----
inline constexpr int32_t kTalkTextCount = 39;
inline constexpr const char* kTalkTextTablePath = "System/str_jp/BackLog.csv";
struct TalkTextTable {
  std::vector<std::string> texts;
  std::vector<bool> present;
};
// Reads the texts into a table of the caller's (any thread): text i is the
// first cell of row i; a missing file leaves every text none.
void ReadTalkTextTable(TalkTextTable* out);
// Makes a read table the one GetTalkText answers from (game thread).
void InstallTalkTextTable(TalkTextTable&& table);
// Releases the old texts, then reads and installs them.
void LoadTalkTextTable();
void ReleaseTalkTextTable();
// Text i, or null for a missing text and for numbers outside 0 to 38.
const char* GetTalkText(int32_t index);

}  // namespace talk
