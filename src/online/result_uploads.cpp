/*
 * Turns match and single-player results into leaderboard score requests. A starter picks board,
 * score and slot, has a block function serialise its record, and hands these to Start, which
 * replaces whatever the slot held. The caller then polls the slot until it answers 0 and reads the
 * kept code. Slots are shared between kinds of result: replays take 0 to 2, single-player scores 0
 * and 1, the summary 0 to 4, rank scores 5 or 6, so a new upload can end an unrelated one still
 * running.
 */
#include "online/result_uploads.h"

#include "online/leaderboards.h"
#include "online/online_layer.h"
#include "online/standing_bytes.h"
#include "storefront/storefront.h"

namespace online {

namespace {

// Room for the largest block (the match report's, 182 bytes) and the rest.
constexpr size_t kBlockCapacity = kGameInfoBytes;

class Block {
 public:
  // The writer is built over the storage of bytes_, which works because bytes_ is declared before
  // w_ and so initialised first. Nothing may resize bytes_ before Take.
  Block() : bytes_(kBlockCapacity, 0), w_(bytes_.data(), bytes_.size()) { w_.U32(kUploadBlockVersion); }
  BeWriter& w() { return w_; }
  // Copies 48 bytes whatever the text's length, so the source must be a full kUploadTextBytes
  // array; fields after it keep fixed offsets.
  void Text(const char* text) { w_.Bytes(text, kUploadTextBytes); }
  // Trims the buffer to what was written. If the writer reports failure the result is empty, and
  // Start then sends the score without game info. Call it once, last: the storage is moved out.
  std::vector<uint8_t> Take() {
    bytes_.resize(w_.ok() ? w_.pos() : 0);
    return std::move(bytes_);
  }

 private:
  std::vector<uint8_t> bytes_;
  BeWriter w_;
};

// Kinds from 27 up use a separate range: with bases 91 and 1173, kind 26 gives board 117 and kind
// 27 gives 1200. The low range thus stays below 120, the next total board.
int32_t KindBoard(int32_t kind, int32_t low_base, int32_t high_base) {
  return (kind < 27 ? low_base : high_base) + kind;
}

}  // namespace

// Kind 3 with value 5 gives 2105. The -1 for an unknown kind travels on as a board number, which
// Start refuses.
int32_t GetLeaderboardId(int32_t kind, int32_t value) {
  if (kind == 0 || kind == 1) return 2000 + value;
  if (kind >= 2 && kind <= 5) return 2100 + value;
  if (kind >= 6 && kind <= 8) return 2200 + value;
  if (kind == 9) return 2300 + value;
  return -1;
}

// Each total is its group's base plus 99, so the values given to GetLeaderboardId must stay below
// 99 to keep clear of it.
int32_t GetLeaderboardTotalId(int32_t kind) {
  if (kind == 0 || kind == 1) return 2099;
  if (kind >= 2 && kind <= 5) return 2199;
  if (kind >= 6 && kind <= 8) return 2299;
  if (kind == 9) return 2399;
  return -1;
}

// Character 26 gives 26 and 27 gives 1000; unshifted, character 27 would land on board 27, which
// takes the best points.
int32_t CharacterPointsBoard(int32_t chara) { return chara < 27 ? chara : chara + kBoardHighCharaOffset; }

// Side 0 is written in full before side 1, 73 bytes each plus the colour, then the winner. The
// flag is a single byte here, forced to 0 or 1.
std::vector<uint8_t> MatchReportBlock(const MatchReport& r) {
  Block b;
  for (int32_t s = 0; s < 2; ++s) {
    b.w().S32(r.chara[s]);
    b.w().S32(r.points[s]);
    b.w().U32(r.word[s]);
    b.Text(r.text[s]);
    b.w().U16(r.class_level[s]);
    b.w().U16(r.class_step[s]);
    r.colour[s].Write(b.w());
    b.w().U64(r.id[s]);
    b.w().U8(r.ratio_flag[s] != 0 ? 1 : 0);
  }
  b.w().S32(r.winner);
  return b.Take();
}

std::vector<uint8_t> RankScoreBlock(const BoardEntryRecord& r) {
  Block b;
  b.w().U16(r.ratio_flag);
  b.w().S32(r.chara);
  b.w().U16(r.class_level);
  b.w().U16(r.class_step);
  b.w().U32(r.word);
  b.Text(r.text);
  r.colour.Write(b.w());
  return b.Take();
}

std::vector<uint8_t> IndexScoreBlock(const UploadSummary& s) {
  Block b;
  b.w().U16(s.ratio_flag);
  b.w().S32(s.chara_used);
  b.w().U16(s.class_level);
  b.w().U16(s.class_step);
  b.w().U32(s.word);
  b.Text(s.text);
  s.colour_used.Write(b.w());
  return b.Take();
}

// Leaves out word, so the text starts four bytes earlier than in IndexScoreBlock. The opening
// version is the same in both, so a reader must pick the layout by board.
std::vector<uint8_t> Board27Block(const UploadSummary& s) {
  Block b;
  b.w().U16(s.ratio_flag);
  b.w().S32(s.best_chara);
  b.w().U16(s.class_level);
  b.w().U16(s.class_step);
  b.Text(s.text);
  s.best_colour.Write(b.w());
  return b.Take();
}

std::vector<uint8_t> Board30Block(const UploadSummary& s) {
  Block b;
  b.w().U16(s.ratio_flag);
  b.w().S32(s.rank_matches);
  b.w().U16(s.class_level);
  b.w().U16(s.class_step);
  b.w().U32(s.word);
  b.Text(s.text);
  b.w().S32(s.chara_played);
  s.colour_played.Write(b.w());
  return b.Take();
}

std::vector<uint8_t> Board150Block(const UploadSummary& s) {
  Block b;
  b.w().U16(s.ratio_flag);
  b.w().U16(s.class_level);
  b.w().U16(s.class_step);
  b.w().U32(s.word);
  b.Text(s.text);
  b.w().S32(s.chara_played);
  s.colour_played.Write(b.w());
  return b.Take();
}

// Same layout as Board30Block, with the month's match count where that one has the rank match
// count.
std::vector<uint8_t> Board180Block(const UploadSummary& s) {
  Block b;
  b.w().U16(s.ratio_flag);
  b.w().S32(s.month_matches);
  b.w().U16(s.class_level);
  b.w().U16(s.class_step);
  b.w().U32(s.word);
  b.Text(s.text);
  b.w().S32(s.chara_played);
  s.colour_played.Write(b.w());
  return b.Take();
}

// flag_word decides the last field: a byte of 5 goes up as 1 when it is set and as 5 when it is
// not.
std::vector<uint8_t> ScoreABlock(const ResultRecordA& r, bool flag_word) {
  Block b;
  b.w().S32(r.kind);
  b.w().U32(r.word);
  b.Text(r.text);
  r.colour.Write(b.w());
  b.w().U16(r.words[0]);
  b.w().U16(r.words[1]);
  b.w().U16(flag_word ? (r.byte != 0 ? 1 : 0) : r.byte);
  return b.Take();
}

std::vector<uint8_t> ScoreCBlock(const ResultRecordC& r) {
  Block b;
  b.w().S32(r.kind);
  b.w().U32(r.word2);
  b.Text(r.text);
  r.colour.Write(b.w());
  b.w().U16(r.words[0]);
  b.w().U16(r.words[1]);
  b.w().U16(r.byte != 0 ? 1 : 0);
  return b.Take();
}

LeaderboardUploads::~LeaderboardUploads() { LeaderboardRequests_CancelAll(); }

// Returns 1 only when the request started. A slot out of range changes nothing; any other refusal
// leaves the slot pending with a code, so callers read a failed start like a finished upload. The
// slot owns the request until it is terminated or cancelled.
int32_t LeaderboardUploads::Start(int32_t slot, int32_t board, int64_t score, const std::vector<uint8_t>& info,
                                  const std::vector<uint8_t>* large) {
  if (!InRange(slot)) return 0;
  LeaderboardRequest_Terminate(slot);
  auto* request = new CNpCppWebApiLeaderboardsRecordScore();
  requests_[slot] = request;
  boards_[slot] = board;
  request->SetBoardId(board);
  request->SetScore(score);
  if (!info.empty()) request->SetGameInfo(info.data(), static_cast<int32_t>(info.size()));
  // A block longer than the service keeps a file is refused whole: cut
  // short it would go up as something it is not.
  if (large != nullptr && large->size() > static_cast<size_t>(storefront::kMaxFileBytes)) {
    pending_[slot] = 1;
    results_[slot] = -1;
    return 0;
  }
  if (large != nullptr && !large->empty()) {
    uint8_t* dst = request->SetAttachedData(static_cast<int32_t>(large->size()));
    std::copy(large->begin(), large->end(), dst);
  }
  pending_[slot] = 1;
  if (board >= 0 && layer_ != nullptr && request->Start(layer_)) return 1;
  // A negative board or a null layer skips the request's own start, so it may have no code to
  // give; -1 is kept then.
  results_[slot] = request->result() != kNpNone ? request->result() : -1;
  return 0;
}

int32_t LeaderboardUploads::LeaderboardUpload_Start(int32_t slot, int32_t board, const MatchReport& report) {
  return Start(slot, board, static_cast<int64_t>(report.server_time), MatchReportBlock(report), &report.binary);
}

// `why` must not be null; it is written only when 0 is returned.
int32_t LeaderboardUploads::StartReplayUploads(const MatchReport& report, int32_t kind, std::string* why) {
  if (report.valid == 0) {
    *why = "the match left no report";
    return 0;
  }
  if (report.binary.empty()) {
    *why = "the match has no replay";
    return 0;
  }
  if (report.binary.size() > static_cast<size_t>(kMatchReplayMaxBytes)) {
    *why = "its replay is " + std::to_string(report.binary.size()) + " bytes, more than the replay board's " +
           std::to_string(kMatchReplayMaxBytes);
    return 0;
  }
  // Kind 0 with characters 3 and 7 gives 2099, 2003 and 2007. An unknown kind gives -1 three
  // times, so nothing starts.
  const int32_t boards[kReplayUploadSlots] = {GetLeaderboardTotalId(kind), GetLeaderboardId(kind, report.chara[0]),
                                              GetLeaderboardId(kind, report.chara[1])};
  int32_t started = 0;
  for (int32_t slot = 0; slot < kReplayUploadSlots; ++slot) {
    // The skipped slot is not cleared: it keeps whatever an earlier upload left there.
    if (slot == 2 && boards[2] == boards[1]) continue;
    started += LeaderboardUpload_Start(slot, boards[slot], report);
  }
  if (started == 0) *why = "no upload could start";
  return started;
}

// The score is widened as unsigned, so it never reaches the board negative; score C is 64-bit
// already and passes unchanged.
int32_t LeaderboardUploads::LeaderboardRecord_StartScoreA(bool total, const ResultRecordA& r) {
  return Start(total ? 0 : 1, total ? 90 : KindBoard(r.kind, 91, 1173), static_cast<uint32_t>(r.score),
               ScoreABlock(r, false), nullptr);
}

int32_t LeaderboardUploads::LeaderboardRecord_StartScoreB(bool total, const ResultRecordA& r) {
  return Start(total ? 0 : 1, total ? 120 : KindBoard(r.kind, 121, 1273), static_cast<uint32_t>(r.score),
               ScoreABlock(r, true), nullptr);
}

int32_t LeaderboardUploads::LeaderboardRecord_StartScoreC(bool total, const ResultRecordC& r) {
  return Start(total ? 0 : 1, total ? 60 : KindBoard(r.kind, 61, 1073), r.score, ScoreCBlock(r), nullptr);
}

// A missing or invalid record returns before the slot is touched, so an earlier upload there goes
// on. Character 27 gives board 538: these boards have no shift at 27.
int32_t LeaderboardUploads::LeaderboardRecord_StartRankScore(bool best, const BoardEntryRecord* r) {
  if (r == nullptr || r->valid == 0) return 0;
  const int32_t slot = best ? 5 : 6;
  LeaderboardRequest_Terminate(slot);
  if (requests_[slot] != nullptr) return 0;
  const int32_t board = best ? kBoardBestCharacter : kBoardCharacterBase + r->chara;
  return Start(slot, board, static_cast<int64_t>(r->rating), RankScoreBlock(*r), nullptr);
}

// Random select's character 40 goes to board 1013.
int32_t LeaderboardUploads::LeaderboardRecord_StartIndexScore(const UploadSummary& s) {
  return Start(0, CharacterPointsBoard(s.chara_used), s.chara_used_points, IndexScoreBlock(s), nullptr);
}

int32_t LeaderboardUploads::LeaderboardRecord_StartBoard27(const UploadSummary& s) {
  return Start(1, kBoardBestPoints, s.best_points, Board27Block(s), nullptr);
}

int32_t LeaderboardUploads::LeaderboardRecord_StartBoard30(const UploadSummary& s) {
  return Start(2, kBoardRankWins, s.rank_wins, Board30Block(s), nullptr);
}

int32_t LeaderboardUploads::LeaderboardRecord_StartBoard150(const UploadSummary& s) {
  return Start(3, kBoardWinStreak, s.win_streak, Board150Block(s), nullptr);
}

int32_t LeaderboardUploads::LeaderboardRecord_StartBoard180(const UploadSummary& s) {
  return Start(4, kBoardMonthlyWins, s.month_wins, Board180Block(s), nullptr);
}

// Start results are dropped, so the outcome has to be read from slots 0 to 5. The two records are
// checked apart: an invalid summary does not hold back the best character's score.
void LeaderboardUploads::StartPostMatchUploads(const UploadSummary& s, const BoardEntryRecord& best) {
  if (s.valid != 0) {
    LeaderboardRecord_StartIndexScore(s);
    LeaderboardRecord_StartBoard27(s);
    LeaderboardRecord_StartBoard30(s);
    LeaderboardRecord_StartBoard150(s);
    LeaderboardRecord_StartBoard180(s);
  }
  if (best.valid != 0) LeaderboardRecord_StartRankScore(true, &best);
}

// A 0 means either finished or never pending; IsPending tells them apart, as polling does not
// clear it.
int32_t LeaderboardUploads::LeaderboardRequest_Poll(int32_t slot) {
  if (!InRange(slot) || pending_[slot] == 0) return 0;
  CNpCppWebApiLeaderboardsRecordScore* r = requests_[slot];
  if (r != nullptr && r->Poll()) return 1;
  // A request that never started keeps the code its start left.
  if (r != nullptr && r->result() != kNpNone) results_[slot] = r->result();
  if (r == nullptr) results_[slot] = -1;
  return 0;
}

// Read it after Poll has answered 0: a successful start does not reset the code, so a running slot
// still shows the previous one.
int32_t LeaderboardUploads::LeaderboardRequest_GetResult(int32_t slot) const {
  return InRange(slot) ? results_[slot] : -1;
}

bool LeaderboardUploads::IsPending(int32_t slot) const { return InRange(slot) && pending_[slot] != 0; }

bool LeaderboardUploads::IsRunning(int32_t slot) const {
  return InRange(slot) && requests_[slot] != nullptr && requests_[slot]->IsRunning();
}

// Set before the request starts and not reset by Terminate, so it also names the board of a
// refused or ended upload.
int32_t LeaderboardUploads::SlotBoard(int32_t slot) const { return InRange(slot) ? boards_[slot] : -1; }

// The request is ended before it is deleted, because a started one runs on its own worker. The
// result code stays readable afterwards.
void LeaderboardUploads::LeaderboardRequest_Terminate(int32_t slot) {
  if (!InRange(slot)) return;
  if (requests_[slot] != nullptr) {
    requests_[slot]->Terminate();
    delete requests_[slot];
    requests_[slot] = nullptr;
  }
  pending_[slot] = 0;
}

// Unlike Terminate, asks each request to cancel before ending it. Empty slots are skipped, so
// repeated calls do no harm.
void LeaderboardUploads::LeaderboardRequests_CancelAll() {
  for (int32_t i = 0; i < kUploadSlots; ++i) {
    if (requests_[i] != nullptr) {
      requests_[i]->Cancel();
      requests_[i]->Terminate();
      delete requests_[i];
      requests_[i] = nullptr;
    }
    pending_[i] = 0;
  }
}

// Cancelling comes first so that no slot still holds a request when the service is initialised
// again.
void LeaderboardUploads::LeaderboardRequests_Setup() {
  LeaderboardRequests_CancelAll();
  if (layer_ != nullptr) layer_->boards().Init();
}

}  // namespace online
