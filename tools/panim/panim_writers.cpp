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
    // Asked by the ways out to the title screen (the pause and training
    // menus, the selects, the arcade menu) and by the end-of-match menu's,
    // which leads to the main menu: the item chosen says where.
    {"RET_MAINMENU", "Leave and go back?"},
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

// The words of every other screen: its buttons, questions, notices and
// the battle's result boards.
constexpr KeyWord kScreenWords[] = {
    {"YES", "Yes"},
    {"NO", "No"},
    {"ACCEPT", "Accept"},
    {"CANCEL", "Cancel"},
    {"YES_E", "Yes"},
    {"NO_E", "No"},
    {"ACCEPT_E", "Accept"},
    {"CANCEL_E", "Cancel"},
    {"OK_E", "OK"},
    {"SELECT", "Select"},
    {"CHANGE", "Change"},
    {"PAGESELECT", "Page"},
    {"RET_CASUALMATCHMENU", "Leave the match for the casual match menu?"},
    {"RET_RANKMATCHMENU", "Leave the match for the ranked match menu?"},
    {"RET_NETROOM", "Leave the match for the network room?"},
    {"RET_CHANGECHARA", "Leave the battle to change fighters?"},
    {"RETURN", "Back"},
    {"PADSETTING", "Controls"},
    {"POSEMENU", "Pause menu"},
    {"RAPIDBEAT_NORMAL", "Rapid beat: normal"},
    {"RAPIDBEAT_AB", "Rapid beat: A+B"},
    {"RAPIDBEAT_NONE", "Rapid beat: off"},
    {"RAPIDBEAT_AIRNONE", "Rapid beat: off in the air"},
    {"DEL_DUMMYSLOT", "Delete the recording"},
    {"JOINPADWAIT", "Press a button on the controller to use"},
    {"JOINPADWAIT_ALL", "Press a button on each controller to use"},
    {"CONTROLPADWAIT", "Press a button on the controller that steers the dummy"},
    {"DEFAULTITEM", "Default this setting"},
    {"DEFAULTALLITEM", "Default all settings"},
    {"DEFAULTDAMAGEDISP", "Default the damage display"},
    {"EXITMENU", "Close the menu"},
    {"VS_RET_NETWORKROOM", "Back to the network room"},
    {"VS_RET_NETWORKROOM_INFO", "End the match and go back to the room."},
    {"VS_END_RANKMATCH", "End ranked matches"},
    {"VS_END_RANKMATCH_INFO", "Stop looking for ranked opponents."},
    {"VS_WANT_PLAYERMATCH", "Ask for a player match"},
    {"VS_WANT_PLAYERMATCH_INFO", "Offer this opponent a match in a room."},
    {"VS_EXIT_END", "End"},
    {"VS_EXIT_END_INFO", "Leave the match."},
    {"VS_TOTALCOUNT", "Matches"},
    {"VS_TOTALWINS", "Wins"},
    {"VS_NETWAIT", "Waiting for the opponent..."},
    {"REPSAVEOK", "The replay is saved."},
    {"REPUPLOAD", "Upload the replay"},
    {"CV_CHANGECHARA", "Change fighter"},
    {"CV_BASICCOMMAND", "Basic moves"},
    {"RANDOMSELECT", "Random"},
    {"DUMMY_REC", "Recording"},
    {"DUMMY_PLAY", "Playback"},
    {"DUMMY_WAIT", "Standing by"},
    {"DUMMY_CONTROL", "Steering the dummy"},
    {"TM_RECOVER_NO", "Recovery off"},
    {"TM_RECOVER_YES", "Recovery on"},
    {"TM_DUMMY_NO", "Dummy off"},
    {"TM_DUMMY_YES", "Dummy on"},
    {"RESULTUPLOAD_YESNO", "Send the result?"},
    {"RESULTUPLOAD_WAIT", "Sending the result..."},
    {"CARD_WINSTREAK_NOW_SINGLE", "win in a row"},
    {"CARD_WINSTREAK_NOW_MULTI", "wins in a row"},
    {"NETWORK_VS_NOW", "This session"},
    {"NETWORK_VS_TOTAL", "All sessions"},
    {"REPLAY_MAKER", "Recorded by"},
    {"CHRONICLE_SELCAPTER", "Choose a chapter"},
    {"CHRONICLE_NEXTCAPTER", "Next chapter"},
    {"EN_GRVBREAK", "GRV BREAK"},
    {"EN_CHALLENGER", "A NEW CHALLENGER"},
    {"EN_DAMAGE", "DAMAGE"},
    {"EN_COMBODAMAGE", "COMBO DAMAGE"},
    {"EN_MAXCOMBODAMAGE", "MAX COMBO DAMAGE"},
    {"EN_RECOVER", "RECOVER"},
    {"EN_LIFEBONUS", "LIFE BONUS"},
    {"EN_TIMEBONUS", "TIME BONUS"},
    {"EN_COMBOBONUS", "COMBO BONUS"},
    {"EN_PERFECTBONUS", "PERFECT BONUS"},
    {"EN_FINISHBONUS", "FINISH BONUS"},
    {"EN_STRAIGHTBONUS", "STRAIGHT WIN BONUS"},
    {"EN_TOTAL", "TOTAL"},
    {"EN_PRESSSTARTBUTTON", "PRESS START BUTTON"},
    {"EN_PRESSOPTIONSBUTTON", "PRESS OPTIONS BUTTON"},
    {"EN_PLEASEWAIT", "PLEASE WAIT"},
    {"EN_IP", "PLAY POINTS"},
    {"EN_TOTALIP", "TOTAL PLAY POINTS"},
    {"EN_MaximumVictoryStreak", "BEST WIN STREAK"},
    {"EN_DEFAULT", "Default"},
    {"EN_ROOT", "Top"},
    {"EN_RANK_MATCH", "RANKED MATCH"},
    {"EN_PLAYER_MATCH", "PLAYER MATCH"},
    {"EN_NETWORK", "NETWORK"},
    {"EN_AUTO", "Auto"},
    {"EN_RANDOM", "Random"},
    {"EN_MUTE", "Mute"},
    {"EN_BGMSELECT", "Music select"},
    {"EN_CHAPTER", "CHAPTER"},
    {"EN_RANK", "RANK"},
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
  for (const KeyWord& w : kScreenWords)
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
    // A key without a word of its own would reach the screen as the key:
    // the data set is not built without it.
    std::fprintf(stderr, "panim_tool: the system text %s has no words\n", key);
    return std::string();
  }
  return out;
}

}  // namespace panim_tools
