/*
 * Runs the life of one peer-to-peer match link, from waiting for or calling an opponent, through
 * the exchange of seeds, records and consent, to the in-session message loop. The game thread
 * steps a state machine once a frame in UpdateNetworkSession, while packet handlers on the receive
 * thread answer requests and may start the match themselves. Both sides share the state under one
 * mutex, so private helpers expect it held and public methods take it. Work that must stay on the
 * game thread is left in pending flags for the next frame. EndWith and FailWith close a link, and
 * ClearMatch wipes it before the next.
 */
#include "online/net_session.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "online/net_bytes.h"
#include "online/net_profile_messages.h"
#include "online/online_standing.h"
#include "online/network_services.h"

namespace online {

namespace {

constexpr int32_t kLinkResendFrames = 31;
// Steps between linking and sending the set-up. StepStartExchange counts down before it tests, so
// with 10 the set-up leaves on the tenth step.
constexpr int32_t kSetUpDelayFrames = 10;
// One limit serves several waits: for the opponent's set-up, for the answer to an agreement
// request, for the decision to be seen, and for the records to finish.
constexpr int32_t kExchangeFrames = 600;
constexpr int32_t kRecordFrames = 1800;
constexpr int32_t kSeCancel = 143;
constexpr int32_t kSeSeriesAnswer = 153;
// A pick that is not final waits while more than this share (per cent) of
// the resend list is taken.
constexpr int32_t kPickCrowdPercent = 25;
// The peer's refused picks said on stderr, each match.
constexpr int32_t kPickRefusalsSaid = 3;
// Agreement message types.
constexpr uint32_t kAgreeRequest = 0;
constexpr uint32_t kAgreeAnswer = 1;
constexpr uint32_t kAgreeDecision = 2;
constexpr uint32_t kAgreeDecisionSeen = 3;
// Neither 0 nor 1, so the asker's kAgreeAnswer branch stops its timer and leaves its choice as it
// was.
constexpr uint32_t kAgreeRefused = 0xFFFFFFFFu;

}  // namespace

// Each range has only an upper bound: range 1 admits grades 0 to 2, range 2 admits 0 to 4, and
// range 4 admits 0 to 8. A grade of -1, which the callers treat as not rated yet, fails here, so
// they test for it first.
bool IsGradeInRankRange(int32_t range, int32_t grade) {
  if (range < 1 || range > 4 || grade < 0) return false;
  return grade < range * 2 + 1;
}

NetSession::NetSession(PeerPacketLink& link, NetSessionHost& host, NetworkServices* services, NetEndStage* end_stage)
    : link_(link), host_(host), services_(services), end_stage_(end_stage) {
  // The queue keeps a pointer to the link, so the link must outlive this session. Configuration
  // happens once; later resets change the peer and contents only.
  queue_.Configure(kSessionQueueId, kSessionQueueSlotBytes, kSessionQueueResendTicks, &link_);
}

// ---- setters ----

void NetSession::set_end_stage(NetEndStage* end_stage) {
  std::lock_guard<std::mutex> lock(mutex_);
  end_stage_ = end_stage;
}

void NetSession::set_records(NetBulkTransfer* bulk, OnlineStanding* standing) {
  std::lock_guard<std::mutex> lock(mutex_);
  bulk_ = bulk;
  standing_ = standing;
}

void NetSession::set_watch(NetSessionWatch* watch) {
  std::lock_guard<std::mutex> lock(mutex_);
  watch_ = watch;
}

// Chunks feed the receiving half of the transfer and every other parsed kind goes to the sending
// half as an answer. Without a transfer object, or when parsing fails, the packet is dropped.
void NetSession::OnBulkPacket(uint64_t sender, const uint8_t* data, size_t size) {
  BulkPacket packet;
  if (bulk_ == nullptr || !ParseBulkPacket(data, static_cast<uint32_t>(size), sender, &packet)) return;
  PeerSource source;
  source.sender = sender;
  if (packet.kind == kPacketKindBulkChunk) {
    bulk_->OnChunk(source, packet);
  } else {
    bulk_->OnAnswer(source, packet);
  }
}

// Flags 1 to 3 stand for the member summary, the profile message and the closing flag byte. Flag
// 0, the set-up message, is left out because a room match takes its seed from the room and never
// sets it. A room linked with room_start_ off skips the exchange, so this stays false there.
bool NetSession::records_exchanged() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return exchange_flags_[1] != 0 && exchange_flags_[2] != 0 && exchange_flags_[3] != 0;
}

void NetSession::SendEndRequest() {
  // The atomic target is read once, so the id tested against 0 is the same id the packet goes to
  // even if another thread clears the target in between.
  const uint64_t to = target_.load();
  if (to == 0) return;
  EndPacket request;
  request.kind = NET_REQUEST_TYPE__END_REQUEST;
  request.sender = link_.LocalId();
  uint8_t bytes[kEndResponseBytes];
  const size_t n = EncodeEndPacket(request, bytes);
  if (n != 0) link_.SendPeerPacket(to, bytes, static_cast<uint32_t>(n));
}

void NetSession::SetSessionType(int32_t type, int32_t sub_kind) {
  std::lock_guard<std::mutex> lock(mutex_);
  session_type_ = type;
  match_sub_kind_ = sub_kind;
}

// While set, neither a cancel nor a disconnect request ends the wait before the link, and a
// disconnect request no longer ends the agreement. The cancel button can still withdraw a consent
// already given in StepAgreement.
void NetSession::SetPadAbortOff(bool off) {
  std::lock_guard<std::mutex> lock(mutex_);
  pad_abort_off_ = off ? 1 : 0;
}

void NetSession::SetRoomSeed(uint32_t seed) {
  std::lock_guard<std::mutex> lock(mutex_);
  room_seed_ = seed;
}

void NetSession::SetLocalSetUp(const uint32_t words[kSetUpWords]) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::copy(words, words + kSetUpWords, local_setup_);
}

// StepAgreement acts on this only while no request is in flight and the local choice is still 1:
// stage 2 sends the consent and stage 3 gives the match up. The session itself writes 1 at the
// start and after a withdrawal, and 4 while a withdrawal is on its way.
void NetSession::SetAgreeStage(int32_t stage) {
  std::lock_guard<std::mutex> lock(mutex_);
  agree_stage_ = stage;
}

void NetSession::SetMatchmakingHost(bool host, bool quick_start) {
  std::lock_guard<std::mutex> lock(mutex_);
  is_host_ = host;
  quick_start_ = quick_start ? 1 : 0;
}

// This is how the outside task reports back to a host in StepMatchWait. The session writes
// kHostTaskIdle when a wait begins and kHostTaskStart when it runs out, so a value set earlier
// than that is overwritten.
void NetSession::SetHostTaskState(int32_t state) {
  std::lock_guard<std::mutex> lock(mutex_);
  host_task_state_ = state;
}

// Decides whether a room match exchanges records before play. It must be set before the link is
// made, since StartMatchSession reads it at that moment.
void NetSession::SetRoomStart(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  room_start_ = on ? 1 : 0;
}

// ---- queries ----

int32_t NetSession::state() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_;
}
int32_t NetSession::sub_state() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sub_state_;
}
int32_t NetSession::end_reason() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return end_reason_;
}
int32_t NetSession::error_code() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return error_code_;
}
int32_t NetSession::error_detail() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return error_detail_;
}
bool NetSession::linked() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return linked_ != 0;
}
int32_t NetSession::local_side() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return local_side_;
}
int32_t NetSession::peer_side() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return peer_side_;
}
uint32_t NetSession::match_seed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return match_seed_;
}
uint32_t NetSession::local_seed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return local_seed_;
}
NetSetUpRecord NetSession::peer_setup() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return peer_setup_;
}
int32_t NetSession::local_choice() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return local_choice_;
}
int32_t NetSession::peer_choice() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return peer_choice_;
}
uint64_t NetSession::opponent() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return target_;
}
bool NetSession::series_answer_seen() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return series_answer_seen_ != 0;
}
// Phase 1 is answered by message 176 and phase 2 by message 177. Another phase gives false, and
// the range test comes first so that it never indexes the array.
bool NetSession::setup_answer(int32_t phase) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return (phase == 1 || phase == 2) && setup_answer_[phase - 1] != 0;
}
int32_t NetSession::msg160_value() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return msg160_value_;
}
int32_t NetSession::host_task_state() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return host_task_state_;
}
int32_t NetSession::limit() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return limit_;
}
int32_t NetSession::grade() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return grade_;
}
int32_t NetSession::retries() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return retries_;
}
int32_t NetSession::problem_code() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return problem_code_;
}

// Gives the battle all it needs in one locked copy, so the sides, seed and opponent belong to the
// same match. It answers false and leaves the output untouched until the session is in play with
// its sides decided. Despite the name nothing is consumed, and it can be called again.
bool NetSession::TakeBattleHandOver(NetBattleHandOver* out) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (state_ != kNetSessionInSession || local_side_ < 0) return false;
  out->local_side = local_side_;
  out->match_seed = match_seed_;
  out->opponent = target_.load();
  out->session_type = session_type_;
  out->match_sub_kind = match_sub_kind_;
  std::copy(peer_setup_.words, peer_setup_.words + kSetUpWords, out->peer_words);
  return true;
}

// ---- lifetime ----

void NetSession::EndLinkQueues() { queue_.Reset(); }

// Call with the mutex held. linked_, target_ and the exchanged values stay until the next
// ClearMatch, so the menus can still read them and OnEndPacket can still recognise the opponent
// after the session has ended.
void NetSession::EndWith(int32_t reason) {
  state_ = kNetSessionEnded;
  end_reason_ = reason;
  EndLinkQueues();
}

// The counterpart of EndWith for errors: it records a code and a detail instead of an end reason,
// and the mutex must be held here too.
void NetSession::FailWith(int32_t code, int32_t detail) {
  state_ = kNetSessionFailed;
  error_code_ = code;
  error_detail_ = detail;
  EndLinkQueues();
}

// Call with the mutex held. It wipes what belongs to one match but not state_, target_,
// join_mode_, the session type, the room seed, the local set-up or the quick-start marks, so each
// caller sets those itself. It also zeroes grade_ and host_task_state_, which is why callers run
// it before they begin a new wait.
void NetSession::ClearMatch() {
  linked_ = 0;
  end_reason_ = error_code_ = error_detail_ = 0;
  local_seed_ = match_seed_ = 0;
  // -1 means the sides are not decided. The hand-over, the reading of the opponent's record and
  // the in-session loop all hold back on it.
  local_side_ = peer_side_ = -1;
  peer_setup_ = NetSetUpRecord();
  agree_state_ = 0;
  // 1 is no consent and 2 is consent given; the host decides the match once both are 2.
  local_choice_ = peer_choice_ = 1;
  std::fill(&sync_marks_[0][0], &sync_marks_[0][0] + sizeof sync_marks_, uint8_t{0});
  msg32_ = msg33_ = msg49_ = msg161_ = msg178_ = msg179_ = msg241_ = 0;
  setup_answer_[0] = setup_answer_[1] = 0;
  series_answer_seen_ = 0;
  series_answer_ = SeriesAnswerState{};
  msg48_count_ = 0;
  msg160_value_ = msg162_value_ = -1;
  wait_limit_ = 0;
  problem_code_ = 0;
  // No session, no online battle: the next match's select is watched as
  // one whose battle has not begun. (The rated flag stays for the result
  // the menus show after the match.)
  if (standing_ != nullptr) standing_->session().online_battle = false;
  patch_pending_ = 0;
  cache_opponent_pending_ = 0;
  series_window_.set_closing(false);
  peer_pick_ = SelectPick{};
  peer_pick_valid_ = 0;
  refused_picks_ = 0;
  part_sizes_[0] = part_sizes_[1] = 0;
  std::fill(exchange_flags_, exchange_flags_ + 4, uint8_t{0});
  peer_flag_byte_ = 0;
  host_task_state_ = 0;
  search_count_ = 0;
  grade_ = 0;
  if (end_stage_ != nullptr) end_stage_->Clear();
}

// Join mode 0 waits for the opponent's request and any other mode sends requests itself, so the
// two machines must be given different modes. Clearing comes first because it would otherwise wipe
// values set here.
void NetSession::BeginNetLink(int32_t join_mode, uint64_t opponent) {
  std::lock_guard<std::mutex> lock(mutex_);
  ClearMatch();
  EndLinkQueues();
  target_ = opponent;
  join_mode_ = join_mode;
  is_host_ = join_mode == 0;
  timer_ = limit_ = retries_ = 0;
  link_countdown_ = kLinkFrames;
  state_ = join_mode == 0 ? kNetSessionJoinMember : kNetSessionJoinHost;
  sub_state_ = join_mode == 0 ? 0 : 1;
}

// The side doubles as the join mode: side 0 waits and side 1 calls. The steps below each take the
// mutex themselves, so it must not be held here; it is not recursive. The room seed has to be in
// place before BeginNetLink, because a request can arrive and start the match as soon as the state
// changes.
bool NetSession::BeginRoomLink(int32_t side, uint64_t opponent, uint32_t seed) {
  if ((side != 0 && side != 1) || opponent == 0) return false;
  NetBattle_ResetSession();
  SetSessionType(2, 0);
  SetRoomSeed(seed);
  // The room has its members' records already.
  SetRoomStart(false);
  BeginNetLink(side, opponent);
  return true;
}

void NetSession::NetSession_Stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  state_ = kNetSessionIdle;
  join_mode_ = -1;
  target_ = 0;
  ClearMatch();
  EndLinkQueues();
}

// Goes further than NetSession_Stop: it also forgets the host role, the quick start, the timers,
// the member scan and the agreement stage, and turns the room's record exchange back on.
void NetSession::MatchingState_Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  state_ = kNetSessionIdle;
  sub_state_ = 0;
  join_mode_ = -1;
  target_ = 0;
  is_host_ = false;
  quick_start_ = quick_start_done_ = 0;
  timer_ = limit_ = retries_ = link_countdown_ = 0;
  scan_index_ = 0;
  agree_stage_ = 0;
  room_start_ = 1;
  ClearMatch();
  EndLinkQueues();
}

void NetSession::NetSession_Shutdown() {
  {
    // The lock ends with this block because MatchingState_Reset takes the same mutex, and locking
    // it twice on one thread would hang.
    std::lock_guard<std::mutex> lock(mutex_);
    pad_abort_off_ = 0;
    session_type_ = 0;
    match_sub_kind_ = 0;
  }
  MatchingState_Reset();
  series_window_.Release();
  if (standing_ != nullptr) standing_->SeriesWins_Reset();
}

bool NetSession::IsSeriesAnswerWindowShown() const {
  std::lock_guard<std::mutex> lock(mutex_);
  const bool battle = session_type_ == 1 && state_ == kNetSessionInSession && standing_ != nullptr &&
                      standing_->session().online_battle;
  const int32_t none[2] = {0, 0};
  return SeriesAnswerWindow::IsShown(battle, standing_ != nullptr ? standing_->series_wins() : none,
                                     series_answer_seen_ != 0);
}

// Due only in a matchmaking battle whose run of wins has reached kSeriesNoticeWins and while no
// answer has been sent; once series_answer_ records a send, the notice goes away.
bool NetSession::IsSeriesNoticeDue() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (session_type_ != 1 || standing_ == nullptr || !standing_->session().online_battle) return false;
  return series_answer_.sent == 0 && SeriesLead(standing_->series_wins()) >= kSeriesNoticeWins;
}

void NetSession::DrawSeriesNotice(const std::string& notice_text) {
  if (IsSeriesNoticeDue()) DrawSeriesNoticeText(notice_text);
}

void NetSession::DrawSeriesAnswerWindow(const std::string& notice_text) { series_window_.Draw(notice_text); }

void NetSession::WatchSeriesAnswer(uint32_t held_buttons) {
  std::lock_guard<std::mutex> lock(mutex_);
  const bool battle = session_type_ == 1 && state_ == kNetSessionInSession && standing_ != nullptr &&
                      standing_->session().online_battle;
  // Without standings the window and the hold logic still get two valid counts, both zero, rather
  // than a null pointer.
  const int32_t none[2] = {0, 0};
  WatchSeriesAnswerHold(&series_answer_, battle, standing_ != nullptr ? standing_->series_wins() : none, held_buttons,
                        &queue_);
}

bool NetSession::series_answer_sent() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return series_answer_.sent != 0;
}

void NetSession::MatchingState_BeginWait(bool from_retry) {
  std::lock_guard<std::mutex> lock(mutex_);
  BeginWaitLocked(from_retry);
}

// Call with the mutex held and with is_host_ and the quick-start marks already set, since they
// choose the path. A guest only looks for members, in sub-state 0. A host first waits limit_
// frames in sub-state 3 and then asks the outside task to search.
void NetSession::BeginWaitLocked(bool from_retry) {
  state_ = kNetSessionMatchWait;
  timer_ = retries_ = 0;
  if (!is_host_) {
    sub_state_ = 0;
    limit_ = kGuestWaitFrames;
    return;
  }
  sub_state_ = 3;
  host_task_state_ = kHostTaskIdle;
  if (quick_start_ != 0 && quick_start_done_ == 0) {
    // A quick start is used once: the next wait is a random one again.
    quick_start_done_ = 1;
    // With a limit of 0 the very first step of sub-state 3 already passes its test, so the search
    // starts at once.
    limit_ = 0;
    return;
  }
  // The random part keeps two hosts that failed together from searching
  // again at the same moment.
  const uint32_t r = host_.DrawSeed() & 0x7FFFFFFFu;
  if (from_retry) {
    // Gives 360, 540, 720 or 900 frames: r % 4 is 0 to 3, plus 2, times 180.
    limit_ = static_cast<int32_t>(r % 4 + 2) * 180;
    return;
  }
  const int32_t n = static_cast<int32_t>(search_count_);
  // The wait grows with each search: 420 to 659 frames at first, then 540 to 779, then 660 to 899.
  // From the fourth on n stays 3 and the smaller base of 300 keeps the range at 660 to 899.
  limit_ = static_cast<int32_t>(r % 240) + n * 120 + (n < 3 ? 420 : 300);
  if (search_count_ < 3) ++search_count_;
}

// The role and quick-start marks must be written before BeginWaitLocked reads them. Passing true
// gives a host without a quick start the short retry wait of 360 to 900 frames.
void NetSession::BeginMatchmakingWait(const MatchmakingWait& wait) {
  std::lock_guard<std::mutex> lock(mutex_);
  session_type_ = 1;
  match_sub_kind_ = wait.sub_kind;
  pad_abort_off_ = wait.pad_abort_off ? 1 : 0;
  is_host_ = wait.host;
  quick_start_ = wait.quick_start ? 1 : 0;
  quick_start_done_ = 0;
  join_mode_ = -1;
  target_ = 0;
  ClearMatch();
  EndLinkQueues();
  BeginWaitLocked(true);
}

NetSessionTick NetSession::Tick() const {
  std::lock_guard<std::mutex> lock(mutex_);
  NetSessionTick tick;
  tick.state = state_;
  tick.sub_state = sub_state_;
  tick.end_reason = end_reason_;
  tick.error_code = error_code_;
  tick.error_detail = error_detail_;
  tick.host_task_state = host_task_state_;
  return tick;
}

// Unlike BeginMatchmakingWait this keeps quick_start_done_, so a quick start already used is not
// repeated and the host waits a random time instead.
void NetSession::NetSession_RestartMatchWait() {
  std::lock_guard<std::mutex> lock(mutex_);
  join_mode_ = -1;
  target_ = 0;
  ClearMatch();
  EndLinkQueues();
  BeginWaitLocked(true);
}

void NetSession::NetBattle_ResetSession() {
  std::lock_guard<std::mutex> lock(mutex_);
  state_ = kNetSessionIdle;
  join_mode_ = -1;
  target_ = 0;
  ClearMatch();
  EndLinkQueues();
}

// ---- link packets ----

void NetSession::SendLinkRequest() {
  LinkRequest request;
  request.sender = link_.LocalId();
  // Each request carries a new number, which the other machine copies into its answer.
  request.echo = ++link_echo_;
  uint8_t packet[kLinkRequestOpenBytes];
  const size_t n = EncodeLinkRequest(request, packet, sizeof packet);
  if (n != 0) link_.SendPeerPacket(target_, packet, static_cast<uint32_t>(n));
}

void NetSession::SendLinkResponse(uint64_t to, uint8_t result, uint16_t echo) {
  LinkResponse response;
  response.sender = link_.LocalId();
  response.result = result;
  response.echo = echo;
  uint8_t packet[kLinkResponseBytes];
  const size_t n = EncodeLinkResponse(response, packet);
  if (n != 0) link_.SendPeerPacket(to, packet, static_cast<uint32_t>(n));
}

// Runs on the receive thread and may start the match there. Every state but idle sends an answer,
// so a caller learns its result without waiting for a time-out. A machine that is itself calling
// refuses, since its own request is to make the link.
void NetSession::OnLinkRequest(const LinkRequest& packet) {
  std::lock_guard<std::mutex> lock(mutex_);
  switch (state_) {
    case kNetSessionIdle: return;
    case kNetSessionJoinMember:
      // Only the member this machine waits for is linked; anyone else is
      // refused without a word about who is expected.
      if (packet.sender != target_) {
        SendLinkResponse(packet.sender, kLinkRefused, packet.echo);
        return;
      }
      SendLinkResponse(packet.sender, kLinkAccepted, packet.echo);
      if (linked_ == 0) StartMatchSession();
      return;
    case kNetSessionMatchWait: {
      // An accepted answer has already stored the sender in target_, which StartMatchSession needs
      // to address the queue and the transfer.
      const uint8_t answer = AnswerInMatchWait(packet);
      SendLinkResponse(packet.sender, answer, packet.echo);
      if (answer == kLinkAccepted && is_host_ && linked_ == 0) StartMatchSession();
      return;
    }
    case kNetSessionJoinHost:
    case kNetSessionSendLink:
    case kNetSessionAwaitLink:
    case kNetSessionEnded:
    case kNetSessionFailed:
      SendLinkResponse(packet.sender, kLinkRefused, packet.echo);
      return;
    default:
      // A linked session answers its own opponent again (its answer may
      // have been lost) and refuses everyone else.
      SendLinkResponse(packet.sender, linked_ != 0 && packet.sender == target_ ? kLinkAccepted : kLinkRefused,
                       packet.echo);
      return;
  }
}

// Only the expected opponent's answer counts, and only while a request is outstanding, so a late
// or repeated one cannot start the match twice. kLinkTryAgain changes nothing: the resend timer in
// UpdateNetworkSession goes on and asks again. Any other refusal ends the wait.
void NetSession::OnLinkResponse(const LinkResponse& packet) {
  std::lock_guard<std::mutex> lock(mutex_);
  if ((state_ != kNetSessionJoinHost && state_ != kNetSessionAwaitLink) || packet.sender != target_ ||
      linked_ != 0) {
    return;
  }
  if (packet.result == kLinkAccepted) {
    StartMatchSession();
  } else if (packet.result != kLinkTryAgain) {
    EndWith(kEndNoOpponent);
  }
}

void NetSession::OnEndPacket(const EndPacket& packet) {
  std::lock_guard<std::mutex> lock(mutex_);
  const bool from_peer = linked_ != 0 && target_.load() != 0 && packet.sender == target_.load();
  if (packet.kind == NET_REQUEST_TYPE__END_REQUEST) {
    // Every request is answered; only the linked opponent's is recorded,
    // and not while this machine's battle still runs.
    const bool accepted = !from_peer || end_stage_ == nullptr || end_stage_->AcceptsEndRequest();
    EndPacket answer;
    answer.kind = NET_REQUEST_TYPE__END_RESPONSE;
    answer.sender = link_.LocalId();
    answer.flag = accepted ? 1 : 0;
    uint8_t bytes[kEndResponseBytes];
    const size_t n = EncodeEndPacket(answer, bytes);
    if (n != 0) link_.SendPeerPacket(packet.sender, bytes, static_cast<uint32_t>(n));
    if (from_peer && accepted && end_stage_ != nullptr) end_stage_->OnEndExchange(0);
  } else if (packet.kind == NET_REQUEST_TYPE__END_RESPONSE && from_peer && end_stage_ != nullptr) {
    if (packet.flag == 1) {
      // 0 marks the opponent's request as received and 1 marks our own request as accepted, so the
      // end stage can tell the two halves of the exchange apart.
      end_stage_->OnEndExchange(1);
    } else {
      end_stage_->OnEndRefused();
    }
  }
}

// Writes target_ and grade_, but only when it accepts, so a refused caller leaves the session
// unchanged. The tests run from membership to rating to the sent record and the rank range; a
// member not rated yet is told to try again rather than refused.
uint8_t NetSession::AnswerInMatchWait(const LinkRequest& packet) {
  int32_t grade = 0;
  // Only a member of this machine's matchmaking session is linked.
  if (watch_ == nullptr || packet.sender == 0 || !watch_->MemberGrade(packet.sender, &grade)) return kLinkRefused;
  if (grade == -1) return kLinkTryAgain;
  if (!packet.has_record || NetMatchingRecord_Accept(watch_->MatchingSide(), packet.record) != 1 ||
      !IsGradeInRankRange(watch_->RankRange(), grade)) {
    return kLinkRefused;
  }
  target_ = packet.sender;
  // Two is taken off with a floor of 0, so grade 5 is kept as 3 and grade 1 as 0. StepMatchWait
  // stores it the same way for a guest.
  grade_ = std::max(grade - 2, 0);
  return kLinkAccepted;
}

bool NetSession::IsFromLinkedHost(uint64_t sender) {
  std::lock_guard<std::mutex> lock(mutex_);
  return linked_ != 0 && !is_host_ && sender == target_ && target_ != 0;
}

// Packets for another queue id are left alone. Acknowledgements clear our resend list and the rest
// is data for PopReceived.
void NetSession::OnQueuePacket(uint64_t sender, const uint8_t* data, size_t size) {
  QueuePacketHeader header;
  if (!ParseQueuePacket(data, static_cast<uint32_t>(size), sender, &header)) return;
  if (header.queue_id != kSessionQueueId) return;
  PeerSource source;
  source.sender = sender;
  if (header.kind == kPacketKindAck) {
    queue_.OnAck(source, header);
  } else {
    queue_.OnData(source, header);
  }
}

// ---- the match start ----

void NetSession::PrepareBulk() {
  if (bulk_ == nullptr) return;
  bulk_->ResetNetSendState();
  bulk_->SetPeer(PeerInfoForId(target_));
}

// Call with the mutex held and target_ set. A room match already knows its seed and sides, so it
// goes straight to play or to the record exchange. A matchmaking match draws a seed of its own and
// goes through the set-up, agreement and completion steps of StepStartExchange.
void NetSession::StartMatchSession() {
  // A host that found its opponent takes its session off the searches, on
  // the game thread (the link handlers run on the receive thread, and the
  // session's request slots are the game thread's).
  if (session_type_ == 1 && is_host_) patch_pending_ = 1;
  linked_ = 1;
  // The queue has to be bound to the new peer before anything is pushed, or the first messages
  // would be sent or matched against the previous one.
  queue_.ResetForPeer(PeerInfoForId(target_));
  local_seed_ = host_.DrawSeed();
  retries_ = limit_ = 0;
  if (session_type_ == 2) {
    local_seed_ = match_seed_ = room_seed_;
    peer_setup_.seed = room_seed_;
    local_side_ = join_mode_ == 0 ? 0 : 1;
    peer_side_ = 1 - local_side_;
    if (room_start_ == 0) {
      BeginMatchSession();
      return;
    }
    PrepareBulk();
    PackLocalRecord();
    if (standing_ != nullptr) {
      // The opponent's side is emptied now, before StepBulkExchange can read any part into it; a
      // later reset would erase received statistics.
      standing_->CopyOwnToSide(local_side_);
      standing_->ResetSide(peer_side_);
    }
    state_ = kNetSessionRoomStart;
    timer_ = kRoomStartFrames;
    return;
  }
  PrepareBulk();
  agree_stage_ = 1;
  cache_opponent_pending_ = 1;
  state_ = kNetSessionStartExchange;
  sub_state_ = 6;
  timer_ = kSetUpDelayFrames;
}

// The last gate before play. Sub-kinds 1 and 2 of a matchmaking session detour through
// kNetSessionRecordingStart, where UpdateNetworkSession polls request slot 0; everything else is
// in session at once.
void NetSession::BeginMatchSession() {
  if (session_type_ == 1 && (match_sub_kind_ == 1 || match_sub_kind_ == 2)) {
    // The match is on record before it is fought, so that a machine that
    // leaves it half-way still has it counted at its next start.
    if (services_ == nullptr || !services_->CloudMatchStart_StartWrite()) {
      FailWith(kErrRecordRefused, services_ != nullptr ? services_->RequestSlotResult(0) : -1);
      return;
    }
    state_ = kNetSessionRecordingStart;
    limit_ = retries_ = 0;
    timer_ = kRecordFrames;
    return;
  }
  state_ = kNetSessionInSession;
  timer_ = limit_ = retries_ = 0;
}

// Both machines run this on the same two seeds and ids and reach mirrored results without a
// further message. The lower seed takes side 0 and becomes the match seed: with 7 here and 12
// there, this machine is side 0, the other side 1, and both use 7. Equal seeds are settled by the
// lower id.
void NetSession::DecideSides() {
  const uint64_t self = link_.LocalId();
  const bool first = local_seed_ < peer_setup_.seed || (local_seed_ == peer_setup_.seed && self < target_);
  local_side_ = first ? 0 : 1;
  peer_side_ = 1 - local_side_;
  match_seed_ = first ? local_seed_ : peer_setup_.seed;
}

// The block holds the summary, then the profile, then one flag byte, and StepBulkExchange cuts the
// received block at the same offsets. Receiving is started here as well, and part_sizes_ being
// nonzero tells that function that the exchange is under way.
void NetSession::PackLocalRecord() {
  if (bulk_ == nullptr || standing_ == nullptr) return;
  uint8_t* block = bulk_->send_block();
  WriteMemberSummary(standing_->own(), false, block);
  WriteProfileMessage(standing_->own(), block + kMemberSummaryBytes);
  part_sizes_[0] = static_cast<uint32_t>(kMemberSummaryBytes);
  part_sizes_[1] = static_cast<uint32_t>(kProfileMessageBytes);
  // The local profile's flag byte closes the block.
  block[part_sizes_[0] + part_sizes_[1]] = 0;
  bulk_->SetSendSource(part_sizes_[0] + part_sizes_[1] + 1);
  bulk_->SetReceiveTarget();
  bulk_->StartSend();
  bulk_->StartReceive();
}

void NetSession::StepBulkExchange() {
  if (bulk_ == nullptr || standing_ == nullptr) {
    // With no transfer or standings there is nothing to wait for, so the parts count as done and
    // the match can go on.
    exchange_flags_[1] = exchange_flags_[2] = exchange_flags_[3] = 1;
    return;
  }
  bulk_->Tick();
  // The transfer is still ticked above, but nothing is read until the opponent's side is known,
  // since that side is where the record goes. This also keeps the reading after the ResetSide that
  // empties it.
  if (peer_side_ < 0 || part_sizes_[0] == 0) return;
  const uint32_t received = bulk_->received();
  const uint32_t first = part_sizes_[0];
  const uint32_t both = part_sizes_[0] + part_sizes_[1];
  const bool complete = bulk_->receive_state() == kBulkDone;
  // Stops before copying when both parts are read and the flag byte is either read or cannot be
  // read yet.
  if (exchange_flags_[1] != 0 && exchange_flags_[2] != 0 && (exchange_flags_[3] != 0 || !complete)) return;
  if (received < first) return;
  if (bulk_buffer_.size() != kBulkBlockBytes) bulk_buffer_.assign(kBulkBlockBytes, 0);
  const uint32_t n = bulk_->CopyReceived(bulk_buffer_.data(), kBulkBlockBytes);
  OnlinePlayerRecord& side = standing_->side(peer_side_);
  // A part the readers refuse is never trusted: the opponent plays with
  // its statistics started again.
  if (exchange_flags_[1] == 0 && n >= first) {
    if (!ReadMemberSummary(bulk_buffer_.data(), first, &side)) side.ResetStats();
    exchange_flags_[1] = 1;
  }
  if (exchange_flags_[2] == 0 && n >= both) {
    if (!ReadProfileMessage(bulk_buffer_.data() + first, part_sizes_[1], &side)) side.ResetStats();
    exchange_flags_[2] = 1;
  }
  if (exchange_flags_[3] == 0 && complete) {
    // The flag byte sits at index both, so a block of exactly that many bytes has none and counts
    // as 0.
    peer_flag_byte_ = n > both ? bulk_buffer_[both] : 0;
    exchange_flags_[3] = 1;
  }
}

bool NetSession::ExchangeComplete() const {
  const bool transfers_done =
      bulk_ == nullptr || standing_ == nullptr ||
      (bulk_->send_state() == kBulkDone && bulk_->receive_state() == kBulkDone);
  return transfers_done && exchange_flags_[0] != 0 && exchange_flags_[1] != 0 && exchange_flags_[2] != 0 &&
         exchange_flags_[3] != 0;
}

// The room's version of the exchange: no set-up message and no agreement, only the two record
// parts and both transfers done. The time limit is checked first, so an opponent that stops
// sending ends in a failure instead of an endless wait.
void NetSession::StepRoomStart() {
  if (--timer_ < 0) {
    FailWith(kErrLinkTimeOut, 0);
    return;
  }
  StepBulkExchange();
  const bool transfers_done = bulk_ == nullptr || standing_ == nullptr ||
                              (bulk_->send_state() == kBulkDone && bulk_->receive_state() == kBulkDone);
  if (!transfers_done || exchange_flags_[1] == 0 || exchange_flags_[2] == 0) return;
  if (bulk_ != nullptr) {
    bulk_->NextSend();
    bulk_->NextReceive();
  }
  BeginMatchSession();
}

void NetSession::SendLinkRequestWithRecord() {
  LinkRequest request;
  request.sender = link_.LocalId();
  request.echo = ++link_echo_;
  request.has_record = true;
  if (watch_ != nullptr) request.record = watch_->MatchingRecord();
  uint8_t packet[kLinkRequestOpenBytes];
  const size_t n = EncodeLinkRequest(request, packet, sizeof packet);
  if (n != 0) link_.SendPeerPacket(target_, packet, static_cast<uint32_t>(n));
  // Each request adds to retries_ and restarts the timer that kNetSessionAwaitLink counts to 60.
  ++retries_;
  timer_ = 0;
  state_ = kNetSessionAwaitLink;
}

void NetSession::StepMatchWait() {
  if (is_host_) {
    switch (sub_state_) {
      case 3:
        if (++timer_ >= limit_) {
          sub_state_ = 4;
          host_task_state_ = kHostTaskStart;
        }
        return;
      // Waits on the value given through SetHostTaskState. A match ends this session's wait, a
      // retry starts a longer random wait, and other values above kHostTaskWait fail with the
      // worker's error; the remaining ones keep waiting.
      case 4: {
        const int32_t task = host_task_state_;
        if (task == kHostTaskMatched) {
          EndWith(kEndMatched);
        } else if (task == kHostTaskRetry || task == kHostTaskRetryAgain) {
          BeginWaitLocked(false);
        } else if (task == kHostTaskRefused) {
          FailWith(kErrHostTaskRefused, watch_ != nullptr ? watch_->WorkerError() : 0);
        } else if (task > kHostTaskWait) {
          FailWith(kErrHostTaskFailed, watch_ != nullptr ? watch_->WorkerError() : 0);
        }
        return;
      }
      case 5:
        if (++timer_ >= limit_) EndWith(kEndNoOpponent);
        return;
      default: return;
    }
  }
  // A guest looks through the members once a frame. The search starts where the last one stopped
  // and wraps round, going over kSessionMemberScan places at most, and skips empty places and this
  // machine itself.
  if (timer_ + 1 >= limit_) {
    EndWith(kEndNoOpponent);
    return;
  }
  ++timer_;
  grade_ = 0;
  target_ = 0;
  const uint64_t self = link_.LocalId();
  for (int32_t looked = 0; looked < kSessionMemberScan; ++looked) {
    const int32_t index = scan_index_;
    scan_index_ = (scan_index_ + 1) % kSessionMemberScan;
    uint64_t id = 0;
    int32_t grade = 0;
    if (watch_ == nullptr || !watch_->MemberAt(index, &id, &grade) || id == 0 || id == self) continue;
    // The first other member decides: not rated yet, it is waited for.
    if (grade == -1) return;
    if (!IsGradeInRankRange(watch_->RankRange(), grade)) {
      EndWith(kEndNoOpponent);
      return;
    }
    target_ = id;
    state_ = kNetSessionSendLink;
    timer_ = limit_ = retries_ = 0;
    grade_ = std::max(grade - 2, 0);
    return;
  }
  EndWith(kEndNoOpponent);
}

void NetSession::WatchMatchmaking() {
  if (watch_ == nullptr) return;
  switch (state_) {
    case kNetSessionStartExchange:
      if (watch_->WorkerEventStatus() == -1 || watch_->ConnectionBroken()) EndWith(kEndClosedAtStart);
      return;
    case kNetSessionInSession: {
      // The battle's first problem is kept: later ones follow from it, and
      // the battle ends on its own peer's drop.
      const bool battle_online = standing_ != nullptr && standing_->session().online_battle;
      if (battle_online) {
        if (problem_code_ == 0) problem_code_ = watch_->ProblemCode();
        return;
      }
      // Before its battle (the shared select) nothing else watches the
      // link: a matchmaking session closed under it, or a connection that
      // broke, ends it as it ends a linked session in the other states,
      // rather than leaving the select to wait for a peer that is gone.
      const int32_t status = watch_->WorkerEventStatus();
      const bool closed = (status == 4 && watch_->WorkerState() == 8) || status < 0;
      if (linked_ != 0 && (closed || watch_->ConnectionBroken())) EndWith(kEndClosedLinked);
      return;
    }
    default: {
      const int32_t status = watch_->WorkerEventStatus();
      const bool closed = (status == 4 && watch_->WorkerState() == 8) || status < 0;
      // Before the link a closed matchmaking session simply means that no opponent was found. A
      // broken connection is asked about only after the link, when there is a peer to lose.
      if (linked_ == 0) {
        if (closed) EndWith(kEndNoOpponent);
        return;
      }
      if (!closed && !watch_->ConnectionBroken()) return;
      // The write in slot 0 is normally released by the recording step, which no longer runs once
      // the state is ended, so it is released here.
      if (state_ == kNetSessionRecordingStart && services_ != nullptr) services_->EndRequestSlot(0);
      EndWith(kEndClosedLinked);
      return;
    }
  }
}

// Sub-state 6 sends the set-up and the record, 7 waits for the opponent's set-up, 8 settles the
// agreement and 9 waits until everything has arrived. The record transfer is stepped in all four,
// so it goes on behind the agreement.
void NetSession::StepStartExchange() {
  StepBulkExchange();
  switch (sub_state_) {
    case 6: {
      if (--timer_ > 0) return;
      uint8_t message[kSetUpMessageBytes];
      NetWriter w(message, sizeof message);
      w.U32(local_seed_);
      for (uint32_t word : local_setup_) w.U32(word);
      queue_.PushSend(message, sizeof message);
      PackLocalRecord();
      sub_state_ = 7;
      timer_ = kExchangeFrames;
      return;
    }
    case 7: {
      if (--timer_ < 0) {
        EndWith(kEndNoAnswer);
        return;
      }
      uint8_t message[kSessionQueueSlotBytes];
      const int32_t n = queue_.PopReceived(message, sizeof message);
      // The opponent's first message is its set-up; anything else is not
      // trusted as one.
      if (n != static_cast<int32_t>(kSetUpMessageBytes)) return;
      NetReader r(message, static_cast<size_t>(n));
      peer_setup_.seed = r.U32();
      for (uint32_t& word : peer_setup_.words) word = r.U32();
      peer_setup_.valid = 1;
      exchange_flags_[0] = 1;
      // The sides must be decided before the standings are touched, because the series, the own
      // copy and the emptied side are all addressed by them.
      DecideSides();
      if (standing_ != nullptr) {
        if (session_type_ == 1) standing_->SeriesWins_Begin(target_, local_side_);
        standing_->CopyOwnToSide(local_side_);
        standing_->ResetSide(peer_side_);
      }
      sub_state_ = 8;
      agree_state_ = 0;
      local_choice_ = peer_choice_ = 1;
      timer_ = 0;
      return;
    }
    case 8:
      StepAgreement();
      return;
    case 9:
      if (--timer_ < 0) {
        EndWith(kEndTimeOut);
        return;
      }
      // An empty resend list means the opponent has acknowledged everything sent here, the last
      // agreement message included. Moving on earlier could leave it waiting in the agreement.
      if (queue_.resend_count() != 0 || !ExchangeComplete()) return;
      if (bulk_ != nullptr) {
        bulk_->NextSend();
        bulk_->NextReceive();
      }
      BeginMatchSession();
      return;
    default: return;
  }
}

// The timer is set only for messages that expect a reply. Answers and the decision's receipt leave
// a running limit alone.
void NetSession::SendAgreement(bool set_timer, uint32_t type, uint32_t value) {
  uint8_t message[kAgreementBytes];
  NetWriter w(message, sizeof message);
  w.U32(type);
  w.U32(value);
  w.U32(0);
  queue_.PushSend(message, sizeof message);
  if (set_timer) timer_ = kExchangeFrames;
}

// Tells whether the opponent may still withdraw its consent. A guest lets it. A host refuses once
// its own consent stands, is on its way or the match is decided, because the decision could
// otherwise cross with the withdrawal.
bool NetSession::AgreeIsOpen() const {
  if (!is_host_) return true;
  return !((agree_state_ == 0 && local_choice_ == 2) || (agree_state_ == 1 && local_choice_ == 1) ||
           agree_state_ == 2);
}

void NetSession::HandleAgreement(const uint8_t* data, int32_t length) {
  NetReader r(data, static_cast<size_t>(length));
  const uint32_t type = r.U32();
  const uint32_t value = r.U32();
  const uint32_t count = r.U32();
  // The words after the header are skipped, but only as many as the
  // message holds: a count that claims more drops the message.
  if (!r.ok() || count > (static_cast<uint32_t>(length) - kAgreementBytes) / 4 ||
      kAgreementBytes + count * 4 != static_cast<uint32_t>(length)) {
    return;
  }
  switch (type) {
    case kAgreeRequest: {
      uint32_t answer = value;
      if (value == 0) {
        if (!AgreeIsOpen()) {
          answer = kAgreeRefused;
        } else {
          peer_choice_ = 1;
        }
      } else if (value == 1) {
        peer_choice_ = 2;
      }
      SendAgreement(false, kAgreeAnswer, answer);
      return;
    }
    case kAgreeAnswer:
      // An answer has come, so the limit set with the request is lifted; at 0 StepAgreement does
      // not count it.
      timer_ = 0;
      if (value == 0) {
        agree_state_ = 0;
        local_choice_ = 1;
        agree_stage_ = 1;
      } else if (value == 1) {
        local_choice_ = 2;
        agree_state_ = 0;
      }
      return;
    // Sent by the host alone. The receipt goes out before this side moves to sub-state 9, and the
    // host follows when that receipt arrives.
    case kAgreeDecision:
      SendAgreement(false, kAgreeDecisionSeen, 0);
      agree_state_ = 2;
      sub_state_ = 9;
      timer_ = kExchangeFrames;
      return;
    case kAgreeDecisionSeen:
      sub_state_ = 9;
      timer_ = kExchangeFrames;
      return;
    default: return;
  }
}

// agree_state_ is 0 with no request in flight, 1 while waiting for an answer and 2 once decided. A
// consent or a withdrawal is sent only from 0, so at most one request is open at a time, and the
// local choice changes when the answer arrives, not when the request is sent.
void NetSession::StepAgreement() {
  if (pad_abort_off_ == 0 && session_type_ != 1 && host_.DisconnectRequested()) {
    EndWith(kEndCancelled);
    return;
  }
  if (timer_ > 0 && --timer_ == 0) {
    EndWith(kEndTimeOut);
    return;
  }
  const bool cancel = host_.CancelPushed();
  if (agree_state_ == 0) {
    if (local_choice_ == 1) {
      if (agree_stage_ == 2) {
        SendAgreement(true, kAgreeRequest, 1);
        agree_state_ = 1;
      } else if (agree_stage_ == 3) {
        EndWith(kEndGaveUp);
        return;
      }
    } else if (local_choice_ == 2 && cancel) {
      host_.PlaySystemSound(kSeCancel);
      SendAgreement(true, kAgreeRequest, 0);
      agree_stage_ = 4;
      agree_state_ = 1;
    }
  }
  uint8_t message[kSessionQueueSlotBytes];
  const int32_t n = queue_.PopReceived(message, sizeof message);
  if (n >= static_cast<int32_t>(kAgreementBytes)) HandleAgreement(message, n);
  // The message just handled may have moved the exchange on to sub-state 9, and then no decision
  // may be sent.
  if (state_ != kNetSessionStartExchange || sub_state_ != 8) return;
  // Only the host decides, so the two machines cannot each announce a decision. State 2 keeps it
  // from being sent again next frame.
  if (is_host_ && agree_state_ == 0 && local_choice_ == 2 && peer_choice_ == 2) {
    SendAgreement(true, kAgreeDecision, 0);
    agree_state_ = 2;
  }
}

// ---- in session ----

bool NetSession::SendMsg(uint8_t type) {
  const uint8_t message[2] = {type, 0};
  return queue_.PushSend(message, sizeof message);
}

// The second byte is always 0 and Dispatch skips it before reading the value, so the value starts
// at the third byte. Sync messages have no such byte.
bool NetSession::SendMsgValue(uint8_t type, uint32_t value) {
  uint8_t message[6];
  NetWriter w(message, sizeof message);
  w.U8(type);
  w.U8(0);
  w.U32(value);
  return queue_.PushSend(message, sizeof message);
}

// Meant to be called every frame until it returns true: the first call marks the point and tells
// the opponent, later ones only look. A mark from an opponent that arrived first is kept and
// counts. Reaching one point clears both marks of the other, so points 1 and 2 can be used in turn
// again and again.
bool NetSession::Net_ReachSyncPoint(int32_t kind) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (kind != 1 && kind != 2) return false;
  if (sync_marks_[0][kind] == 0) {
    const int32_t other = kind == 1 ? 2 : 1;
    sync_marks_[0][kind] = 1;
    sync_marks_[0][other] = sync_marks_[1][other] = 0;
    uint8_t message[3];
    NetWriter w(message, sizeof message);
    w.U8(1);
    w.U16(static_cast<uint16_t>(kind));
    queue_.PushSend(message, sizeof message);
  }
  return sync_marks_[0][kind] != 0 && sync_marks_[1][kind] != 0;
}

void NetSession::set_pick_check(SelectPickCheck* check) {
  std::lock_guard<std::mutex> lock(mutex_);
  pick_check_ = check;
}

bool NetSession::SendSelectPick(const SelectPick& pick) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (state_ != kNetSessionInSession || linked_ == 0 || local_side_ < 0) return false;
  // Picks still being changed give way when the resend list fills up, as a newer one will follow;
  // a decided pick is exempt. If the list had 40 entries, 10 waiting would let the pick go and 11
  // would hold it back, with false returned.
  if (pick.decided == 0 && queue_.resend_count() * 100 > kResendEntries * kPickCrowdPercent) return false;
  uint8_t message[kSelectPickMessageBytes];
  if (!WriteSelectPickMessage(local_side_, pick, message)) return false;
  return queue_.PushSend(message, sizeof message);
}

// Gives the last accepted pick, and a refused one does not replace it. The output is not written
// while none has arrived in this match.
bool NetSession::PeerSelectPick(SelectPick* out) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (peer_pick_valid_ == 0) return false;
  *out = peer_pick_;
  return true;
}

int32_t NetSession::refused_picks() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return refused_picks_;
}

// The reader is given the opponent's side and this game's pick check, so a pick is stored only
// after both have been applied. It is read into a local first, so a refusal cannot leave
// peer_pick_ half written.
void NetSession::TakeSelectPick(const uint8_t* data, int32_t length) {
  std::string why = "this game takes no picks";
  SelectPick pick;
  if (pick_check_ != nullptr &&
      ReadSelectPickMessage(data, static_cast<size_t>(length), peer_side_, *pick_check_, &pick, &why)) {
    peer_pick_ = pick;
    peer_pick_valid_ = 1;
    return;
  }
  // A peer that sends nothing but bad picks fills no log: the first few
  // are said, then that more follow.
  ++refused_picks_;
  if (refused_picks_ <= kPickRefusalsSaid) {
    std::fprintf(stderr, "network session: the peer's pick is refused: %s\n", why.c_str());
  } else if (refused_picks_ == kPickRefusalsSaid + 1) {
    std::fprintf(stderr, "network session: more of the peer's picks are refused; not said again this match\n");
  }
}

// Takes one in-session message by its first byte. Most types only raise a mark that other code
// polls; unknown types and messages cut short of their value are ignored.
void NetSession::Dispatch(const uint8_t* data, int32_t length) {
  if (length < 1) return;
  NetReader r(data, static_cast<size_t>(length));
  const uint8_t type = r.U8();
  switch (type) {
    case 1: {
      // {1, u16 kind}: the u16 follows the type byte directly.
      NetReader k(data + 1, static_cast<size_t>(length - 1));
      const uint16_t kind = k.U16();
      if (k.ok() && (kind == 1 || kind == 2)) sync_marks_[1][kind] = 1;
      return;
    }
    case 32: msg32_ = 1; return;
    case 33:
    case 49:
      (type == 33 ? msg33_ : msg49_) = 1;
      // Raises the limit to at least 10 and never lowers a larger one.
      wait_limit_ = std::max<uint32_t>(wait_limit_, 10);
      return;
    case 48: ++msg48_count_; return;
    case 160:
    case 162: {
      r.U8();
      const uint32_t value = r.U32();
      if (!r.ok()) return;
      if (type == 160) {
        msg160_value_ = static_cast<int32_t>(value);
        // The value is stored and then acknowledged with message 161, which raises msg161_ on the
        // other machine.
        SendMsg(161);
      } else {
        msg162_value_ = static_cast<int32_t>(value);
      }
      return;
    }
    case 161: msg161_ = 1; return;
    case 163:
      // The sound is tied to the first answer, so a repeated message stays silent.
      if (series_answer_seen_ == 0) host_.PlaySystemSound(kSeSeriesAnswer);
      series_answer_seen_ = 1;
      return;
    case 176: setup_answer_[0] = 1; return;
    case 177: setup_answer_[1] = 1; return;
    case 178: msg178_ = 1; return;
    case 179: msg179_ = 1; return;
    case 241: msg241_ = 1; return;
    case kMsgSelectPick: TakeSelectPick(data, length); return;
    default: return;
  }
}

// ---- the frame ----

void NetSession::UpdateNetworkSession() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (watch_ != nullptr) {
    if (patch_pending_ != 0) watch_->PatchSearchAttributes();
    // The link is checked again because the session may have been cleared between the match start
    // on the receive thread and this frame.
    if (cache_opponent_pending_ != 0 && linked_ != 0) watch_->CacheOpponent(target_);
    watch_->PollRequestSlots();
  }
  patch_pending_ = 0;
  cache_opponent_pending_ = 0;
  if (state_ == kNetSessionIdle || state_ == kNetSessionEnded || state_ == kNetSessionFailed) return;
  if (linked_ != 0) queue_.TickResend();
  if (session_type_ == 1) {
    WatchMatchmaking();
    // The watch may just have ended the session; going on could let a cancel in the same frame
    // overwrite its end reason.
    if (state_ == kNetSessionEnded || state_ == kNetSessionFailed) return;
    // Only before the link can the player call the wait off; a quick
    // start's wait only by a disconnect request.
    if (pad_abort_off_ == 0 && linked_ == 0) {
      const bool disconnect = host_.DisconnectRequested();
      const bool cancel = quick_start_ == 0 && host_.CancelPushed();
      if (cancel || disconnect) {
        // A disconnect request ends the wait silently, even when the button was pushed in the same
        // frame.
        if (!disconnect) host_.PlaySystemSound(kSeCancel);
        EndWith(kEndCancelled);
        return;
      }
    }
  }
  switch (state_) {
    case kNetSessionJoinMember:
      if (--link_countdown_ < 0) FailWith(kErrLinkTimeOut, 0);
      return;
    case kNetSessionJoinHost:
      if (--link_countdown_ < 0) {
        FailWith(kErrLinkTimeOut, 0);
        return;
      }
      // The first request leaves on the first frame, and later ones every 31 frames until the
      // countdown fails the link.
      if (sub_state_ == 1) {
        SendLinkRequest();
        sub_state_ = 2;
        timer_ = retries_ = 0;
      } else if (++timer_ % kLinkResendFrames == 0) {
        SendLinkRequest();
        ++retries_;
      }
      return;
    case kNetSessionMatchWait:
      StepMatchWait();
      return;
    case kNetSessionSendLink:
      SendLinkRequestWithRecord();
      return;
    case kNetSessionAwaitLink:
      // A link request every 60 frames; after more than ten, the opponent
      // is taken for gone.
      if (++timer_ < 60) return;
      // The send from kNetSessionSendLink makes retries_ 1, so eleven requests go out in all and
      // the wait ends 60 frames after the eleventh.
      if (retries_ > 10) {
        EndWith(kEndNoAnswer);
        return;
      }
      SendLinkRequestWithRecord();
      return;
    case kNetSessionStartExchange:
      StepStartExchange();
      return;
    case kNetSessionRoomStart:
      StepRoomStart();
      return;
    case kNetSessionRecordingStart: {
      if (services_ == nullptr) {
        FailWith(kErrRecordRefused, -1);
        return;
      }
      // On a time-out the slot is released before the session ends, as nothing polls it
      // afterwards.
      if (--timer_ < 0) {
        services_->EndRequestSlot(0);
        EndWith(kEndTimeOut);
        return;
      }
      if (services_->PollNetRequestSlot(0)) return;
      // The result is read before the slot is released, and a negative one fails the session with
      // that value as the detail.
      const int32_t r = services_->RequestSlotResult(0);
      services_->EndRequestSlot(0);
      if (r < 0) {
        FailWith(kErrRecordFailed, r);
        return;
      }
      // Noted only after the write has succeeded, so the end stage knows that this match is on
      // record.
      if (end_stage_ != nullptr) end_stage_->set_match_recorded(true);
      state_ = kNetSessionInSession;
      timer_ = limit_ = retries_ = 0;
      return;
    }
    case kNetSessionInSession: {
      if (local_side_ < 0) return;
      uint8_t message[kSessionQueueSlotBytes];
      const int32_t n = queue_.PopReceived(message, sizeof message);
      // One message a frame is handled; the others stay in the queue in their order.
      if (n > 0) Dispatch(message, n);
      return;
    }
    default: return;
  }
}

}  // namespace online
