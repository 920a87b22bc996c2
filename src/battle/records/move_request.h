// Public header of src/battle/records (namespace battle).
// Move requests: how scripts and the engine ask a battle object to change
// its move. Every object holds one request for its current move and one for
// its pending move; the pending one is taken at the object's next update.
// A pending request refuses a newer one of lower priority. `LastMoveRecord`
// keeps what the last move change left behind, for the scripts' ChangeMv_
// queries. Both write their blocks of the battle state image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace battle {

class BtlStateWriter;
class BtlStateReader;

// The move name that keeps the current move (and ends an effect object at
// the move change instead of starting a move).
inline constexpr const char* kKeepMoveName = "...";
inline constexpr int32_t kDefaultDamageRateCorrect = 100;

struct CBtlMoveRequest {
  int32_t kind = 0;   // command requests: the command record's number
  int32_t value = 0;
  std::string name;   // the move's script table; "..." keeps the current move
  int32_t move_codes[8] = {};  // the first is the script's move code
  int32_t priority = 0;
  int32_t finalize_flag = 0;   // 1 after SetFinalize
  int32_t finalize_code = 0;
  int32_t keep_flag = 0;       // 1 when the name is "..."
  int32_t reserved = 0;        // carried with the request
  int32_t spark_disable_attack = 0;
  int32_t spark_disable_move = 0;
  int32_t action = 0;
  int32_t damage_rate = kDefaultDamageRateCorrect;  // 0..10,000 percent

  // Every word 0, the name empty, the damage-rate correction 100.
  void Init() { *this = CBtlMoveRequest{}; }
  void Clear() { Init(); }
  bool HasName() const { return !name.empty() && name[0] != '\0'; }
  // Takes the source unless it has a lower priority than this record and
  // force is false; the finalize code and the spark-disable words stay.
  // Returns 1 when taken, 0 when refused.
  int32_t Assign(const CBtlMoveRequest& source, bool force);

  // Move code i (0..7); 0 and no write outside the range.
  int32_t GetMoveCode(int32_t i) const;
  void SetMoveCode(int32_t i, int32_t code);
  // Outside 0..10,000 the correction becomes 100.
  void SetDamageRateCorrect(int32_t rate);
  bool IsFinalizeOn() const { return finalize_flag == 1; }
  bool IsFinalizeOff() const { return finalize_flag == 0; }
  bool IsFinalizeDone() const { return finalize_flag == 255; }
  // Nothing for a null text.
  void SetName(const char* text);
  const char* GetName() const { return name.c_str(); }

  // The state block: kind, value, the name (length and bytes), then 17
  // words; 80 + name length bytes. Both return the bytes, 0 when the cursor
  // failed.
  size_t WriteState(BtlStateWriter& w) const;
  size_t ReadState(BtlStateReader& r);
  // Passes over one such block (the check pass of a load).
  static size_t SkipState(BtlStateReader& r);
};

struct LastMoveRecord {
  int32_t kind = 0;
  int32_t value = 0;
  std::string name;
  int32_t move_codes[8] = {};
  int32_t spark_disable_attack = 0;
  int32_t spark_disable_move = 0;
  int32_t action = 0;
  int32_t damage_rate = kDefaultDamageRateCorrect;

  // Kind, value, name, move codes and the last four words of the request.
  void TakeOver(const CBtlMoveRequest& request);
  void Clear() { *this = LastMoveRecord{}; }
};

// kind, value, name, then 12 words: 60 + name length bytes.
size_t LastMoveRecord_WriteState(BtlStateWriter& w, const LastMoveRecord& rec);
size_t LastMoveRecord_SkipState(BtlStateReader& r);
size_t LastMoveRecord_ReadState(BtlStateReader& r, LastMoveRecord* rec);

}  // namespace battle
