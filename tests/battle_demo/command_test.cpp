// Command check over recorded input histories, and the command-string
// token readers.
#include <memory>
#include <string>
#include <vector>

#include "core/motion_command.h"
#include "battle/headless_hosts.h"
#include "battle/battle_proc.h"
#include "battle/battle_words.h"
#include "battle/input/chara_input.h"
#include "battle/objects/chara_ops.h"
#include "battle/objects/chara_timers.h"
#include "battle/input/command_check.h"
#include "core/mode_words.h"
#include "support/input_fixture.h"
#include "battle/battle_state.h"
#include "support/use_host.h"

using namespace core;
using namespace battle;

namespace {

// A small matcher for the tests: the steps' direction bits must appear in
// order in the history entries that began within the last `window` frames
// (all 120 when the window is -1), the last step on the top entry.
int32_t MatchSteps(const PLAYER_DATA* f, const std::vector<int>& dirs, int32_t window) {
  // Counts the steps still to be found. The last step is looked for first because the walk below
  // goes from the newest entry to older ones; an empty list counts as matched.
  size_t want = dirs.size();
  int32_t frames = 0;
  for (int n = 0; n < f->input_history.count && want > 0; ++n) {
    const InputHistory::Entry& e = InputHistory_Back(f, n);
    // Here frames is the total length of the entries newer than this one, so an entry is judged by
    // how long ago it ended. With 6 held for 1 frame and 3 for 10, the entry for 2 is reached at
    // 11 and a window of 8 stops before it.
    if (window >= 0 && frames > window) break;
    // Direction d is bit 20 + d, so 6 is bit 26. One entry fulfils at most one step, and an older
    // entry that does not fit is passed over; only a newest entry that does not fit ends the match
    // at once.
    if (static_cast<uint32_t>(e.words[1]) & (1u << (20 + dirs[want - 1]))) --want;
    else if (n == 0) return -1;
    frames += e.words[0];
  }
  return want == 0 ? 0 : -1;
}

// Drives the command check on a single fighter without running a battle: Hold writes its input
// history, Record makes a command that reads this history through MatchSteps, and the tests pass
// both to Input_CheckCommands. BtlState is shared by the whole process, so a test that changes it
// beyond what SetUp resets has to put it back.
class CommandTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    // An earlier battle in this process may have left its round finished,
    // which holds every forced command back.
    BtlState().BtlStateWords = BtlStateWords{};
    // A new fighter for each test keeps moves, delays and serials from leaking from one test into
    // the next.
    fighter_ = std::make_unique<PLAYER_DATA>();
    fighter_->Reset(0);
    fighter_->input_history.ClearCommand();
  }
  void TearDown() override {
    // The fighter goes before the base fixture is torn down, the reverse of the order in SetUp.
    fighter_.reset();
    InputTest::TearDown();
  }
  // Pushes the history once per held frame, as one battle frame would. Calls add up: Hold(2, 1),
  // Hold(3, 1), Hold(6, 1) leaves 6 as the newest entry, with 3 and 2 behind it.
  void Hold(int dir, int frames) {
    for (int i = 0; i < frames; ++i) {
      InputRecord_SetDirection(fighter_->input_a, dir);
      InputHistory_Push(fighter_.get(), 0);
    }
  }
  // Builds a record that only its directions can hold back: it allows all three postures and its
  // check accepts. Tests then overwrite single fields to make one other condition fail.
  CBtlCmdRecord Record(int number, std::vector<int> dirs, const char* move) {
    CBtlCmdRecord r;
    r.number = number;
    r.posture_mask = kPostureStand | kPostureAir | kPostureCrouch;
    // The directions are captured by copy because the record is stored in a table and outlives
    // this call. The value 7 is a marker that the tests look for again in the battle state and the
    // training snapshot.
    r.input_check = [dirs](const PLAYER_DATA* f, int32_t window, int32_t* value) {
      *value = 7;
      return MatchSteps(f, dirs, window);
    };
    r.check = [](PLAYER_DATA*) { return 1; };
    r.move_template.name = move;
    return r;
  }
  std::unique_ptr<PLAYER_DATA> fighter_;
};

// The delay kind picks the window: 0 gives none, 1 gives 8 frames, 2 gives 2. For holds of 3, 3
// and 1 frames the 2 is reached after 1 + 3 = 4 frames, which fits in 8 but not in 2; with single
// frames it is reached after 2, which still fits.
TEST_F(CommandTest, HistoriesRecognisedOrNotTable) {
  const struct {
    const char* name;
    std::vector<std::pair<int, int>> holds;  // direction, frames
    int long_delay;
    bool want;
  } cases[] = {
      {"2 3 6 at once", {{2, 1}, {3, 1}, {6, 1}}, 0, true},
      {"2 3 6 slowly, no window", {{2, 10}, {3, 10}, {6, 1}}, 0, true},
      {"2 3 6 slowly, window 8", {{2, 10}, {3, 10}, {6, 1}}, 1, false},
      {"2 3 6 within 8", {{2, 3}, {3, 3}, {6, 1}}, 1, true},
      {"2 3 6 within 2 fails", {{2, 3}, {3, 3}, {6, 1}}, 2, false},
      {"2 3 6 quickly within 2", {{2, 1}, {3, 1}, {6, 1}}, 2, true},
      {"6 3 2 is another motion", {{6, 1}, {3, 1}, {2, 1}}, 0, false},
      {"ends away from 6", {{2, 1}, {3, 1}, {6, 1}, {5, 1}}, 0, false},
  };
  for (const auto& c : cases) {
    // The cases share one fighter, so the history and any pending move of the case before must go
    // first, or an old 2 3 6 could still match.
    fighter_->input_history.ClearCommand();
    fighter_->next_move.Clear();
    for (const auto& [dir, frames] : c.holds) Hold(dir, frames);
    fighter_->cmd_long_delay = static_cast<uint8_t>(c.long_delay);
    CmdCheckTable table;
    table.records.push_back(Record(10, {2, 3, 6}, "quarter"));
    // The result is the index of the accepted record, not its number: 0 is the only record here
    // although its number is 10, and -1 means none.
    EXPECT_EQ(Input_CheckCommands(BtlState(), fighter_.get(), &table, 0), c.want ? 0 : -1) << c.name;
  }
}

// The input check here only notes the window it is given and then reports no match, so no move
// starts. Kinds 0 and 3 both mean no limit, passed as -1.
TEST_F(CommandTest, InputWindowFollowsTheDelayKind) {
  const struct {
    int long_delay;
    int window;
  } cases[] = {{0, -1}, {1, 8}, {2, 2}, {3, -1}};
  for (const auto& c : cases) {
    // No case expects 99, so an input check that is never called fails the comparison.
    int32_t seen = 99;
    static int32_t* seen_ptr = nullptr;
    // The pointer is static so the lambda can use it without a capture; it must be aimed again on
    // every pass because seen is a new variable each time.
    seen_ptr = &seen;
    CmdCheckTable table;
    CBtlCmdRecord r = Record(1, {5}, "x");
    r.input_check = [](const PLAYER_DATA*, int32_t window, int32_t*) {
      *seen_ptr = window;
      return -1;
    };
    table.records.push_back(r);
    fighter_->cmd_long_delay = static_cast<uint8_t>(c.long_delay);
    Input_CheckCommands(BtlState(), fighter_.get(), &table, 0);
    EXPECT_EQ(seen, c.window) << c.long_delay;
    EXPECT_EQ(table.delay_kind, c.long_delay);
  }
  // An air skill of 12 frames widens the window of "airskill" records.
  int32_t seen = 99;
  static int32_t* seen_ptr2 = nullptr;
  seen_ptr2 = &seen;
  CmdCheckTable table;
  CBtlCmdRecord r = Record(1, {5}, "x");
  // Delay kind 1 alone would give a window of 8. With this flag the record gets 12, the second
  // air-skill word, and not the 10 in the first.
  r.flags = kCmdAirSkill;
  r.input_check = [](const PLAYER_DATA*, int32_t window, int32_t*) {
    *seen_ptr2 = window;
    return -1;
  };
  table.records.push_back(r);
  fighter_->cmd_long_delay = 1;
  fighter_->air_skill[0] = 10;
  fighter_->air_skill[1] = 12;
  Input_CheckCommands(BtlState(), fighter_.get(), &table, 0);
  EXPECT_EQ(seen, 12);
  EXPECT_EQ(fighter_->air_skill[0], 0);  // the air-skill state is used up
  EXPECT_EQ(fighter_->air_skill[1], 0);
}

// A 10-frame delay lasts 10 frames of the character update (the timers'
// step and the command check each frame), not 5.
TEST_F(CommandTest, TheCommandDelayLastsItsFrames) {
  // Direction 9 is never held, so no command is accepted and only the counting shows. If the timer
  // step and the command check both counted down, the list would start 8, 6, 4 and end too early.
  fighter_->cmd_long_delay = 1;
  fighter_->cmd_short_delay = 10;
  CmdCheckTable table;
  table.records.push_back(Record(1, {9}, "never"));
  std::vector<int32_t> seen;
  for (int frame = 0; frame < 10; ++frame) {
    Chara_StepHitStop(fighter_.get());
    Input_CheckCommands(BtlState(), fighter_.get(), &table, 0);
    seen.push_back(table.short_delay);
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
  // When the short delay reaches 0 the delay kind is cleared too, so later checks have no window.
  EXPECT_EQ(fighter_->cmd_long_delay, 0);
}

// The history fits both "short" and "long". The check goes through the table in order and takes
// the first that fits, so the longer motion loses only because it stands later; a table has to
// list its harder commands first.
TEST_F(CommandTest, EarlierRecordWinsWithHigherPriority) {
  Hold(2, 1);
  Hold(3, 1);
  Hold(6, 1);
  CmdCheckTable table;
  table.records.push_back(Record(1, {9}, "never"));
  table.records.push_back(Record(2, {3, 6}, "short"));
  table.records.push_back(Record(3, {2, 3, 6}, "long"));
  fighter_->cmd_unique_id = -1;
  EXPECT_EQ(Input_CheckCommands(BtlState(), fighter_.get(), &table, 0), 1);
  // The command's move starts at once.
  EXPECT_TRUE(fighter_->next_move.name.empty());
  EXPECT_EQ(fighter_->move.name, "short");
  EXPECT_EQ(fighter_->move.priority, 2);  // three records minus index 1
  EXPECT_EQ(fighter_->move.kind, 2);
  EXPECT_EQ(BtlState().CmdSubCommand.value, 7);
  // Its snapshot for the training displays: the number, the matched
  // command's value, the frames since reset; the serial -1 becomes 1.
  EXPECT_EQ(fighter_->train_a.words[kSnapNumber], 2);
  EXPECT_EQ(fighter_->train_a.words[kSnapLastButton], 7);
  EXPECT_EQ(fighter_->train_a.words[kTrainPrevious + kSnapNumber], 2);
  EXPECT_EQ(fighter_->train_a.words[kTrainFrames], 0);
  EXPECT_EQ(fighter_->train_b.words[kTrainPrevious + kSnapNumber], -1);  // the copy from before the change
  EXPECT_EQ(fighter_->cmd_unique_id, 1);
  // A later, lower-priority command does not replace a pending one.
  EXPECT_EQ(Chara_RequestMoveById(fighter_.get(), &table, fighter_.get(), 2), 1);
  EXPECT_EQ(Chara_RequestMoveById(fighter_.get(), &table, fighter_.get(), 3), 0);
  EXPECT_EQ(fighter_->next_move.name, "short");
  EXPECT_EQ(Chara_RequestMoveById(fighter_.get(), &table, fighter_.get(), 1), 1);
  EXPECT_EQ(fighter_->next_move.name, "never");
  // A number that no record has is refused and leaves the pending move alone.
  EXPECT_EQ(Chara_RequestMoveById(fighter_.get(), &table, fighter_.get(), 99), 0);
}

TEST_F(CommandTest, CoolDownOfThreeSkipsThreeChecks) {
  Hold(6, 1);
  CmdCheckTable table;
  table.records.push_back(Record(1, {6}, "dash"));
  // The count is kept with the table, which is why all five checks use the same one. Checks one to
  // three are refused, the fourth is accepted, and so is the fifth: being accepted does not start
  // the count again.
  table.records[0].cooldown = 3;
  std::vector<int> results;
  for (int i = 0; i < 5; ++i) {
    // Clears the pending move so that each result depends on the cooldown alone.
    fighter_->next_move.Clear();
    results.push_back(Input_CheckCommands(BtlState(), fighter_.get(), &table, 0));
  }
  EXPECT_EQ(results, (std::vector<int>{-1, -1, -1, 0, 0}));
}

// Each row changes one condition against the plain row. Control kind 1 is a CPU player, player
// flag 4 a standby partner, and posture 7 allows every posture.
TEST_F(CommandTest, FilterTable) {
  const struct {
    const char* name;
    int flags;
    int posture;
    int control_kind;
    int player_flags;
    int round_call;
    bool want;
  } cases[] = {
      {"plain", 0, 7, 0, 0, 0, true},
      {"addcommand never", kCmdAddCommand, 7, 0, 0, 0, false},
      {"cpuskill for a human", kCmdCpuSkill, 7, 0, 0, 0, false},
      {"cpuskill for the cpu", kCmdCpuSkill, 7, 1, 0, 0, true},
      {"round call wants roundstart", 0, 7, 0, 0, 1, false},
      {"roundstart in the round call", kCmdRoundStart, 7, 0, 0, 1, true},
      {"partner command for a fighter", kCmdPartnerCommand, 7, 0, 0, 0, false},
      {"partner command for a partner", kCmdPartnerCommand, 7, 0, 4, 0, true},
      {"plain command for a partner", 0, 7, 0, 4, 0, false},
      {"air only while standing", 0, kPostureAir, 0, 0, 0, false},
  };
  for (const auto& c : cases) {
    fighter_->control_kind = static_cast<uint8_t>(c.control_kind);
    fighter_->player_flags = c.player_flags;
    BtlState().BtlStateWords.round_call_state = c.round_call;
    CmdCheckTable table;
    CBtlCmdRecord r = Record(1, {5}, "x");
    r.flags = c.flags;
    r.posture_mask = c.posture;
    table.records.push_back(r);
    // The filter is built after the fighter's fields are set, since it is made from them; the
    // round call is read from the battle state passed to CmdFilter_Accepts.
    const CBtlCmdFilter f = CmdFilter_Build(fighter_.get(), &table);
    // No direction has been held, yet the plain row is accepted: the filter does not look at the
    // input, which is matched separately.
    EXPECT_EQ(CmdFilter_Accepts(BtlState(), f, table.records[0]), c.want) << c.name;
  }
  // The round call belongs to the shared battle state, not to this fighter, so the last row's
  // value must not stay behind.
  BtlState().BtlStateWords.round_call_state = 0;
}

TEST_F(CommandTest, CheckClosuresAndForcedCommands) {
  Hold(6, 1);
  CmdCheckTable table;
  CBtlCmdRecord refused = Record(1, {6}, "refused");
  // The held 6 fits this record and the next, so only the check can turn them down. A record with
  // no check at all is refused just like one whose check returns 0.
  refused.check = [](PLAYER_DATA*) { return 0; };
  CBtlCmdRecord no_check = Record(2, {6}, "nocheck");
  no_check.check = nullptr;
  table.records.push_back(refused);
  table.records.push_back(no_check);
  table.records.push_back(Record(3, {9}, "forced"));
  EXPECT_EQ(Input_CheckCommands(BtlState(), fighter_.get(), &table, 0), -1);
  // A forced command needs no input, only its check.
  EXPECT_EQ(Input_CheckCommands(BtlState(), fighter_.get(), &table, 3), 2);
  EXPECT_EQ(fighter_->move.name, "forced");
  // Forcing lifts the input match but not the check: number 1 is still refused, and the forced
  // flag is down again afterwards.
  EXPECT_EQ(Input_CheckCommands(BtlState(), fighter_.get(), &table, 1), -1);
  EXPECT_EQ(Cmd_GetForcedFlag(BtlState()), 0);
  // A pending move whose record is no longer alive is dropped.
  EXPECT_EQ(Chara_RequestMoveById(fighter_.get(), &table, fighter_.get(), 3), 1);
  // Set after the request, so the move is already pending when its record stops being alive.
  table.records[2].check_alive = [](PLAYER_DATA*) { return 0; };
  Input_CheckCommands(BtlState(), fighter_.get(), &table, 0);
  EXPECT_EQ(fighter_->move.name, "forced");
  EXPECT_TRUE(fighter_->next_move.name.empty());
}

// The CPU's choice is a record number, so 5 means the record at index 1. The history is empty:
// record 4 still needs its input and is passed over, while the chosen record does not.
TEST_F(CommandTest, CpuChosenCommandSkipsTheInputCheck) {
  fighter_->control_kind = 1;
  CmdCheckTable table;
  table.cpu_command = 5;
  table.records.push_back(Record(4, {9}, "other"));
  table.records.push_back(Record(5, {9}, "chosen"));
  EXPECT_EQ(Input_CheckCommands(BtlState(), fighter_.get(), &table, 0), 1);
}

TEST_F(CommandTest, ObjectCommandsGoThroughTheFighter) {
  Hold(6, 1);
  fighter_->cmd_table = std::make_unique<CmdCheckTable>();
  fighter_->cmd_table->records.push_back(Record(1, {6}, "dash"));
  PL_EFFECT effect;
  // The effect belongs to a fighter whose command would match, so the -1 shows that the kind of
  // object decides, not its owner's input.
  effect.player = fighter_.get();
  EXPECT_EQ(Chara_CheckObjectCommands(BtlState(), &effect, 0), -1);  // effects never
  EXPECT_EQ(Chara_CheckObjectCommands(BtlState(), fighter_.get(), 0), 0);
  EXPECT_EQ(Chara_CheckObjectCommands(BtlState(), nullptr, 0), -1);
  // Without a table the same fighter and the same held 6 give -1 instead of a failed read.
  fighter_->cmd_table.reset();
  fighter_->next_move.Clear();
  EXPECT_EQ(Chara_CheckObjectCommands(BtlState(), fighter_.get(), 0), -1);  // no table
}

// A training dummy that reacts with one code, or asks for its side's input
// to be read again.
class DummyHost : public NoTraining {
 public:
  // Returned on every call until a test changes it; asking does not use it up.
  int32_t code = 0;
  // When not 0, asks for the side's input to be read again, which takes the place of the code for
  // that step.
  int32_t refresh = 0;
  int32_t DecideDummyReaction(PLAYER_DATA*, int32_t* r) override {
    *r = refresh;
    return code;
  }
};

// A code is number * 100000 + stick * 1000 + flags, where stick is the direction plus 1 and 0
// means leave the stick alone. So 1207003 is command 12, direction 6, flags 3, and 7002 has no
// command number, so its stick and flags are ignored as well.
TEST_F(CommandTest, ForcedCodesNameTheirCommandStickAndFlags) {
  fighter_->cmd_table = std::make_unique<CmdCheckTable>();
  CmdCheckTable& table = *fighter_->cmd_table;
  table.records.push_back(Record(12, {9}, "twelve"));
  fighter_->control_kind = 1;
  const struct {
    const char* name;
    int32_t code;
    int32_t want;       // the command number
    uint32_t stick;     // the held direction afterwards
    int32_t flags;      // recover-move flags afterwards
  } cases[] = {
      {"number, stick 6, flags 3", 12 * 100000 + 7 * 1000 + 3, 12, 6, 3},
      {"no stick", 12 * 100000 + 0 * 1000 + 1, 12, 2, 1},
      {"stick 0 is neutral", 12 * 100000 + 1 * 1000, 12, 0, 0},
      {"no number: nothing forced", 7 * 1000 + 2, 0, 2, 0},
  };
  for (const auto& c : cases) {
    // Starts from direction 2, so a stick that the code leaves alone reads 2 afterwards and can be
    // told from neutral, which reads 0.
    InputRecord_SetDirection(fighter_->input_a, 2);
    fighter_->recover_mv_flags = 0;
    table.cpu_command = c.code;
    // Starts at -1 to prove that the call writes the skip result even when there is nothing to
    // skip.
    int32_t skip = -1;
    EXPECT_EQ(Chara_GetForcedCommand(BtlState(), fighter_.get(), &skip), c.want) << c.name;
    EXPECT_EQ(skip, 0) << c.name;
    EXPECT_EQ(InputRecord_Word(fighter_->input_a, 0) >> 24, c.stick) << c.name;
    EXPECT_EQ(fighter_->recover_mv_flags, c.flags) << c.name;
  }
  // A plain record number only lifts that record's input match.
  table.cpu_command = 12;
  EXPECT_EQ(Chara_GetForcedCommand(BtlState(), fighter_.get(), nullptr), 0);
  // The word stays in place because Input_CheckCommands still has to read it to choose the record.
  EXPECT_EQ(table.cpu_command, 12);
  // No forced command while the round call holds the round, or for a
  // standby partner.
  table.cpu_command = 1200000;
  Btl_SetRoundCallState(1);
  EXPECT_EQ(Chara_GetForcedCommand(BtlState(), fighter_.get(), nullptr), 0);
  Btl_SetRoundCallState(0);
  fighter_->player_flags = 0x04;
  EXPECT_EQ(Chara_GetForcedCommand(BtlState(), fighter_.get(), nullptr), 0);
  fighter_->player_flags = 0;
  // The dummy's reaction goes first; a refresh forces nothing this step.
  DummyHost host;
  test_support::UseHost(&battle::BtlHosts::training, &host);
  host.code = 12 * 100000;
  // With no CPU choice set, the 12 can only come from the dummy.
  table.cpu_command = -1;
  EXPECT_EQ(Chara_GetForcedCommand(BtlState(), fighter_.get(), nullptr), 12);
  host.refresh = 1;
  int32_t skip = 0;
  EXPECT_EQ(Chara_GetForcedCommand(BtlState(), fighter_.get(), &skip), 0);
  EXPECT_EQ(skip, 1);
  // The host is a local of this test, so it must be taken out of use before it goes out of scope.
  test_support::UseHost(&battle::BtlHosts::training, nullptr);
}

TEST_F(CommandTest, AForcedCommandTheBodyCannotPerformStaysChosen) {
  fighter_->cmd_table = std::make_unique<CmdCheckTable>();
  CmdCheckTable& table = *fighter_->cmd_table;
  table.records.push_back(Record(12, {9}, "twelve"));
  table.records[0].check = [](PLAYER_DATA*) { return 0; };
  fighter_->control_kind = 1;
  // Stands for the move that the forced command cuts short; its name is what the message queue
  // shows later.
  fighter_->move.name = "Mv_Old";
  // The second pass (the body has no frame, so it cannot act) tries the
  // CPU's forced command; refused, the choice stays for the next step and
  // the move name it showed is taken back.
  table.cpu_command = 1200000;
  EXPECT_EQ(Chara_CheckCommandInput(BtlState(), fighter_.get(), 1), 0);
  EXPECT_EQ(table.cpu_command, 1200000);
  EXPECT_EQ(fighter_->message_count, 0);
  // Accepted: the move starts and the cut-short move's name stays shown.
  table.records[0].check = [](PLAYER_DATA*) { return 1; };
  EXPECT_EQ(Chara_CheckCommandInput(BtlState(), fighter_.get(), 1), 1);
  EXPECT_EQ(fighter_->move.name, "twelve");
  // An accepted choice is used up, so the next step does not force the same command again.
  EXPECT_EQ(table.cpu_command, -1);
  ASSERT_EQ(fighter_->message_count, 1);
  EXPECT_STREQ(MessageQueue_Get(fighter_.get(), 0), "Mv_Old");
  EXPECT_EQ(fighter_->train_a.words[kSnapNumber], 12);
  // The first pass forces nothing on a body that cannot act.
  table.cpu_command = 1200000;
  EXPECT_EQ(Chara_CheckCommandInput(BtlState(), fighter_.get(), 0), 0);
  EXPECT_EQ(table.cpu_command, 1200000);
}

// A training dummy whose reaction waits in one word until it is taken.
class ReactionHost : public NoTraining {
 public:
  int32_t word = 0;
  int32_t DecideDummyReaction(PLAYER_DATA*, int32_t* refresh) override {
    *refresh = 0;
    const int32_t code = word;
    // Asking takes the reaction, so a word still there after a refused step must have been put
    // back through SetDummyReactionWord.
    word = 0;
    return code;
  }
  int32_t DummyReactionWord() override { return word; }
  void SetDummyReactionWord(int32_t w) override { word = w; }
};

TEST_F(CommandTest, ADummyReactionTheBodyCannotPerformWaitsForTheNextStep) {
  fighter_->cmd_table = std::make_unique<CmdCheckTable>();
  CmdCheckTable& table = *fighter_->cmd_table;
  table.records.push_back(Record(12, {9}, "twelve"));
  table.records[0].check = [](PLAYER_DATA*) { return 0; };  // refused this step
  // The fighter is on side 1, so a recorder side of 0 makes it the dummy and a recorder side of 1
  // makes it the recorder's own body.
  fighter_->side = 1;
  ReactionHost host;
  test_support::UseHost(&battle::BtlHosts::training, &host);
  // The battle mode is global; the copy is put back at the end so that later tests do not run in
  // training mode.
  const CBtlSetting saved_mode = g_BtlSetting;
  struct Case {
    const char* name;
    int32_t mode[2];
    // Here want is the word left in the host after the refused step: 1200000 if the reaction was
    // kept, 0 if it was lost.
    int32_t recorder_side, swap_state, want;
  };
  const Case cases[] = {
      {"training: the dummy keeps its reaction", {3, 0}, 0, 0, 1200000},
      {"training in single play", {0, 1}, 0, 0, 1200000},
      {"the recorder's own body", {3, 0}, 1, 0, 0},
      {"sides swapped for good", {3, 0}, 0, 100, 0},
      {"not training", {2, 0}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    g_BtlSetting.SetMode(c.mode[0], c.mode[1]);
    BtlState().TrainingRec.side = c.recorder_side;
    BtlState().BattleInput.training_swap_state = c.swap_state;
    host.word = 1200000;
    // The check refuses in every case, so the result is always 0 and only the word left in the
    // host tells the cases apart.
    EXPECT_EQ(Chara_CheckCommandInput(BtlState(), fighter_.get(), 1), 0) << c.name;
    EXPECT_EQ(host.word, c.want) << c.name;
  }
  // Taken, the reaction is used up.
  g_BtlSetting.SetMode(3, 0);
  BtlState().TrainingRec.side = 0;
  BtlState().BattleInput.training_swap_state = 0;
  table.records[0].check = [](PLAYER_DATA*) { return 1; };
  host.word = 1200000;
  EXPECT_EQ(Chara_CheckCommandInput(BtlState(), fighter_.get(), 1), 1);
  EXPECT_EQ(host.word, 0);
  g_BtlSetting = saved_mode;
  test_support::UseHost(&battle::BtlHosts::training, nullptr);
}

TEST_F(CommandTest, ReserveMoveNameNeedsAName) {
  // A null or empty name is refused before a real one is tried.
  EXPECT_EQ(Chara_ReserveMoveName(fighter_.get(), nullptr), 0);
  EXPECT_EQ(Chara_ReserveMoveName(fighter_.get(), ""), 0);
  EXPECT_EQ(Chara_ReserveMoveName(fighter_.get(), "Mv_A"), 1);
  EXPECT_EQ(fighter_->next_move.name, "Mv_A");
  EXPECT_EQ(fighter_->next_move.priority, 0);
}

TEST_F(CommandTest, AStandbyPartnerTakesTheActiveFightersCommandSerial) {
  Hold(6, 1);
  CmdCheckTable table;
  table.records.push_back(Record(1, {6}, "dash"));
  // A standby partner may only use partner commands, so without this flag the filter would refuse
  // the record and no serial would be passed on.
  table.records[0].flags = kCmdPartnerCommand;
  PLAYER_DATA active;
  active.cmd_unique_id = 40;
  BtlState().BtlActiveFighter[0] = &active;
  fighter_->player_flags = 0x04;
  fighter_->cmd_unique_id = 3;
  EXPECT_EQ(Input_CheckCommands(BtlState(), fighter_.get(), &table, 0), 0);
  // The serial is copied from the active fighter: 40, not the partner's own 3 counted up to 4.
  EXPECT_EQ(fighter_->cmd_unique_id, 40);
  // The battle state points at a local fighter, so the pointer must be cleared before that fighter
  // goes away.
  BtlState().BtlActiveFighter[0] = nullptr;
}

// ---- command-string steps read by the motion-command field readers ----

using namespace cmdparse;

// Direction d sets bit d, with 5 and 0 both giving bit 0, and A and B set bits 12 and 13. An arrow
// stands for a whole edge: < is 1, 4 and 7, giving 0x92. A third field goes to keys2, as in
// "@X,2,B@".
TEST(CmdTokens, ReadStepTable) {
  const struct {
    const char* text;
    bool ok;
    uint32_t keys, keys2;
  } cases[] = {
      {"@X,6A@", true, 0x40 | 0x1000, 0},
      {"@X,2,B@", true, 0x4, 0x2000},
      {"@X@", false, 0, 0},
      {"@X,5@", true, 0x1, 0},
      {"@X,0@", true, 0x1, 0},
      {"@X,<@", true, 0x2 | 0x10 | 0x80, 0},
      {"@X,>v@", true, 0x8 | 0x40 | 0x200 | 0x2 | 0x4, 0},
      {"@X,^U@", true, 0x80 | 0x100 | 0x200, 0},  // letters after T give nothing
      {"@X,T@", true, 0x80000000u, 0},
      {"@Y,6@", false, 0, 0},
      {"@X,2,B", false, 0, 0},  // no closing '@'
  };
  for (const auto& c : cases) {
    const std::string s = c.text;
    // Steps are read backwards, so the position starts on the closing '@'. In the row without one
    // this finds the opening '@' at 0, and the read must fail.
    int32_t p = static_cast<int32_t>(s.rfind('@'));
    CommandStep step;
    EXPECT_EQ(CmdParse_ReadStep(s.c_str(), &p, &step), c.ok) << c.text;
    // After a refused step neither the position nor the step's contents are checked, so nothing
    // here fixes what they hold.
    if (!c.ok) continue;
    EXPECT_EQ(p, -1) << c.text;  // just before the opening '@'
    EXPECT_EQ(step.kind, kCmdStepExact) << c.text;
    EXPECT_EQ(step.keys, c.keys) << c.text;
    EXPECT_EQ(step.keys2, c.keys2) << c.text;
  }
}

TEST(CmdTokens, BackwardParseOverTwoSteps) {
  const char* s = "@X,2@@X,6A@";
  // Index 10 is the last '@'. Reading "@X,6A@" moves the position to 4, the closing '@' of
  // "@X,2@", so the next call can go on without any adjustment. The steps come out last first, and
  // -1 marks the start of the string.
  int32_t p = 10;
  CommandStep step;
  ASSERT_TRUE(CmdParse_ReadStep(s, &p, &step));
  EXPECT_EQ(p, 4);
  EXPECT_EQ(step.keys, 0x40u | 0x1000u);
  ASSERT_TRUE(CmdParse_ReadStep(s, &p, &step));
  EXPECT_EQ(p, -1);
  EXPECT_EQ(step.keys, 0x4u);
  int32_t q = 0;
  // Numbers are read forwards up to the given end character, and a character that is no digit is
  // skipped: "1a2," gives 12.
  EXPECT_EQ(CmdParse_ReadNumber("1a2,", &q, ','), 12);
  EXPECT_EQ(CmdKeyMask('5'), CmdKeyMask('0'));
}

}  // namespace
