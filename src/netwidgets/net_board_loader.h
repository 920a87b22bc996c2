// The network menus' player cards (namespace netwidgets): the card table of
// 288 cards by id, the holders screens keep their own cards in, and the card
// loader that prepares a card's part pictures on a worker thread.
//
// A screen fills a card, asks for its pictures and draws it once its state
// word reads 3 (a stand-by card until then). A card whose pictures are all
// in the part caches is ready at once; any other goes to the loader: the
// game thread appends requests to the pending list, the per-frame step
// hands them to the worker's queue (under the loader's mutex), and the
// worker prepares each one. State words: 0 none, 1 queued, 2 taken by the
// worker, 3 ready. While a word reads 1 or 2 the game thread neither fills,
// releases nor draws that card; the words are atomics, so a 3 read on the
// game thread also publishes the pictures the worker made.
//
// Everything here belongs to one `NetworkBoardTable`, which the network
// menu owns; its loader thread is joined before the cards it writes go.
// The cards themselves are the game's player cards, which sit above this
// kit: the table and the holders reach them through `NetBoardCard`, and
// the network menu hands in the maker of its cards.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "gfx/dx_texture.h"
#include "scene/scene_loader.h"

namespace netwidgets {

class NetPictureSource;

inline constexpr int32_t kBoardItemCount = 288;
// An id slot of the prepare lists that holds no card.
inline constexpr int32_t kBoardEmptyId = 288;
inline constexpr int32_t kBoardListIdSlots = 256;
inline constexpr int32_t kBoardListHolderSlots = 64;
inline constexpr int32_t kProfilePictureCount = 39;

// Card states.
enum BoardState : int32_t { kBoardNone = 0, kBoardQueued = 1, kBoardTaken = 2, kBoardReady = 3 };
using BoardStateWord = std::atomic<int32_t>;

// What the loader and the table do with a card (the game's player card
// behind it). PrepareTextures and ReleaseTextures run on the loader's
// worker while the card's state word reads 2, everything else on the game
// thread.
class NetBoardCard {
 public:
  virtual ~NetBoardCard() = default;
  // Ids, values, texts cleared; pictures kept.
  virtual void Clear() = 0;
  // True when every part picture resolved (`cache_only`: from the part
  // caches alone).
  virtual bool PrepareTextures(bool cache_only) = 0;
  virtual void ReleaseTextures(bool clear_ids) = 0;
  virtual void SetKind(int32_t kind) = 0;
  virtual int32_t Kind() const = 0;
  virtual void SetPart(int32_t slot, int32_t id) = 0;
  virtual int32_t Part(int32_t slot) const = 0;
  virtual void SetName(const std::string& name) = 0;
  virtual void SetInfo(int32_t line, int32_t kind, int32_t a, int32_t b, int32_t c) = 0;
  // The two text lines under the name (empty: none).
  virtual void SetLines(const std::string& second, const std::string& third) = 0;
  virtual void Draw(int32_t x, int32_t y, int32_t layer, int32_t alpha) = 0;
  // The width of its character picture; 0 without one.
  virtual int32_t PictureWidth() const = 0;
};
using NetBoardCardMaker = std::function<std::unique_ptr<NetBoardCard>()>;
inline constexpr int32_t kBoardCardParts = 4;

// True while the thread runs: false once it has ended, or with no thread.
bool IsResourceThreadBusy(const scene::CSceneResourceThread* thread);

// What a holder's card shows besides the card's own fields: the network
// icon pair, the storefront user id with its warning byte, four values
// and the card's mode (1 or 2; 0 before a fill).
struct HolderCardFields {
  int32_t iconKind = 0, iconVariant = -1;
  uint64_t userId = 0;
  uint8_t warning = 0;
  int32_t value1 = 0, value2 = 0, value3 = 0, value4 = 0;
  int32_t mode = 0;
};

// A screen's own card with its state word.
struct PlayerBoardHolder {
  explicit PlayerBoardHolder(std::unique_ptr<NetBoardCard> made) : card(std::move(made)) { card->Clear(); }
  // The card lets go of what it loaded (its part ids cleared).
  ~PlayerBoardHolder() { card->ReleaseTextures(true); }
  PlayerBoardHolder(const PlayerBoardHolder&) = delete;
  PlayerBoardHolder& operator=(const PlayerBoardHolder&) = delete;

  BoardStateWord state{kBoardNone};
  const std::unique_ptr<NetBoardCard> card;
  HolderCardFields fields;
};
struct PlayerBoardHolderPair {
  explicit PlayerBoardHolderPair(const NetBoardCardMaker& make) : first(make()), second(make()) {}
  PlayerBoardHolder first;
  PlayerBoardHolder second;
};

// Kind 0: a holder (its own state word); kind 1: a card with a separate
// state word (the card table's).
struct PlayerBoardRequest {
  int32_t kind = 0;
  PlayerBoardHolder* holder = nullptr;
  NetBoardCard* card = nullptr;
  BoardStateWord* state = nullptr;

  BoardStateWord* StateWord() const { return kind == 0 ? (holder ? &holder->state : nullptr) : state; }
};
void SetRequestState(const PlayerBoardRequest& request, int32_t value);
// 0 when the request has no state word.
int32_t GetRequestState(const PlayerBoardRequest& request);
// What the worker does for one request, on the calling thread (a kind 1
// request's state word is left alone).
void ProcessRequestNow(const PlayerBoardRequest& request);

// Holders (game thread; never on a holder in state 1 or 2).
// A ready holder's pictures freed, state 0.
void ReleaseHolderCard(PlayerBoardHolder& holder);
// A ready card released first; true and state 3 when the pictures resolved.
bool PrepareHolderCard(PlayerBoardHolder& holder, bool cache_only);
// The card drawn at (x, y) with the alpha and layer stored into it.
void DrawHolderCard(PlayerBoardHolder& holder, int32_t x, int32_t y, int32_t alpha, int32_t layer);
// The first card when the first holder is ready, else the second.
void DrawHolderCard(PlayerBoardHolderPair& pair, int32_t x, int32_t y, int32_t alpha, int32_t layer);
// The width of the card's character picture; 0 without one.
int32_t GetHolderPictureWidth(const PlayerBoardHolder& holder);
int32_t GetHolderPictureWidth(const PlayerBoardHolderPair& pair);
void ClearHolderPair(PlayerBoardHolderPair& pair);
// The first released when ready and, unless `keep_second`, the second.
void ReleaseHolderPair(PlayerBoardHolderPair& pair, bool keep_second);

// A match member's card as the matching screens receive it, in either
// layout: the matchmaking one (filled as kind 9) and the room one (kind
// 11, which has no value 1 and no value 3).
struct MatchMemberCardRecord {
  struct Line {
    uint8_t kind = 0;
    int32_t values[3] = {};
  };
  int32_t parts[kBoardCardParts] = {};
  Line lines[3];
  std::string name;
  int32_t iconKind = 0, iconVariant = -1;
  uint64_t userId = 0;
  uint8_t warning = 0;
  int32_t value1 = 0, value2 = 0, value3 = 0, value4 = 0;
  // Clear: a rating line (kind 1) shows no third value.
  uint8_t ratingShown = 0;
  // Set: the card's mode is 1; clear: 2, and the fourth value is the
  // matching screen's shared value.
  uint8_t modeFlag = 0;
};
// The holder's card filled from a record (a ready card released first),
// its pictures not asked for: callers follow with `RequestHolderCard`.
// `shared_value` (null: none kept) takes the fourth value of a mode-2
// card. False, and nothing changed, while the loader holds the card.
bool FillCardKind9(PlayerBoardHolder& holder, const MatchMemberCardRecord& record, int32_t* shared_value);
bool FillCardKind11(PlayerBoardHolder& holder, const MatchMemberCardRecord& record, int32_t* shared_value);
// The two partial fills: the icon pair and value 2 (value 3 then
// 2147483647), or the icon pair and values 1 to 3.
void FillCardIconsAndValue2(PlayerBoardHolder& holder, const MatchMemberCardRecord& record);
void FillCardIconsAndValues(PlayerBoardHolder& holder, const MatchMemberCardRecord& record);

// Cards of the table that the resource load prepares once and the request
// path never touches: 4..7, 120..222, 249..274 and 277..287.
bool IsPreloadedBoardItem(int32_t id);
// The screens' request stage of a step: 1 for 2, 2 for 3, 0 otherwise.
int32_t BoardRequestStage(int32_t n);

// The card loader.
class CNetworkMenuPlayerBoardLoader {
 public:
  enum State : int32_t { kIdle = 0, kSubmitting = 1, kWaiting = 2, kDone = 3, kFinished = 4 };

  CNetworkMenuPlayerBoardLoader() = default;
  // The worker ends before the queue and the cards it prepares go.
  ~CNetworkMenuPlayerBoardLoader() { Shutdown(); }
  CNetworkMenuPlayerBoardLoader(const CNetworkMenuPlayerBoardLoader&) = delete;
  CNetworkMenuPlayerBoardLoader& operator=(const CNetworkMenuPlayerBoardLoader&) = delete;

  // The pending list (game thread; no check of the state word here).
  void AddHolderRequest(PlayerBoardHolder* holder);
  void AddCardRequest(NetBoardCard* card, BoardStateWord* state);
  // A ready holder released first; ready at once from the caches, else
  // a request for the worker.
  void RequestHolderCard(PlayerBoardHolder& holder);
  size_t PendingCount() const { return pending_.size(); }

  void ReleasePending();
  void Start();
  void Reset();
  void ResetKeep();
  void Finish() { finishRequest_ = true; }
  bool FinishRequested() const { return finishRequest_; }
  void SetState(int32_t state) { state_ = state; }
  int32_t GetState() const { return state_; }
  // Waits for the worker and forgets what it had queued.
  void Shutdown();

  // The pending requests to the worker's queue (those already queued,
  // taken or ready are skipped); the worker started when it is not
  // running and has work.
  void Submit();
  // The worker has ended: state 3.
  void Poll();
  // One step a frame; true while busy (states 1 to 3).
  bool Step();

  // The worker and its queue.
  class CLoadThread final : public scene::CSceneResourceThread {
   public:
    CLoadThread() = default;
    ~CLoadThread() override { Join(); }
    // Under the mutex: skipped when its word reads 1 to 3, else the word
    // becomes 1 and the request is queued.
    void Queue(const PlayerBoardRequest& request);
    // Queued without the test.
    void Push(const PlayerBoardRequest& request);
    size_t Count() const;
    // Started again when not running and the queue has work.
    void Kick();
    // Forgets what is queued (the thread must have ended).
    void Clear();
    bool Finished() const { return finished_.load(std::memory_order_acquire); }

   protected:
    int32_t Run() override;

   private:
    mutable std::mutex lock_;
    std::vector<PlayerBoardRequest> queue_;
    std::atomic<bool> finished_{false};
  };
  CLoadThread& Thread() { return thread_; }
  const CLoadThread& Thread() const { return thread_; }

 private:
  int32_t state_ = kIdle;
  bool finishRequest_ = false;
  std::vector<PlayerBoardRequest> pending_;
  CLoadThread thread_;
};

// The ids and holders the resource load prepares in one go.
struct BoardPrepareLists {
  std::array<int32_t, kBoardListIdSlots> ids;
  int32_t idCount = 0;
  std::array<PlayerBoardHolder*, kBoardListHolderSlots> holders{};
  int32_t holderCount = 0;

  BoardPrepareLists() { Clear(); }
  // Ignored once the list is full.
  void AddId(int32_t id);
  void AddHolder(PlayerBoardHolder* holder);
  void Clear();
};

// A card of the table: the card, its state word and the network fields
// the card itself does not keep.
struct NetBoardItem {
  std::unique_ptr<NetBoardCard> card;
  BoardStateWord state{kBoardNone};
  int32_t value1 = 0, value2 = 0, value3 = 0;
  uint8_t warning = 0;
  // 1 the player's own card, 2 another player's.
  int32_t ownCard = 0;
  uint8_t dimmed = 0;
  uint64_t userId = 0;
  int32_t iconKind = 0, iconVariant = -1;
  std::string name;
  int32_t x = 0, y = 0, layer = 100, alpha = 255;
};

// The network menus' card table.
class NetworkBoardTable {
 public:
  enum Status : int32_t { kNotOpened = 0, kOpen = 1, kClosed = 2 };

  explicit NetworkBoardTable(const NetBoardCardMaker& make);
  // The loader (its worker) goes first: it is the last member.
  ~NetworkBoardTable();
  NetworkBoardTable(const NetworkBoardTable&) = delete;
  NetworkBoardTable& operator=(const NetworkBoardTable&) = delete;

  // Menu start: open, every state word 0, the loader submitting, the
  // prepare lists cleared.
  void ResetPlayerBoardRequests();
  // Every preloaded id (ascending) gets its kind and is listed.
  void QueuePlayerBoardPreloads();
  // A request card (not preloaded, below 288): ready at once from the
  // caches, else a request for the loader.
  void QueuePlayerBoardTexture(int32_t id);
  // One step a frame: 0 on the call that closed the table.
  int32_t SubmitPlayerBoardRequests();
  void FinishPlayerBoardRequests() { loader_.Finish(); }
  bool IsBoardTableClosed() const { return status_ == kClosed; }
  bool IsBoardLoaderThreadBusy() const { return IsResourceThreadBusy(&loader_.Thread()); }
  int32_t GetStatus() const { return status_; }

  // The resource load's card step: the listed ids and holders released
  // and prepared (ids on this thread, not from the caches only).
  void PrepareListedBoards();
  void ReleaseListedBoards();
  void PrepareBoardItem(int32_t id);
  // Busy (true, nothing changed) while the loader steps; else every card
  // released with its ids cleared and the table closed.
  bool ResetBoardItems();

  // By id; ids of 288 and above are ignored.
  void ReleaseBoardItem(int32_t id);
  void DrawBoardItem(int32_t id);
  void ClearBoardItem(int32_t id);
  bool IsBoardItemIdle(int32_t id) const;
  bool IsBoardItemReady(int32_t id) const;
  bool BoardItemPartsDiffer(const int32_t parts[4], int32_t id) const;
  // Preloaded ids: 120..221 and 249..274 kind 6, 277 and 278 kind 17 with
  // no parts; the rest keep theirs.
  void SetPreloadedItemKind(int32_t id);

  // Field setters (ids above 287 change nothing).
  void SetBoardItemKind(int32_t kind, int32_t id);
  void SetBoardItemValue1(int32_t value, int32_t id);
  void SetBoardItemValue2(int32_t value, int32_t id);
  void SetBoardItemValue3(int32_t value, int32_t id);
  void SetBoardItemWarning(uint8_t value, int32_t id);
  // At most 63 characters kept; null changes nothing.
  void SetBoardItemName(int32_t id, const char* text);
  void SetBoardItemInfoLine(int32_t line, int32_t kind, int32_t a, int32_t b, int32_t c, int32_t id);
  void SetBoardItemPartId(int32_t slot, int32_t value, int32_t id);
  void SetBoardItemPosition(int32_t x, int32_t y, int32_t id);
  void SetBoardItemLayer(int32_t layer, int32_t id);
  void SetBoardItemAlpha(int32_t alpha, int32_t id);
  void SetBoardItemOwnCard(bool own, int32_t id);
  void ClearBoardItemDimmed(int32_t id);
  void SetBoardItemIcon(int32_t kind, int32_t variant, int32_t id);
  void SetBoardItemUserId(const uint64_t* user, uint8_t warning, int32_t id);
  void SetBoardItemUserId(const uint64_t* user, int32_t id);

  NetBoardItem& Item(int32_t id) { return items_[Index(id)]; }
  const NetBoardItem& Item(int32_t id) const { return items_[Index(id)]; }
  BoardPrepareLists& Lists() { return lists_; }
  CNetworkMenuPlayerBoardLoader& Loader() { return loader_; }

 private:
  static size_t Index(int32_t id) { return static_cast<size_t>(id < 0 || id >= kBoardItemCount ? 0 : id); }
  static bool Valid(int32_t id) { return id >= 0 && id < kBoardItemCount; }

  std::vector<NetBoardItem> items_;
  int32_t status_ = kNotOpened;
  BoardPrepareLists lists_;
  // Last: destroyed (its worker joined) before the cards it writes.
  CNetworkMenuPlayerBoardLoader loader_;
};

// The character pictures of the player information screens.
struct ProfilePicture {
  int32_t loaded = 0;
  gfx::DxTexHandle texture = nullptr;
};
class ProfilePictureSet {
 public:
  explicit ProfilePictureSet(NetPictureSource& pictures) : pictures_(pictures) {}
  ~ProfilePictureSet() { ReleaseAll(); }
  ProfilePictureSet(const ProfilePictureSet&) = delete;
  ProfilePictureSet& operator=(const ProfilePictureSet&) = delete;

  // Pictures 0..38; an entry whose file is missing stays unloaded (the
  // missing ones are named in one line) while the set becomes loaded.
  void LoadAll();
  void ReleaseAll();
  bool Loaded() const { return loaded_ != 0; }
  // Null for an index out of range or an entry without its picture.
  const ProfilePicture* Entry(int32_t index) const;

 private:
  NetPictureSource& pictures_;
  int32_t loaded_ = 0;
  std::array<ProfilePicture, kProfilePictureCount> entries_{};
};

}  // namespace netwidgets
