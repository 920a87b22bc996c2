/*
 * Prepares the textures of player board cards, on a worker thread where the cache cannot supply
 * them, and keeps the table of cards that the network menu draws. Requests gather in the loader's
 * pending list, Submit moves them to CLoadThread's queue, and the worker prepares each card and
 * marks it ready. The threads tell each other how far a card is through its atomic state word:
 * none, queued, taken or ready. Start opens a round, and Step is called until it returns false
 * before the table releases all its cards. Preloaded items go through the prepare lists instead,
 * on the calling thread, as do the profile pictures in their own set.
 */
#include "netwidgets/net_board_loader.h"

#include <cstdio>
#include <cstring>

#include "netwidgets/net_picture_source.h"

namespace netwidgets {

bool IsResourceThreadBusy(const scene::CSceneResourceThread* thread) {
  return thread != nullptr && thread->IsRunning();
}

// The release store pairs with the acquire load in GetRequestState: a thread that sees kBoardReady
// also sees the textures prepared before it. A request without a state word is skipped here and
// reads as 0 there.
void SetRequestState(const PlayerBoardRequest& request, int32_t value) {
  if (BoardStateWord* word = request.StateWord()) word->store(value, std::memory_order_release);
}

int32_t GetRequestState(const PlayerBoardRequest& request) {
  const BoardStateWord* word = request.StateWord();
  return word ? word->load(std::memory_order_acquire) : 0;
}

namespace {

// A ready card counts as in flight too, so Queue drops a request for it; it has to be released
// before it can be loaded again.
bool InFlight(int32_t state) { return state == kBoardQueued || state == kBoardTaken || state == kBoardReady; }

bool IsReady(const PlayerBoardHolder& holder) { return holder.state.load(std::memory_order_acquire) == kBoardReady; }

}  // namespace

// Does a request's work on the calling thread, without the queue. A card request changes no state
// word here; a holder request goes through PrepareHolderCard, which sets the holder's own.
void ProcessRequestNow(const PlayerBoardRequest& request) {
  if (request.kind == 1) {
    if (request.card == nullptr) return;
    request.card->ReleaseTextures(false);
    request.card->PrepareTextures(false);
  } else if (request.kind == 0 && request.holder != nullptr) {
    PrepareHolderCard(*request.holder, false);
  }
}

void ReleaseHolderCard(PlayerBoardHolder& holder) {
  // A queued or taken holder is left alone, because the worker still has its card to prepare.
  if (!IsReady(holder)) return;
  holder.card->ReleaseTextures(false);
  holder.state.store(kBoardNone, std::memory_order_release);
}

bool PrepareHolderCard(PlayerBoardHolder& holder, bool cache_only) {
  ReleaseHolderCard(holder);
  // On failure the word is not set: a holder that was ready is by now at kBoardNone and can be
  // requested again.
  if (!holder.card->PrepareTextures(cache_only)) return false;
  holder.state.store(kBoardReady, std::memory_order_release);
  return true;
}

namespace {

// The largest int32_t, stored in value3 by the room layout and by FillCardIconsAndValue2 in place
// of the record's value.
constexpr int32_t kNoValue3 = 2147483647;

// Rebuilds a holder's card from a member record for kinds 9 and 11. It loads no textures: after a
// true return the card still needs a request or PrepareHolderCard.
bool FillMemberCard(PlayerBoardHolder& holder, const MatchMemberCardRecord& record, int32_t kind,
                    int32_t* shared_value) {
  const int32_t word = holder.state.load(std::memory_order_acquire);
  // The worker may be using this card, so it must not change now; false says that nothing was
  // filled.
  if (word == kBoardQueued || word == kBoardTaken) return false;
  ReleaseHolderCard(holder);
  NetBoardCard& card = *holder.card;
  card.Clear();
  card.SetKind(kind);
  for (int32_t i = 0; i < kBoardCardParts; ++i) card.SetPart(i, record.parts[i]);
  const bool room = kind == 11;
  for (int32_t i = 0; i < 3; ++i) {
    const MatchMemberCardRecord::Line& line = record.lines[i];
    // A rating the player keeps hidden shows without its third value (the
    // room layout has no such rule).
    const bool hidden = !room && line.kind == 1 && record.ratingShown == 0;
    card.SetInfo(i, line.kind, line.values[0], line.values[1], hidden ? 0 : line.values[2]);
  }
  card.SetName(record.name);
  HolderCardFields& f = holder.fields;
  // Starting from the defaults keeps nothing of an earlier member. The room layout depends on this
  // for value1, which it does not set.
  f = HolderCardFields{};
  f.iconKind = record.iconKind;
  f.iconVariant = record.iconVariant;
  f.userId = record.userId;
  f.warning = record.warning;
  f.value2 = record.value2;
  f.value3 = room ? kNoValue3 : record.value3;
  if (!room) f.value1 = record.value1;
  f.value4 = record.value4;
  f.mode = record.modeFlag != 0 ? 1 : 2;
  // Only a record with modeFlag 0 passes its value4 on; otherwise the caller's value stays
  // unchanged.
  if (f.mode == 2 && shared_value != nullptr) *shared_value = record.value4;
  return true;
}

}  // namespace

bool FillCardKind9(PlayerBoardHolder& holder, const MatchMemberCardRecord& record, int32_t* shared_value) {
  return FillMemberCard(holder, record, 9, shared_value);
}

bool FillCardKind11(PlayerBoardHolder& holder, const MatchMemberCardRecord& record, int32_t* shared_value) {
  return FillMemberCard(holder, record, 11, shared_value);
}

// Changes only the fields beside the card, not the card or its state word, so no new load is
// needed.
void FillCardIconsAndValue2(PlayerBoardHolder& holder, const MatchMemberCardRecord& record) {
  holder.fields.iconKind = record.iconKind;
  holder.fields.iconVariant = record.iconVariant;
  holder.fields.value2 = record.value2;
  holder.fields.value3 = kNoValue3;
}

void FillCardIconsAndValues(PlayerBoardHolder& holder, const MatchMemberCardRecord& record) {
  holder.fields.iconKind = record.iconKind;
  holder.fields.iconVariant = record.iconVariant;
  holder.fields.value1 = record.value1;
  holder.fields.value2 = record.value2;
  holder.fields.value3 = record.value3;
}

// Alpha and layer change places on the way: Draw takes the layer first.
void DrawHolderCard(PlayerBoardHolder& holder, int32_t x, int32_t y, int32_t alpha, int32_t layer) {
  holder.card->Draw(x, y, layer, alpha);
}

// Shows the second card until the first is ready, whatever the second's own state.
void DrawHolderCard(PlayerBoardHolderPair& pair, int32_t x, int32_t y, int32_t alpha, int32_t layer) {
  DrawHolderCard(IsReady(pair.first) ? pair.first : pair.second, x, y, alpha, layer);
}

int32_t GetHolderPictureWidth(const PlayerBoardHolder& holder) {
  return holder.card->PictureWidth();
}

// This test is wider than the one for drawing: a first card that is still queued already gives the
// width, while the second is the one drawn.
int32_t GetHolderPictureWidth(const PlayerBoardHolderPair& pair) {
  if (pair.first.state.load(std::memory_order_acquire) != kBoardNone) return GetHolderPictureWidth(pair.first);
  if (pair.second.state.load(std::memory_order_acquire) != kBoardNone) return GetHolderPictureWidth(pair.second);
  return 0;
}

void ClearHolderPair(PlayerBoardHolderPair& pair) {
  pair.first.card->Clear();
  pair.second.card->Clear();
}

void ReleaseHolderPair(PlayerBoardHolderPair& pair, bool keep_second) {
  ReleaseHolderCard(pair.first);
  if (!keep_second) ReleaseHolderCard(pair.second);
}

// Both ends of each range count: 4, 103, 26 and 11 ids, 144 in all. QueuePlayerBoardTexture
// refuses these, since they are prepared through the lists.
bool IsPreloadedBoardItem(int32_t id) {
  return (id >= 4 && id <= 7) || (id >= 120 && id <= 222) || (id >= 249 && id <= 274) || (id >= 277 && id <= 287);
}

int32_t BoardRequestStage(int32_t n) { return n == 2 ? 1 : n == 3 ? 2 : 0; }

// ---- the loader ----

void CNetworkMenuPlayerBoardLoader::AddHolderRequest(PlayerBoardHolder* holder) {
  pending_.push_back(PlayerBoardRequest{0, holder, nullptr, nullptr});
}

void CNetworkMenuPlayerBoardLoader::AddCardRequest(NetBoardCard* card, BoardStateWord* state) {
  pending_.push_back(PlayerBoardRequest{1, nullptr, card, state});
}

// Tries the cache first, so a card that can be prepared from it is ready at once without the
// worker. The release takes a ready holder back to kBoardNone; without it Queue would drop the new
// request as in flight.
void CNetworkMenuPlayerBoardLoader::RequestHolderCard(PlayerBoardHolder& holder) {
  ReleaseHolderCard(holder);
  if (holder.card->PrepareTextures(true)) {
    holder.state.store(kBoardReady, std::memory_order_release);
  } else {
    AddHolderRequest(&holder);
  }
}

// Swapping with an empty vector gives the memory back too; the clear() in ResetKeep keeps the
// capacity for the next round.
void CNetworkMenuPlayerBoardLoader::ReleasePending() { std::vector<PlayerBoardRequest>().swap(pending_); }

void CNetworkMenuPlayerBoardLoader::Start() {
  ReleasePending();
  finishRequest_ = false;
  state_ = kSubmitting;
}

void CNetworkMenuPlayerBoardLoader::Reset() {
  ReleasePending();
  state_ = kIdle;
  finishRequest_ = false;
}

void CNetworkMenuPlayerBoardLoader::ResetKeep() {
  pending_.clear();
  state_ = kIdle;
  finishRequest_ = false;
}

void CNetworkMenuPlayerBoardLoader::Shutdown() {
  ReleasePending();
  // Joined before Clear, so the worker is done with the queue. Run ends only on an empty queue, so
  // requests it can still see are carried out first.
  thread_.Join();
  thread_.Clear();
}

void CNetworkMenuPlayerBoardLoader::Submit() {
  // Queue refuses a request whose card is in flight, and pending_ is emptied either way, so a
  // refused request is not tried again.
  for (const PlayerBoardRequest& request : pending_) thread_.Queue(request);
  pending_.clear();
  // A running worker picks the new requests up itself.
  thread_.Kick();
}

void CNetworkMenuPlayerBoardLoader::Poll() {
  if (IsResourceThreadBusy(&thread_)) return;
  // A request queued just as the worker found its queue empty would stay
  // behind, pointing at a holder its screen may free once the loader says
  // it is done: the worker runs once more for it first.
  if (thread_.Count() != 0) {
    thread_.Kick();
    return;
  }
  state_ = kDone;
}

// Moves the round on by at most one state a call. True asks for another call, also on the step
// from kDone to kFinished; an idle or finished loader returns false.
bool CNetworkMenuPlayerBoardLoader::Step() {
  switch (state_) {
    case kSubmitting:
      if (finishRequest_) {
        // This step submits nothing, so a request that is to be loaded must have gone through an
        // earlier Step.
        state_ = kWaiting;
      } else {
        Submit();
      }
      return true;
    case kWaiting:
      Poll();
      return true;
    case kDone:
      state_ = kFinished;
      return true;
    default: return false;
  }
}

void CNetworkMenuPlayerBoardLoader::CLoadThread::Queue(const PlayerBoardRequest& request) {
  // The state word is tested and changed under one lock, so two requests for the same card cannot
  // both get into the queue.
  std::lock_guard<std::mutex> hold(lock_);
  if (InFlight(GetRequestState(request))) return;
  SetRequestState(request, kBoardQueued);
  queue_.push_back(request);
}

// Unlike Queue, this neither tests nor sets the state word, which first changes when Run takes the
// request.
void CNetworkMenuPlayerBoardLoader::CLoadThread::Push(const PlayerBoardRequest& request) {
  std::lock_guard<std::mutex> hold(lock_);
  queue_.push_back(request);
}

size_t CNetworkMenuPlayerBoardLoader::CLoadThread::Count() const {
  std::lock_guard<std::mutex> hold(lock_);
  return queue_.size();
}

void CNetworkMenuPlayerBoardLoader::CLoadThread::Kick() {
  if (IsRunning()) return;
  // Count gives lock_ back before Run may be called below, which takes it again; Kick must not be
  // called with the lock held.
  if (Count() == 0) return;
  finished_.store(false, std::memory_order_release);
  // Without a thread the cards are prepared here: a queue nobody runs
  // would keep the menu waiting for ever.
  if (!Start()) Run();
}

void CNetworkMenuPlayerBoardLoader::CLoadThread::Clear() {
  std::lock_guard<std::mutex> hold(lock_);
  std::vector<PlayerBoardRequest>().swap(queue_);
}

int32_t CNetworkMenuPlayerBoardLoader::CLoadThread::Run() {
  for (;;) {
    std::vector<PlayerBoardRequest> taken;
    {
      // The whole queue is taken in one swap and the lock let go before any loading, so Queue does
      // not wait for textures. Requests that arrive meanwhile are found on the next turn of the
      // loop.
      std::lock_guard<std::mutex> hold(lock_);
      taken.swap(queue_);
      for (const PlayerBoardRequest& request : taken) SetRequestState(request, kBoardTaken);
    }
    if (taken.empty()) break;
    for (const PlayerBoardRequest& request : taken) {
      if (request.kind == 1 && request.card != nullptr) {
        request.card->ReleaseTextures(false);
        request.card->PrepareTextures(false);
      } else if (request.kind == 0 && request.holder != nullptr) {
        PlayerBoardHolder& holder = *request.holder;
        // Taken (2) here, so the release of a ready card does not apply;
        // the card's own pictures from an earlier round go first.
        holder.card->ReleaseTextures(false);
        holder.card->PrepareTextures(false);
      }
      // Ready whether or not every part resolved: a missing part shows
      // its picture 0, and a word left at 2 would keep the card from
      // being asked for again.
      SetRequestState(request, kBoardReady);
    }
  }
  finished_.store(true, std::memory_order_release);
  SetDone();
  return 1;
}

// ---- prepare lists ----

void BoardPrepareLists::AddId(int32_t id) {
  // An id beyond the last slot is dropped without notice, and AddHolder treats a holder the same
  // way.
  if (idCount < kBoardListIdSlots) ids[static_cast<size_t>(idCount++)] = id;
}

void BoardPrepareLists::AddHolder(PlayerBoardHolder* holder) {
  if (holderCount < kBoardListHolderSlots) holders[static_cast<size_t>(holderCount++)] = holder;
}

void BoardPrepareLists::Clear() {
  ids.fill(kBoardEmptyId);
  idCount = 0;
  holders.fill(nullptr);
  holderCount = 0;
}

// ---- the card table ----

NetworkBoardTable::NetworkBoardTable(const NetBoardCardMaker& make) : items_(static_cast<size_t>(kBoardItemCount)) {
  for (NetBoardItem& item : items_) {
    item.card = make();
    item.card->Clear();
  }
}

NetworkBoardTable::~NetworkBoardTable() {
  // The worker has to be gone before the cards are released, since requests point straight at
  // them.
  loader_.Shutdown();
  for (NetBoardItem& item : items_) item.card->ReleaseTextures(true);
}

void NetworkBoardTable::ResetPlayerBoardRequests() {
  status_ = kOpen;
  // With the words back at kBoardNone, new requests for these items pass the in-flight test in
  // Queue.
  for (NetBoardItem& item : items_) item.state.store(kBoardNone, std::memory_order_release);
  loader_.Start();
  lists_.Clear();
}

void NetworkBoardTable::SetPreloadedItemKind(int32_t id) {
  if (!IsPreloadedBoardItem(id)) return;
  NetBoardCard& card = *Item(id).card;
  // The remaining preloaded ids, 4 to 7, 222 and 279 to 287, keep the kind they have.
  if ((id >= 120 && id <= 221) || (id >= 249 && id <= 274)) {
    card.SetKind(6);
  } else if (id == 277 || id == 278) {
    card.SetKind(17);
    for (int32_t slot = 0; slot < kBoardCardParts; ++slot) card.SetPart(slot, 0);
  }
}

// Only sets kinds and lists the ids; their textures are loaded when PrepareListedBoards runs.
void NetworkBoardTable::QueuePlayerBoardPreloads() {
  for (int32_t id = 0; id < kBoardItemCount; ++id) {
    if (!IsPreloadedBoardItem(id)) continue;
    SetPreloadedItemKind(id);
    lists_.AddId(id);
  }
}

void NetworkBoardTable::QueuePlayerBoardTexture(int32_t id) {
  if (!Valid(id) || IsPreloadedBoardItem(id)) return;
  NetBoardItem& item = Item(id);
  if (item.card->PrepareTextures(true)) {
    item.state.store(kBoardReady, std::memory_order_release);
  } else {
    // The request keeps pointers to the card and to the item's state word, so items_ must not be
    // resized while requests are out.
    loader_.AddCardRequest(item.card.get(), &item.state);
  }
}

// Takes the loader one step a call and returns 1 while there is more to do. The call that finds
// the loader finished releases the cards' textures, closes the table and returns 0; later calls
// answer from status_ alone.
int32_t NetworkBoardTable::SubmitPlayerBoardRequests() {
  if (status_ != kOpen) return status_ - 1;
  if (loader_.Step()) return 1;
  loader_.ResetKeep();
  for (NetBoardItem& item : items_) item.card->ReleaseTextures(true);
  status_ = kClosed;
  return 0;
}

void NetworkBoardTable::PrepareBoardItem(int32_t id) {
  if (!Valid(id)) return;
  NetBoardItem& item = Item(id);
  item.card->PrepareTextures(false);
  // Marked ready whatever PrepareTextures returns, as in the worker's Run; PrepareHolderCard does
  // so only on success.
  item.state.store(kBoardReady, std::memory_order_release);
}

void NetworkBoardTable::ReleaseListedBoards() {
  // AddHolder fills the slots from the front, so the first null ends the list.
  for (int32_t i = 0; i < kBoardListHolderSlots && lists_.holders[static_cast<size_t>(i)] != nullptr; ++i) {
    ReleaseHolderCard(*lists_.holders[static_cast<size_t>(i)]);
  }
  for (int32_t i = 0; i < lists_.idCount; ++i) {
    const int32_t id = lists_.ids[static_cast<size_t>(i)];
    if (id < kBoardItemCount) ReleaseBoardItem(id);
  }
}

void NetworkBoardTable::PrepareListedBoards() {
  // All listed boards are released before the first is prepared. The loading then happens on the
  // calling thread, which waits for it.
  ReleaseListedBoards();
  for (int32_t i = 0; i < lists_.idCount; ++i) {
    const int32_t id = lists_.ids[static_cast<size_t>(i)];
    if (id < kBoardItemCount) PrepareBoardItem(id);
  }
  for (int32_t i = 0; i < kBoardListHolderSlots && lists_.holders[static_cast<size_t>(i)] != nullptr; ++i) {
    PrepareHolderCard(*lists_.holders[static_cast<size_t>(i)], false);
  }
}

// True means call again. It closes the table as SubmitPlayerBoardRequests does, but without
// looking at status_ first.
bool NetworkBoardTable::ResetBoardItems() {
  if (loader_.Step()) return true;
  loader_.ResetKeep();
  for (NetBoardItem& item : items_) item.card->ReleaseTextures(true);
  status_ = kClosed;
  return false;
}

void NetworkBoardTable::ReleaseBoardItem(int32_t id) {
  if (!Valid(id)) return;
  NetBoardItem& item = Item(id);
  // A queued or taken item is still the worker's, so its textures and word stay as they are.
  if (item.state.load(std::memory_order_acquire) != kBoardReady) return;
  item.card->ReleaseTextures(false);
  item.state.store(kBoardNone, std::memory_order_release);
}

void NetworkBoardTable::DrawBoardItem(int32_t id) {
  if (!Valid(id)) return;
  NetBoardItem& item = Item(id);
  item.card->Draw(item.x, item.y, item.layer, item.alpha);
}

void NetworkBoardTable::ClearBoardItem(int32_t id) {
  if (Valid(id)) Item(id).card->Clear();
}

// A ready item is not idle, since InFlight counts it. The caller has to pass a valid id, here and
// in IsBoardItemReady.
bool NetworkBoardTable::IsBoardItemIdle(int32_t id) const {
  return !InFlight(Item(id).state.load(std::memory_order_acquire));
}

bool NetworkBoardTable::IsBoardItemReady(int32_t id) const {
  return Item(id).state.load(std::memory_order_acquire) == kBoardReady;
}

// True at the first part that differs from the card's; an invalid id counts as no difference.
bool NetworkBoardTable::BoardItemPartsDiffer(const int32_t parts[4], int32_t id) const {
  if (!Valid(id)) return false;
  const NetBoardCard& card = *Item(id).card;
  for (int32_t i = 0; i < kBoardCardParts; ++i) {
    if (card.Part(i) != parts[i]) return true;
  }
  return false;
}

void NetworkBoardTable::SetBoardItemKind(int32_t kind, int32_t id) {
  if (Valid(id)) Item(id).card->SetKind(kind);
}
void NetworkBoardTable::SetBoardItemValue1(int32_t value, int32_t id) {
  if (Valid(id)) Item(id).value1 = value;
}
void NetworkBoardTable::SetBoardItemValue2(int32_t value, int32_t id) {
  if (Valid(id)) Item(id).value2 = value;
}
void NetworkBoardTable::SetBoardItemValue3(int32_t value, int32_t id) {
  if (Valid(id)) Item(id).value3 = value;
}
void NetworkBoardTable::SetBoardItemWarning(uint8_t value, int32_t id) {
  if (Valid(id)) Item(id).warning = value;
}

void NetworkBoardTable::SetBoardItemName(int32_t id, const char* text) {
  if (!Valid(id) || text == nullptr) return;
  NetBoardItem& item = Item(id);
  // The name field holds 63 characters and its end.
  item.name.assign(text, strnlen(text, 63));
  item.card->SetName(item.name);
}

void NetworkBoardTable::SetBoardItemInfoLine(int32_t line, int32_t kind, int32_t a, int32_t b, int32_t c,
                                             int32_t id) {
  if (Valid(id) && line >= 0 && line < 3) Item(id).card->SetInfo(line, kind, a, b, c);
}

void NetworkBoardTable::SetBoardItemPartId(int32_t slot, int32_t value, int32_t id) {
  if (!Valid(id) || slot < 0 || slot >= kBoardCardParts) return;
  Item(id).card->SetPart(slot, value);
}

void NetworkBoardTable::SetBoardItemPosition(int32_t x, int32_t y, int32_t id) {
  if (!Valid(id)) return;
  Item(id).x = x;
  Item(id).y = y;
}
void NetworkBoardTable::SetBoardItemLayer(int32_t layer, int32_t id) {
  if (Valid(id)) Item(id).layer = layer;
}
void NetworkBoardTable::SetBoardItemAlpha(int32_t alpha, int32_t id) {
  if (Valid(id)) Item(id).alpha = alpha;
}
void NetworkBoardTable::SetBoardItemOwnCard(bool own, int32_t id) {
  // Stores 1 for true and 2 for false, so a plain truth test on ownCard would not tell them apart.
  if (Valid(id)) Item(id).ownCard = own ? 1 : 2;
}
void NetworkBoardTable::ClearBoardItemDimmed(int32_t id) {
  if (Valid(id)) Item(id).dimmed = 0;
}
void NetworkBoardTable::SetBoardItemIcon(int32_t kind, int32_t variant, int32_t id) {
  if (!Valid(id)) return;
  Item(id).iconKind = kind;
  Item(id).iconVariant = variant;
}
// Without a user the id becomes 0 and the warning is cleared, whatever was passed for it. The
// overload below leaves the warning alone.
void NetworkBoardTable::SetBoardItemUserId(const uint64_t* user, uint8_t warning, int32_t id) {
  if (!Valid(id)) return;
  Item(id).userId = user ? *user : 0;
  Item(id).warning = user ? warning : 0;
}
void NetworkBoardTable::SetBoardItemUserId(const uint64_t* user, int32_t id) {
  if (Valid(id)) Item(id).userId = user ? *user : 0;
}

// ---- profile pictures ----

void ProfilePictureSet::LoadAll() {
  // Lets go of an earlier load's textures, whose pointers the loop below overwrites.
  ReleaseAll();
  int32_t missing = 0;
  char first_missing[96] = {};
  for (int32_t n = 0; n < kProfilePictureCount; ++n) {
    char path[96];
    std::snprintf(path, sizeof(path), "grpdat/Network/new/prof_chr/prof_chr%03d", static_cast<int>(n));
    ProfilePicture& entry = entries_[static_cast<size_t>(n)];
    entry.texture = pictures_.LoadPicture(path);
    entry.loaded = entry.texture != nullptr ? 1 : 0;
    // Every missing picture is counted but only the first path is kept, so a missing folder gives
    // one message, not one for each picture.
    if (entry.loaded == 0 && missing++ == 0) std::memcpy(first_missing, path, sizeof(first_missing));
  }
  if (missing > 0) {
    std::fprintf(stderr, "network menu: %d of %d profile pictures cannot be read (the first: %s)\n",
                 static_cast<int>(missing), static_cast<int>(kProfilePictureCount), first_missing);
  }
  // Set even when pictures are missing; Entry tells for a single picture whether it loaded.
  loaded_ = 1;
}

void ProfilePictureSet::ReleaseAll() {
  for (ProfilePicture& entry : entries_) {
    if (entry.texture != nullptr) pictures_.ReleasePicture(entry.texture);
    // With the pointer null, a second call finds nothing to release.
    entry.texture = nullptr;
    entry.loaded = 0;
  }
  loaded_ = 0;
}

// Gives null both for an index out of range and for a picture that did not load, so one test
// covers both.
const ProfilePicture* ProfilePictureSet::Entry(int32_t index) const {
  if (index < 0 || index >= kProfilePictureCount) return nullptr;
  const ProfilePicture& entry = entries_[static_cast<size_t>(index)];
  return entry.loaded != 0 ? &entry : nullptr;
}

}  // namespace netwidgets
