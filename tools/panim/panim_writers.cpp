#include "panim_writers.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "gfx/pat_file.h"
#include "scene/system_strings.h"

using namespace gfx;
using namespace scene;

namespace panim_tools {

CPatData* MakeNowLoadingPicture() {
  constexpr int32_t kDot = 16;
  auto* d = new CPatData();
  auto* page = new PatPage();
  std::strcpy(page->name, "nowloading");
  page->width = 2 * kDot;
  page->height = kDot;
  // Left half: a lit dot; right half: a dim one.
  page->pixels.assign(static_cast<size_t>(page->width * page->height), 0u);
  for (int32_t y = 2; y < kDot - 2; ++y)
    for (int32_t x = 2; x < kDot - 2; ++x) {
      page->pixels[static_cast<size_t>(y * page->width + x)] = 0xFFFFFFFFu;
      page->pixels[static_cast<size_t>(y * page->width + kDot + x)] = 0xFF404040u;
    }
  d->pages.push_back(page);
  for (int32_t i = 0; i < 2; ++i) {
    auto* part = new PatPart();
    std::snprintf(part->name, sizeof part->name, "%s", i == 0 ? "lit" : "dim");
    part->page = 0;
    part->u = i * kDot;
    part->w = kDot;
    part->h = kDot;
    part->draw_w = kDot;
    part->draw_h = kDot;
    d->parts.push_back(part);
    d->part_slots[i] = i;
  }
  for (int32_t cell = 0; cell < 8; ++cell) {
    auto* pat = new PatPattern();
    std::snprintf(pat->name, sizeof pat->name, "loading%02d", cell);
    for (int32_t dot = 0; dot < 8; ++dot) {
      auto* pl = new PatPlacement();
      pl->part_slot = dot <= cell ? 0 : 1;
      pl->x = dot * (kDot + 2) - 8 * (kDot + 2);
      pl->y = -kDot;
      pat->placements[dot] = pl;
    }
    d->patterns[static_cast<size_t>(cell)] = pat;
  }
  return d;
}

namespace {

// The battle's own words, as a player reads them under the gauges and in
// the announcements: the keys alone would read "En Wins".
struct BattleWord {
  uint32_t id;
  const char* text;
};
constexpr BattleWord kBattleWords[] = {
    {147, "GRV FERVOR"},   {148, "INVALID COMBO"},    {149, "SCORE"},
    {150, "TOTAL SCORE"},  {151, "TIME"},             {152, "WIN"},
    {153, "WINS"},         {154, "HIT"},              {155, "HITS"},
    {156, "TRAINING"},     {157, "VERSUS"},           {158, "ARCADE"},
    {159, "SCORE ATTACK"}, {160, "TIME ATTACK"},      {161, "SURVIVAL"},
    {181, "STAGE"},        {182, "FINAL STAGE"},      {194, "UNLEASH"},
};

// The words of the menus after a versus match, by key: the capitalised
// keys would read "Vs Onceagain".
struct KeyWord {
  const char* key;
  const char* text;
};
constexpr KeyWord kVersusWords[] = {
    {"VS_ONCEAGAIN", "Once again"},
    {"VS_ONCEAGAIN_INFO", "Fight the same match again."},
    {"VS_RET_CHARASEL", "Back to character select"},
    {"VS_RET_CHARASEL_INFO", "Choose the fighters again."},
    {"VS_RET_MAINMENU", "Back to the main menu"},
    {"VS_RET_MAINMENU_INFO", "End the versus and go back to the main menu."},
    {"VS_FIGHT_RECORD", "Record"},
    {"VS_WIN_SHORT", "W"},
    {"VS_LOSE_SHORT", "L"},
    {"VS_WINRATIO", "Win ratio"},
    {"VS_CONSECTIVEWINS", "Wins in a row"},
    {"CARD_WINRATE_PERCENT", "%"},
    // The result panel's record and rating: "3 battles 2 wins (win ratio 66.6%)".
    {"CARD_MATCHES", "battles"},
    {"CARD_WINS", "wins"},
    {"CARD_WINRATE", "win ratio"},
    {"CARD_WINRATE_LEFT", " ("},
    {"CARD_WINRATE_RIGHT", "%)"},
    {"EN_RIP", "points"},
    {"REPSAVE", "Save the replay"},
    {"VS_EXIT_RETURN", "Wait for the next match"},
    {"VS_EXIT_RETURN_INFO", "Go back to waiting for an opponent."},
    {"VS_EXIT_REPLAY", "Replays"},
    {"VS_EXIT_REPLAY_INFO", "Watch the saved replays."},
    {"VS_EXIT_TRAINING", "Training"},
    {"VS_EXIT_TRAINING_INFO", "Train with the fighters of this match."},
    {"VS_EXIT_END_RANKED_MATCH", "End ranked matches"},
    {"VS_EXIT_END_RANKED_MATCH_INFO", "Leave ranked matchmaking."},
    {"VS_EXIT_END_CASUAL_MATCH", "End casual matches"},
    {"VS_EXIT_END_CASUAL_MATCH_INFO", "Leave casual matchmaking."},
    {"VS_EXIT_KEY_GUID", "%DPAD_V%Select  %OK%Decide"},
};

// The words of the screens after a single-player run: its result, the
// continue countdown and the game over.
constexpr KeyWord kRunEndWords[] = {
    {"EN_STAGE", "STAGE"},           {"EN_TOTALSCORE", "TOTAL SCORE"}, {"EN_TOTALTIME", "TOTAL TIME"},
    {"EN_WINS", "WINS"},             {"EN_BESTSCORE", "BEST SCORE"},   {"EN_BESTTIME", "BEST TIME"},
    {"EN_BESTWIN", "BEST WINS"},     {"EN_CONTINUE", "CONTINUE?"},     {"EN_GAMEOVER", "GAME OVER"},
    {"EN_SCOREATTACKMODE", "SCORE ATTACK"}, {"EN_TIMEATTACKMODE", "TIME ATTACK"},
    {"EN_SURVIVALMODE", "SURVIVAL"},
};

// The pause menu's questions before a battle is left, and the words of its
// guide line.
constexpr KeyWord kPauseWords[] = {
    {"RET_CHARASEL", "Leave the battle for the character select?"},
    {"RET_SINGLEPLAYMENU", "Leave the battle for the single play menu?"},
    {"RET_RESTART", "Start the battle again from its first round?"},
    {"RET_MAINMENU", "Go back to the main menu?"},
    {"RET_REPMENU", "Stop watching and go back to the replay menu?"},
    {"RET_NETMENU", "Leave the match for the network menu?"},
    {"RET_BATTLE", "Back to the battle"},
};

// The training menu's key guide and its move list's guide: what each
// button does on the row under the cursor.
constexpr KeyWord kTrainingWords[] = {
    {"ERASE_MENU", "Hide the menu"},
    {"RET_MENU", "Back to the menu"},
    {"ADVANCESETTING", "Rate"},
    {"CV_SCROLL", "Scroll"},
    {"TM_SETDEFAULT", "Default"},
    {"TM_SELDIALOGOPEN", "All choices"},
    {"TM_CHANGEDELAYFRAME", "Delay"},
    {"TM_SELCHANGE", "Change"},
    {"TM_STARTDUMMY", "Record"},
    {"TM_CLEARDUMMY", "Delete"},
};

// The replay playback's guide lines and its take-over notices.
constexpr KeyWord kReplayWords[] = {
    {"KEYGUIDE", "Guide"},
    {"KEYINPUT", "Inputs"},
    {"REPFORWARD", "Step"},
    {"REPBACK", "Back"},
    {"REPPAUSE", "Pause"},
    {"REPPLAY", "Play"},
    {"REPSLOWON", "Slow"},
    {"REPSLOWOFF", "Normal speed"},
    {"REPFFORWARDON", "Fast"},
    {"REPFFORWARDOFF", "Normal speed"},
    {"REPSKIP", "Skip"},
    {"REPNEXTROUND", "Next round"},
    {"REPPREVROUND", "Previous round"},
    {"REPASSISTREADY", "Get ready: you take over"},
    {"REPASSISTWORKING", "Taking over: your inputs are kept"},
    {"REPASSISTPLUSREADY", "Get ready: your inputs play back"},
    {"REPASSISTPLUSWORKING", "Your inputs play back"},
};

// The lesson screens' words: the menu's window titles and key guide, the
// talk windows' guide and page mark, the lesson display's guide and play
// modes, and the characters a line must not begin with.
constexpr KeyWord kLessonWords[] = {
    {"TUTO_SELCOURSEMES", "Choose the lessons to show"},
    {"TUTO_SELBGM", "Stage and music"},
    {"TUTO_SELCOURSE", "Lesson filter"},
    {"TUTO_MVCATE", "Group"},
    {"TUTO_MVCOLUMN", "Move"},
    {"TUTO_MESSKIP", "Skip"},
    {"TUTO_MESNEXT", "Next"},
    {"TUTO_MESBACK", "Back"},
    {"TUTO_RESTART", "Restart"},
    {"TUTO_MENU", "Menu"},
    {"TUTO_NEXT", "Next lesson"},
    {"MISSION_SAMPLE", "Example"},
    {"MISSION_SAMPLEPLAY", "Playing the example"},
    {"MISSION_LASTATTEMPTPLAY", "Playing your last attempt"},
    {"MISSION_ASSISTPLAY", "Assisted try"},
    {"WORDPERIOD", "\xE3\x80\x81\xE3\x80\x82\xEF\xBC\x8C\xEF\xBC\x8E\xEF\xBC\x81\xEF\xBC\x9F\xEF\xBC\x89\xE3\x80\x8D"},
    {"PAGENEXTICON", ">>"},
};

const char* BattleWordOf(uint32_t id) {
  for (const BattleWord& w : kBattleWords)
    if (w.id == id) return w.text;
  const char* key = SystemStringKeyName(id);
  for (const KeyWord& w : kVersusWords)
    if (key != nullptr && std::strcmp(key, w.key) == 0) return w.text;
  for (const KeyWord& w : kRunEndWords)
    if (key != nullptr && std::strcmp(key, w.key) == 0) return w.text;
  for (const KeyWord& w : kPauseWords)
    if (key != nullptr && std::strcmp(key, w.key) == 0) return w.text;
  for (const KeyWord& w : kReplayWords)
    if (key != nullptr && std::strcmp(key, w.key) == 0) return w.text;
  for (const KeyWord& w : kTrainingWords)
    if (key != nullptr && std::strcmp(key, w.key) == 0) return w.text;
  for (const KeyWord& w : kLessonWords)
    if (key != nullptr && std::strcmp(key, w.key) == 0) return w.text;
  return nullptr;
}

}  // namespace

std::string MakeSystemStringIni() {
  std::string out = "// System texts of the demo data set.\r\n[STRINGTABLE]\r\n";
  for (uint32_t id = 0; id < kSystemStringCount; ++id) {
    const char* key = SystemStringKeyName(id);
    if (key == nullptr) continue;
    if (const char* word = BattleWordOf(id)) {
      out += key;
      out += "=";
      out += word;
      out += "\r\n";
      continue;
    }
    // The text is the key's words in capitalised form: "RET_MAINMENU" -> "Ret Mainmenu".
    // A key's "_E" ending names the English variant of the same word, not a
    // word of its own: "YES_E" reads "Yes".
    std::string words = key;
    if (words.size() > 2 && words.compare(words.size() - 2, 2, "_E") == 0) words.resize(words.size() - 2);
    std::string text;
    bool start = true;
    for (const char* p = words.c_str(); *p; ++p) {
      if (*p == '_') {
        text.push_back(' ');
        start = true;
        continue;
      }
      text.push_back(start ? static_cast<char>(std::toupper(static_cast<unsigned char>(*p)))
                           : static_cast<char>(std::tolower(static_cast<unsigned char>(*p))));
      start = false;
    }
    out += key;
    out += "=";
    out += text;
    out += "\r\n";
  }
  return out;
}

}  // namespace panim_tools
