// Public header of src/battle_view (namespace battle_view).
// The announcers' pictures and voices: the round call, the FIGHT call, the
// KO call and the winner call in the middle of the battle screen.
//
// The battle keeps each call's timing (battle/announcers.h); this holder
// owns the picture sets the calls draw from and one part-animation set per
// call. Each battle frame it follows the battle's records: when the battle
// built a call, the call's animations are built item by item from numbered
// cells of the picture sets, and they are stepped as many frames as the
// call's frame counter moved. Their sound items play the "normal_se" voices
// (the round number, "fight", the winner's name). After a jump of the
// battle's frames (a loaded state) the animations catch up without their
// voices.
//
// Pictures: "./grpdat/Announce/round_d00.pat" (every call but the lessons'
// results and the winner's name), "./grpdat/Announce/round_tutorial00.pat"
// (the lessons' SUCCESS and FAILED) and per side
// "./grpdat/Announce/rc_cname/rc_cname_<character>.pat" (the winner's name).
// A cell a picture set lacks draws nothing; without pictures the calls still
// run and speak.
//
// Game thread only.
#pragma once

#include <cstdint>

#include "battle/announcers.h"
#include "scene/part_anime_manager.h"

namespace battle_view {

// One call's animations and how far they follow the battle's record.
struct AnnounceTrack {
  scene::CPaniData_AnimeManager set;
  bool built = false;
  int32_t frames = 0;       // updates applied since the build
  int32_t signature[4] = {};  // what the build was made from
};

class CBtlAnnounce {
 public:
  CBtlAnnounce() = default;
  ~CBtlAnnounce();
  CBtlAnnounce(const CBtlAnnounce&) = delete;
  CBtlAnnounce& operator=(const CBtlAnnounce&) = delete;

  // The round and lesson pictures, once at start-up. False when the round
  // pictures are missing (the calls then show nothing).
  bool LoadPictures();
  // Side 0 or 1: the winner's name pictures of the character; false for any
  // other side (nothing loaded) or when the file is missing.
  bool LoadChara(int32_t side, const char* name);
  // A battle's end: the name pictures and every call's animations go.
  void ReleaseBattle();
  // As ReleaseBattle, and the round and lesson pictures too.
  void ReleaseAll();

  // Builds and steps the calls' animations after the battle's records.
  void Follow(const battle::BtlAnnouncers& records);
  // Renders the active calls: round, FIGHT, KO, winner.
  void Draw(const battle::BtlAnnouncers& records);

  const AnnounceTrack& Round() const { return round_; }
  const AnnounceTrack& Fight() const { return fight_; }
  const AnnounceTrack& Ko() const { return ko_; }
  const AnnounceTrack& Winner() const { return winner_; }
  scene::CPaniData& RoundPictures() { return round_pictures_; }
  scene::CPaniData& NamePictures(int32_t side) { return name_pictures_[side & 1]; }

 private:
  void BuildRound(const battle::CBtlAnnounce_Round& r);
  void BuildFight();
  void BuildKo(const battle::CBtlAnnounce_Ko& k);
  void BuildWinner(const battle::CBtlAnnounce_Winner& w);
  void StartRoundCall();

  scene::CPaniData round_pictures_;
  scene::CPaniData lesson_pictures_;
  scene::CPaniData name_pictures_[2];
  AnnounceTrack round_, fight_, ko_, winner_;
};

extern CBtlAnnounce g_BtlAnnounce;

// The battle loader's call: side 0 and 1 take their character's name
// pictures (slots 2 and up have none).
bool BtlAnnounce_LoadCharaNamePat(int32_t slot, const char* name);

// The round call's version parts in order (string, major tens, major ones,
// dot, minor, patch) and their x offsets for a version; -1 marks a part
// that is not built (the tens digit of a major below 10).
void BtlAnnounce_VersionOffsets(int32_t major, int32_t offsets[6]);

// The round call's music title: the title of the battle music
// (BattleBgmNumber) in the content catalogue's music list; null when the
// number is negative, not listed, or its title is empty. A match's first
// call shows it under the call.
const char* GetMusicTitle();
// The title's fade-in: opaque, or over the call's first 30 frames (counted
// from 80 frames before its end frame) rising from 0.
int32_t BtlAnnounce_MusicTitleAlpha(int32_t frame, int32_t end_frame);

}  // namespace battle_view
