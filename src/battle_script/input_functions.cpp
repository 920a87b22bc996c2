// The move table's input and command checks: buttons and stick now and some
// frames ago, the last stick direction in the input history, commands of the
// fighter's command list by name or number, command texts matched on the
// spot, and the command delay that narrows the window of the last input.
//
// The history holds screen directions (6 is right); the checks that read it
// by direction say whether they turn it by the fighter's facing.
#include <cstring>
#include <string>
#include <vector>

#include "battle/objects/battle_stop.h"
#include "battle/objects/chara_data.h"
#include "battle/input/chara_input.h"
#include "battle/input/cmd_recognizer.h"
#include "battle/input/command_check.h"
#include "battle_script/families.h"
#include "battle_script/script_bindings.h"
#include "battle/battle_state.h"

using namespace squirrel;
using namespace core;
using namespace battle;

namespace battle_script {

namespace {

// Either bit is enough to exempt an object, since the test below only asks whether the masked
// flags are nonzero.
constexpr uint32_t kStopExemptFlags = 0x10000000u | 0x00400000u;
constexpr int32_t kOpenWindow = 255;
constexpr int32_t kLastDelayWindow = 4;

// The exemption needs a nonzero object_no, so a character numbered 0 is looked up in the stop list
// whatever its flags. The three hold checks answer 0 while this is true; the command checks don't
// ask it.
bool InputHeldByStop(const CHARA_DATA* c) {
  if (c->object_no != 0 && (c->object_flags & kStopExemptFlags) != 0) return false;
  return Btl_IsObjectStopped(&BtlState().StopTimeList, c->stop_id, false);
}

// The character's player link: a fighter is its own, an effect object has
// its fighter's (null when it has none).
PLAYER_DATA* PlayerLink(CHARA_DATA* c) {
  if (c == nullptr) return nullptr;
  if (c->object_no == 0 && c->GetObjectKind() == 1) return static_cast<PLAYER_DATA*>(c);
  return c->player;
}

// A value or an array of values, as a list.
std::vector<Sqrat::Object> AsList(const Sqrat::Object& value) {
  std::vector<Sqrat::Object> out;
  if (value.GetType() == OT_ARRAY) {
    SQ_ObjectArray list(value);
    const int32_t n = list.GetLength();
    for (int32_t i = 0; i < n; ++i) {
      Sqrat::Object e;
      // An element that can't be read becomes a null object instead of being dropped, so positions
      // in the list stay those of the script's array, which callers return as their answer.
      out.push_back(list.GetAt(&e, i) ? e : Sqrat::Object());
    }
  } else if (!value.IsNull()) {
    out.push_back(value);
  }
  return out;
}

// The history entry that was current `age` frames ago; null when the
// history has not recorded that many frames.
const InputHistory::Entry* EntryByAge(const PLAYER_DATA* p, int32_t age) {
  // Walks from the newest entry back, adding up how many frames each one lasted (words[0]), until
  // the sum passes `age`. With entries of 3 and 5 frames, ages 0 to 2 fall in the first and 3 to 7
  // in the second: for age 3 the sum 3 isn't greater, 8 is. An entry without a positive length
  // ends the walk.
  if (p == nullptr || age < 0 || age >= p->input_history.count) return nullptr;
  int32_t walked = 0;
  for (int32_t n = 0; n < InputHistory::kEntries; ++n) {
    const InputHistory::Entry& e = InputHistory_Back(p, n);
    if (e.words[0] <= 0) return nullptr;
    walked += e.words[0];
    if (walked > age) return &e;
  }
  return nullptr;
}

// Bit d of the mask accepts direction d, with bit 0 for neutral: 0x50 accepts 4 and 6. An empty
// mask asks for neutral, the same as mask 1. Directions of 10 and up match nothing.
int32_t StickTest(int32_t mask, uint32_t dir) {
  const uint32_t b = dir < 10 ? 1u << dir : 0u;
  if (mask == 0) return b == 1u ? 1 : 0;
  return (static_cast<uint32_t>(mask) & b) != 0 ? 1 : 0;
}

// The answer is graded: 255 for exactly these buttons, 100 for all of them plus others, 1 for only
// some, 0 for none. Wanting 3, held 3 gives 255, 7 gives 100, 1 gives 1 and 4 gives 0. The exact
// test must come first, as it also satisfies the next one. Wanting 0 gives 255 with nothing held,
// otherwise 100.
int32_t ButtonTest(int32_t buttons, uint32_t held) {
  const uint32_t want = static_cast<uint32_t>(buttons);
  if (held == want) return 255;
  if ((held & want) == want) return 100;
  if ((held & want) != 0) return 1;
  return 0;
}

// The single direction of a history word (0 neutral).
uint32_t HistoryDirection(uint32_t word) {
  // Direction d sits at bit 20 + d, so 6 is bit 26. Should several bits be set, the lowest
  // direction wins.
  for (uint32_t d = 1; d < 10; ++d) {
    if (word & (1u << (20 + d))) return d;
  }
  return 0;
}

// Reads the character's own input record, not the fighter's history as the frame checks do.
// Buttons are the low 12 bits of the word.
int32_t CheckButtonHold(int32_t buttons) {
  const CHARA_DATA* c = CurrentChara();
  if (!c || InputHeldByStop(c)) return 0;
  return ButtonTest(buttons, InputRecord_Word(c->input_a, 0) & 0xFFFu);
}

int32_t CheckButtonHoldFrame(int32_t buttons, int32_t age) {
  CHARA_DATA* c = CurrentChara();
  if (!c || InputHeldByStop(c)) return 0;
  const InputHistory::Entry* e = EntryByAge(PlayerLink(c), age);
  if (e == nullptr) return 0;
  return ButtonTest(buttons, static_cast<uint32_t>(e->words[1]) & 0xFFFu);
}

// The direction is compared as recorded on screen, without turning it by facing.
int32_t CheckStickHoldFrameKeyBuffer(int32_t mask, int32_t age) {
  CHARA_DATA* c = CurrentChara();
  if (!c || InputHeldByStop(c)) return 0;
  const InputHistory::Entry* e = EntryByAge(PlayerLink(c), age);
  if (e == nullptr) return 0;
  return StickTest(mask, HistoryDirection(static_cast<uint32_t>(e->words[1])));
}

// Answers the zero-based position of the direction found, or -1. The newest entry holding any
// listed direction decides; list order only matters within one entry. For 4 and 6, a neutral
// newest entry with a 6 before it gives 1.
int32_t CheckLastStick(Sqrat::Object arg) {
  CHARA_DATA* c = CurrentChara();
  PLAYER_DATA* p = PlayerLink(c);
  if (!c || p == nullptr) return -1;
  Sqrat::Object value = arg;
  if (arg.GetType() == OT_TABLE) {
    const Sqrat::Object stick = GetSlotObject(arg, "stick");
    if (!stick.IsNull()) value = stick;
  }
  std::vector<int32_t> dirs;
  for (const Sqrat::Object& e : AsList(value)) {
    const std::string text = GetObjectString(e);
    // Only the first character counts. Unusable texts stay in the list as negative values, which
    // are skipped later, so the returned position still fits the script's list.
    int32_t d = text.empty() ? -1 : text[0] - '0';
    if (d > 9) d = -1;
    dirs.push_back(d);
  }
  if (dirs.empty()) return -1;
  // The script's directions are turned once here to screen directions, so the history words can be
  // compared unchanged.
  if (c->anim.patterns != nullptr && Cmd_FacingForCheck(p, 0) != 0) {
    for (int32_t& d : dirs) {
      if (d >= 0) d = BtlState().DirMirror[d];
    }
  }
  for (int32_t n = 0; n < InputHistory::kEntries; ++n) {
    const InputHistory::Entry& e = InputHistory_Back(p, n);
    if (e.words[0] <= 0) break;
    const uint32_t word = static_cast<uint32_t>(e.words[1]);
    for (size_t i = 0; i < dirs.size(); ++i) {
      if (dirs[i] < 0) continue;
      // Neutral is written 5 by the script but stored at bit 20, so 5 maps to 0.
      const int32_t bit = dirs[i] == 5 ? 0 : dirs[i];
      if (word & (1u << (20 + bit))) return static_cast<int32_t>(i);
    }
  }
  return -1;
}

// The index of a record named by a string or a number; the record count when
// there is none.
size_t FindRecord(const CmdCheckTable& t, const Sqrat::Object& key) {
  // The first match wins, so a later record with the same name or number is not reached. A key of
  // another type, null included, matches nothing; callers must compare the result with the record
  // count before indexing.
  for (size_t i = 0; i < t.records.size(); ++i) {
    if (key.GetType() == OT_STRING ? t.records[i].name == GetObjectString(key)
                                   : (key.GetType() == OT_INTEGER || key.GetType() == OT_FLOAT) &&
                                         t.records[i].number == GetObjectInt(key))
      return i;
  }
  return t.records.size();
}

// A single command answers 1; an array answers the one-based position of the first that matches,
// so its order is the priority. Unknown commands are passed over but still count: if only the
// second of two matches, the answer is 2.
int32_t CheckCommand(Sqrat::Object command) {
  PLAYER_DATA* p = PlayerLink(CurrentChara());
  if (p == nullptr || p->cmd_table == nullptr) return 0;
  const CmdCheckTable& t = *p->cmd_table;
  const bool many = command.GetType() == OT_ARRAY;
  // Must stay a named local: an unnamed temporary would be destroyed before the loop runs.
  CBtlStatusStack_Auto current(&BtlState().BtlStatusStack, BtlStatusEntry{p, 0});
  const std::vector<Sqrat::Object> list = AsList(command);
  for (size_t k = 0; k < list.size(); ++k) {
    const size_t i = FindRecord(t, list[k]);
    if (i >= t.records.size()) continue;
    if (CmdRecord_MatchInput(p, t.records[i], CmdInputWindow(t.delay_kind), nullptr) >= 0)
      return many ? static_cast<int32_t>(k) + 1 : 1;
  }
  return 0;
}

// Takes a text, an array of texts, or a table that adds options to them; without a table the
// options keep their defaults. Answers like CheckCommand, with empty texts skipped but counted.
int32_t CheckCommandString(Sqrat::Object arg) {
  CHARA_DATA* c = CurrentChara();
  PLAYER_DATA* p = PlayerLink(c);
  if (p == nullptr || p->cmd_state.input_lock != 0) return 0;
  Sqrat::Object command = arg;
  CmdRecognizerOptions o;
  int32_t k = 0;
  if (arg.GetType() == OT_TABLE) {
    const Sqrat::Object named = GetSlotObject(arg, "command");
    if (!named.IsNull()) command = named;
    if (GetSlotInt(arg, "stickholdex", 0) != 0) o.flags |= kCmdStickHoldEx;
    if (GetSlotInt(arg, "buttonholdex", 0) != 0) o.flags |= kCmdButtonHoldEx;
    if (GetSlotInt(arg, "lastdelay", 0) != 0) o.first_short = kLastDelayWindow;
    k = GetSlotInt(arg, "commandcheckmuki", 0);
  }
  o.mirror = Cmd_FacingForCheck(p, k);
  o.first = 1;
  o.first_long = kOpenWindow;
  const bool many = command.GetType() == OT_ARRAY;
  const std::vector<Sqrat::Object> list = AsList(command);
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string text = GetObjectString(list[i]);
    if (!text.empty() && CmdRecognizer_MatchText(p, text.c_str(), o) != 0)
      return many ? static_cast<int32_t>(i) + 1 : 1;
  }
  return 0;
}

int32_t ClearCommand() {
  PLAYER_DATA* p = PlayerLink(CurrentChara());
  if (p != nullptr) p->input_history.ClearCommand();
  return 1;
}

// Writes the cooldown that CheckCommandFailTime reads; a time of 0 makes that check answer 0. Keys
// without a record are skipped and the answer is still 1.
int32_t SetCommandFailTime(ScriptTable args) {
  PLAYER_DATA* p = PlayerLink(CurrentChara());
  if (p == nullptr || p->cmd_table == nullptr) return 0;
  CmdCheckTable& t = *p->cmd_table;
  const int32_t time = GetSlotInt(args, "time", 0);
  const Sqrat::Object command = GetSlotObject(args, "command");
  // A single name sets nothing: only a number or a list names records here.
  if (command.GetType() == OT_STRING) return 1;
  for (const Sqrat::Object& key : AsList(command)) {
    const size_t i = FindRecord(t, key);
    if (i < t.records.size()) t.records[i].cooldown = time;
  }
  return 1;
}

// Looks up one key, and unlike the setter accepts a single name. An array matches no record and
// answers 0.
int32_t CheckCommandFailTime(ScriptTable args) {
  PLAYER_DATA* p = PlayerLink(CurrentChara());
  if (p == nullptr || p->cmd_table == nullptr) return 0;
  const CmdCheckTable& t = *p->cmd_table;
  const size_t i = FindRecord(t, GetSlotObject(args, "command"));
  return i < t.records.size() && t.records[i].cooldown > 0 ? 1 : 0;
}

// cmd_long_delay holds the kind (1 long, 2 short) and cmd_short_delay the frames. Both calls share
// this pair, so the later one replaces the earlier, and 0 frames from either clears both. Frames
// are stored in eight bits, so they must fit 1 to 255.
void SetDelay(uint8_t kind, int32_t frames) {
  CHARA_DATA* c = CurrentChara();
  if (!c) return;
  c->cmd_long_delay = frames != 0 ? kind : 0;
  c->cmd_short_delay = frames != 0 ? static_cast<uint8_t>(frames) : 0;
}
void SetCommandLongDelay(int32_t frames) { SetDelay(1, frames); }
void SetCommandShortDelay(int32_t frames) { SetDelay(2, frames); }

const ScriptFunction kInputCheckFunctions[] = {
    Fn("CheckButtonHold", &CheckButtonHold),
    Fn("CheckButtonHoldFrame", &CheckButtonHoldFrame),
    Fn("CheckStickHoldFrameKeyBuffer", &CheckStickHoldFrameKeyBuffer),
    Fn("CheckLastStick", &CheckLastStick),
    Fn("CheckCommand", &CheckCommand),
    Fn("CheckCommandString", &CheckCommandString),
    Fn("ClearCommand", &ClearCommand),
    Fn("SetCommandFailTime", &SetCommandFailTime),
    Fn("CheckCommandFailTime", &CheckCommandFailTime),
    Fn("SetCommandLongDelay", &SetCommandLongDelay),
    Fn("SetCommandShortDelay", &SetCommandShortDelay),
};

}  // namespace

// A const at namespace scope is private to its file by default; extern gives it external linkage.
extern const BindingFamily kInputCheckFamily{.table = "BMvTbl", .functions = kInputCheckFunctions};

}  // namespace battle_script
