/*
 * Runs a battle through one Battle object: the set-up is written into the setting words, frames
 * are stepped, and the outcome is read back through a BattleView. The functions called here work
 * on whichever record is current, so a battle owning its record opens a Current scope around each
 * piece of work, while the process's battle uses the record as it stands. ApplySetup is shared by
 * both constructors and ends with the seed. Save, Load and Checksum work on the state image of the
 * same record.
 */
#include "battle/battle.h"

#include <algorithm>
#include <optional>

#include "battle/records/battle_random.h"
#include "battle/battle_intro.h"
#include "battle/battle_proc.h"
#include "battle/battle_state.h"
#include "battle/battle_state_image.h"
#include "battle/battle_words.h"
#include "core/mode_words.h"

namespace battle {

namespace {

// Compared field by field: a rule added to the start parameters has to be added here too, or
// set-ups differing only in it count as equal.
bool SameRules(const core::BtlStartParam& a, const core::BtlStartParam& b) {
  return a.cpu_level == b.cpu_level && a.damage_level == b.damage_level && a.rounds_to_win == b.rounds_to_win &&
         a.round_time == b.round_time && a.fifth == b.fifth;
}

bool SamePick(const BattlePick& a, const BattlePick& b) {
  return a.chara == b.chara && a.name == b.name && a.colour == b.colour && a.variant == b.variant && a.cpu == b.cpu;
}

// Takes its targets as parameters because they differ: the current record's words for a battle
// being made, the core globals for BattleSetup_SettleMode. The active player is reduced to 0 or 1.
void WriteMode(const BattleMode& mode, core::CBtlSetting& setting, core::BtlSceneWords& scene) {
  setting.SetMode(mode.game_mode, mode.single_play_kind);
  setting.demo_battle = mode.demo ? 1 : 0;
  scene.active_player = mode.active_player != 0 ? 1 : 0;
}

}  // namespace

// The seed counts only when it will be used: two unseeded set-ups with seeds 5 and 9 are equal,
// and the same two with seeded set are not.
bool BattleSetup::operator==(const BattleSetup& other) const {
  return SamePick(fighters[0], other.fighters[0]) && SamePick(fighters[1], other.fighters[1]) &&
         stage == other.stage && music == other.music && mode.game_mode == other.mode.game_mode &&
         mode.single_play_kind == other.mode.single_play_kind && mode.active_player == other.mode.active_player &&
         mode.demo == other.mode.demo && SameRules(rules, other.rules) && seeded == other.seeded &&
         (!seeded || seed == other.seed) && match.network_kind == other.match.network_kind &&
         match.sub_kind == other.match.sub_kind && match.room_seat == other.match.room_seat;
}

// ---- view ----

const PLAYER_DATA* BattleView::Fighter(int32_t side) const {
  // Null for a side other than 0 or 1; the stored pointer may be null as well, which is why Life
  // tests the result and answers 0.
  if (side < 0 || side > 1) return nullptr;
  return state_->BtlActiveFighter[side];
}

int32_t BattleView::Life(int32_t side) const {
  const PLAYER_DATA* fighter = Fighter(side);
  return fighter != nullptr ? fighter->hp : 0;
}

bool BattleView::MatchOver() const {
  return state_->round_end_action == kNextMatchOver || state_->round_end_action == kNextMatchOverNoWinner;
}

// The record's winner is passed on only once the match is over; until then the answer is -1
// whatever the record holds.
int32_t BattleView::Winner() const { return MatchOver() ? state_->result.winner : -1; }

int32_t BattleView::HoldKind() const { return state_->BtlHoldWords.Kind(); }

bool BattleView::Paused() const { return state_->BtlHoldWords.pause_state != 0; }

int32_t BattleView::LeaveReason() const { return state_->BtlProc.leave_reason; }

// A negative stored delay reads as 0.
int32_t BattleView::InputDelay() const { return std::max(state_->BattleInput.input_delay, 0); }

int32_t BattleView::ReplayMode() const { return state_->BtlSessionWords.replay_mode; }

int32_t BattleView::CharaNo(int32_t side) const {
  return side == 0 || side == 1 ? state_->BtlPcInfo[side].chara_no : -1;
}

int32_t BattleView::Music() const { return state_->battle_bgm_number; }

bool BattleView::Talking() const {
  const int32_t s = state_->BtlIntro.state;
  return s == kIntroTalkSelect || s == kIntroTalkFade || s == kIntroTalkRun;
}

// A reference into the live record, so later frames change what it shows; Step copies it into its
// own result.
const BtlResultRecord& BattleView::Result() const { return state_->result; }

const BtlCarriedRecords& BattleView::Carried() const { return *state_; }

bool BattleView::Online() const { return state_->BtlSessionWords.online != 0; }

// ApplySetup writes the kind whether or not the session is online, so the online word decides if
// it counts.
int32_t BattleView::NetworkKind() const { return Online() ? state_->BtlSessionWords.network_kind : 0; }

bool BattleView::VersusChallenge() const { return state_->BtlMatchWords.versus_challenge != 0; }

int32_t BattleView::RatingPoints(int32_t side) const {
  return side == 0 || side == 1 ? state_->BtlSideRating[side].points : 0;
}

// ---- the battle ----

// The battle's record is the current one while a call of it runs: a record
// of its own through a scope, the process's own as it already is.
class Battle::Current {
 public:
  explicit Current(const Battle& battle) {
    if (battle.owned_) scope_.emplace(*battle.owned_);
  }

 private:
  std::optional<BtlStateScope> scope_;
};

// state_ is taken from owned_, which works because owned_ is declared first in the class and so is
// initialised first.
Battle::Battle(const BattleSetup& setup, BtlFighterData& data, const BtlHosts& hosts)
    : setup_(setup), owned_(std::make_unique<BattleState>(hosts)), state_(owned_.get()), data_(&data) {
  Current in(*this);
  // The mode first: the load reads it.
  WriteMode(setup_.mode, BtlSetting(), BtlScene());
  // On failure the set-up is not applied and loaded_ stays false, which makes Step answer go_on
  // false without touching the scene.
  loaded_ = data_->Load(setup_, &load_error_);
  if (!loaded_) return;
  // After the load, so that random numbers drawn while loading do not shift a seeded battle's
  // sequence.
  ApplySetup();
  Btl_SetFrameInput(BtlFrameInput{});
  // Created on its first step, as a scene entered afresh is.
  BtlEntryCode() = 1;
}

// Points at the record current at this moment, so the process's record must be the current one
// here. owned_ and data_ stay null, and the destructor then has nothing to reset or release.
Battle::Battle(const BattleSetup& setup, ProcessRecord) : setup_(setup), state_(&BtlState()), loaded_(true) {
  ApplySetup();
}

// The battle is reset while its fighter data is still loaded, and the data is released after that.
// The scope closes at the end of the body, before the members, and with them the record, are
// destroyed.
Battle::~Battle() {
  if (!owned_) return;
  Current in(*this);
  Btl_Reset(1, 0);
  data_->Release();
}

void Battle::ApplySetup() {
  core::CBtlSetting& setting = BtlSetting();
  WriteMode(setup_.mode, setting, BtlScene());
  BattleBgmNumber_Set(setup_.music);
  // The word after the four rules is the mode's own, not the set-up's.
  const int32_t fifth = setting.start_param.fifth;
  setting.start_param = setup_.rules;
  setting.start_param.fifth = fifth;
  // The online match's kind, which the records of its end, its finish and
  // the scripts read. No spectator mark is taken: a watcher's machine and
  // a player's run one simulation, and the seat says who watches.
  BtlState().BtlSessionWords.network_kind = setup_.match.network_kind;
  BtlState().BtlMatchWords.network_sub_kind = setup_.match.sub_kind;
  BtlState().BtlProc.room_seat = setup_.match.room_seat;
  // Seeded last: nothing of the set-up may draw from the generator.
  if (setup_.seeded) MasterRandSeed(setup_.seed);
}

BtlStepResult Battle::Step(const BtlFrameInput& input) {
  BtlStepResult r;
  if (!loaded_) {
    r.go_on = false;
    last_ = r;
    return r;
  }
  Current in(*this);
  // The exit processing writes this word only when a request is pending, so without the clearing
  // an earlier frame's exit would be reported again.
  state_->exit_taken = kBtlExitNone;
  r.go_on = BattleScene_Update(input) != 0;
  const BattleView view = View();
  r.held = view.HoldKind() != 0;
  r.talking = view.Talking();
  // Read from exit_taken because the request word itself is already back to none once the request
  // has been processed.
  r.exit_request = state_->exit_taken;
  r.match_over = view.MatchOver();
  r.winner = view.Winner();
  r.result = view.Result();
  last_ = r;
  return r;
}

void Battle::Save(std::vector<uint8_t>* image) const {
  Current in(*this);
  // Sized to the full buffer for the write, then cut to the byte count BtlState_Save returns.
  image->resize(kBtlStateBufferSize);
  image->resize(BtlState_Save(false, image->data(), image->size()));
}

bool Battle::Load(const std::vector<uint8_t>& image) {
  Current in(*this);
  return BtlState_Load(false, image.data(), image.size());
}

// Builds a complete temporary image on each call, so it costs a full save as well as the hash.
uint64_t Battle::Checksum() const {
  std::vector<uint8_t> image;
  Save(&image);
  return BtlState_Checksum(image.data(), image.size());
}

BattleView Battle::View() const { return BattleView(*state_); }

BattleMode BattleSetup_CurrentMode() {
  BattleMode mode;
  mode.game_mode = core::g_BtlSetting.GetGameMode();
  mode.single_play_kind = core::g_BtlSetting.GetSinglePlayKind();
  mode.active_player = core::g_BtlSceneWords.active_player != 0 ? 1 : 0;
  mode.demo = core::g_BtlSetting.IsDemo();
  return mode;
}

void BattleSetup_SettleMode(const BattleSetup& setup) {
  WriteMode(setup.mode, core::g_BtlSetting, core::g_BtlSceneWords);
}
void BattleSetup_SettleMusic(const BattleSetup& setup) { BattleBgmNumber_Set(setup.music); }

}  // namespace battle
