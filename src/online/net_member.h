// Public header of src/online (namespace online): the network member
// records, what the online session knows of each player in it (the name the
// storefront gives, the card's title, parts and info lines, the ratings and
// match counts per character). The side profiles of an online match are
// filled from them instead of from a file (save/player_result.h).
//
// The lobby keeps the records; the shell hands its source in at start-up.
// With none handed in, no network state is up, no session runs and no
// record is kept, so every profile loads from its file. Game thread only.
#pragma once

#include <cstdint>
#include <string>

namespace online {

struct NetMemberRecord {
  static constexpr int32_t kCharas = 40;
  std::string persona_name;
  std::string title;
  int32_t ratings[kCharas] = {};
  // Matches and wins of each character against each opponent.
  uint16_t battles[kCharas][kCharas] = {};
  uint16_t wins[kCharas][kCharas] = {};
  // Frame, panel, character picture, plate base.
  int32_t part_ids[4] = {-1, -1, -1, -1};
  int32_t info_kinds[3] = {};
  int32_t info_values[3][3] = {};
};

class NetMemberSource {
 public:
  virtual ~NetMemberSource() = default;
  // The lobby's network state: 1 matchmaking (its ratings count), 2 a
  // room's player match (no ratings), 0 none.
  virtual int32_t NetworkState() = 0;
  // How the player entered matchmaking: 1 ranked, 2 casual; 0 none.
  virtual int32_t NetworkEntryKind() = 0;
  // A network session is up (with or without a battle running).
  virtual bool SessionActive() = 0;
  // The record of the player on `side` of the running network battle;
  // false when there is none.
  virtual bool Member(int32_t side, NetMemberRecord* out) = 0;
  // This machine's own record; false when there is none.
  virtual bool LocalMember(NetMemberRecord* out) = 0;
};

// Null: none (the answers above for no session: state 0, entry kind 0).
void SetNetMemberSource(NetMemberSource* source);
NetMemberSource& NetMembers();

}  // namespace online
