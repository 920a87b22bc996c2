/*
 * Converts a replay header and its rounds of input logs to and from a little-endian byte layout,
 * and loads or saves that layout as a file. The write and read functions mirror each other field
 * by field, so a layout change has to be made in both. Deserialize holds the counts against the
 * bytes left before it allocates and fills the caller's objects only once the whole parse
 * succeeds. The check functions look at no more than the magic and version in the first 20 bytes.
 */
#include "battle/base/replay_file.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "core/game_file.h"
#include "core/save_file.h"

namespace battle {

namespace {

// ---- writing ----------------------------------------------------------------------

class RepWriter {
 public:
  explicit RepWriter(std::vector<uint8_t>* out) : out_(out) {}
  void U8(uint8_t v) { out_->push_back(v); }
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    for (int s = 0; s < 32; s += 8) U8(static_cast<uint8_t>(v >> s));
  }
  void Zeros(size_t n) { out_->insert(out_->end(), n, 0); }

 private:
  std::vector<uint8_t>* out_;
};

void WritePlayer(RepWriter& w, const ReplayPlayerEntry& p) {
  w.U32(p.kind);
  w.U32(p.chara);
  w.U32(p.color_word);
  for (uint32_t c : p.colors) w.U32(c);
  for (uint32_t r : p.reserved) w.U32(r);
}

// Magic and version must stay first, because ReplayFile_CheckBytes reads the version at byte 16
// without parsing the rest.
void WriteHeader(RepWriter& w, const ReplayHeader& h) {
  for (char c : h.magic) w.U8(static_cast<uint8_t>(c));
  w.U32(h.version);
  w.U32(h.reserved0);
  for (uint16_t d : h.date) w.U16(d);
  w.U32(h.reserved1);
  w.U32(static_cast<uint32_t>(h.winner));
  w.U32(h.stage);
  w.U32(h.music);
  for (uint32_t r : h.rules) w.U32(r);
  for (const ReplayPlayerEntry& p : h.players) WritePlayer(w, p);
}

void WriteRoundStart(RepWriter& w, const ReplayRoundStart& s) {
  // ReadRoundStart ignores the size words and relies on this fixed order and on zero areas of
  // exactly these lengths, so both functions have to change together.
  w.U32(kReplayRoundStartBytes);
  w.U32(static_cast<uint32_t>(s.round_flag));
  for (const ReplaySideStart& side : s.sides) {
    w.U32(kReplaySideStartBytes);
    w.U32(static_cast<uint32_t>(side.win_count));
    for (int32_t mark : side.marks) w.U32(static_cast<uint32_t>(mark));
    w.U32(side.flags);
    // The reserved words and the side's carried set-up area: the battle
    // carries nothing in it, so it goes out as zeros.
    w.Zeros(128 + 1024);
  }
  for (int32_t sp : s.sp_values) {
    w.U32(kReplayFighterStartBytes);
    w.U32(static_cast<uint32_t>(sp));
    w.Zeros(128);
  }
}

// ---- reading ----------------------------------------------------------------------

// Every get is held against the end of the data: past it the reader stops
// and stays failed, and what it hands out is 0.
class RepReader {
 public:
  // Null data counts as empty, so the first get fails instead of reading through the pointer.
  RepReader(const uint8_t* data, size_t size) : p_(data), size_(data != nullptr ? size : 0) {}
  bool ok() const { return ok_; }
  size_t left() const { return size_ - at_; }
  uint8_t U8() {
    if (!Need(1)) return 0;
    return p_[at_++];
  }
  uint16_t U16() {
    if (!Need(2)) return 0;
    const uint16_t v = static_cast<uint16_t>(p_[at_] | p_[at_ + 1] << 8);
    at_ += 2;
    return v;
  }
  uint32_t U32() {
    if (!Need(4)) return 0;
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | p_[at_ + static_cast<size_t>(i)];
    at_ += 4;
    return v;
  }
  void Skip(size_t n) {
    if (Need(n)) at_ += n;
  }

 private:
  // Compares with what is left rather than adding n to at_, so a huge n cannot overflow the test.
  // A failure sticks, which lets callers read many fields and ask ok() once.
  bool Need(size_t n) {
    if (!ok_ || n > left()) {
      ok_ = false;
      return false;
    }
    return true;
  }
  const uint8_t* p_;
  size_t size_;
  size_t at_ = 0;
  bool ok_ = true;
};

void ReadPlayer(RepReader& r, ReplayPlayerEntry* p) {
  p->kind = r.U32();
  p->chara = r.U32();
  p->color_word = r.U32();
  for (uint32_t& c : p->colors) c = r.U32();
  for (uint32_t& v : p->reserved) v = r.U32();
}

void ReadHeader(RepReader& r, ReplayHeader* h) {
  for (char& c : h->magic) c = static_cast<char>(r.U8());
  h->version = r.U32();
  h->reserved0 = r.U32();
  for (uint16_t& d : h->date) d = r.U16();
  h->reserved1 = r.U32();
  h->winner = static_cast<int32_t>(r.U32());
  h->stage = r.U32();
  h->music = r.U32();
  for (uint32_t& v : h->rules) v = r.U32();
  for (ReplayPlayerEntry& p : h->players) ReadPlayer(r, &p);
}

// A version with every bit of this one's set is taken whatever its magic
// says: such files were written by later builds of the same format.
bool HeaderAccepted(const ReplayHeader& h) {
  if (h.version == kReplayVersion) return std::memcmp(h.magic, kReplayMagic, 14) == 0;
  // Each bit of kReplayVersion must be present: were it 5, 7 would pass and 6 would not.
  return (h.version & kReplayVersion) == kReplayVersion;
}

bool ReadRoundStart(RepReader& r, ReplayRoundStart* s) {
  r.U32();  // the block's size: the layout is fixed whatever it says
  s->round_flag = static_cast<int32_t>(r.U32());
  for (ReplaySideStart& side : s->sides) {
    r.U32();
    side.win_count = static_cast<int32_t>(r.U32());
    for (int32_t& mark : side.marks) mark = static_cast<int32_t>(r.U32());
    side.flags = r.U32();
    r.Skip(128 + 1024);
  }
  for (int32_t& sp : s->sp_values) {
    r.U32();
    sp = static_cast<int32_t>(r.U32());
    r.Skip(128);
  }
  return r.ok();
}

// Fills why only for a refusal of its own; when the data merely runs out, why stays empty and
// ReplayFile_Deserialize words the reason.
bool ReadLog(RepReader& r, ReplayInputStream* log, std::string* why) {
  const uint32_t count = r.U32();
  if (!r.ok()) return false;
  // An entry takes two bytes. Dividing the remainder avoids overflow in count * 2, and testing
  // before the resize keeps a false count from claiming memory.
  if (count > r.left() / 2) {
    *why = "an input log's " + std::to_string(count) + " entries run past the end of the file";
    return false;
  }
  log->entries.resize(static_cast<size_t>(count) * 2);
  for (uint32_t e = 0; e < count; ++e) {
    const uint8_t run = r.U8();
    const uint8_t input = r.U8();
    if (run == 0 || run > kReplayMaxRun) {
      *why = "an input log holds a run of " + std::to_string(run) + " frames (1 to 248 are allowed)";
      return false;
    }
    // The file holds run then input, memory holds input then run: bytes 10, 4 become entries 4,
    // 10.
    log->entries[static_cast<size_t>(e) * 2] = input;
    log->entries[static_cast<size_t>(e) * 2 + 1] = run;
  }
  log->last_index = log->EntryCount() - 1;
  return r.ok();
}

bool ReadRound(RepReader& r, ReplayRound* round, std::string* why) {
  for (uint32_t& w : round->words) w = r.U32();
  for (ReplayInputStream& log : round->streams) {
    if (!ReadLog(r, &log, why)) return false;
  }
  return ReadRoundStart(r, &round->start);
}

std::string Named(const std::string& game_path, const std::string& what) {
  return "replay file " + game_path + ": " + what;
}

}  // namespace

// ---- the format -------------------------------------------------------------------

void ReplayHeader_ResetInfo(ReplayHeader* header) {
  // A default-built header supplies the values. Magic, version, reserved0, rules[1] and the
  // players are left as the caller has them.
  const ReplayHeader defaults;
  std::copy(std::begin(defaults.date), std::end(defaults.date), header->date);
  header->reserved1 = defaults.reserved1;
  header->winner = defaults.winner;
  header->stage = defaults.stage;
  header->music = defaults.music;
  header->rules[0] = defaults.rules[0];
  header->rules[2] = defaults.rules[2];
  header->rules[3] = defaults.rules[3];
}

// Does not check the logs: runs must already lie within 1 to kReplayMaxRun, or ReadLog will refuse
// the file. The reserve only saves reallocations and is no limit.
std::vector<uint8_t> ReplayFile_Serialize(const ReplayHeader& header, const ReplayInputData& replay) {
  std::vector<uint8_t> out;
  out.reserve(16384);
  RepWriter w(&out);
  WriteHeader(w, header);
  w.U32(static_cast<uint32_t>(replay.rounds.size()));
  for (const ReplayRound& round : replay.rounds) {
    for (uint32_t word : round.words) w.U32(word);
    for (const ReplayInputStream& log : round.streams) {
      const int32_t count = log.EntryCount();
      w.U32(static_cast<uint32_t>(count));
      for (int32_t e = 0; e < count; ++e) {
        w.U8(log.entries[static_cast<size_t>(e) * 2 + 1]);
        w.U8(log.entries[static_cast<size_t>(e) * 2]);
      }
    }
    WriteRoundStart(w, round.start);
  }
  return out;
}

bool ReplayFile_Deserialize(const uint8_t* data, size_t size, ReplayHeader* header, ReplayInputData* replay,
                            std::string* why) {
  std::string reason;
  // Binds to the caller's string or a local one, so the code below can write a reason either way.
  // It starts empty because emptiness later tells that no helper gave one.
  std::string& said = why != nullptr ? *why : reason;
  said.clear();
  RepReader r(data, size);
  ReplayHeader h;
  ReadHeader(r, &h);
  if (!r.ok()) {
    said = "the header is cut short (" + std::to_string(size) + " bytes)";
    return false;
  }
  if (!HeaderAccepted(h)) {
    said = "not a replay file of this version";
    return false;
  }
  const uint32_t count = r.U32();
  if (!r.ok()) {
    said = "the round count is missing";
    return false;
  }
  if (count >= kReplayRoundCountLimit) {
    said = kReplayTooLargeText;
    return false;
  }
  // Each round needs at least kReplayMinRoundBytes, so a count that cannot fit is refused before
  // rounds is resized.
  if (count > r.left() / kReplayMinRoundBytes) {
    said = std::to_string(count) + " rounds do not fit in the file's " + std::to_string(size) + " bytes";
    return false;
  }
  // Parsed into a local and moved out at the end, so a failure halfway leaves header and replay as
  // they were.
  ReplayInputData d;
  d.rounds.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    if (!ReadRound(r, &d.rounds[i], &said) || !r.ok()) {
      if (said.empty()) said = "round " + std::to_string(i + 1) + " is cut short";
      return false;
    }
  }
  *header = h;
  *replay = std::move(d);
  return true;
}

// Returns 1 for a match, -2 for a missing or different magic and -3 for a missing or different
// version. Stricter than HeaderAccepted, it takes this exact version alone.
int32_t ReplayFile_CheckBytes(const uint8_t* data, size_t size) {
  if (data == nullptr || size < 16) return -2;
  char magic[16];
  std::memcpy(magic, data, 16);
  // The terminator is looked for first, since strcmp would run past the 16 bytes without one.
  if (std::find(magic, magic + 16, '\0') == magic + 16 || std::strcmp(magic, kReplayMagic) != 0) return -2;
  if (size < 20) return -3;
  const uint32_t version = static_cast<uint32_t>(data[16]) | static_cast<uint32_t>(data[17]) << 8 |
                           static_cast<uint32_t>(data[18]) << 16 | static_cast<uint32_t>(data[19]) << 24;
  return version == kReplayVersion ? 1 : -3;
}

// ---- the files --------------------------------------------------------------------

int32_t ReplayFile_Check(const std::string& game_path) {
  core::CFileObj f;
  uint8_t head[20] = {};
  // -1 stands for a file that could not be opened or read, apart from the codes of
  // ReplayFile_CheckBytes.
  if (!f.Open(game_path) || !f.Read(head, sizeof head, sizeof head)) return -1;
  return ReplayFile_CheckBytes(head, f.GetDone());
}

// On failure header and replay keep their contents, and message, if given, names the file and the
// reason; success leaves message untouched.
bool ReplayFile_Load(const std::string& game_path, ReplayHeader* header, ReplayInputData* replay,
                     std::string* message) {
  std::vector<uint8_t> bytes;
  std::string why;
  if (!core::ReadHostFileBounded(core::ResolveSavePath(game_path), core::kMaxHostFileBytes, &bytes, &why)) {
    if (message != nullptr) *message = Named(game_path, why);
    return false;
  }
  if (!ReplayFile_Deserialize(bytes.data(), bytes.size(), header, replay, &why)) {
    if (message != nullptr) *message = Named(game_path, why);
    return false;
  }
  return true;
}

bool ReplayFile_Save(const std::string& game_path, const ReplayHeader& header, const ReplayInputData& replay,
                     std::string* message) {
  const std::string host = core::ResolveSavePath(game_path);
  const std::vector<uint8_t> bytes = ReplayFile_Serialize(header, replay);
  const std::string folder = std::filesystem::path(host).parent_path().string();
  // Evaluated left to right: the folder is made first, a path without one skips that, and the file
  // is written only if this succeeded.
  if ((!folder.empty() && !core::CreateHostFolders(folder)) || !core::ReplaceHostFile(host, bytes.data(), bytes.size())) {
    if (message != nullptr) *message = Named(game_path, "could not be written");
    return false;
  }
  return true;
}

}  // namespace battle
