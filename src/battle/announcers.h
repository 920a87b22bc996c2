// Public header of src/battle (namespace battle).
// The big calls in the middle of the battle screen as the battle keeps them:
// the round call, the FIGHT call after it, the KO call and the winner call.
// The battle owns their timing: when each starts, how long it shows, when
// its caller may regard it as finished. The round start builds the round
// call, the announcer step builds the FIGHT call once the round call is
// over, and the finish sequence fills in and builds the KO and winner calls
// and waits for their ended flags.
//
// Their pictures and voices are the battle view's (battle_view/announce.h):
// it builds each call's animations from these records and follows their
// frame counters, so everything a call shows or says is a function of the
// words below, which are block 12 of the battle state image.
//
// Game thread only.
#pragma once

#include <cstdint>

namespace battle {

// The FIGHT call.
struct CBtlAnnounce_Fight {
  int32_t has_holder = 0;  // 0 until the first Reset: an announcer without holder does nothing
  int32_t active = 0;      // 1 from Build until the frame reaches the display time
  int32_t ended = 0;       // 1 once the frame reached the finish time
  int32_t frame = 0;       // frames since Build
  int32_t lesson_mode = 0;
  int32_t finish_time = 40;
  int32_t display_time = 60;

  void Reset();
  int32_t Build();
  int32_t Update();
  void Stop();
  int32_t IsEnded() const { return ended; }
};

// The KO call: 0 KO, 1 the KO that wins the match, 2 double KO, 3 double KO
// of an extra round, 4 time up, 8 and 9 a lesson's success and failure;
// other kinds show nothing.
struct CBtlAnnounce_Ko {
  int32_t has_holder = 0;
  int32_t active = 0;
  int32_t done = 0;  // the ended flag the finish sequence waits on
  int32_t frame = 0;
  int32_t variant = 0;  // the call's kind (above)
  int32_t lesson_flag = 0;
  int32_t no_announce = 0;  // nonzero: Build builds nothing and keeps the last times
  int32_t finish_time = 0;
  int32_t display_time = 0;

  void Reset();
  int32_t Build();
  int32_t Update();
  void Stop();
  int32_t IsEnded() const { return done; }
};

// The winner call: kind 0 no call, 1 a side won (its name is called), 4 a
// draw.
struct CBtlAnnounce_Winner {
  int32_t has_holder = 0;
  int32_t active = 0;
  int32_t done = 0;  // the ended flag the finish sequence waits on
  int32_t frame = 0;
  int32_t kind = 0;
  int32_t side = 0;
  int32_t chara = 0;  // the winner's character number
  int32_t finish_time = 0;
  int32_t display_time = 0;
  int32_t perfect = 0;

  void Reset();
  int32_t Build();
  int32_t Update();
  void Stop();
  int32_t IsEnded() const { return done; }
};

// The round call. Kind 0 and up is the round index (0 the first round), -1
// a round that wins the match for both sides, -2 an extra round, -3 no
// round call (the training modes). The first round of a match (kind 0, or
// -1 of a one-round match) is a first call: it shows the recording mark and
// the version number before the call, which waits until the battle releases
// it (version stage 1) and the intro's 90 frames are over.
inline constexpr int32_t kRoundCallIntroFrames = 90;
struct CBtlAnnounce_Round {
  int32_t has_holder = 0;
  int32_t kind = 0;
  int32_t rounds_to_win = -1;
  // 1 once the first call's recording marks were hidden (the view hides
  // them); then a reserved word.
  int32_t marks_hidden = 0;
  int32_t reserved = 0;
  int32_t active = 0;
  int32_t called = 0;         // 1 once the frame reached the call frame
  int32_t intro_stage = 0;    // 1 past the intro, 100 once the call may go on, 255 without a call
  int32_t version_stage = 0;  // 1 released, 100 the call has started
  int32_t frame = 0;
  int32_t lesson_mode = 0;
  int32_t call_frame = 0;
  int32_t end_frame = 0;

  void Reset();
  int32_t Build();
  int32_t Update();
  void Stop();
  int32_t IsEnded() const { return called; }
  bool IsFirstCall() const { return kind == 0 || (kind == -1 && rounds_to_win == 1); }
  // kind -3 counts as done at once (and says so from then on).
  bool IsIntroDone();
  // Runs the round update without drawing until the frame is past the
  // intro; stops early when the call goes inactive (it would count no
  // further frames).
  void SkipIntro();
  // For a first call: its recording marks are hidden (marks_hidden), then
  // the intro is skipped (SkipIntro). A battle that does not show the first
  // round's recording phase goes straight to the call.
  void HideRecordingMarks();
};

struct BtlAnnouncers {
  CBtlAnnounce_Round round;
  CBtlAnnounce_Fight fight;
  CBtlAnnounce_Ko ko;
  CBtlAnnounce_Winner win;
};
BtlAnnouncers& Btl_GetAnnouncers();

// The battle start set-up's first step (BtlStart_Setup): all four reset;
// the lesson words follow the game mode (4 and 5 are lessons).
void BtlAnnounce_Reset();
// The round start: the round call's kind from the game mode, the round
// record and the win marks, then its Build (no call in the lessons). A first
// call's recording phase is the fighters' entrances: the announcer step
// releases the call (version stage 1) once every side's active fighter has
// ended its entrance; where the entrances are skipped (replays) the round
// start hides the recording marks, skips the intro and releases it at once.
void BtlAnnounce_StartRound();
// Every side's active fighter has ended its entrance (or there is none).
bool BtlAnnounce_EntrancesDone();
// Asks the presentation for the battle's music (BattleBgmNumber).
void BtlAnnounce_StartMusic();
// What the round start fills in, for a given situation.
struct RoundCallContext {
  bool lesson = false;    // game mode 4 or 5: no round call at all
  bool training = false;  // game mode 0 with the arcade training, mode 3, or the TrainingAC battle
  bool extra_round = false;
  bool both_match_point = false;
  int32_t round_index = 0;
};
int32_t BtlAnnounce_RoundKind(const RoundCallContext& context);
// The KO call's builder and the winner call's starter, for the finish
// sequence (it fills in the records first).
void CBtlAnnounce_Ko_Build();
void CBtlAnnounce_Win_Start();
// One battle step: the four announcers update in order round, FIGHT, KO,
// winner; then the FIGHT call starts once the round call is over.
void BtlAnnounce_Step();

// Round 48 bytes, FIGHT 24, KO 32, winner 36, in that order.
inline constexpr int32_t kBtlAnnouncersImageSize = 140;
int32_t BtlAnnounce_SaveState(uint8_t* out);
int32_t BtlAnnounce_LoadState(const uint8_t* in);

}  // namespace battle
