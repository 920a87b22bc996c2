// Public header of src/battle (namespace battle): the lesson's words the
// battle keeps in its record and its image (the tutorial manager's block):
// the step and lesson the lesson is at, its round's counters and play mode,
// the place of the talk shown over the battle and of the recorded input
// lists the lesson plays. The tutorial's manager reads and writes them as
// the battle steps; what they point into (the lesson set, its talks and its
// lists) stays the tutorial's and is pointed at again after a load
// (BtlTutorialHost::AfterLessonLoad). A rolled-back or loaded frame thus
// plays the lesson alike, with the tutorial's shell or without it.
#pragma once

#include <cstdint>

namespace battle {

// Steps a lesson may have; progress entries beyond are not kept.
inline constexpr int32_t kBtlLessonSteps = 100;
// Playback sources.
inline constexpr int32_t kBtlPlaybackNone = 0;
// The script input mode of a battle whose scripts set none.
inline constexpr int32_t kBtlScriptInputNone = 0;

// One step's progress: frames (or hits) in a row its test passed, and its
// status: 0 open, 1 done, -1 marks the step where the last wind-back
// started and the step shown then.
struct BtlLessonStepProgress {
  int32_t count = 0;
  int32_t status = 0;
};

// The step state when an attempt's recording began.
struct BtlLessonAttemptRecord {
  int32_t valid = 0;
  uint32_t step_index = 0;
  uint32_t shown_step_index = 0;
  int32_t step_word = 0;
  int32_t step_flag_b = 0;
  int32_t partner_index = 0;
  BtlLessonStepProgress progress[kBtlLessonSteps] = {};
};

// The battle-time words of a lesson round (what the round restart, the
// pause menu's lesson actions and the step evaluation change). Words only:
// the image writes it word by word.
struct BtlLessonRound {
  int32_t lesson_begun = 0;
  int32_t playing = 0;
  int32_t playback_ended = 0;
  int32_t playback_source = kBtlPlaybackNone;
  int32_t header_shown = 0;
  int32_t failed = 0;
  BtlLessonStepProgress progress[kBtlLessonSteps] = {};
  // [0] kept outside playback, [1] while a playback runs (outside assist).
  BtlLessonStepProgress saved[2][kBtlLessonSteps] = {};
  uint32_t saved_step_index[2] = {};
  uint32_t saved_shown_step_index[2] = {};
  uint32_t shown_step_index = 0;
  int32_t step_word = 0;
  int32_t lesson_result = 0;  // 0 running, 1 cleared, 2 failed
  int32_t end_handled = 0;
  int32_t round_wait = 0;
  int32_t round_started = 0;
  int32_t next_lesson_offer = 0;  // 1 offered, -1 none, 0 not decided
  int32_t rules_attack = 1;
  int32_t step_flag_b = 0;
  int32_t partner_index = 0;
  int32_t health_keeping = 1;
  int32_t speed_level = 0;
  int32_t time_limit = 0;
  int32_t elapsed_frames = 0;
  int32_t step_counter = 0;
  int32_t move_change_wait = 0;
  int32_t clear_wait = 0;
  int32_t pending_reversal = 0;
  int32_t last_attempt_available = 0;
  int32_t replay_at_next_round = 0;
  int32_t attempt_replay_running = 0;
  int32_t judgement_suspended = 0;
  int32_t recording = 0;
  int32_t recording_progressed = 0;
  int32_t recording_overflow = 0;
  int32_t replay_end_countdown = 0;
  int32_t recorded_frames = 0;
  uint32_t recording_start_step = 0;
  BtlLessonAttemptRecord attempt_start;
  BtlLessonAttemptRecord kept_attempt;
  int32_t last_judged_value = 0;
  int32_t assist_mode = 0;  // 0 off, 1 showing the example, 2 the player's try
  int32_t assist_length = 0;
  int32_t reload_hold_frames = 0;
  int32_t round_ready = 0;
  int32_t all_cleared_this_round = 0;
  // Rebuilt each frame before the lesson passes: a fighter of either side
  // holds the lesson (caught); per side, its fighter is hit, held or cannot
  // act; per side, its fighter's guard state.
  int32_t side_held = 0;
  int32_t side_not_free[2] = {};
  int32_t side_guard_state[2] = {};
  // The judged fighter's move name when the move-change wait and the clear
  // wait began.
  char move_change_name[64] = {};
  char clear_wait_name[64] = {};
  // Lessons cleared since the manager's reset.
  int32_t cleared_count = 0;
  // The player's buttons held last frame: the talk pages on the buttons
  // pushed.
  uint32_t talk_buttons_held = 0;
  // The script input mode the battle's scripts set.
  int32_t script_input_mode = kBtlScriptInputNone;
};

// One of the talk's two windows: the item on screen (-1 none), its alpha,
// its state (0 start .. 5 closed) and its sub-counter.
struct BtlTalkWindow {
  int32_t shown = -1;
  int32_t alpha = 0;
  int32_t state = 0;
  int32_t sub_counter = 0;
};

// The talk reader's place in the talk it plays.
struct BtlTalkPlace {
  int32_t active = 0;
  int32_t finished = 1;
  int32_t item_index = 0;
  int32_t item_entered = 1;
  int32_t item_frames = 0;
  int32_t page = 0;
  int32_t page_count = 0;
  int32_t back_count = 0;
  int32_t came_back = 0;
  int32_t pad_kind = 0;
  int32_t input = 0;
  BtlTalkWindow message;
  BtlTalkWindow talk_box;
  // The gauges' request of the last gauge item (-1 none yet).
  int32_t gauge_view = -1;
  int32_t highlight_frames = 0;
  int32_t highlight[6] = {};
};

// An input cursor's place in the frame set it reads.
struct BtlInputCursorWords {
  int32_t reading = 0;  // set once the set has run out
  int32_t position = 0;
  int32_t length = 0;   // the set's length when the cursor was rewound
  int32_t set = 0;
};
inline constexpr int32_t kBtlLessonExampleCursor = 0;
inline constexpr int32_t kBtlLessonOpponentCursor = 1;
inline constexpr int32_t kBtlLessonLastAttemptCursor = 2;

// The lesson's words in the record.
struct BtlLessonWords {
  // The step item and the lesson (its index in the lesson set), and the
  // talk row (0 start talk, 1 end talk) the talk reader plays.
  uint32_t step_index = 0;
  int32_t lesson_index = 0;
  int32_t talk_row = 0;
  BtlLessonRound round;
  BtlTalkPlace talk;
  // The example's, the opponent's and the last attempt's.
  BtlInputCursorWords cursors[3];
  // The frames the attempt recording holds: a load takes back the frames
  // recorded after its image was made.
  int32_t recording_length = 0;
  // A hint set whose steps follow the player's hits is bound: the block
  // rides in the images of the single-play battles that run them too. Not
  // in the image (it decides which blocks are), set when the lesson set is
  // bound.
  int32_t hint_set_bound = 0;
};

}  // namespace battle
