#include "app/linked_battle.h"

#include <algorithm>
#include <chrono>

#include "app/process_state.h"
#include "app/program_version.h"
#include "battle/base/state_checksum.h"
#include "battle/battle_finish.h"
#include "battle/battle_result.h"
#include "battle/battle_state_image.h"
#include "battle/data/chara_table.h"
#include "battle/data/stage_list.h"
#include "battle/net_battle.h"
#include "battle/objects/chara_data.h"
#include "battle/view.h"
#include "core/game_file.h"
#include "core/save_file.h"
#include "core/settings.h"
#include "platform/file_system.h"
#include "rollback/p2p_backend.h"
#include "select/chara_select.h"
#include "select/select_helpers.h"

namespace app {

namespace {

constexpr const char* kSetUpPartNames[kSetUpPartCount] = {"fighters", "colours", "stage", "rules", "data files",
                                                       "program version", "battle scripts and tables"};
// A fighter folder or the data folder holds a few MB; the bound keeps a
// hostile file from being read whole just to be digested.
constexpr size_t kMaxDigestedFileBytes = size_t{64} << 20;

struct SetUpDigest {
  uint64_t value = 0xCBF29CE484222325ull;  // 64-bit FNV-1a
  void Add(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) value = (value ^ p[i]) * 0x100000001B3ull;
  }
  void Add(const std::string& text) { Add(text.data(), text.size() + 1); }
  void Add(int64_t v) { Add(&v, sizeof v); }
};

// One file, by name and bytes.
void DigestFile(const std::string& folder, const std::string& name, SetUpDigest* digest) {
  std::vector<uint8_t> bytes;
  std::string why;
  digest->Add(name);
  if (core::ReadHostFileBounded(folder + "/" + name, kMaxDigestedFileBytes, &bytes, &why)) {
    digest->Add(static_cast<int64_t>(bytes.size()));
    digest->Add(bytes.data(), bytes.size());
  } else {
    digest->Add(why);
  }
}

// Every regular file of a data folder, by name and bytes, in name order.
void DigestFolder(const std::string& folder, SetUpDigest* digest) {
  std::vector<vrk::DirectoryEntry> entries;
  if (!vrk::ListDirectory(folder, &entries)) {
    digest->Add(std::string("no folder"));
    return;
  }
  for (const vrk::DirectoryEntry& e : entries) {
    if (e.isDirectory) continue;
    DigestFile(folder, e.name, digest);
  }
}

// The parts whatever the fighters and the stage: rules, the version and the
// scripts; the data folder's own files into the data part.
void DigestSharedParts(int32_t cpu_level, int32_t cpu_sides, bool versus, SetUpDigest parts[kSetUpPartCount]) {
  const core::BattleSettings& rules = core::GetSystemSettings().Battle;
  for (int32_t v : {rules.CpuLevel, rules.DamageLevel, rules.Rounds, rules.RoundTime, rules.VsRounds,
                    rules.VsRoundTime, rules.SideTimer, rules.TrainingCpuLevel, rules.VsWinLimit})
    parts[3].Add(static_cast<int64_t>(v));
  // Whichever machine's side the computer plays, every machine runs it, at
  // the same level.
  parts[3].Add(static_cast<int64_t>(cpu_level));
  // The battle is made with its computer's sides, as the straight battle
  // is: its fighters and its replay's players are set up for the computer
  // before the first frame, which a side handed over only in its input
  // words never is.
  parts[3].Add(static_cast<int64_t>(cpu_sides & 3));
  // A versus match is another mode of battle (its rounds, its records).
  parts[3].Add(static_cast<int64_t>(versus ? 1 : 0));
  DigestFolder(core::GetDataRoot() + "/data", &parts[4]);
  parts[5].Add(std::string(kProgramVersion));
  parts[5].Add(std::string(battle::kChecksumKind));
  parts[5].Add(static_cast<int64_t>(battle::kBtlStateBufferSize));
  // The rest of what the battle reads: its scripts, the stages' list (their
  // bounds) and the character table.
  const std::string root = core::GetDataRoot();
  DigestFolder(root + "/script", &parts[6]);
  DigestFile(root + "/bg", "BgList.txt", &parts[6]);
  DigestFile(root + "/System", "BtlCharaTbl.txt", &parts[6]);
}

std::vector<uint64_t> Values(const SetUpDigest parts[kSetUpPartCount]) {
  std::vector<uint64_t> out;
  for (int32_t i = 0; i < kSetUpPartCount; ++i) out.push_back(parts[i].value);
  return out;
}

// A fighter's folder name as the character table gives it: letters,
// digits, '_' and '-' only, so that it never leaves the data folder.
bool FolderName(const std::string& name) {
  return !name.empty() && name.size() <= 64 &&
         name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-") ==
             std::string::npos;
}

// A menu match's pick travels in the fighters' two words: a mark in the
// first word's high half, so that a --lobby run's digest is never read as
// a pick. Its stage is the colours' first word, marked the same way.
constexpr uint32_t kPickMark = 0x504B0000u;
constexpr uint32_t kStageMark = 0x53540000u;

int32_t FirstOfferedStage() {
  for (int32_t i = 1; i < battle::BtlBg_GetSelectCount(); ++i) {
    if (IsMenuMatchStage(battle::BtlBg_GetSelectIndex(i))) return battle::BtlBg_GetSelectIndex(i);
  }
  return -1;
}

}  // namespace

std::vector<uint64_t> BattleSetUpDigests(const BattleSetUpSubject& s) {
  SetUpDigest parts[kSetUpPartCount];
  for (int32_t side = 0; side < 2; ++side) {
    parts[0].Add(s.fighters[side]);
    parts[1].Add(static_cast<int64_t>(s.colours[side]));
  }
  parts[kSetUpPartStage].Add(static_cast<int64_t>(s.stage >= 0 ? s.stage : FirstOfferedStage()));
  DigestSharedParts(s.cpu_level, s.cpu_sides, s.versus, parts);
  // A ranked match on one machine and a casual one on the other would
  // record and end differently: the match's kind is a rule like the rest.
  parts[3].Add(static_cast<int64_t>(s.network_kind));
  parts[3].Add(static_cast<int64_t>(s.network_sub_kind));
  const std::string data = core::GetDataRoot() + "/data";
  for (int32_t side = 0; side < 2; ++side) {
    if (FolderName(s.fighters[side])) DigestFolder(data + "/" + s.fighters[side], &parts[4]);
  }
  return Values(parts);
}

void SetUpWordsOf(const std::vector<uint64_t>& digests, uint32_t words[online::kSetUpWords]) {
  for (int32_t i = 0; i < online::kSetUpWords; ++i) words[i] = 0;
  const int32_t n = static_cast<int32_t>(std::min<size_t>(digests.size(), kSetUpPartCount));
  for (int32_t i = 0; i < n; ++i) {
    words[2 * i] = static_cast<uint32_t>(digests[static_cast<size_t>(i)] >> 32);
    words[2 * i + 1] = static_cast<uint32_t>(digests[static_cast<size_t>(i)]);
  }
  words[online::kSetUpWords - 1] = static_cast<uint32_t>(n);
}

int32_t SetUpWordsDifference(const uint32_t local[online::kSetUpWords], const uint32_t peer[online::kSetUpWords]) {
  int32_t mask = 0;
  for (int32_t i = 0; i < kSetUpPartCount; ++i) {
    if (local[2 * i] != peer[2 * i] || local[2 * i + 1] != peer[2 * i + 1]) mask |= 1 << i;
  }
  // Another count of parts: another program, whatever its digests say.
  if (local[online::kSetUpWords - 1] != peer[online::kSetUpWords - 1]) mask |= 1 << (kSetUpPartCount - 2);
  return mask;
}

std::string SetUpDifferenceText(int32_t mask) {
  std::string names;
  for (int32_t i = 0; i < kSetUpPartCount; ++i) {
    if ((mask & (1 << i)) == 0) continue;
    if (!names.empty()) names += ", ";
    names += kSetUpPartNames[i];
  }
  return names.empty() ? std::string("the set-up") : names;
}

int32_t SettleMenuMatchStage(int32_t stage) {
  if (IsMenuMatchStage(stage)) return stage;
  if (stage == 0) {
    const int32_t drawn = selection::PickRandomBattleStage(0, nullptr);
    if (IsMenuMatchStage(drawn)) return drawn;
  }
  return FirstOfferedStage();
}

bool IsMenuMatchStage(int32_t stage) {
  if (stage <= 0 || stage >= battle::kBtlBgSlots || !battle::BtlBg_IsValid(stage) ||
      !battle::BtlBg_IsSelectable(stage))
    return false;
  for (int32_t i = 1; i < battle::BtlBg_GetSelectCount(); ++i) {
    if (battle::BtlBg_GetSelectIndex(i) == stage) return true;
  }
  return false;
}

void MenuMatchSetUpWords(const MenuMatchPick& pick, uint32_t words[online::kSetUpWords]) {
  SetUpDigest parts[kSetUpPartCount];
  // A menu match is a versus match. Which sides the computer plays travels
  // with each side's pick, not in the shared rules: neither side knows the
  // other's before the words are in.
  DigestSharedParts(-1, 0, true, parts);
  // Every stage either side may name: the stage select's list.
  for (int32_t i = 0; i < battle::BtlBg_GetSelectCount(); ++i)
    parts[kSetUpPartStage].Add(static_cast<int64_t>(battle::BtlBg_GetSelectIndex(i)));
  // Every fighter the other side may pick: the table is shared (the
  // scripts' part holds it), each of its folders goes into the data part.
  const std::string data = core::GetDataRoot() + "/data";
  for (const battle::CBtlCharaTable::Entry& e : battle::BtlCharaTable().entries) {
    if (e.valid != 0 && FolderName(e.name_short)) DigestFolder(data + "/" + e.name_short, &parts[4]);
  }
  SetUpWordsOf(Values(parts), words);
  words[0] = kPickMark | (static_cast<uint32_t>(pick.chara) & 0xFFFFu);
  words[1] = static_cast<uint32_t>(pick.colour);
  words[2] = kStageMark | (static_cast<uint32_t>(SettleMenuMatchStage(pick.stage)) & 0xFFFFu);
  words[3] = pick.cpu ? 1u : 0u;
}

namespace {

// The pick's fighter, colour and computer word, and its stage, each
// checked on its own.
bool ReadPickFighter(const uint32_t words[online::kSetUpWords], MenuMatchPick* pick) {
  if ((words[0] & 0xFFFF0000u) != kPickMark || words[1] > static_cast<uint32_t>(kMaxMatchColour) || words[3] > 1u)
    return false;
  const int32_t chara = static_cast<int32_t>(words[0] & 0xFFFFu);
  const char* name = selection::CharaTable_GetName(chara);
  if (name == nullptr || !FolderName(name)) return false;
  pick->chara = chara;
  pick->colour = static_cast<int32_t>(words[1]);
  pick->cpu = words[3] == 1u;
  return true;
}

bool ReadPickStage(const uint32_t words[online::kSetUpWords], MenuMatchPick* pick) {
  if ((words[2] & 0xFFFF0000u) != kStageMark) return false;
  const uint32_t word = words[2] & 0xFFFFu;
  // None (all ones) only between games whose stage selects offer none.
  const int32_t stage = word == 0xFFFFu ? -1 : static_cast<int32_t>(word);
  if (!IsMenuMatchStage(stage) && !(stage == -1 && FirstOfferedStage() == -1)) return false;
  pick->stage = stage;
  return true;
}

}  // namespace

bool ReadMenuMatchPick(const uint32_t words[online::kSetUpWords], MenuMatchPick* pick) {
  MenuMatchPick read;
  if (!ReadPickFighter(words, &read) || !ReadPickStage(words, &read)) return false;
  *pick = read;
  return true;
}

int32_t MenuMatchSetUpDifference(const uint32_t local[online::kSetUpWords],
                                 const uint32_t peer[online::kSetUpWords]) {
  int32_t mask = SetUpWordsDifference(local, peer) & kSharedSetUpParts;
  MenuMatchPick theirs;
  if (!ReadPickFighter(peer, &theirs)) mask |= 1 << kSetUpPartFighters;
  if (!ReadPickStage(peer, &theirs)) mask |= 1 << kSetUpPartStage;
  return mask;
}

void SetUpAgreement::ArmRun(const uint32_t words[online::kSetUpWords]) {
  std::copy(words, words + online::kSetUpWords, words_);
  armed_ = true;
  menu_match_ = false;
  sent_ = decided_ = seen_exchange_ = false;
  differs_ = 0;
}

void SetUpAgreement::ArmMenuMatch(const MenuMatchPick& pick) {
  MenuMatchSetUpWords(pick, words_);
  armed_ = true;
  menu_match_ = true;
  sent_ = decided_ = seen_exchange_ = false;
  differs_ = 0;
}

void SetUpAgreement::Step(online::NetSession& session, const std::function<MenuMatchPick()>& own_pick) {
  const int32_t state = session.state();
  if (state == online::kNetSessionStartExchange) {
    seen_exchange_ = true;
    // A match the menus linked: its words are made now, while the set-up
    // exchange still waits its first frames before it sends them.
    if (!armed_ && own_pick) ArmMenuMatch(own_pick());
    if (armed_ && !sent_) {
      session.SetLocalSetUp(words_);
      sent_ = true;
    }
    if (armed_ && session.sub_state() == 8 && !decided_) {
      // Both set-ups are in: a battle set up otherwise is given up before
      // anything is recorded.
      const online::NetSetUpRecord theirs = session.peer_setup();
      differs_ = menu_match_ ? MenuMatchSetUpDifference(words_, theirs.words)
                             : SetUpWordsDifference(words_, theirs.words);
      if (differs_ != 0) {
        session.SetAgreeStage(3);
      } else if (!player_answers_) {
        session.SetAgreeStage(2);
      }
      decided_ = true;
    }
    return;
  }
  // A run arms before its link begins: words stay armed until the link they
  // were armed for has been through its exchange and ended.
  if (state == online::kNetSessionIdle || state == online::kNetSessionEnded || state == online::kNetSessionFailed) {
    if (seen_exchange_) armed_ = sent_ = decided_ = seen_exchange_ = player_answers_ = false;
  }
  if (armed_ && !sent_) {
    session.SetLocalSetUp(words_);
    sent_ = true;
  }
}

void ConfirmedFrames::Clear() { facts_.fill(ConfirmedFrameFacts{}); }

void ConfirmedFrames::Note(int32_t frame) {
  if (frame < 0) return;
  ConfirmedFrameFacts& f = facts_[static_cast<size_t>(frame) % facts_.size()];
  f.frame = frame;
  if (image_.empty()) image_.resize(battle::kBtlStateBufferSize);
  f.checksum = 0;
  const size_t size = battle::BtlState_SaveAndChecksum(false, image_.data(), image_.size(), &f.checksum);
  // The battle the link plays is the shell's.
  const battle::BattleView view(ShellBattle());
  f.match_over = view.MatchOver();
  f.match_checksum =
      f.match_over || (cut_frame_ > 0 && frame >= cut_frame_) ? battle::BtlState_MatchChecksum(image_.data(), size) : 0;
  f.winner = view.Winner();
  for (int side = 0; side < 2; ++side) f.life[side] = view.Life(side);
}

const ConfirmedFrameFacts& ConfirmedFrames::At(int64_t frame) const {
  return facts_[static_cast<size_t>(std::max<int64_t>(frame, 0)) % facts_.size()];
}

int64_t LinkedBattleAgreedFrame() {
  int64_t agreed = battle::NetBattle_ConfirmedFrame();
  if (const auto* p2p = dynamic_cast<const rollback::Peer2PeerBackend*>(battle::NetBattle_Session()))
    agreed = std::min<int64_t>(agreed, static_cast<int64_t>(p2p->LastFrameOfEveryPlayer()) + 1);
  return agreed;
}

battle::NetBattleStartOptions LinkedBattleStartOptions(const LinkedBattleStart& s) {
  battle::NetBattleStartOptions start;
  start.environment.storefront = s.client;
  start.environment.now_ms = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  };
  start.environment.random = s.random;
  start.environment.setup_digests = s.digests;
  // Each confirmed frame's checksum, and what the frame says of the match.
  start.checksum_every_frame = true;
  if (s.frames != nullptr) {
    s.frames->Clear();
    ConfirmedFrames* frames = s.frames;
    start.on_checksum = [frames](int32_t frame) { frames->Note(frame); };
  }
  start.environment.sync_log_folder = "synclogs";
  start.environment.sync_log_tag = s.sync_log_tag;
  start.cpu_sides = s.cpu_sides & (1 << s.side);
  start.online_rules = s.online_rules;
  return start;
}

bool StartLinkedBattleSession(const LinkedBattleStart& s) {
  const battle::NetBattleStartOptions start = LinkedBattleStartOptions(s);
  rollback::RollbackPlayer players[2];
  for (int32_t i = 0; i < 2; ++i) {
    players[i].player_num = i + 1;
    players[i].type = i == s.side ? rollback::kPlayerLocal : rollback::kPlayerRemote;
    players[i].user_id = i == s.side ? 0 : s.peer;
  }
  return battle::StartRollbackSession(0, players, 0, false, 0, start);
}

}  // namespace app
