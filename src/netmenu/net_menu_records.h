// Public header of src/netmenu (namespace netmenu): the small records the
// network menus share: the date record room details carry, the
// requested-kind trackers of the menu's pictures, the exit record the menu
// leaves through, and the plain rules around them (the music volume a
// battle starts with, the ratio warning of the room chips, the date text of
// the boards).
//
// Plain values with explicit resets; no thread of their own.
#pragma once

#include <cstdint>
#include <string>

namespace netmenu {

// A date and time as room details and room messages carry it.
struct NetDateRecord {
  uint8_t valid = 0;
  int16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;

  void Set(int16_t y, int16_t mo, int16_t d, int16_t h, int16_t mi, int16_t s);
  // From six date fields another record holds (year first).
  void SetFromFields(const int16_t fields[6]);
  void CopyFrom(const NetDateRecord& other);
  void Clear() { *this = NetDateRecord{}; }
};

// A kind shown now with a pending request: a screen asks, the owner of the
// picture applies the request once it is ready to switch and draws the
// current kind until then.
class NetMenuKindRequest {
 public:
  explicit NetMenuKindRequest(int32_t reset_value) : reset_value_(reset_value) { Reset(); }
  void SetNow(int32_t kind);
  // A request for the kind already shown changes nothing: a pending
  // request for another kind stays pending.
  void Request(int32_t kind);
  int32_t Apply();
  void Reset();
  int32_t current() const { return current_; }
  int32_t requested() const { return requested_; }
  bool changed() const { return changed_ != 0; }

 private:
  int32_t reset_value_;
  int32_t current_ = 0;
  int32_t requested_ = 0;
  uint8_t changed_ = 0;
};

// The two trackers of the menu screens.
inline constexpr int32_t kBackgroundKindReset = 1;
inline constexpr int32_t kIllustrationKindReset = -1;

// Exit kinds of the network menu.
enum : int32_t {
  kExitNone = 0,
  kExitWaitBattle = 1,       // a CPU battle while waiting for a match, through character select
  kExitMatchBattle = 4,      // the battle of a casual or rank match
  kExitCharaSelect = 5,      // character select (7: the side music reset first)
  kExitRematch = 6,
  kExitCharaSelectReset = 7,
  kExitSelectionBattle = 8,  // a battle from the current network selection
  kExitRoomBattle = 9,
  kExitReplay = 10,
  kExitRoomReentry = 11,
  kExitRoomReentry2 = 12,
  kExitTitle = 13,
};

// The data of a match battle (exit 4) of a direct match: both players
// pick their fighters together on one character select before it.
inline constexpr int32_t kMatchBattleSharedSelect = 1;
// The lobby screen's result for a direct match that was made (its exit is
// that match battle).
inline constexpr int32_t kLobbyResultDirectBattle = 12;
// The data of a wait battle (exit 1) that is the training the lobby's
// search goes on under; 0 is the CPU battle through the select.
inline constexpr int32_t kWaitBattleTraining = 1;
// The data of a selection battle (exit 8) that is the battle a player-match
// room hands over (its fighters the room screen's picks).
inline constexpr int32_t kSelectionRoomBattle = 1;

// Where the menu goes when it leaves. Executing it does not clear it.
struct NetworkMenuExitRequest {
  int32_t kind = kExitNone;
  int32_t data = 0;    // kind 10: the replay to play
  int32_t valueA = 0;  // kind 9: 1 when the member role is 2
  int32_t valueB = 0;  // kind 9 with role 2: the member table's host flag
  uint8_t valueC = 0;  // kind 1 from the room process

  static NetworkMenuExitRequest Of(int32_t kind, int32_t data = 0, int32_t a = 0, int32_t b = 0, uint8_t c = 0) {
    NetworkMenuExitRequest e;
    e.kind = kind;
    e.data = data;
    e.valueA = a;
    e.valueB = b;
    e.valueC = c;
    return e;
  }
  void Clear() { *this = NetworkMenuExitRequest{}; }
};

// The music volume a battle or character select starts with, in option
// units (0 .. 10000): trunc(master / 100 x music) x 100, then the fade
// percentage when it is not 100.
int32_t NetworkExitMusicVolume(int32_t master_percent, int32_t music_percent, int32_t fade_percent);

// "%04d/%02d/%02d %02d:%02d:%02d" of a time in seconds since 1970 in local
// time; an empty text for 0.
std::string FormatNetDateTime(int64_t time);

// The room chips' warning: of a player's two counters (first X, second Y),
// false when X is 0; else X >= 20 while Y is below 100, else X >= 2 x (Y /
// 10) with integer division.
bool IsOverRatio(uint64_t x, uint64_t y);

}  // namespace netmenu
