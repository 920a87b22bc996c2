/*
 * Implements the longer cursor operations and the shared encodings of the battle state image, plus
 * the map that names its fields. Each save has a load that reads the same fields in the same
 * order, so the two must change together. Cursor failure is sticky: the helpers run on without
 * checking each step and report 0 at the end. A field map is filled by Note during a save, then
 * sealed once before it is queried.
 */
#include "battle/records/battle_state_stream.h"

#include <algorithm>
#include <cstring>

#include "battle/records/records_state.h"
#include "core/byte_order.h"

namespace battle {

using namespace core;

// ---- field names ----

void BtlStateFieldMap::Note(const uint8_t* at, const char* name, char kind) {
  // A position before the image has no valid offset; the subtraction below would wrap. Scopes and
  // name are joined by dots: scopes `a` and `b` with name `c` give `a.b.c`.
  if (at < base_) return;
  std::string full;
  for (const std::string& s : scopes_) {
    if (!full.empty()) full += '.';
    full += s;
  }
  if (name != nullptr && name[0] != '\0') {
    if (!full.empty()) full += '.';
    full += name;
  }
  fields_.push_back(BtlStateField{static_cast<size_t>(at - base_), std::move(full), kind});
}

void BtlStateFieldMap::Seal() {
  // The sort must be stable: names at one offset keep the order they were noted in, which lets the
  // loop below keep the last.
  std::stable_sort(fields_.begin(), fields_.end(),
                   [](const BtlStateField& a, const BtlStateField& b) { return a.offset < b.offset; });
  std::vector<BtlStateField> kept;
  for (BtlStateField& f : fields_) {
    // A later name at the same place is the finer one (a block's first
    // field starts where the block does).
    if (!kept.empty() && kept.back().offset == f.offset) {
      kept.back() = std::move(f);
    } else {
      kept.push_back(std::move(f));
    }
  }
  fields_ = std::move(kept);
}

const BtlStateField* BtlStateFieldMap::FieldAt(size_t offset) const {
  // Finds the first field starting after the offset and steps back one: with fields at 0, 4 and
  // 12, offset 7 gives the one at 4.
  auto it = std::upper_bound(fields_.begin(), fields_.end(), offset,
                             [](size_t o, const BtlStateField& f) { return o < f.offset; });
  return it == fields_.begin() ? nullptr : &*(it - 1);
}

size_t BtlStateFieldMap::FieldEnd(const BtlStateField& field, size_t size) const {
  // The index comes from the address, so the field must be a reference into this map's own list,
  // such as FieldAt returns, not a copy.
  const size_t i = static_cast<size_t>(&field - fields_.data());
  return i + 1 < fields_.size() ? fields_[i + 1].offset : size;
}

// ---- writer ----

void BtlStateWriter::U64(uint64_t v) {
  if (uint8_t* at = Reserve(8)) {
    PutBe32(at, static_cast<uint32_t>(v >> 32));
    PutBe32(at + 4, static_cast<uint32_t>(v));
  }
}

void BtlStateWriter::I16Array(const int16_t* values, size_t n) {
  if (n == 0) return;
  // Keeps the doubled byte count below from overflowing.
  if (n > SIZE_MAX / 2) {
    ok_ = false;
    return;
  }
  uint8_t* at = Reserve(2 * n);
  if (at == nullptr) return;
  for (size_t i = 0; i < n; ++i) {
    const auto v = static_cast<uint16_t>(values[i]);
    at[2 * i] = static_cast<uint8_t>(v >> 8);
    at[2 * i + 1] = static_cast<uint8_t>(v);
  }
}

void BtlStateWriter::String(const std::string& s) {
  if (s.size() > UINT32_MAX) {
    ok_ = false;
    return;
  }
  // Checked whole first, so a string that does not fit leaves no length
  // behind it.
  if (!ok_ || 4 + s.size() > cap_ - pos_) {
    // With 10 bytes left, a 7-byte string needs 11, so neither its length nor its text is written.
    ok_ = false;
    return;
  }
  U32(static_cast<uint32_t>(s.size()));
  Bytes(s.data(), s.size());
}

// ---- reader ----

uint64_t BtlStateReader::U64() {
  const uint8_t* at = Take(8);
  return at != nullptr ? static_cast<uint64_t>(GetBe32(at)) << 32 | GetBe32(at + 4) : 0;
}

// ---- shared operations ----

namespace {

// Every encoding here takes at least 4 bytes, so 0 can only mean failure, including one from
// before the call.
size_t StreamWritten(const BtlStateWriter& w, size_t before) { return w.ok() ? w.size() - before : 0; }
size_t StreamRead(const BtlStateReader& r, size_t before) { return r.ok() ? r.consumed() - before : 0; }

}  // namespace

size_t BtlState_SaveString(BtlStateWriter& w, const std::string& s) {
  const size_t before = w.size();
  w.String(s);
  return StreamWritten(w, before);
}

size_t BtlState_LoadString(BtlStateReader& r, std::string* s) {
  const size_t before = r.consumed();
  r.String(s);
  return StreamRead(r, before);
}

size_t BtlState_SaveStringList(BtlStateWriter& w, const std::vector<std::string>& list) {
  const size_t before = w.size();
  w.U32(static_cast<uint32_t>(list.size()));
  for (const std::string& s : list) w.String(s);
  return StreamWritten(w, before);
}

size_t BtlState_LoadStringList(BtlStateReader& r, std::vector<std::string>* list) {
  const size_t before = r.consumed();
  // Each string takes at least its 4-byte length, so with 100 bytes left a count above 25 is
  // refused before the resize can allocate for it.
  const uint32_t n = r.Count(4);
  // Strings already in the list survive the resize, so the reader can skip assigning those that
  // are unchanged. A refused count empties the list.
  list->resize(n);
  for (std::string& s : *list) r.String(&s);
  return StreamRead(r, before);
}

size_t BtlState_SaveWordPair(BtlStateWriter& w, const BtlWordPair& pair) {
  const size_t before = w.size();
  w.I32(pair.first);
  w.I32(pair.second);
  return StreamWritten(w, before);
}

size_t BtlState_LoadWordPair(BtlStateReader& r, BtlWordPair* pair) {
  const size_t before = r.consumed();
  pair->first = r.I32();
  pair->second = r.I32();
  return StreamRead(r, before);
}

size_t BtlState_SaveWordPairList(BtlStateWriter& w, const std::vector<BtlWordPair>& list) {
  const size_t before = w.size();
  w.U32(static_cast<uint32_t>(list.size()));
  for (const BtlWordPair& pair : list) BtlState_SaveWordPair(w, pair);
  return StreamWritten(w, before);
}

size_t BtlState_LoadWordPairList(BtlStateReader& r, std::vector<BtlWordPair>* list) {
  const size_t before = r.consumed();
  // A pair is exactly 8 bytes, so once the count is accepted the reads below cannot run out.
  const uint32_t n = r.Count(8);
  list->resize(n);
  for (BtlWordPair& pair : *list) BtlState_LoadWordPair(r, &pair);
  return StreamRead(r, before);
}

// Room is checked word by word: with 10 bytes left, two words are written before the third fails,
// and the result is 0.
size_t BtlState_SaveFiveWords(BtlStateWriter& w, const int32_t words[5]) {
  const size_t before = w.size();
  for (int i = 0; i < 5; ++i) w.I32(words[i]);
  return StreamWritten(w, before);
}

size_t BtlState_LoadFiveWords(BtlStateReader& r, int32_t words[5]) {
  const size_t before = r.consumed();
  // After a failure the remaining words are set to zero, so no old value stays behind them.
  for (int i = 0; i < 5; ++i) words[i] = r.I32();
  return StreamRead(r, before);
}

BtlStateFieldMap* BtlState_RecordingFieldMap(BtlRecordsState& records) { return records.BtlStateFieldMap; }

}  // namespace battle
