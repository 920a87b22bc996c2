// Public header of src/tutorial (namespace tutorial): a lesson set as it is
// held in memory: the lessons of one set folder, read from its "_info.txt"
// script table, with their steps and hints.
//
// A set's folder lies under "./grpdat/tutorial/": "_tutorial/" for the
// common lessons, "_scoreattack/", "_timeattack/" and "_survival/" for the
// hint sets, the character's folder name for a character's challenges.
// "_charadefine.txt" runs first in the same private script VM, so the info
// script can use its names. Missing files leave a set without lessons; no
// message is shown. Game thread (the script VM).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/string_list.h"
#include "squirrel/bind/sqrat.h"
#include "tutorial/input_list.h"
#include "tutorial/tutorial_talk.h"

namespace battle {
struct CHARA_DATA;
}

namespace tutorial {

// Step kinds.
inline constexpr int32_t kStepSpace = -1;
inline constexpr int32_t kStepMove = 0;
inline constexpr int32_t kStepMoveFlag = 1;
inline constexpr int32_t kStepGauge = 2;
inline constexpr int32_t kStepMemberSwitch = 3;

// The enemytype of a lesson that brings its own opponent AI file.
inline constexpr int32_t kEnemyTypeOwnAi = 19;

// One step of a lesson. An entry that is not a step (an unknown "type", a
// missing or null element) has `exists` false; every user skips it.
struct CTutorialInfo_SkillItem {
  bool exists = false;
  int32_t kind = kStepSpace;
  std::string text;  // empty: the step list shows nothing for it
  int32_t reset = 1;
  int32_t resetX = 0;
  int32_t reset_time = 0;
  int32_t successfuncnum = 0;
  int32_t time = 0;
  int32_t postype = 0;
  // The team member judged from this step on (-1 keeps the current one;
  // a member switch's own member, 0 by default).
  int32_t player = -1;
  // Move check: accepted move names and animation patterns (-1 never
  // matches), and per move-code word a required and a forbidden condition
  // (kind 0 none, 1 some bit in common, 2 equal).
  std::vector<std::string> mvname;
  std::vector<int32_t> pat;
  int32_t mvcode_kind[8] = {}, mvcode_value[8] = {};
  int32_t ng_kind[8] = {}, ng_value[8] = {};
  // Move-flag check: accepted tutorial move flags (never 0).
  std::vector<int32_t> mvflag;
  // Gauge check.
  int32_t gaugetype = 0, checktype = 0, checkvalue = 0;

  // A real step: a move, flag or gauge check or a member switch.
  bool IsReal() const { return exists && kind >= kStepMove && kind <= kStepMemberSwitch; }
  bool IsBoundary() const { return exists && (kind == kStepSpace || kind == kStepMemberSwitch); }
};

// One lesson ("list" element of the info table); a fresh item has every
// number 0 except enemy 1 and saveslot -1.
struct CTutorialInfo_Item {
  std::string title;
  std::string explanation;
  int32_t titlechara = 0, category = 0, itemtype = 0, filter = 0, endtype = 0, ko = 0, player = 0, enemy = 1;
  int32_t startpos = 0, hptype = 0, exmtype = 0, grvtype = 0, enemytype = 0, enemyguard = 0;
  int32_t reversal_bound = 0, reversal_down = 0, counterhit = 0, startdistance = 0, fightcall = 0, tsvalue = 0;
  int32_t startgrv_p = 0, startgrv_e = 0, starttagpos = 0, viewtype = 0, skilltype = 0, lastattempt_replay = 0;
  int32_t failedtype = 0, failed_time = 0, saveslot = -1;
  int32_t recover_air = 0, recover_ground = 0, recover_emergency = 0;
  std::string stringID;
  std::vector<std::string> failed_damage, failed_guard, failed_guarded, failed_mv, failed_exceptmv;
  std::vector<CTutorialInfo_SkillItem> skill;
  std::string hint;

  // The step at `index`; null at or past the end of the list.
  const CTutorialInfo_SkillItem* GetStep(uint32_t index) const {
    return index < skill.size() ? &skill[index] : nullptr;
  }
};

// A lesson menu entry: the category it lists.
struct CTutorialInfo_Menu {
  int32_t category = 0;
  std::string title;
  std::string explanation;
};

// A lesson filter: a group inside a category; its compmessage is shown
// once every lesson of the filter is cleared.
struct CTutorialInfo_ItemFilter {
  int32_t filter = 0;
  int32_t titlechara = 0;
  std::string title;
  std::string explanation;
  std::string compmessage;
};

struct CTutorialInfo {
  std::vector<CTutorialInfo_Item> lessons;
  std::vector<CTutorialInfo_Menu> menus;
  std::vector<CTutorialInfo_ItemFilter> filters;
};

// The keyed texts lesson texts may name ("/key"): the string files that
// "./System/stringfile.csv" lists, read on first use. A key the list lacks
// reads "*".
core::CExStringKeyList& TutorialTextKeys();
// The text-key rule: a text that begins with "/" is a key.
std::string Tutorial_ResolveText(const std::string& text);

// Reads the info table `Table` of a run info script: the lessons with their
// steps, failure lists and hints, numbering the lessons without a save slot
// in list order. Non-array "list", "skill" or failure lists count as absent.
CTutorialInfo LessonInfo_Read(const Sqrat::Object& table);

// A lesson set in memory: the lessons, and per lesson its start and end
// talks and its two recorded inputs (the player's example, the opponent's
// script), each list one entry a lesson.
class CTutorialChara {
 public:
  // Reads the set folder's "_charadefine.txt" and "_info.txt" (the folder
  // with its trailing "/"), the lessons' talks and their input files
  // (stem + "mvp.dat" and "mvc.dat"). False, with no lessons, when the info
  // does not run.
  bool Load(const std::string& setFolder);
  void Release();

  int32_t GetLessonCount() const { return static_cast<int32_t>(info_.lessons.size()); }
  // The lesson at `index`; null outside the list.
  const CTutorialInfo_Item* GetLesson(int32_t index) const {
    return index >= 0 && index < GetLessonCount() ? &info_.lessons[static_cast<size_t>(index)] : nullptr;
  }
  CTutorialInfo& Info() { return info_; }
  const CTutorialInfo& Info() const { return info_; }
  // The first menu entry listing `category`; null when none does.
  const CTutorialInfo_Menu* FindMenuByCategory(int32_t category) const;
  // A lesson's file stem: its stringID, else its number as three digits;
  // empty without the lesson.
  std::string GetLessonStem(int32_t index) const;
  // Reads each lesson's input files from the set folder: a missing or
  // refused file leaves that lesson without the list.
  void LoadInputLists(const std::string& setFolder);
  // Sizes the per-lesson lists to the lesson count.
  void ResizeLessonLists();

  // The hint sets' success functions (score attack, time attack and
  // survival only): "_successfunc.txt" of the set folder runs in the
  // battle's VM and fills its root table Tutorial_SuccesFuncTable: the list
  // "successfunclist" and the count "successfunccount" taken from it.
  // Replaces what the set held; a missing file, or one that does not run,
  // leaves none (false; the second also says so on stderr).
  bool LoadSuccessFuncs(const std::string& setFolder);
  void ReleaseSuccessFuncs();
  // The functions taken: the count, at most the list's length.
  int32_t GetSuccessFuncCount() const { return successFuncCount_; }
  // Calls function `n` (1 up to the count - 1: 0 names none) with `fighter`
  // as the current character of the battle status stack. False when there
  // is no such function or its call failed (the VM reports the error).
  bool CallSuccessFunc(int32_t n, battle::CHARA_DATA* fighter) const;

  // Per lesson (empty entries where there is none): the talks, the
  // recorded inputs, and the opponent's AI of a lesson that brings its own
  // (enemytype 19: set folder + "_com_" + stem + ".txt").
  std::vector<CTutorialTalk> startTalks, endTalks;
  std::vector<InputList> exampleLists, opponentLists;
  std::vector<std::vector<uint8_t>> lessonAi;

 private:
  CTutorialInfo info_;
  int32_t successFuncCount_ = 0;
  // The file the success functions came from, for the report of one that fails.
  std::string successFuncPath_;
};

// A path of "tutorialdefine.ini" resolved against the lesson sets' folder
// "./grpdat/tutorial/": each leading "../" takes one folder off (never
// above the data root "./"), each leading "./" is skipped, and the rest is
// joined on and normalised.
std::string Tutorial_ResolveDefinePath(const std::string& path);
// The definition scripts every lesson set runs first: the paths the
// "[data]" section of "./grpdat/tutorial/tutorialdefine.ini" lists
// ("count", then "data00" to "data07"); none without the file.
std::vector<std::string> Tutorial_ReadDefineList();

// The set folder of a lesson set: -1 the common lessons, -2 to -4 the score
// attack, time attack and survival sets, 0 and above a character's by its
// folder name (`charaFolder`).
std::string Tutorial_MakeFolderPath(int32_t setKind, const std::string& charaFolder);

}  // namespace tutorial
