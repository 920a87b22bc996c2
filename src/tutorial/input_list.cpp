/*
 * Stores recorded input as sets of 16-bit words, turns a whole list into its file bytes and back,
 * and plays one set through a cursor. A list is filled by Append or by the file reader; a cursor
 * is then pointed at it and each frame calls Read for the word and Advance to move on. The cursor
 * holds a plain pointer, so the list must outlive its use.
 */
#include "tutorial/input_list.h"

#include <algorithm>
#include <cstdio>

#include "battle/battle_state.h"
#include "core/byte_order.h"
#include "core/game_file.h"
#include "core/text_format.h"

namespace tutorial {

void FrameSet::Clear() {
  length = 0;
  words.clear();
}

void FrameSet::CopyFrom(const FrameSet& source) {
  length = source.length;
  words = source.words;
}

// The length counts stored words, not the highest index: writing index 0 twice gives length 2 with
// one word held. Callers therefore pass the current length as the index. A skipped index is filled
// with zero words.
void FrameSet::Put(int32_t index, uint16_t word) {
  if (index < 0) return;
  if (static_cast<size_t>(index) >= words.size()) words.resize(static_cast<size_t>(index) + 1);
  words[static_cast<size_t>(index)] = word;
  ++length;
}

void InputList::Clear() {
  for (FrameSet& s : sets) s.Clear();
}

void InputList::CopyFrom(const InputList& source) {
  Clear();
  current = source.current;
  for (int32_t i = 0; i < kInputListSets; ++i) sets[i].CopyFrom(source.sets[i]);
}

int32_t InputList::Append(int32_t index, uint16_t word, int32_t limit) {
  FrameSet& set = sets[current & 7];
  if (set.length >= limit) return set.length;
  set.Put(index, word);
  return set.length;
}

namespace {

uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

void PutLe32(std::vector<uint8_t>* out, uint32_t v) {
  for (int32_t i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

bool InputList_ReadImage(const uint8_t* image, size_t size, InputList* out) {
  if (image == nullptr || out == nullptr || size < 8 || Le32(image) != kInputListFileVersion) return false;
  const uint32_t slots = Le32(image + 4);
  InputList list;
  size_t at = 8;
  for (uint32_t i = 0; i < slots && i < static_cast<uint32_t>(kInputListSets); ++i) {
    // The offset never passes the size here, because each step forward is checked first, so the
    // unsigned subtraction cannot wrap.
    if (size - at < 4) return false;
    const auto n = static_cast<int32_t>(Le32(image + at));
    at += 4;
    if (n <= 0) continue;
    // Dividing the bytes left avoids an overflow from doubling n. With 5 bytes left, two words
    // fit, so a count of 3 is refused.
    if ((size - at) / 2 < static_cast<size_t>(n)) return false;
    FrameSet& set = list.sets[i];
    set.words.resize(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k, at += 2)
      set.words[static_cast<size_t>(k)] = static_cast<uint16_t>(image[at] | image[at + 1] << 8);
    set.length = n;
  }
  *out = std::move(list);
  return true;
}

bool InputList_LoadFile(const std::string& path, InputList* out) {
  std::vector<uint8_t> image;
  if (!core::ReadGameFileWhole(path.c_str(), &image)) return false;
  if (InputList_ReadImage(image.data(), image.size(), out)) return true;
  // A list that is there but does not read is damaged, not left out: said,
  // so that a lesson without its example has a reason on record.
  std::fprintf(stderr, "lessons: %s: the input list is damaged; it is not played\n",
               core::PrintableText(path).c_str());
  return false;
}

std::vector<uint8_t> InputList_WriteImage(const InputList& list) {
  std::vector<uint8_t> out;
  PutLe32(&out, kInputListFileVersion);
  PutLe32(&out, kInputListSets);
  for (const FrameSet& set : list.sets) {
    // The count is held to the words really present, so the reader finds exactly as many words as
    // the count promises.
    const int32_t n = std::max(0, std::min<int32_t>(set.length, static_cast<int32_t>(set.words.size())));
    PutLe32(&out, static_cast<uint32_t>(n));
    for (int32_t k = 0; k < n; ++k) {
      out.push_back(static_cast<uint8_t>(set.words[static_cast<size_t>(k)]));
      out.push_back(static_cast<uint8_t>(set.words[static_cast<size_t>(k)] >> 8));
    }
  }
  return out;
}

void InputCursor::Point(const InputList* to) {
  list = to;
  w_->set = to != nullptr ? to->current & 7 : 0;
  Rewind(false);
}

void InputCursor::Rewind(bool random) {
  battle::BtlInputCursorWords& c = *w_;
  if (list == nullptr) {
    c.reading = 0;
    return;
  }
  // Only sets with a positive length are candidates; when there are none, no draw is made and the
  // set stays as it was.
  if (random) {
    int32_t candidates[kInputListSets];
    int32_t n = 0;
    for (int32_t i = 0; i < kInputListSets; ++i) {
      if (list->sets[i].length > 0) candidates[n++] = i;
    }
    // The draw is the battle's, so a state image gives the same pick back.
    if (n > 0) c.set = candidates[battle::MasterRandDraw(n)];
  }
  c.position = 0;
  // The length is copied at the rewind and Advance goes by this copy, while Read checks the set
  // itself. A list that changes length needs another rewind.
  c.length = list->sets[c.set & 7].length;
  c.reading = 0;
}

uint16_t InputCursor::Read() const {
  if (list == nullptr) return 0;
  const battle::BtlInputCursorWords& c = *w_;
  const FrameSet& s = list->sets[c.set & 7];
  if (c.position < 0 || c.position >= s.length || static_cast<size_t>(c.position) >= s.words.size()) return 0;
  return s.words[static_cast<size_t>(c.position)];
}

void InputCursor::Advance() {
  battle::BtlInputCursorWords& c = *w_;
  // With a length of 3 the first two calls reach positions 1 and 2; the third would reach 3, so it
  // sets the reading flag and goes back to 2.
  ++c.position;
  if (c.length <= 0) {
    c.position = 0;
    c.reading = 1;
  } else if (c.position >= c.length) {
    c.reading = 1;
    c.position = c.length - 1;
  }
}

}  // namespace tutorial
