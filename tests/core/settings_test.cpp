#include "core/settings.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "core/game_file.h"
#include "core/save_file.h"
#include "gamefiles_temp_dir.h"
#include "platform/gl_window.h"
#include "platform/window.h"
#include "platform/window_display.h"

using namespace core;

namespace {

uint32_t Account42() { return 42; }
int64_t FixedServerTime() { return 1700000000; }  // 2023-11-14 22:13:20 UTC

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_root_ = GetSaveRoot();
    SetSaveRoot(dir_.path());
    GetSystemSettings().SetDefaults();
    SettingsEnvironment env;
    env.account_number = &Account42;
    env.server_time = &FixedServerTime;
    env.desktop_rect = &vrk::GetDesktopRect;
    SetSettingsEnvironment(env);
  }
  void TearDown() override {
    SetReplaceHostFileInterrupted(false);
    SetSettingsEnvironment(SettingsEnvironment{});
    GetSystemSettings().SetDefaults();
    SetSaveRoot(old_root_);
  }
  void WriteSettings(const std::string& text) { dir_.Write("Save/zavpw.ini", text); }
  GameFilesTempDir dir_;
  std::string old_root_;
};

TEST_F(SettingsTest, NoFileKeepsTheDefaults) {
  LoadSettingsFile();
  const CSystemSettings& s = GetSystemSettings();
  EXPECT_EQ(s.Language, 1);
  EXPECT_EQ(s.UseVSync, 1);
  EXPECT_EQ(s.PosX, -1);
  EXPECT_EQ(s.PosY, -1);
  EXPECT_EQ(s.GetWidth(), 1280);
  EXPECT_EQ(s.GetHeight(), 720);
  EXPECT_EQ(s.Brightness, 4);
  EXPECT_TRUE(s.ini.write_mode());
}

// Keys the file lacks take their defaults, and the save writes those back,
// never zeros (vertical sync off, the darkest screen).
TEST_F(SettingsTest, OnlyGermanKeepsTheDefaultsOfMissingKeys) {
  WriteSettings("[System]\r\nLanguage=German\r\n");
  LoadSettingsFile();
  const CSystemSettings& s = GetSystemSettings();
  EXPECT_EQ(s.Language, 7);
  EXPECT_EQ(s.UseVSync, 1);
  EXPECT_EQ(s.PosX, -1);
  EXPECT_EQ(s.PosY, -1);
  EXPECT_EQ(s.GetWidth(), 1280);
  EXPECT_EQ(s.GetHeight(), 720);
  EXPECT_EQ(s.Brightness, 4);
  EXPECT_EQ(s.CharacterQualityUp, 1);
  ASSERT_TRUE(SaveSettingsFile());
  const std::string text = dir_.Read("Save/zavpw.ini");
  EXPECT_NE(text.find("UseVSync= 1\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Brightness= 4\r\n"), std::string::npos) << text;
}

// Linux editors end lines with LF alone: such a file reads as CR LF does.
TEST_F(SettingsTest, LfAndCrLfLineEndsBothRead) {
  const char* const texts[] = {
      "[System]\nLanguage=German\nUseVSync= 0\n[Display]\nBrightness= 2\n[Battle]\nRounds= 3\n",
      "[System]\r\nLanguage=German\r\nUseVSync= 0\r\n[Display]\r\nBrightness= 2\r\n[Battle]\r\nRounds= 3\r\n",
      "[System]\nLanguage=German\r\nUseVSync= 0\n[Display]\r\nBrightness= 2\n[Battle]\nRounds= 3\r\n",
  };
  for (const char* text : texts) {
    GetSystemSettings().SetDefaults();
    WriteSettings(text);
    LoadSettingsFile();
    const CSystemSettings& s = GetSystemSettings();
    EXPECT_EQ(s.Language, 7) << text;
    EXPECT_EQ(s.UseVSync, 0) << text;
    EXPECT_EQ(s.Brightness, 2) << text;
    EXPECT_EQ(s.Battle.Rounds, 3) << text;
  }
}

// A value out of its range, not a number, or too large for 32 bits is
// refused with a message that quotes it as written; the default stays and
// is what the save writes.
TEST_F(SettingsTest, OutOfRangeValuesAreRefusedAndTheDefaultKept) {
  struct Case {
    const char* line;
    const char* quoted;
  } cases[] = {
      {"[Display]\r\nBrightness= 10\r\n", "Brightness = 10 "},
      {"[Display]\r\nBrightness= -1\r\n", "Brightness = -1 "},
      {"[Display]\r\nBrightness= 4294967300\r\n", "Brightness = 4294967300 "},
      {"[Display]\r\nBrightness= 99999999999999999999999\r\n", "Brightness = 99999999999999999999999 "},
      {"[Display]\r\nBrightness= 3x\r\n", "Brightness = 3x "},
      {"[Display]\r\nBrightness=\r\n", "Brightness =  is"},
  };
  for (const Case& c : cases) {
    GetSystemSettings().SetDefaults();
    WriteSettings(c.line);
    testing::internal::CaptureStderr();
    LoadSettingsFile();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(GetSystemSettings().Brightness, 4) << c.line;
    EXPECT_NE(said.find(c.quoted), std::string::npos) << said;
    EXPECT_NE(said.find("0 to 9; 4 is used"), std::string::npos) << said;
    ASSERT_TRUE(SaveSettingsFile());
    EXPECT_NE(dir_.Read("Save/zavpw.ini").find("Brightness= 4\r\n"), std::string::npos) << c.line;
  }
  const struct {
    const char* text;
    int32_t CSystemSettings::*field;
    int32_t kept;
  } others[] = {
      {"[System]\r\nUseVSync= 2\r\n", &CSystemSettings::UseVSync, 1},
      {"[Display]\r\nResolutionType= 9\r\n", &CSystemSettings::ResolutionType, 0},
      {"[Display]\r\nFullScreen= 3\r\n", &CSystemSettings::FullScreen, 0},
      {"[Display]\r\nAntialias= 3\r\n", &CSystemSettings::Antialias, 0},
      {"[Display]\r\nAspectRatio= 4\r\n", &CSystemSettings::AspectRatio, 0},
      {"[Display]\r\nCharacterQualityUp= 2\r\n", &CSystemSettings::CharacterQualityUp, 1},
      {"[Display]\r\nPosX= 2147483648\r\n", &CSystemSettings::PosX, -1},
      {"[Display]\r\nPosX= -2147483648\r\n", &CSystemSettings::PosX, INT32_MIN},
      {"[Display]\r\nAspectRatio= 3\r\n", &CSystemSettings::AspectRatio, 3},
  };
  for (const auto& o : others) {
    GetSystemSettings().SetDefaults();
    WriteSettings(o.text);
    testing::internal::CaptureStderr();
    LoadSettingsFile();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(GetSystemSettings().*o.field, o.kept) << o.text;
  }
}

// The battle section's messages quote what was written, not a number that
// wrapped on the way.
TEST_F(SettingsTest, BattleMessagesQuoteLargeNumbersAsWritten) {
  WriteSettings("[Battle]\r\nCpuLevel= 4294967298\r\n");
  testing::internal::CaptureStderr();
  LoadSettingsFile();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(GetSystemSettings().Battle.CpuLevel, 2);
  EXPECT_NE(said.find("CpuLevel = 4294967298 "), std::string::npos) << said;
}

TEST_F(SettingsTest, LanguageNamesCompareExactly) {
  struct Case {
    const char* name;
    int expected;
  };
  const Case cases[] = {{"Japanese", 0}, {"English", 1}, {"Chinese", 2}, {"ChineseS", 3}, {"Korean", 4},
                        {"French", 5},   {"Italian", 6}, {"German", 7},  {"Spanish", 8},  {"german", 1},
                        {"Klingon", 1},  {"", 1}};
  for (const Case& c : cases) {
    GetSystemSettings().SetDefaults();
    WriteSettings(std::string("[System]\r\nLanguage=") + c.name + "\r\n");
    LoadSettingsFile();
    EXPECT_EQ(GetSystemSettings().Language, c.expected) << c.name;
  }
}

TEST_F(SettingsTest, ResolutionTable) {
  struct Case {
    int32_t type;
    int32_t w;
    int32_t h;
  };
  const Case cases[] = {{0, 1280, 720},  {1, 1280, 768},  {2, 1366, 768},  {3, 1440, 864},  {4, 1600, 900},
                        {5, 1920, 1080}, {6, 1920, 1152}, {7, 2560, 1440}, {8, 3840, 2160}, {9, 1280, 720},
                        {12, 1280, 720}, {-1, 1280, 720}};
  for (const Case& c : cases) {
    // An index outside the table is refused and the default's size used.
    GetSystemSettings().SetDefaults();
    WriteSettings("[Display]\r\nResolutionType= " + std::to_string(c.type) + "\r\n");
    testing::internal::CaptureStderr();
    LoadSettingsFile();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(GetSystemSettings().GetWidth(), c.w) << c.type;
    EXPECT_EQ(GetSystemSettings().GetHeight(), c.h) << c.type;
  }
}

TEST_F(SettingsTest, FullScreenModesUseTheDesktopSize) {
  // The desktop of the display, with video up; a resolution setting of
  // another size, so that the two cannot be taken for each other.
  ASSERT_TRUE(vrk::IsVideoAvailable());
  int32_t x = 0, y = 0, desktop_w = 0, desktop_h = 0;
  ASSERT_TRUE(vrk::GetDesktopRect(&x, &y, &desktop_w, &desktop_h));
  const bool desktop_is_1080 = desktop_w == 1920 && desktop_h == 1080;
  CSystemSettings& s = GetSystemSettings();
  s.ResolutionType = desktop_is_1080 ? 0 : 5;
  const int32_t res_w = desktop_is_1080 ? 1280 : 1920, res_h = desktop_is_1080 ? 720 : 1080;
  for (int32_t mode : {1, 2}) {
    s.FullScreen = mode;
    EXPECT_EQ(s.GetWidth(), desktop_w);
    EXPECT_EQ(s.GetHeight(), desktop_h);
  }
  s.FullScreen = 0;
  EXPECT_EQ(s.GetWidth(), res_w);
  s.FullScreen = 3;  // unknown modes are windowed
  EXPECT_EQ(s.GetHeight(), res_h);
  // With no window layer handed in (a tool, a test of core alone) full
  // screen has no desktop to fill and keeps the resolution setting.
  SettingsEnvironment alone;
  SetSettingsEnvironment(alone);
  s.FullScreen = 1;
  EXPECT_EQ(s.GetWidth(), res_w);
  EXPECT_EQ(s.GetHeight(), res_h);
  vrk::ShutdownVideo();
}

TEST_F(SettingsTest, SaveWritesEveryKeyAndCreatesTheUserFolder) {
  LoadSettingsFile();
  CSystemSettings& s = GetSystemSettings();
  s.Language = 8;
  s.PosX = -7;
  s.Brightness = 3;
  ASSERT_TRUE(SaveSettingsFile());
  EXPECT_TRUE(std::filesystem::is_directory(dir_.File("Save/{42}")));
  EXPECT_FALSE(std::filesystem::exists(dir_.File("Save/{42}/zavpw.ini")));
  const std::string text = dir_.Read("Save/zavpw.ini");
  EXPECT_EQ(text,
            "[System]\r\nLanguage=Spanish\r\nUseVSync= 1\r\n"
            "[Display]\r\nPosX= -7\r\nPosY= -1\r\nResolutionType= 0\r\nFullScreen= 0\r\nAntialias= 0\r\n"
            "Brightness= 3\r\nAspectRatio= 0\r\nCharacterQualityUp= 1\r\n"
            "[Other]\r\nUpdateTime=20231114221320\r\n");
  // And it reads back as it was saved.
  s.SetDefaults();
  LoadSettingsFile();
  EXPECT_EQ(GetSystemSettings().Language, 8);
  EXPECT_EQ(GetSystemSettings().PosX, -7);
  EXPECT_EQ(GetSystemSettings().Brightness, 3);
}

TEST_F(SettingsTest, UnknownLanguageKindIsSavedAsEnglish) {
  LoadSettingsFile();
  GetSystemSettings().Language = 200;
  ASSERT_TRUE(SaveSettingsFile());
  EXPECT_NE(dir_.Read("Save/zavpw.ini").find("Language=English\r\n"), std::string::npos);
}

TEST_F(SettingsTest, FailedSaveKeepsThePreviousFile) {
  WriteSettings("[System]\r\nLanguage=French\r\n");
  LoadSettingsFile();
  SetReplaceHostFileInterrupted(true);
  EXPECT_FALSE(SaveSettingsFile());
  SetReplaceHostFileInterrupted(false);
  EXPECT_EQ(dir_.Read("Save/zavpw.ini"), "[System]\r\nLanguage=French\r\n");
}

TEST_F(SettingsTest, SaveFolderPaths) {
  EXPECT_EQ(GetSaveFolderPath(false), "Save");
  EXPECT_EQ(GetSaveFolderPath(true), "Save\\{42}");
  EXPECT_TRUE(EnsureSaveFolder());
  EXPECT_FALSE(EnsureSaveFolder());  // already there
  EXPECT_EQ(FormatUpdateTime(0), "19700101000000");
}

}  // namespace

// The battle section: values in range are taken, a missing key or one out of
// range keeps the default (a file from before the section still plays).
TEST_F(SettingsTest, BattleSectionKeepsDefaultsForMissingOrBadKeys) {
  WriteSettings("[Battle]\r\nRounds= 3\r\nRoundTime= 4\r\nCpuLevel= 9\r\nVsRounds= 0\r\n");
  LoadSettingsFile();
  const BattleSettings& b = GetSystemSettings().Battle;
  EXPECT_EQ(b.Rounds, 3);
  EXPECT_EQ(b.RoundTime, 4);
  EXPECT_EQ(b.CpuLevel, 2);
  EXPECT_EQ(b.VsRounds, 2);
  EXPECT_EQ(b.DamageLevel, 2);
  GetSystemSettings().SetDefaults();
  EXPECT_EQ(GetSystemSettings().Battle.RoundTime, 2);
}

namespace {

// A settings file the game could not have written is moved aside whole and
// the defaults are used; it never reads as zeros that the next save keeps.
TEST_F(SettingsTest, DamagedFileIsSetAsideAndTheDefaultsUsed) {
  struct Case {
    const char* what;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"empty", ""},
      {"zero-filled", std::string(300, '\0')},
      {"cut in the middle of a line", "[System]\r\nLanguage=German\r\n[Display]\r\nBright"},
      {"a run of other bytes", "[Display]\r\nBrightness= 2\r\n\x01\x02\x7f\x03\r\n"},
      {"no section at all", "Brightness= 2\r\nPosX= 5\r\n"},
  };
  for (const Case& c : cases) {
    GetSystemSettings().SetDefaults();
    std::filesystem::remove(dir_.File("Save/zavpw.ini.damaged"));
    WriteSettings(c.text);
    LoadSettingsFile();
    const CSystemSettings& s = GetSystemSettings();
    EXPECT_EQ(s.Language, 1) << c.what;
    EXPECT_EQ(s.UseVSync, 1) << c.what;
    EXPECT_EQ(s.PosX, -1) << c.what;
    EXPECT_EQ(s.Brightness, 4) << c.what;
    EXPECT_EQ(s.CharacterQualityUp, 1) << c.what;
    EXPECT_FALSE(std::filesystem::exists(dir_.File("Save/zavpw.ini"))) << c.what;
    EXPECT_EQ(dir_.Read("Save/zavpw.ini.damaged"), c.text) << c.what;
    // The next save writes the defaults, whole.
    ASSERT_TRUE(SaveSettingsFile()) << c.what;
    EXPECT_NE(dir_.Read("Save/zavpw.ini").find("Brightness= 4\r\n"), std::string::npos) << c.what;
  }
}

// A folder where the file should be is left alone and the defaults used.
// A file far larger than settings ever are, or a FIFO or device in its
// place, is kept aside as a damaged one is: the save at exit puts the
// defaults in its place, never over it with no copy left.
TEST_F(SettingsTest, FolderOrHugeFileInItsPlaceGivesTheDefaults) {
  std::filesystem::create_directories(dir_.File("Save/zavpw.ini"));
  GetSystemSettings().Brightness = 9;
  testing::internal::CaptureStderr();
  LoadSettingsFile();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(GetSystemSettings().Brightness, 9) << "nothing was read";
  EXPECT_TRUE(std::filesystem::is_directory(dir_.File("Save/zavpw.ini")));
  std::filesystem::remove(dir_.File("Save/zavpw.ini"));
  const std::string huge = "[Display]\r\nBrightness= 2\r\n" + std::string(200000, ';') + "\r\n";
  WriteSettings(huge);
  GetSystemSettings().SetDefaults();
  testing::internal::CaptureStderr();
  LoadSettingsFile();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(GetSystemSettings().Brightness, 4);
  EXPECT_NE(said.find("zavpw.ini.damaged"), std::string::npos) << said;
  EXPECT_EQ(dir_.Read("Save/zavpw.ini.damaged"), huge);
  ASSERT_TRUE(SaveSettingsFile());
  EXPECT_EQ(dir_.Read("Save/zavpw.ini.damaged"), huge);
  EXPECT_NE(dir_.Read("Save/zavpw.ini").find("Brightness= 4\r\n"), std::string::npos);
  std::filesystem::remove(dir_.File("Save/zavpw.ini.damaged"));
  std::filesystem::remove(dir_.File("Save/zavpw.ini"));
  // A FIFO is refused at once, not waited on, and kept aside.
  ASSERT_EQ(::mkfifo(dir_.File("Save/zavpw.ini").c_str(), 0644), 0);
  GetSystemSettings().SetDefaults();
  testing::internal::CaptureStderr();
  LoadSettingsFile();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::filesystem::status(dir_.File("Save/zavpw.ini.damaged")).type(), std::filesystem::file_type::fifo);
  EXPECT_FALSE(std::filesystem::exists(dir_.File("Save/zavpw.ini")));
}

// A save keeps what the game does not write (the [Battle] section) and
// leaves no temporary file; those an earlier run left behind when it died
// are removed at start-up, and nothing else beside them is.
TEST_F(SettingsTest, SaveKeepsOtherSectionsAndStaleTemporaryFilesGoAtStartUp) {
  WriteSettings("[Battle]\r\nRounds= 3\r\n[Display]\r\nBrightness= 2\r\n");
  dir_.Write("Save/zavpw.ini.tmpA1b2C3", "[System]\r\n");
  dir_.Write("Save/zavpw.ini.tmpZZZZZZ", "");
  dir_.Write("Save/zavpw.ini.tmp", "not ours");
  dir_.Write("Save/other.ini.tmpA1b2C3", "not ours");
  LoadSettingsFile();
  EXPECT_FALSE(std::filesystem::exists(dir_.File("Save/zavpw.ini.tmpA1b2C3")));
  EXPECT_FALSE(std::filesystem::exists(dir_.File("Save/zavpw.ini.tmpZZZZZZ")));
  EXPECT_TRUE(std::filesystem::exists(dir_.File("Save/zavpw.ini.tmp")));
  EXPECT_TRUE(std::filesystem::exists(dir_.File("Save/other.ini.tmpA1b2C3")));
  GetSystemSettings().Brightness = 3;
  ASSERT_TRUE(SaveSettingsFile());
  const std::string text = dir_.Read("Save/zavpw.ini");
  EXPECT_NE(text.find("[Battle]\r\nRounds= 3\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Brightness= 3\r\n"), std::string::npos) << text;
  int temporaries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.File("Save")))
    if (entry.path().filename().string().rfind("zavpw.ini.tmp", 0) == 0) ++temporaries;
  EXPECT_EQ(temporaries, 1) << "only the file that is not a replace's temporary stays";
}

// The settings the player chose, as the options screens would leave them.
void ChooseSettings(CSystemSettings& s, int32_t brightness) {
  s.Language = 7;
  s.UseVSync = 0;
  s.PosX = 10;
  s.PosY = 20;
  s.ResolutionType = 2;
  s.FullScreen = 0;
  s.Antialias = 1;
  s.Brightness = brightness;
  s.AspectRatio = 1;
  s.CharacterQualityUp = 1;
}

// Whether the settings are the player's (brightness either of the two the
// player switches between) or, where no file was ever whole, the defaults.
::testing::AssertionResult PlayersOrDefaults(const CSystemSettings& s, bool defaults_allowed) {
  CSystemSettings want;
  want.SetDefaults();
  const bool defaults = s.Language == want.Language && s.UseVSync == want.UseVSync && s.PosX == want.PosX &&
                        s.PosY == want.PosY && s.ResolutionType == want.ResolutionType &&
                        s.Antialias == want.Antialias && s.Brightness == want.Brightness &&
                        s.AspectRatio == want.AspectRatio && s.CharacterQualityUp == want.CharacterQualityUp;
  if (defaults && defaults_allowed) return ::testing::AssertionSuccess();
  ChooseSettings(want, s.Brightness);
  const bool players = (s.Brightness == 2 || s.Brightness == 3) && s.Language == want.Language &&
                       s.UseVSync == want.UseVSync && s.PosX == want.PosX && s.PosY == want.PosY &&
                       s.ResolutionType == want.ResolutionType && s.FullScreen == want.FullScreen &&
                       s.Antialias == want.Antialias && s.AspectRatio == want.AspectRatio &&
                       s.CharacterQualityUp == want.CharacterQualityUp;
  if (players) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "language " << int{s.Language} << ", vsync " << s.UseVSync << ", pos "
                                       << s.PosX << "," << s.PosY << ", resolution " << s.ResolutionType
                                       << ", antialias " << s.Antialias << ", brightness " << s.Brightness
                                       << ", aspect " << s.AspectRatio << ", quality " << s.CharacterQualityUp;
}

// A process killed at any moment of a save, over and over: the next start
// reads either the settings as they were or as they were being saved, never
// a mix with holes read as zeros, and no temporary file piles up. Every
// tenth round starts with no settings file at all (the first save of a new
// player), where a cut-short first file once made zeros permanent.
TEST_F(SettingsTest, KilledDuringSavesNeverChangesWhatThePlayerDidNotChange) {
  std::mt19937 random(95);
  constexpr int kKills = 200;
  for (int round = 0; round < kKills; ++round) {
    const bool fresh = round % 10 == 0;
    if (fresh) std::filesystem::remove(dir_.File("Save/zavpw.ini"));
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The game's start-up and the options screens' saves, until killed.
      GetSystemSettings().SetDefaults();
      LoadSettingsFile();
      for (int32_t i = 0;; ++i) {
        ChooseSettings(GetSystemSettings(), 2 + i % 2);
        SaveSettingsFile();
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The next start.
    GetSystemSettings().SetDefaults();
    LoadSettingsFile();
    ASSERT_TRUE(PlayersOrDefaults(GetSystemSettings(), fresh)) << "after kill " << round + 1;
    ASSERT_FALSE(std::filesystem::exists(dir_.File("Save/zavpw.ini.damaged"))) << "after kill " << round + 1;
    if (!fresh || std::filesystem::exists(dir_.File("Save/zavpw.ini"))) continue;
    // A first save that never finished: the next round saves the player's
    // settings from here, as the player would set them again.
    ChooseSettings(GetSystemSettings(), 2);
    ASSERT_TRUE(SaveSettingsFile());
  }
  for (const auto& entry : std::filesystem::directory_iterator(dir_.File("Save")))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

}  // namespace

