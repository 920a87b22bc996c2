/*
 * Turns a fighter's input into the move it starts next. Chara_CheckCommandInput asks for a forced
 * command, then Input_CheckCommands picks a record, offers it as the pending next_move and starts
 * what is pending. A record must pass the filter, its input match and its own check; a forced
 * command or the record the computer player named skips only the input match. Earlier records win,
 * in the search and through the priority they give a pending move. The matched alternative travels
 * in input.CmdSubCommand, cleared when a check begins and read when the move starts.
 */
#include "battle/input/command_check.h"

#include "battle/objects/chara_frame.h"
#include "battle/input/chara_input.h"
#include "battle/objects/chara_ops.h"
#include "battle/input/cmd_recognizer.h"
#include "battle/objects/move_phase.h"
#include "battle/objects/pair_switch.h"
#include "core/mode_words.h"
#include "battle/input/input_state.h"

namespace battle {

using namespace core;

namespace {

// The value of air_skill[0] while air_skill[1] holds a number of frames to use as an input window.
constexpr int32_t kAirSkillActive = 10;

bool HasPendingMove(const CHARA_DATA* object) { return !object->next_move.name.empty(); }

// A pending move gives way to one of equal or higher priority; false means that the pending one
// stayed.
bool OfferMove(CHARA_DATA* object, const CBtlMoveRequest& request) {
  if (HasPendingMove(object) && object->next_move.priority > request.priority) return false;
  object->next_move = request;
  return true;
}

CBtlMoveRequest MakeRequest(const CmdCheckTable& table, int32_t index) {
  const CBtlCmdRecord& record = table.records[static_cast<size_t>(index)];
  CBtlMoveRequest request = record.move_template;
  request.kind = record.number;
  // Earlier records rank higher: in a table of 40, index 0 gets 40 and index 39 gets 1. The record
  // number goes into kind so that a later step can find the record again. The index must be valid,
  // as it is not tested here.
  request.priority = static_cast<int32_t>(table.records.size()) - index;
  request.reserved = table.step_word;
  return request;
}

int32_t RecordIndexOf(const CmdCheckTable& table, int32_t number) {
  for (size_t i = 0; i < table.records.size(); ++i) {
    if (table.records[i].number == number) return static_cast<int32_t>(i);
  }
  return -1;
}

// Runs the search of one step; returns the first record whose input and
// check pass, or -1. With set_globals the matched alternative is stored.
int32_t Search(BtlInputState& input, PLAYER_DATA* fighter, const CmdCheckTable& table, bool set_globals, CmdSubCommand* out) {
  const CBtlCmdFilter filter = CmdFilter_Build(fighter, &table);
  const bool human = fighter->control_kind != 1;
  const int32_t cpu_choice = human ? -1 : table.cpu_command;
  for (size_t i = 0; i < table.records.size(); ++i) {
    const CBtlCmdRecord& record = table.records[i];
    if (!CmdFilter_Accepts(input, filter, record)) continue;
    // The record the computer player chose needs no input, but it still has to pass the filter
    // above and its check below. Its other records are matched against its history like a
    // player's.
    const bool cpu_named = !human && fighter->player_no <= 11 && cpu_choice >= 0 && cpu_choice == record.number;
    if (!cpu_named) {
      int32_t window = filter.window;
      // A window of 8 becomes 12 when air_skill_frames is 12 and stays 8 when it is 5.
      if ((record.flags & kCmdAirSkill) && filter.air_skill_frames > 0 && filter.air_skill_frames >= window) {
        window = filter.air_skill_frames;
      }
      int32_t value = 0;
      const int32_t matched = record.input_check ? record.input_check(fighter, window, &value)
                                                 : CmdRecord_MatchInput(fighter, record, window, &value);
      CmdSubCommand sub;
      if (matched >= 0) sub = CmdSubCommand{value, matched};
      // Written for each record whose input is tried, with a failed one resetting it, so after a
      // match by input it describes the record returned.
      if (out != nullptr) *out = sub;
      if (human && set_globals) input.CmdSubCommand = sub;
      if (matched < 0) continue;
    }
    // A record without a check is never chosen. When the check refuses, the search goes on with
    // the next record.
    if (record.check && record.check(fighter) != 0) return static_cast<int32_t>(i);
  }
  return -1;
}

}  // namespace

// Tries the record's alternative commands in order, each from the history's head, and returns the
// index of the first that matches, or -1. value receives that alternative's final buttons and is
// left alone when nothing matches.
int32_t CmdRecord_MatchInput(const PLAYER_DATA* fighter, const CBtlCmdRecord& record, int32_t window, int32_t* value) {
  constexpr int32_t kOpenWindow = 255;
  constexpr int32_t kLastDelayWindow = 4;
  // While the fighter's input is locked no command is entered.
  if (fighter == nullptr || fighter->cmd_state.input_lock != 0) return -1;
  CmdRecognizerOptions o;
  o.flags = record.flags;
  o.mirror = Cmd_FacingForCheck(fighter, record.word2);
  o.first = 1;
  // With 0, the buttons of the last input must be pressed on one frame; with 4, the recogniser
  // allows them two frames apart. The window in first_long still decides how long ago the press
  // may be.
  o.first_short = (record.flags & kCmdLastDelay) != 0 ? kLastDelayWindow : 0;
  o.first_long = window < 0 ? kOpenWindow : window;
  const CmdHistoryCursor head = CmdHistoryCursor::AtHead(&fighter->input_history);
  for (size_t i = 0; i < record.commands.size(); ++i) {
    const CCommandParser& c = record.commands[i];
    // An alternative whose parse result is 0 is passed over, but it keeps its place in the
    // numbering.
    if (c.result == 0) continue;
    if (CmdRecognizer_Match(c.steps, head, o) != 0) {
      if (value != nullptr) *value = static_cast<int32_t>(c.final_buttons);
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

int32_t CmdInputWindow(int32_t delay_kind) {
  if (delay_kind == 1) return 8;
  if (delay_kind == 2) return 2;
  // A negative window is turned into 255 frames by CmdRecord_MatchInput.
  return -1;
}

CBtlCmdFilter CmdFilter_Build(PLAYER_DATA* fighter, const CmdCheckTable* table) {
  CBtlCmdFilter f;
  f.fighter = fighter;
  f.table = table;
  if (fighter != nullptr) {
    // Air is asked first, then crouching, then standing. A fighter in none of them gets mask 0,
    // which CmdFilter_Accepts refuses for every record.
    f.posture_mask = fighter->IsPosStateAir() ? kPostureAir
                     : fighter->IsPosStateCrouch() ? kPostureCrouch
                     : fighter->IsPosStateStand() ? kPostureStand
                                                  : 0;
    f.air_skill_frames = (fighter->air_skill[0] == kAirSkillActive && fighter->air_skill[1] > 0) ? fighter->air_skill[1] : 0;
  }
  if (table != nullptr) f.window = CmdInputWindow(table->delay_kind);
  return f;
}

bool CmdFilter_Accepts(const BtlInputState& input, const CBtlCmdFilter& filter, const CBtlCmdRecord& record) {
  if (filter.fighter == nullptr) return false;
  const PLAYER_DATA& f = *filter.fighter;
  if (record.flags & kCmdAddCommand) return false;
  if ((record.flags & kCmdCpuSkill) && f.control_kind != 1) return false;
  if (input.input_host->RoundCallState() == 1 && !(record.flags & kCmdRoundStart)) return false;
  if (record.cooldown > 0) return false;
  if ((record.flags & kCmdFailedKo) && input.input_host->KoRegistered()) return false;
  const bool standby = (f.player_flags & kPairStandbyBit) != 0;
  // Must agree both ways: a fighter on standby gets only partner commands, and one that is not on
  // standby gets none of them.
  if (((record.flags & kCmdPartnerCommand) != 0) != standby) return false;
  return (record.posture_mask & filter.posture_mask) != 0;
}

int32_t CmdRecord_IsStillValid(PLAYER_DATA* fighter, const CmdCheckTable* table, int32_t index) {
  // What cannot be judged counts as valid: no table, an index outside it or, below, a record
  // without check_alive. Only a check_alive that returns 0 drops a pending move.
  if (table == nullptr || index < 0 || index >= static_cast<int32_t>(table->records.size())) return 1;
  const CBtlCmdRecord& record = table->records[static_cast<size_t>(index)];
  if (!record.check_alive) return 1;
  return record.check_alive(fighter) != 0 ? 1 : 0;
}

void Chara_ClearPendingCommand(BtlInputState& input, CHARA_DATA* object) {
  if (object != nullptr) object->next_move.Clear();
  // The match belongs to the move just dropped, so its value must not be left for the next one.
  input.CmdSubCommand = CmdSubCommand{};
}

int32_t Input_CheckCommandById(BtlInputState& input, PLAYER_DATA* fighter, CmdCheckTable* table, int32_t number) {
  if (fighter == nullptr || table == nullptr) return -1;
  const int32_t index = RecordIndexOf(*table, number);
  if (index < 0) return -1;
  const CBtlCmdFilter filter = CmdFilter_Build(fighter, table);
  const CBtlCmdRecord& record = table->records[static_cast<size_t>(index)];
  // The input match is left out, but posture, cooldown and the other filter rules still hold for a
  // command asked for by number.
  if (!CmdFilter_Accepts(input, filter, record)) return -1;
  return (record.check && record.check(fighter) != 0) ? index : -1;
}

// The move a command (or the fighter's script) left pending starts now. A
// command's move records the training snapshot; a started move shifts it
// into the previous one and hands out the fighter's command serial.
void StartPendingMove(BtlInputState& input, PLAYER_DATA* fighter, int32_t chosen, bool taken) {
  if (!HasPendingMove(fighter)) return;
  int32_t* now = fighter->train_a.words;
  // Only a command whose offer was accepted fills the snapshot; a move left by a script, or one
  // that outranked the command, leaves it as it was. It is taken before the move is applied, so it
  // shows what the fighter could do when the command came.
  if (chosen >= 0 && taken) {
    Chara_FillCommandSnapshot(now, fighter);
    now[kSnapNumber] = fighter->next_move.kind;
    now[kSnapLastButton] = input.CmdSubCommand.value;
  }
  // When the move does not start, the previous snapshot and the serial stay as they are.
  if (input.input_host->ApplyMoveAndUpdate(fighter, 0) == 0) return;
  // Copied whole before the loop below overwrites the previous words inside train_a.
  fighter->train_b = fighter->train_a;
  for (int i = 0; i < kSnapWords; ++i) now[kTrainPrevious + i] = now[i];
  now[kTrainFrames] = 0;
  if (fighter->obj_flag_byte != 0 && chosen < 0) return;
  if ((fighter->player_flags & kPairStandbyBit) != 0) {
    const PLAYER_DATA* active = Btl_GetActiveFighter(input, fighter->side);
    // A partner on standby shares the active fighter's serial and does not count one of its own.
    if (active != nullptr && active != fighter) fighter->cmd_unique_id = active->cmd_unique_id;
    return;
  }
  // From -1 the serial goes to 1, passing over 0.
  fighter->cmd_unique_id = fighter->cmd_unique_id == -1 ? 1 : fighter->cmd_unique_id + 1;
}

int32_t Input_CheckCommands(BtlInputState& input, PLAYER_DATA* fighter, CmdCheckTable* table, int32_t forced) {
  input.CmdSubCommand = CmdSubCommand{};
  if (fighter == nullptr || table == nullptr) return -1;
  if (HasPendingMove(fighter)) {
    // A pending move is traced to its record by number; one with no record in this table is kept
    // without a test.
    const int32_t pending = RecordIndexOf(*table, fighter->next_move.kind);
    if (pending >= 0 && CmdRecord_IsStillValid(fighter, table, pending) == 0) Chara_ClearPendingCommand(input, fighter);
  }
  // Must be set before the search, because CmdFilter_Build takes the input window from it.
  table->delay_kind = fighter->cmd_long_delay;
  // Only read here: the byte timers' step (Chara_StepHitStop) counts the
  // delay down, once a frame.
  table->short_delay = fighter->cmd_long_delay != 0 ? fighter->cmd_short_delay : 0;
  table->step_word = 0;
  int32_t chosen;
  if (forced > 0) {
    // Raised only around this one check, so that code run by the record's check can read it
    // through Cmd_GetForcedFlag.
    input.forced_flag = 1;
    chosen = Input_CheckCommandById(input, fighter, table, forced);
    input.forced_flag = 0;
  } else {
    chosen = Search(input, fighter, *table, true, nullptr);
  }
  bool taken = false;
  // chosen and taken can differ: a pending move of higher priority refuses the offer, yet the
  // record's index is still returned and the pending move is the one that starts.
  if (chosen >= 0) taken = OfferMove(fighter, MakeRequest(*table, chosen));
  for (CBtlCmdRecord& record : table->records) {
    // Counted down after the search, so a cooldown of 1 still blocks its record in this step and
    // frees it in the next.
    if (record.cooldown > 0) --record.cooldown;
  }
  StartPendingMove(input, fighter, chosen, taken);
  // The air skill's frames serve one check and are then used up, whether or not a command came of
  // it.
  if (fighter->air_skill[0] == kAirSkillActive) fighter->air_skill[0] = fighter->air_skill[1] = 0;
  return chosen;
}

int32_t Input_FindCommand(BtlInputState& input, PLAYER_DATA* fighter, const CmdCheckTable* table, CmdSubCommand* out) {
  if (fighter == nullptr || table == nullptr) return -1;
  // Only looks: nothing is offered or started, and the shared match stays untouched. The window
  // follows the delay_kind the table already holds.
  return Search(input, fighter, *table, false, out);
}

int32_t Input_FindCommandEx(BtlInputState& input, PLAYER_DATA* fighter, const CmdCheckTable* table, CmdSubCommand* out) {
  if (fighter == nullptr || table == nullptr) return -1;
  // Also stores the match in input.CmdSubCommand, though not for a computer-controlled fighter.
  return Search(input, fighter, *table, true, out);
}

int32_t Chara_RequestMoveById(PLAYER_DATA* fighter, CmdCheckTable* table, CHARA_DATA* object, int32_t number) {
  if (fighter == nullptr || table == nullptr || object == nullptr) return 0;
  const int32_t index = RecordIndexOf(*table, number);
  if (index < 0) return 0;
  // No input, filter or check is asked; only a pending move of higher priority on the object can
  // refuse, which also gives 0.
  return OfferMove(object, MakeRequest(*table, index)) ? 1 : 0;
}

int32_t Chara_CheckObjectCommands(BtlInputState& input, CHARA_DATA* object, int32_t forced) {
  if (object == nullptr || object->GetObjectKind() == 2) return -1;
  PLAYER_DATA* fighter = object->player;
  // An object without a player of its own uses its owner's; failing that, an object of kind 1 is
  // itself the fighter.
  if (fighter == nullptr && object->owner != nullptr) fighter = object->owner->player;
  if (fighter == nullptr && object->GetObjectKind() == 1) fighter = static_cast<PLAYER_DATA*>(object);
  if (fighter == nullptr) return -1;
  return Input_CheckCommands(input, fighter, fighter->cmd_table.get(), forced);
}

void Cmd_SetForcedFlag(BtlInputState& input, int32_t value) { input.forced_flag = value; }
int32_t Cmd_GetForcedFlag(const BtlInputState& input) { return input.forced_flag; }

// ---- the fighter's command step ----

int32_t Chara_GetCancelFlagByte(const CHARA_DATA* object, int32_t kind, bool with_override) {
  if (object == nullptr || object->frame == nullptr || object->frame->state == nullptr) return 0;
  if (with_override && object->as_status.IsActive()) {
    // The override packs two bytes, kind 0 in the low one and the other kind above it, and 0xFF
    // leaves that kind to the frame's state. The value 0xFF03 gives 3 for kind 0 and the state's
    // ascs for kind 1.
    const int32_t byte = (object->as_status.value >> (kind == 0 ? 0 : 8)) & 0xFF;
    if (byte != 0xFF) return byte;
  }
  return kind == 0 ? object->frame->state->ascn : object->frame->state->ascs;
}

void Chara_FillCommandSnapshot(int32_t snapshot[kSnapWords], CHARA_DATA* object) {
  if (snapshot == nullptr || object == nullptr) return;
  // The last mask, 6, asks for 2 and 4 in one call. The command number and last button are not set
  // here; StartPendingMove adds them.
  constexpr int32_t kMasks[5] = {1, 2, 4, 8, 6};
  snapshot[kSnapMoveable] = Chara_IsMoveAble(object) ? 255 : 0;
  for (int i = 0; i < 5; ++i) snapshot[kSnapCancel1 + i] = Chara_CheckCancel(object, kMasks[i]);
  snapshot[kSnapCancelData0] = Chara_GetCancelFlagByte(object, 0, true);
  snapshot[kSnapCancelData1] = Chara_GetCancelFlagByte(object, 1, true);
}

namespace {

constexpr int32_t kCodeListUnit = 100000;
constexpr int32_t kCodeStickUnit = 1000;

// A training command code packs its entry's key: command number x 100000,
// (stick + 1) x 1000, recovery flags. The stick (when given) becomes the
// body's held direction, the flags its recover-move flags.
int32_t DecodeForcedCode(PLAYER_DATA* body, int32_t code) {
  if (code <= 0) return 0;
  const int32_t number = code / kCodeListUnit;
  // The stored stick is one higher, so 0 means none given. Code 1207003 is command 12, stick 6,
  // flags 3, while 1200003 gives stick -1 and leaves the held direction alone.
  const int32_t stick = (code % kCodeListUnit) / kCodeStickUnit - 1;
  const int32_t flags = code % kCodeStickUnit;
  if (number <= 0) return 0;
  if (stick >= 0 && stick <= 9) InputRecord_SetDirection(body->input_a, stick);
  body->recover_mv_flags = flags;
  return number;
}

}  // namespace

int32_t Chara_GetForcedCommand(BtlInputState& input, PLAYER_DATA* body, int32_t* skip) {
  if (skip != nullptr) *skip = 0;
  // Nothing is forced outside an open round or on a partner on standby.
  if (body == nullptr || !input.input_host->RoundOpen() || (body->player_flags & kPairStandbyBit) != 0) return 0;
  int32_t refresh = 0;
  int32_t code = input.input_host->DecideDummyReaction(body, &refresh);
  if (refresh != 0) {
    if (skip != nullptr) *skip = 1;
    // When the dummy's decision asks for a refresh, the side's input is read again at once and no
    // command is forced in this step.
    Input_RefreshSide(input, body, body->side);
    return 0;
  }
  // The CPU's choice forces its command when it is a packed code; a plain
  // record number only lifts that record's input match (the search).
  if (code == 0 && body->control_kind == 1 && body->cmd_table != nullptr &&
      body->cmd_table->cpu_command >= kCodeListUnit) {
    code = body->cmd_table->cpu_command;
    // Taken out so that it is forced only once; Chara_CheckCommandInput puts it back when the body
    // could not act on it.
    body->cmd_table->cpu_command = -1;
  }
  // A lesson steers its opponent through the CPU reader's words (the
  // lesson's stance), so nothing more is forced here in the lesson modes.
  if (code != 0) return DecodeForcedCode(body, code);
  return 0;
}

int32_t Chara_CheckCommandInput(BtlInputState& input, PLAYER_DATA* body, int32_t second) {
  if (body == nullptr) return 0;
  // Both are read before Chara_GetForcedCommand runs, since it can use up the CPU's choice and ask
  // for the dummy's reaction; a refused command is restored from these copies.
  const int32_t cpu_choice = body->cmd_table != nullptr ? body->cmd_table->cpu_command : -1;
  const int32_t dummy_reaction = input.input_host->DummyReactionWord();
  int32_t forced = 0;
  // The first pass asks for a forced command only when the body can move; the second pass asks in
  // any case.
  if (second != 0 || Chara_IsMoveAble(body)) {
    int32_t skip = 0;
    forced = Chara_GetForcedCommand(input, body, &skip);
  }
  // The second pass shows the move the command cuts short among the
  // fighter's message texts; it is taken back when nothing is taken.
  bool queued = false;
  if (second != 0 && body->message_count < 2 && !body->move.name.empty()) {
    MessageQueue_Push(body, body->move.name.c_str());
    queued = true;
  }
  // True when a record was chosen, even if a pending move of higher priority kept its place.
  const bool taken = Input_CheckCommands(input, body, body->cmd_table.get(), forced) != -1;
  // A forced command the body could not act on waits for the next step:
  // the CPU's choice, and in training the dummy's reaction (unless the
  // sides are swapped for good).
  if (!taken && forced != 0 && !Chara_IsMoveAble(body)) {
    if (body->cmd_table != nullptr) body->cmd_table->cpu_command = cpu_choice;
    const bool training = BtlSetting(input).IsTraining();
    if (training && input.TrainingRec.side != body->side && input.BattleInput.training_swap_state != 100) {
      input.input_host->SetDummyReactionWord(dummy_reaction);
    }
  }
  if (second == 0) return taken ? 1 : 0;
  if (taken) {
    // Only the second pass refreshes the character's data here after taking a command.
    input.input_host->UpdateCharaData(body);
    return 1;
  }
  if (queued) MessageQueue_Pop(body);
  return 0;
}

int32_t Chara_ReserveMoveName(CHARA_DATA* object, const char* name) {
  if (object == nullptr || name == nullptr || name[0] == '\0') return 0;
  return Chara_ReserveMove(object, name, 0);
}

}  // namespace battle
