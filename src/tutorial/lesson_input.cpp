// The lesson's recorded input: which fighters the lesson drives (the
// example demo, an opponent that follows a script, the replay of the last
// attempt, the assisted try), and the recording of the player's attempt.
#include <algorithm>

#include "battle/battle_result.h"
#include "battle/battle_state.h"
#include "battle/battle_words.h"
#include "battle/objects/chara_data.h"
#include "battle/input/chara_input.h"
#include "core/battle_setting.h"
#include "tutorial/tutorial_manager.h"

using namespace battle;

namespace tutorial {

namespace {

constexpr int32_t kControlOpponentList = 0x01;
constexpr int32_t kControlExample = 0x02;
// A lesson's script input modes: 1 gives the player's pad to the opponent
// (0x10), 2 lets the player's own fighter take the pad again (0x20 with the
// example's 0x02); either way the pad's frames go to the authoring list.
constexpr int32_t kControlScriptOpponent = 0x10;
constexpr int32_t kControlScriptRecord = 0x20;
constexpr int32_t kControlLastAttempt = 0x40;
// The authoring list's set holds at most this many frames.
constexpr int32_t kAuthoringLimit = 1800;
// An attempt keeps at most this many frames; its frames go on counting.
constexpr int32_t kRecordingLimit = 18000;
// The frames of neutral input after a replayed attempt's last frame.
constexpr int32_t kReplayEndFrames = 30;
// Playback reads six button bits.
constexpr int32_t kPlaybackButtons = 0x3F;

bool InputLessonMode(const BattleState& battle) {
  const int32_t mode = BtlSetting(battle).GetGameMode();
  return mode == 4 || mode == 5;
}

bool InputInFinish(const BattleState& battle) { return BtlResult_Get(battle).finish_state != 0; }

void SetFrame(uint16_t frame, int32_t* direction, int32_t* buttons) {
  *direction = frame >> 8;
  *buttons = frame & kPlaybackButtons;
}

}  // namespace

int32_t CTutorialManager::GetInputControl() const {
  if (!InputLessonMode(battle_)) return 0;
  const CTutorialInfo_Item* lesson = GetCurrentLesson();
  int32_t control = 0;
  if (lesson != nullptr && lesson->enemytype == 255) control |= kControlOpponentList;
  if (words_.round.playing != 0 && words_.round.playback_source != kPlaybackLastAttempt) control |= kControlExample;
  if (words_.round.playing != 0 && words_.round.playback_source == kPlaybackLastAttempt) control |= kControlLastAttempt;
  if (words_.round.script_input_mode == kScriptInputOpponent && (control & kControlOpponentList) != 0)
    control |= kControlScriptOpponent;
  if (words_.round.script_input_mode == kScriptInputRecord) control |= kControlScriptRecord | kControlExample;
  return control;
}

int32_t CTutorialManager::GetExampleInputLength() const {
  const InputList* list = ExampleList();
  return list != nullptr ? std::max(0, list->sets[0].length) : 0;
}

int32_t CTutorialManager::FeedInput(BtlInputState& input, const PLAYER_DATA* fighter, int32_t* direction, int32_t* buttons) {
  const int32_t control = GetInputControl();
  // Only each side's active fighter plays a list: a cursor moves on once a
  // frame.
  if (control == 0 || fighter == nullptr || Btl_GetActiveFighter(battle_, fighter->side & 1) != fighter) return 0;
  TutorialRoundState& r = words_.round;
  const int32_t player = BtlSetting(battle_).GetMainSide();
  const bool mine = (fighter->side & 1) == player;
  if ((control & kControlLastAttempt) != 0) {
    if (!mine) return 0;
    *direction = *buttons = 0;
    if (!InputInFinish(battle_) && r.attempt_replay_running != 0 && r.replay_end_countdown <= 0) {
      const uint16_t frame = lastAttemptCursor_.Read();
      lastAttemptCursor_.Advance();
      if (lastAttemptCursor_.Words().reading != 0 && r.replay_end_countdown <= 0) r.replay_end_countdown = kReplayEndFrames;
      SetFrame(frame, direction, buttons);
    }
    return 1;
  }
  // The player plays live unless the example plays or the pad drives the
  // opponent; the opponent follows its script whenever the lesson drives
  // anything, or the player's pad in script input mode 1.
  bool record = false;
  if (mine) {
    if ((control & (kControlScriptOpponent | kControlExample)) == 0) return 0;
    *direction = *buttons = 0;
    // Its pad drives the opponent: this fighter stands.
    if ((control & kControlScriptOpponent) != 0) return 0;
    record = (control & kControlScriptRecord) != 0;
  } else {
    record = (control & kControlScriptOpponent) != 0;
  }
  *direction = *buttons = 0;
  if (InputInFinish(battle_)) return 1;
  if (record) {
    // The player's pad as this fighter faces; the frame goes to the
    // authoring list's current set as well.
    uint32_t word = 0;
    Input_ReadSide(input, &word, player & 1, fighter->muki != 0);
    const int32_t dir = static_cast<int32_t>(word >> 24) & 0xFF;
    const int32_t held = static_cast<int32_t>(word & kPlaybackButtons);
    InputList& authoring = AuthoringList();
    authoring.Append(authoring.sets[authoring.current & 7].length, static_cast<uint16_t>(dir << 8 | held),
                     kAuthoringLimit);
    *direction = dir;
    *buttons = held;
    return 1;
  }
  InputCursor& cursor = mine ? exampleCursor_ : opponentCursor_;
  const uint16_t frame = cursor.Read();
  cursor.Advance();
  if (r.assist_mode == 0) {
    if (cursor.Words().reading != 0) {
      // The opponent's script loops on a set of its choosing; the example
      // ends the demo.
      if (mine) {
        r.playback_ended = 1;
      } else {
        cursor.Rewind(true);
      }
    }
  } else if (mine && (cursor.Words().reading != 0 || cursor.Words().position >= r.assist_length)) {
    // The assisted try hands over where the example got to.
    cursor.Rewind(false);
    r.playing = 0;
  }
  SetFrame(frame, direction, buttons);
  return 1;
}

uint16_t CTutorialManager::ReadRecordInput() const {
  const PLAYER_DATA* judged = JudgedFighter();
  if (judged == nullptr) return 0;
  // The fighter's own input record: its direction is already as the
  // fighter faces.
  const uint32_t word = InputRecord_Word(judged->input_a, 0);
  const auto dir = static_cast<uint16_t>(word >> 24);
  const auto bits = static_cast<uint16_t>(word & 0x7F);
  return static_cast<uint16_t>(dir << 8 | bits);
}

void CTutorialManager::RecordFrame() {
  const CTutorialInfo_Item* lesson = GetCurrentLesson();
  TutorialRoundState& r = words_.round;
  if (lesson == nullptr || lesson->lastattempt_replay == 0 || !InputLessonMode(battle_) || lessonKind_ != kLessonKindChallenge)
    return;
  if (Btl_GetHoldKind(battle_) != 0 || GetAssistState() != 0 || r.playing != 0 ||
      r.script_input_mode != kScriptInputNone || InputInFinish(battle_))
    return;
  if (r.recording == 0) {
    StopRecording();
    r.recording_start_step = words_.step_index;
    r.recording = 1;
    TutorialAttemptRecord& a = r.attempt_start;
    a.valid = 1;
    a.step_index = words_.step_index;
    a.shown_step_index = r.shown_step_index;
    a.step_word = r.step_word;
    a.step_flag_b = r.step_flag_b;
    a.partner_index = r.partner_index;
    std::copy(std::begin(r.progress), std::end(r.progress), std::begin(a.progress));
  }
  const uint16_t frame = ReadRecordInput();
  if (r.recording_overflow == 0) {
    if (r.recorded_frames >= kRecordingLimit) {
      r.recording_overflow = 1;
    } else {
      words_.recording_length =
          recording_.Append(recording_.sets[recording_.current & 7].length, frame, kRecordingLimit);
    }
  }
  if (words_.step_index > r.recording_start_step) r.recording_progressed = 1;
  ++r.recorded_frames;
}

}  // namespace tutorial
