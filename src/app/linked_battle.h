// Public header of src/app (namespace app): the battle of two machines the
// network session has linked, as both the --lobby run and the network
// menu's match fight it.
//
// Before the link, each side's battle set-up travels in the session's
// set-up words and the two are compared once both are in (the agreement
// below, stepped with the session each frame): a battle set up otherwise
// is given up before anything is recorded. A --lobby run names both
// fighters on its command line, so every part of its set-up is compared;
// a menu match knows only its own pick before the link, so its words carry
// the pick beside the digests of the parts both sides share, and the
// other side's pick must be one this machine can load.
//
// Once linked, the battle's first frame runs on both machines alike and
// the rollback session takes over from the next one; each confirmed
// frame's facts (the match over, its winner, the life left) are kept so
// that both sides judge the same frame. Game thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "battle/net_battle.h"
#include "online/net_session.h"

namespace storefront {
class Client;
}

namespace app {

// What the set-up digests are taken of: the two fighters by side, their
// colours, the stage (a stage number; -1 the first one a stage select
// offers), the computer's level and sides (bit 0 side 0, bit 1 side 1),
// whether the battle is a versus match, and the online match it is fought
// as (the network kind and the matchmaking kind; never a machine's seat,
// which differs between the machines of one battle).
struct BattleSetUpSubject {
  std::string fighters[2];
  int32_t colours[2] = {0, 0};
  int32_t stage = -1;
  int32_t cpu_level = -1;
  int32_t cpu_sides = 0;
  bool versus = false;
  int32_t network_kind = 0;
  int32_t network_sub_kind = 0;
};

// The parts of a set-up in the order their digests travel.
inline constexpr int32_t kSetUpPartCount = 7;
inline constexpr int32_t kSetUpPartFighters = 0;
inline constexpr int32_t kSetUpPartColours = 1;
// The parts both sides of a menu match share whatever they pick.
inline constexpr int32_t kSharedSetUpParts = 0x7C;

// One digest per part (kSetUpPartCount of them).
std::vector<uint64_t> BattleSetUpDigests(const BattleSetUpSubject& subject);
// The set-up words the digests travel in: each part's 64-bit digest as two
// words, high first, then the part count; the parts of two word sets that
// differ, a bit each (another count: another program).
void SetUpWordsOf(const std::vector<uint64_t>& digests, uint32_t words[online::kSetUpWords]);
int32_t SetUpWordsDifference(const uint32_t local[online::kSetUpWords], const uint32_t peer[online::kSetUpWords]);
// The names of the parts a mask of differences has, comma-separated ("the
// set-up" for none).
std::string SetUpDifferenceText(int32_t mask);

// A menu match's own pick: the fighter's character-table index and its
// colour, in the fighters' place of the set-up words; the stage its player
// chose (a stage number: 0 the random entry, -1 none chosen) and whether
// the computer plays the side, in the colours' place. Every machine builds
// its battle with the computer's sides, as a straight battle is built, so
// that its fighters and its replay are set up for the computer from the
// first frame on. The match is fought on side 0's stage, the lobby's
// maker's: the other side's travels too, and both are checked alike.
struct MenuMatchPick {
  int32_t chara = -1;
  int32_t colour = 0;
  bool cpu = false;
  int32_t stage = -1;
};
inline constexpr int32_t kMaxMatchColour = 46;
inline constexpr int32_t kSetUpPartStage = 2;
// The stage a pick's words carry: a stage a stage select offers stays; the
// random entry draws one of those from the game's generator (the other
// machine learns the draw from the words, so it never draws); none chosen,
// or one this game lacks, is the first one a stage select offers (-1 when
// the list offers none).
int32_t SettleMenuMatchStage(int32_t stage);
// A stage a peer's words may name: one a stage select of this game offers
// (never the random entry, which the sender draws itself).
bool IsMenuMatchStage(int32_t stage);
// The set-up words of a menu match: the pick with its stage settled, then
// the digests of the shared parts (the fighters'
// folders: every fighter of the character table, since the other side's
// is not known yet; the stages: every one a stage select offers).
void MenuMatchSetUpWords(const MenuMatchPick& pick, uint32_t words[online::kSetUpWords]);
// The pick the other side's words carry; false when it is not one this
// machine can fight (no such fighter in the table, a colour out of range,
// a computer word that is neither 0 nor 1, a stage this game's stage
// select does not offer).
bool ReadMenuMatchPick(const uint32_t words[online::kSetUpWords], MenuMatchPick* pick);
// The parts of two menu-match word sets that differ (the shared parts and
// the count), the fighters' part when the other side's fighter or colour
// is refused and the stage's when its stage is.
int32_t MenuMatchSetUpDifference(const uint32_t local[online::kSetUpWords], const uint32_t peer[online::kSetUpWords]);

// The comparison of the two set-ups, once both are in.
class SetUpAgreement {
 public:
  // The words to send and how to compare them (a --lobby run's: every
  // part alike), before the link begins.
  void ArmRun(const uint32_t words[online::kSetUpWords]);
  // A menu match's, from its own pick; made by Step when the session
  // reaches the set-up exchange without a run having armed it.
  void ArmMenuMatch(const MenuMatchPick& pick);
  // Once a frame before the session's own step: the words handed to the
  // session, the decision made (agree stage 2, or 3 to give up) once both
  // set-ups are in, and everything dropped when the link has ended.
  void Step(online::NetSession& session, const std::function<MenuMatchPick()>& own_pick);
  bool decided() const { return decided_; }
  // The next link's start waits for the player's answer on the matching
  // screen (the session's agree stage set by the screen) when both
  // set-ups agree; set-ups that differ are still given up here. Dropped
  // with everything else once that link has ended.
  void LeaveAnswerToPlayer() { player_answers_ = true; }
  // Both set-ups agree and the start waits for the player.
  bool awaiting_player() const { return decided_ && differs_ == 0 && player_answers_; }
  // The parts that differed (0 once agreed).
  int32_t differs() const { return differs_; }
  // The words this side sent.
  const uint32_t* local_words() const { return words_; }
  bool menu_match() const { return menu_match_; }

 private:
  bool armed_ = false;
  bool menu_match_ = false;
  bool sent_ = false;
  bool decided_ = false;
  bool seen_exchange_ = false;
  bool player_answers_ = false;
  int32_t differs_ = 0;
  uint32_t words_[online::kSetUpWords] = {};
};

// What a confirmed frame says of the match.
struct ConfirmedFrameFacts {
  int32_t frame = -1;
  bool match_over = false;
  int32_t winner = -1;
  int32_t life[2] = {0, 0};
  // The checksum of the frame's image as a local run takes it.
  uint64_t checksum = 0;
  // The match's own checksum of that image (BtlState_MatchChecksum: what
  // its replay played back sums to), taken only on a frame that may end
  // the match (0 on the others).
  uint64_t match_checksum = 0;
};

// The facts of the last 128 saved frames, taken as each is saved (a
// rollback takes them again).
class ConfirmedFrames {
 public:
  void Clear();
  void Note(int32_t frame);
  // Frames from this one on (0: none) take their match checksum too, as a
  // frame whose match is over does.
  void SetCutFrame(int32_t frame) { cut_frame_ = frame; }
  // The facts of `frame`, or of the frame that last took its slot.
  const ConfirmedFrameFacts& At(int64_t frame) const;

 private:
  std::array<ConfirmedFrameFacts, 128> facts_{};
  std::vector<uint8_t> image_;
  int32_t cut_frame_ = 0;
};

// The last state both players' inputs decide: confirmed here, and no later
// than the last frame a player who left sent.
int64_t LinkedBattleAgreedFrame();

// What the rollback session of a linked battle starts with.
struct LinkedBattleStart {
  storefront::Client* client = nullptr;
  int32_t side = 0;
  uint64_t peer = 0;
  std::vector<uint64_t> digests;
  // The sides this machine gives to the computer (its own only).
  int32_t cpu_sides = 0;
  // Where a desync's states are written, and this side's name in them.
  std::string sync_log_tag;
  std::function<uint32_t()> random;
  ConfirmedFrames* frames = nullptr;
  // The battle plays by the online rules while the session runs (no
  // pause: a pause would hold one machine's battle alone).
  bool online_rules = false;
};
// The session options of a linked battle (the --netplay runs' too).
battle::NetBattleStartOptions LinkedBattleStartOptions(const LinkedBattleStart& start);
// The peer-to-peer session of the two players, through the client's
// packets: false when it does not start.
bool StartLinkedBattleSession(const LinkedBattleStart& start);

}  // namespace app
