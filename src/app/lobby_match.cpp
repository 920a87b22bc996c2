/*
 * Takes a run's online match from sign-in to stop, as blocking calls that tick the storefront
 * client, session and network services about 60 times a second until a flow or session reports its
 * outcome. The order is go online, link, begin the battle, end it, go offline; the network menu's
 * battle uses the begin, record and say steps while its own frames go on. State lives in the
 * shell's shared flow, session, standing and end stage, so a later step reads what an earlier one
 * left there. Every wait has a deadline, and outcomes go to stdout or stderr.
 */
#include "app/lobby_match.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "app/linked_battle.h"
#include "app/shell_net_session.h"
#include "app/shell_online.h"
#include "online/net_end_stage.h"
#include "online/net_mode_flow.h"
#include "online/online_match_end.h"
#include "online/net_session.h"
#include "online/network_services.h"
#include "online/online_layer.h"
#include "online/online_standing.h"
#include "online/user_cache.h"
#include "scene/scene_dlg.h"
#include "storefront/storefront.h"

namespace app {
namespace {

using Clock = std::chrono::steady_clock;

// The matchmaking sub-kinds.
constexpr int32_t kRankMatch = 1;
constexpr int32_t kCasualMatch = 2;
// The flow's dialog layer when the network menu owns it.
constexpr int32_t kFlowDialogLayer = 200;
// Bounds on the waits beyond the flow's and the session's own time-outs
// (which always come first): a stuck service never holds the run.
constexpr int kFlowSeconds = 60;
constexpr int kLinkSeconds = 60;
constexpr int kEndSeconds = 30;

// One frame of the online flows outside the frame loop, at its rate.
void Tick(storefront::Client& client, Clock::time_point* next) {
  client.RunCallbacks();
  StepNetSession();
  ShellNetworkServices().UpdateNetworkConnection();
  // A message that waits for an answer gets one: a run has no player at
  // the menu. What it said goes to stderr.
  online::NetworkServices& services = ShellNetworkServices();
  scene::CSceneMessageDlg* window = services.dialog().window();
  // Only an open OK window is answered; a window of another kind, or one not yet open, is left as
  // it is, and this test is made again on the next tick.
  if (window != nullptr && window->kind == scene::kDlgOk && window->state == scene::kDlgOpen) {
    std::fprintf(stderr, "--lobby: network message %d answered\n", services.dialog().current_message());
    window->Finish();
  }
  *next += std::chrono::microseconds(16667);
  // The target moves on from the last target, not from the present time, so short frames do not
  // drift: work that took 5 ms sleeps about 11.7 ms. A frame that took 20 ms does not sleep, and
  // the next one counts its 16.667 ms from there.
  const Clock::time_point now = Clock::now();
  if (*next > now) {
    std::this_thread::sleep_until(*next);
  } else {
    *next = now;  // lateness is not carried over
  }
}

const char* ReasonText(int32_t reason) {
  switch (reason) {
    case online::kEndNoOpponent: return "refused or lost before the link";
    case online::kEndMatched: return "matched by the search";
    case online::kEndNoAnswer: return "no answer from the other side";
    case online::kEndTimeOut: return "the start timed out";
    case online::kEndGaveUp: return "the start was given up";
    case online::kEndClosedAtStart: return "the session closed during the start";
    case online::kEndClosedLinked: return "the session closed after the link";
    case online::kEndCancelled: return "cancelled";
    default: return "unknown";
  }
}

const char* ErrorText(int32_t code) {
  switch (code) {
    // At Tick's rate 600 frames are about 10 seconds, well inside kLinkSeconds.
    case online::kErrLinkTimeOut: return "no link with the other side in 600 frames";
    case online::kErrRecordFailed: return "the match-start record failed";
    case online::kErrRecordRefused: return "the match-start record could not start";
    default: return "the match could not start";
  }
}

const char* UploadText(int32_t status) {
  switch (status) {
    case online::kUploadDone: return "done";
    case online::kUploadFailed: return "failed";
    case online::kUploadRunning: return "still running";
    default: return "not made";
  }
}

// True means only that the flow needs no more steps, not that it succeeded: the caller reads the
// flow's result. The deadline is looked at only after a step that asks for more, so a flow that
// finishes late still counts as finished. On false the flow is left where it stood.
bool StepFlow(storefront::Client& client, const char* what) {
  online::NetModeFlow& flow = ShellModeFlow();
  Clock::time_point next = Clock::now();
  const Clock::time_point deadline = next + std::chrono::seconds(kFlowSeconds);
  while (flow.StepNetModeFlow()) {
    if (Clock::now() > deadline) {
      std::fprintf(stderr, "--lobby: %s took longer than %d seconds\n", what, kFlowSeconds);
      return false;
    }
    Tick(client, &next);
  }
  return true;
}

}  // namespace

// Fifteen words hold at most seven digests: 7 x 2 halves + 1 count.
void LobbyMatch_SetUpWords(const std::vector<uint64_t>& digests, uint32_t words[15]) { SetUpWordsOf(digests, words); }

int32_t LobbyMatch_SetUpDifference(const uint32_t local[15], const uint32_t peer[15]) {
  return SetUpWordsDifference(local, peer);
}

bool LobbyMatch_GoOnline(storefront::Client& client) {
  online::NetModeFlow& flow = ShellModeFlow();
  flow.ResetNetModeFlow(kFlowDialogLayer, true);
  flow.BeginNetSignIn();
  if (!StepFlow(client, "going online")) return false;
  // The flow can come to rest without being online, so its own result decides; zero is the only
  // success.
  const int32_t result = flow.GetNetModeFlowResult();
  if (result != 0) {
    std::fprintf(stderr, "--lobby: online play did not start (result %d: sign-in %d, start %d, detail %d)\n", result,
                 flow.sign_in().outcome, flow.start().result, flow.start().detail);
    return false;
  }
  const online::NetworkServices& services = ShellNetworkServices();
  std::printf("--lobby: online; matches on record %" PRId64 ", left unfinished %" PRId64 "\n", services.CloudMatchCountB,
              services.CloudMatchCountA);
  // The player's standing is what the match starts from and what its end
  // uploads again.
  std::string why;
  // Trouble with the record does not stop the run: the reason is printed and the function still
  // returns true, with whatever record the standing then holds.
  const int from = LoadShellOwnRecord(&why);
  if (!why.empty()) std::fprintf(stderr, "--lobby: the online record: %s\n", why.c_str());
  const online::OnlinePlayerRecord& own = ShellStanding().own();
  std::printf("--lobby: player record %s, class %u, rating %d\n",
              from == 1 ? "from the cloud" : from == 2 ? "from the local copy" : "started afresh", own.class_level,
              own.overall);
  // Flushed so that a script reading through a pipe gets the lines now and not when the buffer
  // fills.
  std::fflush(stdout);
  return true;
}

void LobbyMatch_SayRecord() {
  const online::OnlinePlayerRecord& own = ShellStanding().own();
  // The line is put together by several prints and ends only after the loop, so nothing else may
  // write to stdout in between.
  std::printf("--lobby: record: class %u (%d points), rating %d, matches %d", own.class_level, own.class_points,
              own.overall, own.entries[online::kEntryAll].w[online::kWMatches + online::kEntryAll]);
  // Only the fighters played: a fresh record's characters say nothing.
  for (int32_t c = 0; c < online::kEntryAll; ++c) {
    // Entries below kEntryAll are single fighters; kEntryAll itself is the sum line printed above,
    // which the loop leaves out.
    const int32_t games = own.entries[c].w[online::kWGames];
    if (games != 0) std::printf("; fighter %d rating %d, %d games", c, own.entries[c].w[online::kWRating], games);
  }
  std::printf("\n");
  std::fflush(stdout);
}

LobbyLink LobbyMatch_Link(storefront::Client& client, uint64_t peer, int32_t side, bool rank,
                          const std::vector<uint64_t>& digests, int32_t* differs) {
  online::NetSession& session = ShellNetSession();
  session.MatchingState_Reset();
  // Either kind is recorded in the cloud before it is fought; only a rank
  // match can be rated.
  session.SetSessionType(1, rank ? kRankMatch : kCasualMatch);
  // A scripted run has no player at a menu to call the wait off.
  session.SetPadAbortOff(true);
  uint32_t words[online::kSetUpWords];
  LobbyMatch_SetUpWords(digests, words);
  // Every part is compared: both sides named the same fighters. Without
  // digests the set-up is the network menu's: its pick and shared parts,
  // armed by the agreement itself.
  SetUpAgreement& agreement = ShellSetUpAgreement();
  // Both the agreement and the session need the words before BeginNetLink, since the set-up
  // exchange is part of linking.
  if (!digests.empty()) {
    agreement.ArmRun(words);
    session.SetLocalSetUp(words);
  }
  // Any side other than 0 joins, so the session is given only 0 or 1.
  session.BeginNetLink(side == 0 ? 0 : 1, peer);
  *differs = 0;
  Clock::time_point next = Clock::now();
  const Clock::time_point deadline = next + std::chrono::seconds(kLinkSeconds);
  for (;;) {
    Tick(client, &next);
    const int32_t state = session.state();
    // Copied before the state is judged: a set-up that differs also ends the session, and only
    // this value tells that end from a refusal or a lost link below.
    if (agreement.decided()) *differs = agreement.differs();
    if (state == online::kNetSessionInSession) {
      std::printf("--lobby: linked as side %d, match seed %08x\n", session.local_side(), session.match_seed());
      // The link put the opponent into the online user cache.
      online::UserCacheEntry cached;
      // A missing cache entry only drops this line; the link stands. The name's length is bounded
      // by its array, so one that fills it without a terminator is not read past its end.
      if (online::DefaultOnlineLayer().users().Lookup(peer, &cached)) {
        std::printf("--lobby: opponent %016" PRIx64 " in the user cache as \"%.*s\"\n", peer,
                    static_cast<int>(strnlen(cached.name, sizeof cached.name)), cached.name);
      }
      std::fflush(stdout);
      return LobbyLink::kInSession;
    }
    if (state == online::kNetSessionEnded) {
      if (*differs != 0) return LobbyLink::kSetUpDiffers;
      std::fprintf(stderr, "--lobby: the match did not start: end reason %d (%s)\n", session.end_reason(),
                   ReasonText(session.end_reason()));
      return LobbyLink::kLost;
    }
    if (state == online::kNetSessionFailed) {
      std::fprintf(stderr, "--lobby: the match did not start: error %d, detail %d (%s)\n", session.error_code(),
                   session.error_detail(), ErrorText(session.error_code()));
      return LobbyLink::kLost;
    }
    // Checked last, so a link made on the very tick that passes the deadline is still taken. The
    // session is not reset here; the next link or going offline does that.
    if (Clock::now() > deadline) {
      std::fprintf(stderr, "--lobby: the match did not start in %d seconds (session state %d)\n", kLinkSeconds, state);
      return LobbyLink::kLost;
    }
  }
}

void LobbyMatch_BeginBattle(bool rank, const char* who) {
  online::OnlineMatchKind kind;
  kind.session_type = 1;
  kind.sub_kind = rank ? kRankMatch : kCasualMatch;
  online::OnlineStanding& standing = ShellStanding();
  // Needs a linked session, which has decided the local side. It comes before the print, which
  // reads whether the match is rated, and RecordEnd later reads the sub-kind from the same
  // standing.
  online::BeginOnlineMatchStanding(standing, ShellNetSession().local_side(), kind);
  std::printf("%s: a %s match, %s\n", who, rank ? "rank" : "casual", standing.session().rated ? "rated" : "not rated");
  std::fflush(stdout);
  ShellEndStage().set_battle_running(true);
}

void LobbyMatch_RecordEnd(storefront::Client& client, int32_t winner, const int32_t chara[2], const char* who) {
  online::FinishedOnlineMatch match;
  match.winner = winner;
  match.chara[0] = chara[0];
  match.chara[1] = chara[1];
  online::OnlineStanding& standing = ShellStanding();
  // One server time stamps both the finished match and the local copy, so the two agree.
  const uint32_t now = client.ServerRealTime();
  online::FinishOnlineMatch(standing, nullptr, match, static_cast<int64_t>(now));
  const online::OnlinePlayerRecord& own = standing.own();
  std::printf("%s: result: winner %s, fighters %d,%d; class %u (%d points), rating %d\n", who,
              winner == 0 ? "1P" : winner == 1 ? "2P" : "none", chara[0], chara[1], own.class_level, own.class_points,
              own.overall);
  std::fflush(stdout);
  // The copy beside the save data first: an upload that fails loses nothing.
  if (!SaveShellOwnRecord(now)) std::fprintf(stderr, "%s: the online record's local copy was not written\n", who);
  // The running flag and the rank choice are set before Begin, so the exchange starts with the
  // battle already marked as over and knowing whether the rank boards are wanted.
  online::NetEndStage& end = ShellEndStage();
  end.set_battle_running(false);
  end.set_rank_upload(standing.session().sub_kind == kRankMatch);
  end.Begin(ShellNetSession().grade());
}

void LobbyMatch_SayEnd(const char* who) {
  const online::NetEndStage& end = ShellEndStage();
  // Only reads the end stage, so it can be called after a wait that ran out; an upload then shows
  // as "still running". Status 0 is the cloud counters, 1 the player record.
  std::printf("%s: match end: %d END request%s, cloud counters %s, player record %s", who, end.requests_sent(),
              end.requests_sent() == 1 ? "" : "s", UploadText(end.upload_status(0)), UploadText(end.upload_status(1)));
  if (end.upload_error_index() != 0) {
    std::printf(", upload %d failed with %d", end.upload_error_index(), end.upload_error_result());
  }
  std::printf("\n");
  std::fflush(stdout);
}

void LobbyMatch_End(storefront::Client& client, int32_t winner, const int32_t chara[2]) {
  LobbyMatch_RecordEnd(client, winner, chara);
  // A reference, not a copy: the loop below must see the progress that each Tick makes.
  const online::NetEndStage& end = ShellEndStage();
  Clock::time_point next = Clock::now();
  // Running out of time is no error here: the wait just stops and SayEnd tells how far things
  // came.
  const Clock::time_point deadline = next + std::chrono::seconds(kEndSeconds);
  while (!end.IsEndStageDone() && Clock::now() < deadline) Tick(client, &next);
  LobbyMatch_SayEnd();
}

void LobbyMatch_GoOffline(storefront::Client& client) {
  online::NetModeFlow& flow = ShellModeFlow();
  // Makes a second call, or one before going online, do nothing.
  if (flow.state() == online::kFlowIdle || flow.state() == online::kFlowStopped) return;
  ShellNetSession().NetBattle_ResetSession();
  flow.BeginNetStop();
  // The answer is dropped on purpose: StepFlow has already said if it took too long, and nothing
  // follows that depends on it.
  StepFlow(client, "going offline");
}

}  // namespace app
