// src/menus (namespace menus): which win message a winner says to a loser.
//
// The table "./BattleRes/win_mes/win_mes_table.csv" gives, for every pair of
// winning and losing character (by their master names), one weight per
// message; a script may change each weight before the weighted lottery is
// drawn. The draw steps the battle's random generator, so it changes the
// sequence of what the battle draws next.
//
// File: first line "x,N" (N sections, N rows in each); a section starts at a
// line whose first two bytes are the square mark 0x81 0xA1 followed by the
// winner's name and one header cell per message; the N lines after it are
// rows "loser, w0, w1, ...". Fields hold at most 255 bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/script_handle.h"

namespace core { struct RandGenState; }

namespace menus {

inline constexpr const char* kWinMesTablePath = "./BattleRes/win_mes/win_mes_table.csv";
inline constexpr const char* kWinMesTableScriptPath = "BattleRes/win_mes/win_mes_table.txt";
inline constexpr const char* kWinMesTableScriptName = "WinMesTable";
inline constexpr const char* kWinMesCallbackTable = "WinMesTableLotCallback";

// What a lottery in progress looks like to the table script.
struct WinMesTableLotCallbackInfo {
  int32_t ModeType = 0;
  int32_t Stage = 0;
  int32_t WinCharaNo = 0;
  int32_t LoseCharaNo = 0;
  int32_t WinType = 0;
  int32_t Perfect = 0;
  int32_t StartPlayerLose = 0;
  int32_t SpecialFinish = 0;
  int32_t BaseMessageNo = 0;
  int32_t MessageNum = 0;
  int32_t MessageNo = 0;
  int32_t Average = 0;
  bool ExclusiveMes = false;
};

// Mode types the script sees.
enum WinMesModeType : int32_t {
  kWinMesModeEtc = 0,
  kWinMesModeArcade = 1,
  kWinMesModeBossRush = 2,
  kWinMesModeBossRushBattle = 3,
  kWinMesModeVersus = 4,
};

struct WinMesTableSection {
  int32_t name_pos = 0;
  int32_t message_count = 0;
  std::vector<int32_t> rows;
  int32_t exclusive[8][4];
  WinMesTableSection();
};

class CWinMessageTableBase {
 public:
  virtual ~CWinMessageTableBase() = default;
  virtual void Release() = 0;
  virtual int32_t Load(int32_t code_page_kind, const char* path) = 0;
  virtual int32_t ChooseMessage(int32_t win_chara, int32_t lose_chara, int32_t pick) = 0;
};

// What a table reads outside itself, handed in when it is made: the master
// name of a character number (null when the entry is not in use or has
// none); what the lottery reads of the mode and the last battle
// ("ModeType", "Stage", "WinType", "Perfect", "StartPlayerLose",
// "SpecialFinish"); the generator the draw steps.
using WinMesNameLookup = std::function<const char*(int32_t)>;
using WinMesLotteryContext = std::function<void(WinMesTableLotCallbackInfo*)>;
struct WinMesTableSources {
  WinMesNameLookup names;
  WinMesLotteryContext lottery;
  core::RandGenState* gen = nullptr;
};
// The game's: the battle's character table, the game's own reading of the
// mode, the master generator.
WinMesTableSources GameWinMesTableSources();

class CWinMessageTableCSV : public CWinMessageTableBase {
 public:
  // Load's answers.
  static constexpr int32_t kLoaded = 0;
  static constexpr int32_t kCannotRead = -1;
  static constexpr int32_t kMarkMissing = -2;
  static constexpr int32_t kNoScript = -3;

  explicit CWinMessageTableCSV(WinMesTableSources sources);
  ~CWinMessageTableCSV() override;
  void Release() override;
  // Reads the table and loads its script into the shared script machine.
  int32_t Load(int32_t code_page_kind, const char* path) override;
  // The chosen message (column, from 0); 0 when no section, row or weight
  // applies. pick -1 draws at random, else the pick-th candidate.
  int32_t ChooseMessage(int32_t win_chara, int32_t lose_chara, int32_t pick) override;

  int32_t FindSection(int32_t chara) const;
  bool HasRow(int32_t section, int32_t chara) const;
  const std::vector<WinMesTableSection>& Sections() const { return sections_; }
  int32_t CodePageKind() const { return code_page_kind_; }
  const core::CSqScriptHandle& Script() const { return script_; }

 private:
  int32_t FindRow(int32_t section, const std::string& name) const;
  std::string SectionName(int32_t section) const;
  void CallScript(const char* function);

  int32_t code_page_kind_ = -1;
  std::string text_;
  std::vector<WinMesTableSection> sections_;
  core::CSqScriptHandle script_;
  WinMesTableLotCallbackInfo info_;
  WinMesTableSources sources_;
};

// The lottery in progress, or null outside one.
const WinMesTableLotCallbackInfo* CurrentWinMesLottery();

// The script class, constants and the info getter, once per machine.
void RegisterWinMesTableBindings(squirrel::HSQUIRRELVM vm);

}  // namespace menus
