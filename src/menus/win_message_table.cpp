/*
 * Turns the weight table's text into a weighted draw of one message column. Load keeps the whole
 * text in memory and notes only the byte offsets of section names and rows; lookups parse fields
 * from those offsets again when asked. ChooseMessage walks the loser's row in the winner's
 * section, lets the script alter each weight, then draws or picks among the columns that still
 * weigh something. While it runs, a file-wide pointer shows the script the lottery's state. The
 * bindings have to be registered before the script asks for that state.
 */
#include "menus/win_message_table.h"

#include <cstdlib>
#include <cstring>

#include "battle/battle_setup.h"
#include "core/battle_setting.h"
#include "core/game_file.h"
#include "core/main_script_vm.h"
#include "core/random.h"
#include "squirrel/bind/sqrat.h"

namespace menus {

namespace {

using squirrel::HSQUIRRELVM;
using squirrel::SQInteger;

// Limits what ReadField keeps, not what it consumes: a longer field is still read through to its
// comma or line end.
constexpr size_t kFieldMax = 255;
// Unsigned, as is the text byte they are compared with, because a plain char may be signed and
// would then never equal 0x81.
constexpr unsigned char kMark0 = 0x81, kMark1 = 0xA1;

// Points at the choosing table's own info_, not at a copy, so each column's new MessageNo and
// Average show through it. Null outside ChooseMessage.
const WinMesTableLotCallbackInfo* g_lottery = nullptr;

// The pointer returned belongs to the table entry's string, so it is good only while that entry
// stays unchanged.
const char* BattleTableMasterName(int32_t chara) {
  const auto& entries = battle::BtlCharaTable().entries;
  if (chara < 0 || chara >= static_cast<int32_t>(entries.size())) return nullptr;
  const battle::CBtlCharaTableEntry& e = entries[static_cast<size_t>(chara)];
  if (e.in_use == 0 || e.name_master.empty()) return nullptr;
  return e.name_master.c_str();
}

// Sets ModeType alone; the other fields keep the zeros ChooseMessage put there. Mode 0 with
// another single play kind than the normal one counts as Etc.
void GameLotteryContext(WinMesTableLotCallbackInfo* info) {
  const core::CBtlSetting& s = core::g_BtlSetting;
  const int32_t mode = s.GetGameMode();
  if (mode == 0 && s.single_play_kind == core::kSinglePlayNormal) {
    info->ModeType = kWinMesModeArcade;
  } else if (mode == 1 || mode == 2) {
    info->ModeType = kWinMesModeVersus;
  } else {
    info->ModeType = kWinMesModeEtc;
  }
}

// The end of the text counts as a line end too, so a caller that must tell them apart compares the
// position with the size, as Load does.
bool AtLineEnd(const std::string& t, size_t p) { return p >= t.size() || t[p] == '\r' || t[p] == '\n'; }

// Past the line end at or after p (CR, LF or CR LF).
size_t NextLine(const std::string& t, size_t p) {
  while (p < t.size() && t[p] != '\r' && t[p] != '\n') ++p;
  // Two separate tests in this order take CR LF as one line end, yet also accept either byte
  // alone.
  if (p < t.size() && t[p] == '\r') ++p;
  if (p < t.size() && t[p] == '\n') ++p;
  return p;
}

// One field from p: quotes protect commas and line ends, a doubled quote is
// one quote, double-byte characters stay whole; at most 255 bytes are kept.
// Leaves p on the comma's far side, or on the line end.
std::string ReadField(const std::string& t, size_t* p) {
  std::string out;
  size_t i = *p;
  bool quoted = false;
  while (i < t.size()) {
    const unsigned char c = static_cast<unsigned char>(t[i]);
    if (quoted) {
      if (c == '"') {
        // Inside quotes, "a""b" gives a"b: the pair adds one quote and the field stays quoted.
        if (i + 1 < t.size() && t[i + 1] == '"') {
          if (out.size() < kFieldMax) out += '"';
          i += 2;
          continue;
        }
        // A closing quote does not end the field; bytes up to the next comma or line end are still
        // added.
        quoted = false;
        ++i;
        continue;
      }
    } else {
      if (c == ',') {
        ++i;
        break;
      }
      // The line end is left unread, unlike the comma, so that callers can see with AtLineEnd that
      // the row is over.
      if (c == '\r' || c == '\n') break;
      if (c == '"') {
        quoted = true;
        ++i;
        continue;
      }
    }
    // A lead byte of a double-byte character takes its trail byte along.
    const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    const size_t n = lead && i + 1 < t.size() ? 2 : 1;
    // A character that does not fit is dropped whole while i still advances: with 254 bytes kept,
    // a double-byte one would make 256 and is left out.
    if (out.size() + n <= kFieldMax) out.append(t, i, n);
    i += n;
  }
  *p = i;
  return out;
}

// Hands the script a copy of the lottery state, or a default one outside a lottery. Writes to the
// copy do not reach info_; a changed weight travels back through the callback table's "Average"
// slot. On failure a null is pushed instead, because returning 1 promises one value on the stack.
SQInteger ScriptGetInfo(HSQUIRRELVM v) {
  auto* copy = new WinMesTableLotCallbackInfo(g_lottery != nullptr ? *g_lottery : WinMesTableLotCallbackInfo{});
  if (!Sqrat::PushInstance<WinMesTableLotCallbackInfo>(v, copy, true)) {
    delete copy;
    squirrel::sq_pushnull(v);
  }
  return 1;
}

}  // namespace

WinMesTableSection::WinMesTableSection() {
  // -1 matches no column, whereas zeros would mark column 0 as exclusive.
  for (auto& row : exclusive)
    for (int32_t& e : row) e = -1;
}

CWinMessageTableCSV::CWinMessageTableCSV(WinMesTableSources sources) : sources_(std::move(sources)) {}
CWinMessageTableCSV::~CWinMessageTableCSV() { Release(); }

void CWinMessageTableCSV::CallScript(const char* function) {
  if (script_.IsLoaded()) script_.CallFunction(kWinMesCallbackTable, function);
}

// Finalize has to run while the script is still loaded, hence before its release. With no sections
// left, ChooseMessage answers 0.
void CWinMessageTableCSV::Release() {
  CallScript("Finalize");
  script_.Release();
  text_.clear();
  sections_.clear();
  code_page_kind_ = -1;
}

// Drops the old table first, so a failed read leaves none behind. After kNoScript the text and
// sections remain, and ChooseMessage then uses the file's weights unchanged.
int32_t CWinMessageTableCSV::Load(int32_t code_page_kind, const char* path) {
  Release();
  std::vector<uint8_t> bytes;
  if (path == nullptr || !core::ReadGameFileWhole(path, &bytes)) return kCannotRead;
  text_.assign(bytes.begin(), bytes.end());
  // A NUL or an end-of-file byte ends the text.
  const size_t end = text_.find_first_of(std::string("\0\x1A", 2));
  if (end != std::string::npos) text_.resize(end);
  code_page_kind_ = code_page_kind;
  size_t p = 0;
  ReadField(text_, &p);
  // The count is read from the digits right after the first comma, and only
  // as far as the text goes: a count no file could hold finds no marks.
  int64_t n = 0;
  // Ten digits at most keep n well within 64 bits.
  for (int digits = 0; digits < 10 && p < text_.size() && text_[p] >= '0' && text_[p] <= '9'; ++digits, ++p)
    n = n * 10 + (text_[p] - '0');
  p = NextLine(text_, p);
  // Tested before the sections are allocated, so an absurd count costs no memory.
  if (n > static_cast<int64_t>(text_.size())) return kMarkMissing;
  sections_.assign(static_cast<size_t>(n), WinMesTableSection());
  for (WinMesTableSection& s : sections_) {
    while (p < text_.size() && !(static_cast<unsigned char>(text_[p]) == kMark0 && p + 1 < text_.size() &&
                                 static_cast<unsigned char>(text_[p + 1]) == kMark1))
      p = NextLine(text_, p);
    if (p >= text_.size()) return kMarkMissing;
    s.name_pos = static_cast<int32_t>(p + 2);
    size_t q = p + 2;
    ReadField(text_, &q);
    // The first empty header cell ends the count: after the name, "1,2,," gives two messages.
    while (!AtLineEnd(text_, q)) {
      if (ReadField(text_, &q).empty()) break;
      ++s.message_count;
    }
    // A header that runs into the end of the text has no rows after it.
    if (q >= text_.size()) return kMarkMissing;
    p = NextLine(text_, q);
    // If the lines run out, the remaining offsets equal the text's size, where ReadField gives an
    // empty name.
    for (int64_t r = 0; r < n; ++r) {
      s.rows.push_back(static_cast<int32_t>(p));
      p = NextLine(text_, p);
    }
  }
  if (!script_.IsLoaded()) {
    script_.Release();
    core::CSquirrel* vm = core::BattleScript_GetVM();
    if (vm == nullptr || !script_.Load(vm, kWinMesTableScriptPath, kWinMesTableScriptName)) return kNoScript;
    CallScript("Initialize");
  }
  return kLoaded;
}

std::string CWinMessageTableCSV::SectionName(int32_t section) const {
  size_t p = static_cast<size_t>(sections_[static_cast<size_t>(section)].name_pos);
  return ReadField(text_, &p);
}

// Matches by master name, so sections may stand in any order; the first of two equal names wins.
int32_t CWinMessageTableCSV::FindSection(int32_t chara) const {
  const char* name = sources_.names(chara);
  if (name == nullptr) return -1;
  for (size_t i = 0; i < sections_.size(); ++i)
    if (SectionName(static_cast<int32_t>(i)) == name) return static_cast<int32_t>(i);
  return -1;
}

// Does not check section itself: callers pass an index already known to be valid.
int32_t CWinMessageTableCSV::FindRow(int32_t section, const std::string& name) const {
  const WinMesTableSection& s = sections_[static_cast<size_t>(section)];
  for (size_t r = 0; r < s.rows.size(); ++r) {
    size_t p = static_cast<size_t>(s.rows[r]);
    if (ReadField(text_, &p) == name) return static_cast<int32_t>(r);
  }
  return -1;
}

bool CWinMessageTableCSV::HasRow(int32_t section, int32_t chara) const {
  const char* name = sources_.names(chara);
  if (name == nullptr || section < 0 || section >= static_cast<int32_t>(sections_.size())) return false;
  return FindRow(section, name) >= 0;
}

// Weights 30, 0, 70 give the candidates (column 0, running 30) and (column 2, running 100). A
// remainder of 29 chooses column 0 and 30 chooses column 2, while pick 1 means column 2, the
// second candidate. The answer 0 may mean column 0 or that nothing applied.
int32_t CWinMessageTableCSV::ChooseMessage(int32_t win_chara, int32_t lose_chara, int32_t pick) {
  const int32_t section = FindSection(win_chara);
  if (section < 0) return 0;
  const char* loser = sources_.names(lose_chara);
  if (loser == nullptr) return 0;
  const int32_t row = FindRow(section, loser);
  if (row < 0) return 0;
  const WinMesTableSection& s = sections_[static_cast<size_t>(section)];
  info_ = WinMesTableLotCallbackInfo{};
  sources_.lottery(&info_);
  // Set after the context hook, so these fields hold this call's values whatever the hook wrote.
  info_.WinCharaNo = win_chara;
  info_.LoseCharaNo = lose_chara;
  info_.BaseMessageNo = pick;
  info_.MessageNum = s.message_count;
  info_.MessageNo = 0;
  info_.Average = 0;
  info_.ExclusiveMes = false;
  g_lottery = &info_;
  CallScript("Begin");
  size_t p = static_cast<size_t>(s.rows[static_cast<size_t>(row)]);
  // Steps over the loser's name to the first weight.
  ReadField(text_, &p);
  struct Candidate {
    int32_t column;
    int64_t running;
  };
  std::vector<Candidate> candidates;
  int64_t total = 0;
  for (int32_t k = 0; k < s.message_count; ++k) {
    // A row shorter than the header yields empty cells, which weigh 0, and p never strays into the
    // next row.
    const std::string cell = AtLineEnd(text_, p) ? std::string() : ReadField(text_, &p);
    int32_t weight = std::atoi(cell.c_str());
    bool exclusive = false;
    for (const auto& group : s.exclusive)
      for (int32_t e : group) exclusive = exclusive || e == k;
    info_.MessageNo = k;
    info_.Average = weight;
    // Only tells the script; the draw itself does not look at it.
    info_.ExclusiveMes = exclusive;
    CallScript("Callback");
    if (script_.IsLoaded()) {
      Sqrat::Object slot = script_.GetTableMember(kWinMesCallbackTable, "Average");
      const squirrel::SQObjectType type = slot.GetType();
      // Any other type, a null included, keeps the cell's weight. The slot is not cleared between
      // columns, so the script has to write it for each column it is called for.
      if (type == squirrel::OT_INTEGER || type == squirrel::OT_FLOAT) weight = core::GetObjectInt(slot);
    }
    // A negative weight would shrink the draw's range under the columns
    // before it: it weighs nothing, as an empty cell does.
    if (weight > 0) {
      total += weight;
      candidates.push_back({k, total});
    }
  }
  CallScript("End");
  // Cleared ahead of every return below, so the pointer never outlasts the lottery.
  g_lottery = nullptr;
  if (total <= 0) return 0;
  // Only this branch steps the generator; a given pick, or a total of 0, leaves the battle's
  // sequence untouched.
  if (pick == -1) {
    const int64_t r = static_cast<int64_t>(core::RandGen_Step(sources_.gen)) % total;
    for (const Candidate& c : candidates)
      if (c.running > r) return c.column;
    return 0;
  }
  if (pick >= 0 && pick < static_cast<int32_t>(candidates.size())) return candidates[static_cast<size_t>(pick)].column;
  return 0;
}

const WinMesTableLotCallbackInfo* CurrentWinMesLottery() { return g_lottery; }
WinMesTableSources GameWinMesTableSources() {
  return WinMesTableSources{&BattleTableMasterName, &GameLotteryContext, core::GetMasterRandGen()};
}

void RegisterWinMesTableBindings(HSQUIRRELVM vm) {
  using Info = WinMesTableLotCallbackInfo;
  Sqrat::Class<Info> info(vm);
  info.Var("ModeType", &Info::ModeType)
      .Var("Stage", &Info::Stage)
      .Var("WinCharaNo", &Info::WinCharaNo)
      .Var("LoseCharaNo", &Info::LoseCharaNo)
      .Var("WinType", &Info::WinType)
      .Var("Perfect", &Info::Perfect)
      .Var("StartPlayerLose", &Info::StartPlayerLose)
      .Var("SpecialFinish", &Info::SpecialFinish)
      .Var("BaseMessageNo", &Info::BaseMessageNo)
      .Var("MessageNum", &Info::MessageNum)
      .Var("MessageNo", &Info::MessageNo)
      .Var("Average", &Info::Average)
      .Var("ExclusiveMes", &Info::ExclusiveMes);
  Sqrat::RootTable(vm).Bind("WinMesTableLotCallbackInfo", info);
  Sqrat::ConstTable consts(vm);
  // The mode values repeat WinMesModeType and have to change together with it, since the script
  // compares them with ModeType. The -1 is the pick that draws at random.
  consts.Const("_eMessageNo_Default", SQInteger{-1})
      .Const("_MODE_TYPE__ETC", SQInteger{0})
      .Const("_MODE_TYPE__ARCADE", SQInteger{1})
      .Const("_MODE_TYPE__BOSS_RUSH", SQInteger{2})
      .Const("_MODE_TYPE__BOSS_RUSH_BATTLE", SQInteger{3})
      .Const("_MODE_TYPE__VERSUS", SQInteger{4})
      .Const("_eWinType_None", SQInteger{0})
      .Const("_eWinType_NormalKo", SQInteger{1})
      .Const("_eWinType_Timeup", SQInteger{2})
      .Const("_eWinType_DoubleKo", SQInteger{3})
      .Const("_eWinType_MissionEnd", SQInteger{4})
      .Const("_defBtlFinish_None", SQInteger{0})
      .Const("_defBtlFinish_Normal", SQInteger{1})
      .Const("_defBtlFinish_Special", SQInteger{2})
      .Const("_defBtlFinish_ExSpecial", SQInteger{3});
  Sqrat::RootTable(vm).Bind("WinMesTableConst", consts);
  // The getter's table is separate from kWinMesCallbackTable, whose functions CallScript calls.
  Sqrat::Table callback(vm);
  callback.SquirrelFunc("GetWinMesTableLotCallbackInfo", &ScriptGetInfo);
  Sqrat::RootTable(vm).Bind("tWinMessageTableCSVCallback", callback);
}

}  // namespace menus
