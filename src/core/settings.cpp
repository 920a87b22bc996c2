#include "core/settings.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/save_file.h"
#include "core/text_format.h"

namespace core {

namespace {

constexpr int32_t kResolutions[kResolutionCount][2] = {
    {1280, 720}, {1280, 768}, {1366, 768}, {1440, 864}, {1600, 900},
    {1920, 1080}, {1920, 1152}, {2560, 1440}, {3840, 2160},
};

constexpr const char* kLanguageNames[] = {"Japanese", "English", "Chinese", "ChineseS", "Korean",
                                          "French",   "Italian", "German",  "Spanish"};
constexpr int32_t kLanguageCount = 9;
constexpr int32_t kEnglish = 1;
constexpr uint32_t kMaxLanguageName = 31;

SettingsEnvironment g_env;

// The full-screen modes fill the desktop of the window's display; without
// video there is none, and the resolution setting holds.
bool DesktopSize(int32_t* w, int32_t* h) {
  int32_t x = 0, y = 0;
  return g_env.desktop_rect != nullptr && g_env.desktop_rect(&x, &y, w, h);
}

}  // namespace

CSystemSettings& GetSystemSettings() {
  static CSystemSettings settings;
  return settings;
}

void CSystemSettings::SetDefaults() {
  Language = 1;
  UseVSync = 1;
  PosX = -1;
  PosY = -1;
  ResolutionType = 0;
  FullScreen = 0;
  Antialias = 0;
  Brightness = 4;
  AspectRatio = 0;
  CharacterQualityUp = 1;
  Battle = BattleSettings{};
  ini.Unload();
}

int32_t ResolutionWidth(int32_t type) {
  return (type >= 0 && type < kResolutionCount) ? kResolutions[type][0] : kResolutions[0][0];
}

int32_t ResolutionHeight(int32_t type) {
  return (type >= 0 && type < kResolutionCount) ? kResolutions[type][1] : kResolutions[0][1];
}

int32_t CSystemSettings::GetWidth() const {
  int32_t w = 0, h = 0;
  if ((FullScreen == 1 || FullScreen == 2) && DesktopSize(&w, &h)) return w;
  return ResolutionWidth(ResolutionType);
}

int32_t CSystemSettings::GetHeight() const {
  int32_t w = 0, h = 0;
  if ((FullScreen == 1 || FullScreen == 2) && DesktopSize(&w, &h)) return h;
  return ResolutionHeight(ResolutionType);
}

const char* LanguageKindName(int32_t kind) {
  return (kind >= 0 && kind < kLanguageCount) ? kLanguageNames[kind] : kLanguageNames[kEnglish];
}

int32_t LanguageKindFromName(const char* name) {
  if (name == nullptr) return kEnglish;
  for (int32_t i = 0; i < kLanguageCount; ++i) {
    if (std::strcmp(name, kLanguageNames[i]) == 0) return i;
  }
  return kEnglish;
}

void SetSettingsEnvironment(const SettingsEnvironment& env) { g_env = env; }

namespace {

// A whole number of the settings file's value text, or false when the text
// is not one or does not fit 32 bits: strtoll's own overflow would otherwise
// wrap into a value in range.
bool ParseSettingNumber(const char* text, int32_t* out) {
  errno = 0;
  char* end = nullptr;
  const long long n = std::strtoll(text, &end, 10);
  if (end == text || errno == ERANGE || n < INT32_MIN || n > INT32_MAX) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end != '\0') return false;
  *out = static_cast<int32_t>(n);
  return true;
}

// Takes the key's value when it is a number from low to high. A missing key
// keeps the value as it is (its default); any other text is refused with a
// message quoting it as written, and the value stays too.
void ReadSetting(CIniFile& ini, const char* section, const char* key, int32_t low, int32_t high, int32_t* value) {
  if (ini.FindKey(section, key) == nullptr) return;
  char text[64] = {};
  ini.GetString(section, key, text, sizeof text);
  int32_t v = 0;
  if (ParseSettingNumber(text, &v) && v >= low && v <= high) {
    *value = v;
    return;
  }
  std::fprintf(stderr, "settings: [%s] %s = %s is not a number from %d to %d; %d is used\n", section, key,
               PrintableText(text).c_str(), low, high, *value);
}

}  // namespace

BattleSettings ReadBattleSettings(CIniFile& ini) {
  BattleSettings b;
  const auto read = [&ini](const char* key, int32_t* value, int32_t low, int32_t high) {
    ReadSetting(ini, "Battle", key, low, high, value);
  };
  read("CpuLevel", &b.CpuLevel, 0, 4);
  read("DamageLevel", &b.DamageLevel, 0, 4);
  read("Rounds", &b.Rounds, 1, 5);
  read("RoundTime", &b.RoundTime, 0, 4);
  read("VsRounds", &b.VsRounds, 1, 5);
  read("VsRoundTime", &b.VsRoundTime, 0, 4);
  read("SideTimer", &b.SideTimer, 0, 10);
  read("TrainingCpuLevel", &b.TrainingCpuLevel, 0, 4);
  read("VsWinLimit", &b.VsWinLimit, 0, 5);
  read("UserCards", &b.UserCards, 0, 1);
  return b;
}

namespace {

// The settings file is a few hundred bytes; anything near this is not ours.
constexpr size_t kMaxSettingsFileBytes = 64 * 1024;

// Why a settings file cannot be what the game wrote, or empty when it can
// be. The game writes it whole, as text with CR LF line ends and its
// sections; a file that is empty, zero-filled, holds other control bytes,
// ends in the middle of a line or has no section at all was cut short or
// damaged, and reading it would turn its holes into zeros
// that the next save makes permanent.
std::string SettingsDamage(const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return "it is empty";
  for (uint8_t c : bytes) {
    if (c < 0x20 && c != '\t' && c != '\r' && c != '\n') return "it holds bytes that are not text";
  }
  if (bytes.back() != '\n' && bytes.back() != '\r') return "its last line is cut short";
  CIniFile ini;
  const std::string text(bytes.begin(), bytes.end());
  ini.LoadFromMemory(text.c_str());
  if (ini.section_count() == 0) return "it has no section";
  return {};
}

// The settings reader ends lines at CR; a file saved by an editor that
// writes LF alone would read as one line, every key lost. Each lone LF
// becomes CR LF.
std::string WithCrLineEnds(const std::vector<uint8_t>& bytes) {
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 16);
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) text += '\r';
    text += static_cast<char>(bytes[i]);
  }
  return text;
}

// A damaged file is moved aside, not deleted: the player may want it back,
// and the next save then starts from the defaults instead of its holes.
void SetSettingsFileAside(const std::string& path, const std::string& why) {
  const std::string aside = path + ".damaged";
  if (std::rename(path.c_str(), aside.c_str()) == 0) {
    std::fprintf(stderr, "settings: %s is damaged (%s): it is kept as %s and the defaults are used\n", path.c_str(),
                 why.c_str(), aside.c_str());
  } else {
    std::fprintf(stderr, "settings: %s is damaged (%s): the defaults are used\n", path.c_str(), why.c_str());
  }
}

}  // namespace

void LoadSettingsFile() {
  CSystemSettings& s = GetSystemSettings();
  std::string path = ResolveSavePath(kSettingsFilePath);
  // What an earlier run left when it died in the middle of a save.
  RemoveStaleReplaceFiles(path);
  std::vector<uint8_t> bytes;
  std::string why;
  bool loaded = false;
  if (ReadHostFileBounded(path, kMaxSettingsFileBytes, &bytes, &why)) {
    why = SettingsDamage(bytes);
    if (why.empty()) {
      loaded = s.ini.LoadText(WithCrLineEnds(bytes), path);
    } else {
      SetSettingsFileAside(path, why);
    }
  } else if (IsHostFolder(path)) {
    std::fprintf(stderr, "settings: %s is a folder: the defaults are used\n", path.c_str());
  } else if (why != "missing") {
    // Too large, not a regular file or unreadable: kept aside as a damaged
    // one is, or the save at exit would put the defaults in its place with
    // no copy left.
    SetSettingsFileAside(path, "it " + why);
  }
  if (loaded) {
    // A missing key keeps its value, the default at start-up: an older or
    // hand-edited file lacking one must not turn vertical sync off or the
    // screen dark.
    char language[kMaxLanguageName + 1] = {};
    if (s.ini.FindKey("System", "Language") != nullptr) {
      s.ini.GetString("System", "Language", language, sizeof language);
      s.Language = static_cast<uint8_t>(LanguageKindFromName(language));
      if (std::strcmp(language, LanguageKindName(s.Language)) != 0) {
        std::fprintf(stderr, "settings: [System] Language = %s is not a language of the game; %s is used\n",
                     PrintableText(language).c_str(), LanguageKindName(s.Language));
      }
    }
    ReadSetting(s.ini, "System", "UseVSync", 0, 1, &s.UseVSync);
    ReadSetting(s.ini, "Display", "PosX", INT32_MIN, INT32_MAX, &s.PosX);
    ReadSetting(s.ini, "Display", "PosY", INT32_MIN, INT32_MAX, &s.PosY);
    ReadSetting(s.ini, "Display", "ResolutionType", 0, kResolutionCount - 1, &s.ResolutionType);
    ReadSetting(s.ini, "Display", "FullScreen", 0, 2, &s.FullScreen);
    ReadSetting(s.ini, "Display", "Antialias", 0, 2, &s.Antialias);
    ReadSetting(s.ini, "Display", "Brightness", 0, 9, &s.Brightness);
    ReadSetting(s.ini, "Display", "AspectRatio", 0, 3, &s.AspectRatio);
    ReadSetting(s.ini, "Display", "CharacterQualityUp", 0, 1, &s.CharacterQualityUp);
    s.Battle = ReadBattleSettings(s.ini);
  }
  s.ini.BeginWrite(path.c_str());
}

std::string FormatUpdateTime(int64_t seconds) {
  time_t t = static_cast<time_t>(seconds);
  struct tm tm {};
  gmtime_r(&t, &tm);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

bool SaveSettingsFile() {
  EnsureSaveFolder();
  CSystemSettings& s = GetSystemSettings();
  if (!s.ini.write_mode()) return false;
  const std::string path = ResolveSavePath(s.ini.path());
  // Every value goes into one text, and the text replaces the file once: a
  // crash leaves either the old file or the new one, never a mix of both.
  // Sections and keys the game does not write (the [Battle] section) stay.
  std::vector<uint8_t> old;
  std::string text;
  if (ReadHostFileBounded(path, kMaxSettingsFileBytes, &old, nullptr) && SettingsDamage(old).empty())
    text.assign(old.begin(), old.end());
  const auto put = [&text](const char* section, const char* key, const std::string& value) {
    text = UpdateProfileText(text, section, key, value.c_str());
  };
  const auto number = [](int32_t v) { return " " + std::to_string(v); };
  put("System", "Language", LanguageKindName(s.Language));
  put("System", "UseVSync", number(s.UseVSync));
  put("Display", "PosX", number(s.PosX));
  put("Display", "PosY", number(s.PosY));
  put("Display", "ResolutionType", number(s.ResolutionType));
  put("Display", "FullScreen", number(s.FullScreen));
  put("Display", "Antialias", number(s.Antialias));
  put("Display", "Brightness", number(s.Brightness));
  put("Display", "AspectRatio", number(s.AspectRatio));
  put("Display", "CharacterQualityUp", number(s.CharacterQualityUp));
  int64_t now = g_env.server_time != nullptr ? g_env.server_time() : static_cast<int64_t>(std::time(nullptr));
  put("Other", "UpdateTime", FormatUpdateTime(now));
  const bool ok = ReplaceHostFile(path, text.data(), text.size());
  if (!ok) std::fprintf(stderr, "settings: %s could not be written\n", path.c_str());
  return ok;
}

std::string GetSaveFolderPath(bool per_user) {
  std::string path = "Save";
  if (per_user) {
    uint32_t n = g_env.account_number != nullptr ? g_env.account_number() : 0;
    path += "\\{" + std::to_string(n) + "}";
  }
  return path;
}

bool EnsureSaveFolder() {
  std::string host = ResolveSavePath(GetSaveFolderPath(true));
  if (IsHostFolder(host)) return false;
  return CreateHostFolders(host);
}

}  // namespace core
