// Public header of src/core (namespace core).
// The settings that must be known before the window and the device exist
// (language, display mode, brightness...), kept in "Save\zavpw.ini" below the
// save root: read once at start-up before the window, written at shutdown
// after the game thread has stopped. Also the save folder paths that the
// save stores use: "Save" and the per-user "Save\{n}".
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "core/ini_file.h"

namespace core {

constexpr const char* kSettingsFilePath = "Save\\zavpw.ini";
constexpr int32_t kResolutionCount = 9;

// The battle settings the options screens will edit: the single-player CPU
// level, damage level and round time setting (0-based, as the battle start
// parameters take them), the single-player and versus rounds to win, the
// versus round time setting, the side-timer setting (0 counts as 4) and the
// training CPU level. Read from the settings file's [Battle] section; a key
// that is missing or out of range keeps its default, so an older file (or
// none) still gives a playable battle. Not written back yet: only the
// options screens change them, and they do not exist yet.
struct BattleSettings {
  int32_t CpuLevel = 2;         // 0..4
  int32_t DamageLevel = 2;      // 0..4
  int32_t Rounds = 2;           // 1..5 rounds to win
  int32_t RoundTime = 2;        // 0..4: 45, 80, 99, 120 s, no limit
  int32_t VsRounds = 2;         // 1..5
  int32_t VsRoundTime = 2;      // 0..4
  int32_t SideTimer = 0;        // 0..10
  int32_t TrainingCpuLevel = 2; // 0..4
  // A versus session ends when a side's run of wins reaches the limit:
  // 0 and 1 none, 2 three wins, 3 five, 4 eight, 5 ten.
  int32_t VsWinLimit = 0;       // 0..5
  // 1: before a match each player takes a user card at the select.
  int32_t UserCards = 0;        // 0..1
};
// Reads the [Battle] section of an ini as above.
BattleSettings ReadBattleSettings(CIniFile& ini);

class CSystemSettings {
 public:
  uint8_t Language = 1;  // 0 Japanese, 1 English ... 8 Spanish
  int32_t UseVSync = 1;
  int32_t PosX = -1;  // negative: centre on the desktop
  int32_t PosY = -1;
  int32_t ResolutionType = 0;
  int32_t FullScreen = 0;  // 0 window, 1 exclusive, 2 borderless
  int32_t Antialias = 0;
  int32_t Brightness = 4;
  int32_t AspectRatio = 0;
  int32_t CharacterQualityUp = 1;
  BattleSettings Battle;
  CIniFile ini;

  // Screen size: the desktop mode's in full-screen modes 1 and 2, else the
  // resolution table entry (1280 x 720 for an index outside 0 to 8).
  int32_t GetWidth() const;
  int32_t GetHeight() const;
  // Back to the values the process starts with.
  void SetDefaults();
};

CSystemSettings& GetSystemSettings();

// Width and height of resolution index 0..8; others give 1280 x 720.
int32_t ResolutionWidth(int32_t type);
int32_t ResolutionHeight(int32_t type);
// The language kind's name in the settings file, and back (exact case; any
// other text is English).
const char* LanguageKindName(int32_t kind);
int32_t LanguageKindFromName(const char* name);

void LoadSettingsFile();
// False when the settings file could not be written (the old one then stays).
bool SaveSettingsFile();

// "Save", or "Save\{n}" for the signed-in user.
std::string GetSaveFolderPath(bool per_user);
// Creates the per-user folder with every missing folder on its path when it
// is not a folder yet; true when it was created.
bool EnsureSaveFolder();

// Seams the shell fills at start-up from the storefront and the window.
struct SettingsEnvironment {
  // Low 32 bits of the signed-in user's id; 0 when nobody is signed in.
  uint32_t (*account_number)() = nullptr;
  // The storefront server's current time (seconds since 1970, UTC).
  int64_t (*server_time)() = nullptr;
  // The desktop rectangle of the window's display; false (or no seam) when
  // there is no video, and the resolution setting then holds in full screen.
  // Core links no window library, so the window layer's answer comes in here.
  bool (*desktop_rect)(int32_t* x, int32_t* y, int32_t* width, int32_t* height) = nullptr;
};
void SetSettingsEnvironment(const SettingsEnvironment& env);

// "%04d%02d%02d%02d%02d%02d" of a time in seconds since 1970 (UTC).
std::string FormatUpdateTime(int64_t seconds);

}  // namespace core
