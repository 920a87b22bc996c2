// Public header of src/tutorial (namespace tutorial): the lesson manager as
// the battle, the computer opponent and the fighter loaders see it. The
// current lesson entry's orders to the opponent (its stance, whether it
// guards, its recoveries), the dummy control words a lesson's stance is
// written into, the step the lesson is at (which lesson AI files ask for),
// and the lesson set's AI files: one per lesson that brings its own
// opponent AI, and the set's common one, the lesson enemy's own AI file.
//
// The lessons themselves (lesson sets and their files, steps, talks,
// recording, the lesson menu) are not built yet: until they are, no lesson
// entry is current, and the lesson set holds only the common AI file the
// fighter loader asks for. Game thread, or the fighter loader's thread while
// the game thread waits for it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scene/scene_dlg.h"
#include "tutorial/tutorial_talk.h"

namespace tutorial {

// The orders of one lesson entry to the computer opponent: "enemytype" (1
// jump, 2 crouch, 11 to 15 and 19 a CPU level, 255 keep the control words,
// else stand), "enemyguard" (2 by the stance's posture, 3 half the time)
// and the recoveries (as the training recovery settings).
struct TutorialLessonEntry {
  int32_t enemytype = 0;
  int32_t enemyguard = 0;
  int32_t recover_air = 0;
  int32_t recover_ground = 0;
  int32_t recover_emergency = 0;
};

// The opponent's control words a lesson's stance gives: command (-1 none),
// stick, buttons, guard flag.
struct TutorialDummyControl {
  int32_t command = -1;
  int32_t stick = 0;
  int32_t buttons = 0;
  int32_t guard = 0;
};

// The character a lesson fights when no lesson names one.
inline constexpr int32_t kDefaultLessonEnemy = 1;

class CTutorialManager {
 public:
  // Clears the lesson state: no current entry, the first step, the first
  // lesson against the default enemy, the lesson set's AI files and talks
  // dropped, no talk selected, nothing announced, the dialog closed. The dummy control words are kept (a new lesson's stance
  // rewrites them).
  void Reset();

  // The current lesson entry; null when no lesson runs.
  const TutorialLessonEntry* GetCurrentEntry() const { return hasEntry_ ? &entry_ : nullptr; }
  // The lesson code makes an entry current (null: none).
  void SetCurrentEntry(const TutorialLessonEntry* entry);

  // The step item the lesson is at (0 after a reset): the skill position
  // lesson AI files read through BCom.Tutorial_GetSkillPos.
  uint32_t GetSkillPos() const { return stepIndex_; }
  void SetStepIndex(uint32_t step) { stepIndex_ = step; }

  // The lesson being fought (its index in the lesson set) and the
  // character it puts against the player.
  int32_t GetLessonIndex() const { return lessonIndex_; }
  int32_t GetLessonEnemy() const { return lessonEnemy_; }
  void SetLesson(int32_t index, int32_t enemy);

  // The lesson set's AI of lesson `index` (one that brings its own
  // opponent AI), as read from its file; empty drops it.
  void SetLessonComFile(int32_t index, std::vector<uint8_t> text);
  // The AI text the opponent of the current lesson plays: the lesson's own
  // when it has one, else the set's common one; null when neither exists.
  const std::vector<uint8_t>* GetOpponentComFile() const;
  // The set's common AI: the lesson enemy's own AI file, read whole from
  // `enemyComPath` (the fighter loader names it by its file-name rules)
  // unless the set already has it. A file that cannot be read leaves none;
  // the opponent then keeps the AI it has. 0 when the set already had it,
  // else 1.
  int32_t LoadLessonComFile(const std::string& enemyComPath);
  bool HasCommonComFile() const { return hasCommon_; }

  // The lesson set's talks: row 0 a lesson's start talk, row 1 its end
  // talk, by lesson index (the set's loader fills them; an empty talk
  // drops it).
  void SetLessonTalk(int32_t row, int32_t index, CTutorialTalk talk);
  // Makes `row` the talk row and, unless -1, `lessonIndex` the lesson, and
  // points the talk reader at that talk (none when the row or the lesson
  // has none), reset and not started.
  void SelectLessonTalk(int32_t row, int32_t lessonIndex);
  int32_t GetTalkRow() const { return talkRow_; }
  // Whether the reader has a talk to show.
  bool HasCurrentTalk() const { return reader_.talk != nullptr; }
  CTutorialTalkReader& TalkReader() { return reader_; }
  // The lesson's frame step of the talk: the player's pad kind and pushes
  // (kTalkInput* bits) go to the reader, which takes its frame.
  void UpdateTalk(int32_t pad, int32_t pushes) { reader_.Update(pad, pushes); }
  // The lesson's message dialog (the all-cleared message, the lesson
  // information).
  scene::CSceneMessageDlg& LessonDialog() { return dialog_; }

  TutorialDummyControl dummyControl;
  // The tutorial menu's filter was announced as all cleared.
  int32_t allClearedAnnounced = 0;

 private:
  TutorialLessonEntry entry_;
  bool hasEntry_ = false;
  uint32_t stepIndex_ = 0;
  int32_t lessonIndex_ = 0;
  int32_t lessonEnemy_ = kDefaultLessonEnemy;
  std::vector<std::vector<uint8_t>> lessonCom_;
  std::vector<uint8_t> commonCom_;
  bool hasCommon_ = false;
  std::vector<CTutorialTalk> talks_[2];
  int32_t talkRow_ = 0;
  CTutorialTalkReader reader_;
  scene::CSceneMessageDlg dialog_;
};

// The one manager of the program.
CTutorialManager& TutorialManager();

// Ends every lesson: the manager back to no lesson (a battle left for any
// scene but the talk and the battle preparation, the tutorial left for
// training). The lesson sets' loaded data joins it with the lessons.
void Tutorial_ResetAll();

}  // namespace tutorial
