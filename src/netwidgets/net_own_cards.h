// The player's own card beside the network menus (namespace netwidgets):
// four layouts (cards 0..3 of the card table, with stand-by cards 4..7 of
// the same kinds drawn while a card's pictures are not ready), filled from
// the player's online record, and the switcher that slides one layout out
// and the next in as the menu selection changes. Game thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "netwidgets/movers.h"
#include "netwidgets/net_board_loader.h"

namespace netwidgets {

inline constexpr int32_t kOwnCardLayouts = 4;
inline constexpr int32_t kOwnCardCharacters = 41;
// The per-character entry that sums every character.
inline constexpr int32_t kOwnCardAllCharacters = 39;

// What the own cards read of the player's online record.
struct OwnPlayerCardData {
  int64_t abandonedCount = 0;
  int64_t matchCount = 0;
  uint64_t userId = 0;
  std::array<int32_t, 4> parts{};
  std::array<uint8_t, 3> infoKinds{};
  std::array<std::array<int32_t, 3>, 3> infoValues{};
  std::string name;
  int32_t iconKind = 0, iconVariant = -1;
  struct Character {
    int32_t points = 0;
    int32_t counter1 = 0, counter2 = 0;
    int32_t rating = -1;
    int32_t valueA = 0;
    int32_t valueB = 0;
  };
  std::array<Character, kOwnCardCharacters> characters{};
  bool characterSelected = false;
  int32_t selectedCharacter = 0;
};

// 1 when the player leaves too many matches: with 100 matches or more,
// abandoning at least 2 x (matches / 10); below that, at least 20.
uint8_t OwnCardWarning(int64_t abandoned, int64_t matches);
// Cards 0..3 filled (kinds 8, 9, 10, 12) and their pictures asked for;
// cards 4..7 take the same kinds.
void RefreshOwnPlayerCards(NetworkBoardTable& table, const OwnPlayerCardData& data);
// The slot a menu selection shows: 0 -> 3, 1 -> 1, 2 -> 2, else 0.
int32_t OwnCardSlotOf(int32_t selection);

struct CardSwitchSlot {
  enum State : int32_t { kIdle = 0, kSlidingIn = 1, kShown = 2, kSlidingOut = 3, kHidden = 4 };
  int32_t state = kIdle;
  int32_t cardId = 0;
  int32_t standbyId = 4;
  int32_t x = 0, y = 0;
  uint8_t leave = 0;
  uint8_t switchLeave = 0;
  CPowPosMover xMover;
  CPowPosMover alphaMover;
};

class CPlayerBoardSwitcher {
 public:
  enum State : int32_t { kIdle = 0, kSlidingIn = 1, kShown = 2, kSwitching = 3, kClosed = 4 };
  static constexpr int32_t kX = 755, kY = 415;
  static constexpr int32_t kSlideFrames = 7, kSlideDistance = 100;

  explicit CPlayerBoardSwitcher(NetworkBoardTable& table) : table_(table) { Reset(); }
  ~CPlayerBoardSwitcher() { Init(); }
  CPlayerBoardSwitcher(const CPlayerBoardSwitcher&) = delete;
  CPlayerBoardSwitcher& operator=(const CPlayerBoardSwitcher&) = delete;

  void Init();
  void Reset();
  void Start(int32_t selection);
  // The slot of the selection; a request only when it is another slot.
  int32_t RequestLayout(int32_t selection);
  void RequestClose() { closeRequested_ = 1; }
  void Update();
  void Draw(int32_t layer);
  void DrawIfShown(int32_t layer);

  int32_t GetState() const { return state_; }
  int32_t CurrentSlot() const { return current_; }
  const CardSwitchSlot& Slot(int32_t i) const { return slots_[static_cast<size_t>(i & 3)]; }

 private:
  void StartSlot(int32_t slot);
  void UpdateSlots();
  void DrawSlot(CardSwitchSlot& slot, int32_t layer);

  NetworkBoardTable& table_;
  int32_t state_ = kIdle;
  int32_t current_ = -1;
  std::array<CardSwitchSlot, kOwnCardLayouts> slots_{};
  int32_t next_ = -1;
  uint8_t switchRequested_ = 0;
  int32_t previous_ = -1;
  uint8_t closeRequested_ = 0;
  int32_t x_ = 0, y_ = 0;
};

// The own card as it follows a menu's selection: started on a selection
// with the player's record, it lays the card out for each new selection
// the owner sets, and slides it away when closed (staying closed until
// cleared). The owning menu steps and draws it once a frame.
class CPlayerBoardFollower {
 public:
  enum State : int32_t { kIdle = 0, kFollowing = 1, kClosing = 2 };

  explicit CPlayerBoardFollower(NetworkBoardTable& table) : table_(table), switcher_(table) { Clear(); }

  // The switcher started on the selection's layout and the cards filled.
  void Start(int32_t selection, const OwnPlayerCardData& data);
  void SetSelection(int32_t selection) { selection_ = selection; }
  // One frame: a new selection asks for its layout; the switcher steps.
  void FollowSelection();
  void Draw(int32_t layer);
  void Close();
  void Clear();

  int32_t GetState() const { return state_; }
  bool Started() const { return started_; }
  const CPlayerBoardSwitcher& Switcher() const { return switcher_; }

 private:
  NetworkBoardTable& table_;
  CPlayerBoardSwitcher switcher_;
  int32_t state_ = kIdle;
  int32_t selection_ = 0;
  int32_t lastSeen_ = 0;
  bool started_ = false;
};

}  // namespace netwidgets
