// Public header of src/app (namespace app): a --lobby battle run's online
// match, through the game's own online match flow.
//
// Once the run's battle exists, it goes online through the online mode flow
// (sign-in, the network services with their receive thread, the cloud
// counters and the player's data read), meets the other side in the tagged
// lobby, and links with it through the network session: the set-up
// exchange (each side's seed and its battle's set-up digests: one that
// differs ends the match before the first frame), the start agreement and
// the match-start record. The rollback battle follows; at its end the END
// exchange and the uploads, then the flow's stop. Each wait ticks the flow
// and the session at the frame's rate on the game thread, as the lobby
// meeting waits (a headless run has no screen to keep moving), and each
// says on stdout or stderr how it went.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace storefront {
class Client;
}

namespace app {

// What a --lobby run's lines start with.
inline constexpr const char* kLobbyRunPrefix = "--lobby";

// A --lobby tag's number, which its lobby carries as a room search
// attribute for the other side's numerical filter: a 31-bit FNV-1a of the
// tag's bytes.
inline int32_t LobbyTagNumber(const std::string& tag) {
  uint32_t h = 2166136261u;
  for (const char c : tag) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return static_cast<int32_t>(h & 0x7FFFFFFFu);
}

// Signs in and starts online play: true once the flow is online.
bool LobbyMatch_GoOnline(storefront::Client& client);
// The own record as loaded, on one stdout line: its class and points, its
// overall rating and rank matches, and each fighter's rating and games.
void LobbyMatch_SayRecord();

enum class LobbyLink {
  kInSession,
  kLost,           // refused, unanswered or timed out (the session's reason)
  kSetUpDiffers,   // the two battles are set up otherwise
};
// Links with peer (side 0 waits for it, side 1 joins it) for a rank match
// (rank) or a casual one, and agrees on the start; digests are the battle
// set-up's parts (at most 7; none: the network menu's set-up, its pick
// beside the shared parts). On kSetUpDiffers, *differs has a bit for each
// part that differs.
LobbyLink LobbyMatch_Link(storefront::Client& client, uint64_t peer, int32_t side, bool rank,
                          const std::vector<uint64_t>& digests, int32_t* differs);
// The battle starts: the standing takes the side the session decided and
// the match's kind (rank or casual; rated when both records allow it, said
// on stdout); an END request of the other side is answered "not yet" until
// the battle ends. Each line the match says starts with `who` (the run's
// "--lobby", the running menus' "online battle").
void LobbyMatch_BeginBattle(bool rank, const char* who = kLobbyRunPrefix);
// The match is over (winner 0, 1, or -1 for none; chara the two fighters'
// character-table indices): the result goes into both players' standing
// and the own record's local copy, then the END exchange and the uploads
// (a rank match's boards too), said on stdout.
void LobbyMatch_End(storefront::Client& client, int32_t winner, const int32_t chara[2]);
// Its two halves for a battle whose frames go on meanwhile (the network
// menu's): the result recorded and the END exchange begun, which the
// frame's session step carries on; then what it came to, said.
void LobbyMatch_RecordEnd(storefront::Client& client, int32_t winner, const int32_t chara[2],
                          const char* who = kLobbyRunPrefix);
void LobbyMatch_SayEnd(const char* who = kLobbyRunPrefix);
// Online play stops.
void LobbyMatch_GoOffline(storefront::Client& client);

// The set-up words a battle's digests travel in: each part's 64-bit digest
// as two words, high first, then the part count; the parts of two word sets
// that differ, a bit each.
void LobbyMatch_SetUpWords(const std::vector<uint64_t>& digests, uint32_t words[15]);
int32_t LobbyMatch_SetUpDifference(const uint32_t local[15], const uint32_t peer[15]);

}  // namespace app
