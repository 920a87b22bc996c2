/*
 * Keeps an owned, ordered set of part animations, passes group calls on to them, and turns the set
 * into a byte image and back. Saving walks the live animations through the byte writers. Loading
 * first parses the whole image into plain records and touches live objects only once every check
 * has passed, so a bad image changes nothing. Writer and reader functions mirror each other field
 * by field, so a change to one needs the same change in the other. The free functions at the end
 * are null-tolerant shortcuts for callers that hold a set, a name or an index.
 */
#include "scene/part_anime_manager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace scene {

using namespace gfx;

namespace {

// ------------------------------------------------------------ byte helpers

void PutU32(std::vector<uint8_t>* out, uint32_t v) {
  // High byte first: 0x01020304 goes out as 01 02 03 04.
  out->push_back(static_cast<uint8_t>(v >> 24));
  out->push_back(static_cast<uint8_t>(v >> 16));
  out->push_back(static_cast<uint8_t>(v >> 8));
  out->push_back(static_cast<uint8_t>(v));
}
void PutI32(std::vector<uint8_t>* out, int32_t v) { PutU32(out, static_cast<uint32_t>(v)); }
// Low byte first, unlike the integers. The bit pattern is copied rather than converted, so the
// value comes back exactly: 1.0f (0x3F800000) goes out as 00 00 80 3F.
void PutF32(std::vector<uint8_t>* out, float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutString(std::vector<uint8_t>* out, const std::string& s) {
  PutU32(out, static_cast<uint32_t>(s.size()));
  out->insert(out->end(), s.begin(), s.end());
}

// Bounds-checked cursor over an image it does not own. The first read that does not fit clears ok_
// for good, and later reads return zero or an empty string without moving. Callers can therefore
// read a run of fields and test ok() once at the end.
class Reader {
 public:
  Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  bool ok() const { return ok_; }
  size_t pos() const { return pos_; }
  size_t left() const { return n_ - pos_; }
  uint8_t U8() {
    if (!Need(1)) return 0;
    return p_[pos_++];
  }
  uint32_t U32() {
    if (!Need(4)) return 0;
    const uint8_t* b = p_ + pos_;
    pos_ += 4;
    return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | uint32_t{b[3]};
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  float F32() {
    if (!Need(4)) return 0.0f;
    const uint8_t* b = p_ + pos_;
    pos_ += 4;
    const uint32_t v = uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
  }
  // If the length word itself cannot be read, n is 0, but Need still fails because ok_ is already
  // false.
  std::string String() {
    const uint32_t n = U32();
    if (!Need(n)) return std::string();
    std::string s(reinterpret_cast<const char*>(p_ + pos_), n);
    pos_ += n;
    return s;
  }
  // A count of records of at least `each` bytes that the rest could hold.
  bool CountFits(uint32_t count, size_t each) {
    // Dividing the bytes left avoids the overflow that count * each could have. Checking before a
    // resize keeps a corrupt count from asking for a huge allocation.
    if (!ok_ || (each > 0 && count > left() / each)) ok_ = false;
    return ok_;
  }

 private:
  // pos_ never passes n_, so left() cannot wrap, and comparing n with it is sound for every n.
  bool Need(size_t n) {
    if (!ok_ || n > left()) ok_ = false;
    return ok_;
  }
  const uint8_t* p_;
  size_t n_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// ------------------------------------------------------- parsed image records

struct ItemRec {
  // One record serves all item kinds, so the meaning of i0 to i2 and f0 to f2 depends on kind.
  // ReadItem and FillItem must agree on it: for a jump, i0 is the target, i1 the flag and i2 the
  // value.
  int32_t kind = 0;
  int32_t i0 = 0, i1 = 0, i2 = 0;
  float f0 = 0, f1 = 0, f2 = 0;
  std::string text;
  uint8_t keep = 0;
};

// Parsed copy of one animation, held apart from the live one until the whole image has proved
// readable.
struct AnimRec {
  int32_t priority = 0, priority_override = 0;
  uint8_t override_flag = 0;
  int32_t render_priority = -1;
  float render_scale = 1, total_time = 0, start_wait = 0, time_in_item = 0, eased = 0, linear = 0, speed = 1;
  int32_t item_index = 0, position_x = 0, position_y = 0, x_scale = 1000;
  uint32_t colour = 0xFFFFFFFFu, colour2 = 0;
  int32_t visible = 1, mode = 0, stopped = 0, render_flags = 0;
  uint32_t token = 0;
  uint8_t items_in_state = 0;
  // True for a full image, and for a play image whose items_in_state byte is set. When false, the
  // live item list is left as it is.
  bool has_items = false;
  std::vector<ItemRec> items;
  PaniMatrix matrix{};
};

// Smallest block of each item kind, for bounding counts by the bytes left.
constexpr size_t kMinItemBlock = 5;  // an end item: its byte and its kind

// The kind goes after the fields, as a closing mark. ReadItem compares it with the kind list
// written earlier, so a block read with the wrong length is very likely to be noticed.
void WriteItem(std::vector<uint8_t>* out, const CPaniData_AniFrameTag* item) {
  const int32_t kind = item->Kind();
  switch (kind) {
    case kPaniItemFrame:
      // The cached cell index is saved as it stands, including kPaniCellNotLookedUp, so a load
      // restores the lookup state along with the name.
      PutI32(out, item->GetCellIndex());
      PutF32(out, item->GetLength());
      PutI32(out, item->GetInterpKind());
      PutString(out, item->GetCellName() ? item->GetCellName() : "");
      break;
    case kPaniItemJump:
      PutI32(out, item->GetJumpTarget());
      PutI32(out, item->GetJumpFlag());
      PutI32(out, item->GetJumpValue());
      PutString(out, item->GetJumpLabel());
      break;
    case kPaniItemLabel: PutString(out, item->GetTagName()); break;
    case kPaniItemTranslation:
      PutF32(out, item->GetMoveX());
      PutF32(out, item->GetMoveY());
      PutF32(out, item->GetMoveZ());
      break;
    case kPaniItemMode: PutI32(out, item->GetMode()); break;
    case kPaniItemSe: PutI32(out, item->GetSeId()); break;
    case kPaniItemEnd: out->push_back(item->KeepsVisible() ? 1 : 0); break;
    default: break;
  }
  PutI32(out, kind);
}

bool ReadItem(Reader& r, int32_t expectedKind, ItemRec* rec) {
  rec->kind = expectedKind;
  switch (expectedKind) {
    case kPaniItemFrame:
      rec->i0 = r.I32();
      rec->f0 = r.F32();
      rec->i1 = r.I32();
      rec->text = r.String();
      break;
    case kPaniItemJump:
      rec->i0 = r.I32();
      rec->i1 = r.I32();
      rec->i2 = r.I32();
      rec->text = r.String();
      break;
    case kPaniItemLabel: rec->text = r.String(); break;
    case kPaniItemTranslation:
      rec->f0 = r.F32();
      rec->f1 = r.F32();
      rec->f2 = r.F32();
      break;
    case kPaniItemMode:
    case kPaniItemSe: rec->i0 = r.I32(); break;
    case kPaniItemEnd: rec->keep = r.U8() ? 1 : 0; break;
    default: return false;
  }
  // Each block ends with its kind, which must match the kind list.
  return r.I32() == expectedKind && r.ok();
}

// The casts are unchecked, so item must already be of rec.kind. ApplyAnime ensures this by
// replacing an item of another kind first.
void FillItem(CPaniData_AniFrameTag* item, const ItemRec& rec) {
  switch (rec.kind) {
    case kPaniItemFrame: {
      auto* f = static_cast<CPaniData_AniFrame*>(item);
      f->index_ = rec.i0;
      f->length_ = rec.f0;
      f->interp_ = rec.i1;
      f->cell_ = rec.text;
      break;
    }
    case kPaniItemJump: {
      auto* j = static_cast<CPaniData_AniFrame_JumpTag*>(item);
      j->target_ = rec.i0;
      j->flag_ = rec.i1;
      j->value_ = rec.i2;
      j->label_ = rec.text;
      break;
    }
    case kPaniItemLabel: static_cast<CPaniData_AniFrame_StringTag*>(item)->name_ = rec.text; break;
    case kPaniItemTranslation: {
      auto* t = static_cast<CPaniData_AniFrame_TranslationTag*>(item);
      t->x_ = rec.f0;
      t->y_ = rec.f1;
      t->z_ = rec.f2;
      break;
    }
    case kPaniItemMode: static_cast<CPaniData_AniFrame_ModeTag*>(item)->mode_ = rec.i0; break;
    case kPaniItemSe: static_cast<CPaniData_AniFrame_SeTag*>(item)->id_ = rec.i0; break;
    case kPaniItemEnd: static_cast<CPaniData_AniFrame_EndTag*>(item)->keep_ = rec.keep; break;
    default: break;
  }
}

// Order matters here: fixed fields, one byte (play) or the data token (full), item count and kind
// list, matrix, then the item blocks. The kinds come ahead of the matrix so that the reader knows
// how to parse each block after it.
void WriteAnime(std::vector<uint8_t>* out, const CPaniData_Anime& a, bool playOnly) {
  PutI32(out, a.priority);
  PutI32(out, a.priority_override);
  PutI32(out, a.override_flag ? 1 : 0);
  PutI32(out, a.render_priority);
  PutF32(out, a.render_scale);
  PutF32(out, a.total_time);
  PutF32(out, a.start_wait);
  PutF32(out, a.time_in_item);
  PutF32(out, a.eased);
  PutF32(out, a.linear);
  PutF32(out, a.speed);
  PutI32(out, a.item_index);
  PutI32(out, a.position_x);
  PutI32(out, a.position_y);
  PutI32(out, a.x_scale);
  PutU32(out, a.colour);
  PutU32(out, a.colour2);
  PutI32(out, a.visible);
  PutI32(out, a.mode);
  PutI32(out, a.stopped);
  PutI32(out, a.render_flags);
  if (playOnly)
    out->push_back(a.items_in_state ? 1 : 0);
  else
    PutU32(out, a.data ? a.data->StateToken() : 0);
  // A play image normally leaves the items out. An animation with items_in_state set carries them
  // there too.
  const bool items = !playOnly || a.items_in_state;
  if (items) {
    PutU32(out, static_cast<uint32_t>(a.items.size()));
    for (const CPaniData_AniFrameTag* item : a.items) PutI32(out, item->Kind());
  }
  for (float f : a.matrix.m) PutF32(out, f);
  if (items)
    for (const CPaniData_AniFrameTag* item : a.items) WriteItem(out, item);
}

bool ReadAnime(Reader& r, bool playOnly, AnimRec* a) {
  a->priority = r.I32();
  a->priority_override = r.I32();
  a->override_flag = r.I32() != 0 ? 1 : 0;
  a->render_priority = r.I32();
  a->render_scale = r.F32();
  a->total_time = r.F32();
  a->start_wait = r.F32();
  a->time_in_item = r.F32();
  a->eased = r.F32();
  a->linear = r.F32();
  a->speed = r.F32();
  a->item_index = r.I32();
  a->position_x = r.I32();
  a->position_y = r.I32();
  a->x_scale = r.I32();
  a->colour = r.U32();
  a->colour2 = r.U32();
  a->visible = r.I32();
  a->mode = r.I32();
  a->stopped = r.I32();
  a->render_flags = r.I32();
  if (playOnly) {
    a->items_in_state = r.U8() ? 1 : 0;
  } else {
    a->token = r.U32();
    // A full image has no such byte, so loading one clears the flag on the animation.
    a->items_in_state = 0;
  }
  a->has_items = !playOnly || a->items_in_state;
  std::vector<int32_t> kinds;
  if (a->has_items) {
    const uint32_t n = r.U32();
    // Each item costs at least 9 bytes, 4 in the kind list and 5 in its block, so 90 bytes left
    // admit at most 10 items.
    if (!r.CountFits(n, 4 + kMinItemBlock)) return false;
    kinds.resize(n);
    for (int32_t& k : kinds) {
      k = r.I32();
      // Rejecting unknown kinds here matters later, because PaniNewDefaultItem returns null for
      // them and FillItem would then write through that null.
      if (k < kPaniItemFrame || k > kPaniItemEnd) return false;
    }
  }
  for (float& f : a->matrix.m) f = r.F32();
  if (a->has_items) {
    a->items.resize(kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i)
      if (!ReadItem(r, kinds[i], &a->items[i])) return false;
  }
  return r.ok();
}

// Runs only after the whole image has parsed, and has no way to report failure.
void ApplyAnime(CPaniData_Anime* a, AnimRec& rec, bool playOnly) {
  a->priority = rec.priority;
  a->priority_override = rec.priority_override;
  a->override_flag = rec.override_flag;
  a->render_priority = rec.render_priority;
  a->render_scale = rec.render_scale;
  a->total_time = rec.total_time;
  a->start_wait = rec.start_wait;
  a->time_in_item = rec.time_in_item;
  a->eased = rec.eased;
  a->linear = rec.linear;
  a->speed = rec.speed;
  a->item_index = rec.item_index;
  a->position_x = rec.position_x;
  a->position_y = rec.position_y;
  a->x_scale = rec.x_scale;
  a->colour = rec.colour;
  a->colour2 = rec.colour2;
  a->visible = rec.visible;
  a->mode = rec.mode;
  a->stopped = rec.stopped;
  a->render_flags = rec.render_flags;
  a->items_in_state = rec.items_in_state;
  // The token may name a data set that is gone, which leaves data null; RenderSorted skips such an
  // animation. A play image keeps the current binding.
  if (!playOnly) a->data = CPaniData::FromStateToken(rec.token);
  if (rec.has_items) {
    const size_t n = rec.items.size();
    // Surplus items are deleted before the resize, since the vector holds raw owning pointers and
    // would drop them without freeing.
    for (size_t i = n; i < a->items.size(); ++i) delete a->items[i];
    a->items.resize(n, nullptr);
    for (size_t i = 0; i < n; ++i) {
      // An item of the right kind is refilled in place, which saves an allocation and keeps its
      // address. Only a slot whose kind differs is deleted and built anew.
      if (a->items[i] != nullptr && a->items[i]->Kind() != rec.items[i].kind) {
        delete a->items[i];
        a->items[i] = nullptr;
      }
      if (a->items[i] == nullptr) a->items[i] = PaniNewDefaultItem(rec.items[i].kind);
      FillItem(a->items[i], rec.items[i]);
    }
  }
  a->matrix = rec.matrix;
}

}  // namespace

CPaniData_AnimeManager::~CPaniData_AnimeManager() { Finalize(); }

// The set owns the new animation; the returned pointer is valid until Finalize or until a full
// load drops its slot. Animation and name are pushed together because FindByName uses an index
// into names as an index into animations. A null name is stored as an empty string.
CPaniData_Anime* CPaniData_AnimeManager::Add(CPaniData* data, const char* name) {
  auto* a = new CPaniData_Anime();
  a->SetCDat(data);
  animations.push_back(a);
  names.emplace_back(name ? name : "");
  return a;
}

int32_t CPaniData_AnimeManager::FindIndex(const char* name) const {
  if (name == nullptr) return -1;
  // Names are not required to be unique. The first match wins, so a later animation with the same
  // name can be reached only by index.
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int32_t>(i);
  return -1;
}

CPaniData_Anime* CPaniData_AnimeManager::FindByName(const char* name) const {
  const int32_t i = FindIndex(name);
  return i < 0 ? nullptr : At(static_cast<size_t>(i));
}

void CPaniData_AnimeManager::SetMode(int32_t m) {
  for (CPaniData_Anime* a : animations)
    if (a) a->SetMode(m);
}

void CPaniData_AnimeManager::Update() {
  for (CPaniData_Anime* a : animations)
    if (a) a->Update();
  // A signed word that wraps past its top like the machine word it was; a
  // state image may carry any value, so the step is done in unsigned.
  frame_counter = static_cast<int32_t>(static_cast<uint32_t>(frame_counter) + 1u);
}

void CPaniData_AnimeManager::Render() {
  for (CPaniData_Anime* a : animations)
    if (a) a->Render();
}

void CPaniData_AnimeManager::Reset() {
  for (CPaniData_Anime* a : animations)
    if (a) a->ResetPlay();
}

// Deletes the animations and, by swapping with empty vectors, also gives back the capacity that
// clear() would keep. The set can be filled again afterwards; the fade settings and override_byte
// keep their values.
void CPaniData_AnimeManager::Finalize() {
  for (CPaniData_Anime*& a : animations) {
    delete a;
    a = nullptr;
  }
  std::vector<CPaniData_Anime*>().swap(animations);
  std::vector<std::string>().swap(names);
  frame_counter = 0;
}

void CPaniData_AnimeManager::Reserve(size_t n) {
  animations.reserve(n);
  names.reserve(n);
}

void CPaniData_AnimeManager::RenderSorted(float scale, int32_t renderPriority) {
  std::vector<std::pair<size_t, int32_t>> order;
  order.reserve(animations.size());
  for (size_t i = 0; i < animations.size(); ++i) order.emplace_back(i, animations[i] ? animations[i]->priority : 0);
  // Sorts from high priority to low. Being stable, it keeps equal priorities in the order they
  // were added: priorities 5, 20, 5 draw as entries 1, 0, 2. In every other case the set is drawn
  // in the order it was added.
  if (renderPriority != -1 && scale < 0.0f)
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  for (const auto& entry : order) {
    CPaniData_Anime* a = animations[entry.first];
    if (a == nullptr || a->data == nullptr || (a->render_flags & 1)) continue;
    // A threshold of 0 turns the fade off. Otherwise only priorities strictly above it are dimmed.
    if (fade_threshold != 0 && a->priority > fade_threshold) {
      const uint32_t c = a->colour;
      const uint32_t level = static_cast<uint32_t>(std::clamp(fade_level, 0, 255));
      // Scales red, green and blue by level / 255 and leaves the top byte alone: with level 128, a
      // red of 200 becomes 200 * 128 / 255 = 100. The result is stored in the animation and stays
      // there after the draw.
      const uint32_t r = ((c >> 16) & 0xFF) * level / 255;
      const uint32_t g = ((c >> 8) & 0xFF) * level / 255;
      const uint32_t b = (c & 0xFF) * level / 255;
      a->colour = (c & 0xFF000000u) | (r << 16) | (g << 8) | b;
    }
    a->override_flag = override_byte;
    a->render_priority = renderPriority;
    a->render_scale = scale;
    // Whatever Render leaves in priority is undone, so that the next call sorts and fades by the
    // same value.
    const int32_t keep = a->priority;
    a->Render();
    a->priority = keep;
    a->data->draw_flags = 0;
  }
}

void CPaniData_AnimeManager::ClearDrawLinks() {
  for (CPaniData_Anime* a : animations)
    if (a && a->data) a->data->draw_list = nullptr;
}

void CPaniData_AnimeManager::SetAllColours(uint32_t colour) {
  for (CPaniData_Anime* a : animations)
    if (a) a->colour = colour;
}

// The first byte records which form follows, so LoadState needs no hint from its caller. Existing
// content of out is kept, and the return value counts only what was added. For two animations
// without items a play image takes 21 header bytes plus 2 * 149, which is 319.
size_t CPaniData_AnimeManager::SaveState(std::vector<uint8_t>* out, bool playOnly) const {
  const size_t start = out->size();
  out->push_back(playOnly ? 1 : 0);
  PutI32(out, frame_counter);
  PutI32(out, fade_threshold);
  PutI32(out, fade_level);
  PutI32(out, override_byte ? 1 : 0);
  PutU32(out, static_cast<uint32_t>(animations.size()));
  if (!playOnly) PutU32(out, static_cast<uint32_t>(names.size()));
  // An empty slot is written as a default animation, so the count still matches the blocks.
  // Loading puts a real animation into that slot.
  const CPaniData_Anime blank;
  for (const CPaniData_Anime* a : animations) WriteAnime(out, a ? *a : blank, playOnly);
  if (!playOnly)
    for (const std::string& name : names) PutString(out, name);
  return out->size() - start;
}

// Works in two phases. Everything up to the last name is read into local records, and every early
// return happens there; only then are members assigned. Bytes after the image are ignored, and the
// return value tells the caller where the next data starts.
size_t CPaniData_AnimeManager::LoadState(const uint8_t* in, size_t size) {
  if (in == nullptr) return 0;
  Reader r(in, size);
  const bool playOnly = r.U8() != 0;
  const int32_t counter = r.I32();
  const int32_t threshold = r.I32();
  const int32_t level = r.I32();
  const uint32_t override_word = r.U32();
  const uint32_t count = r.U32();
  uint32_t nameCount = 0;
  if (!playOnly) nameCount = r.U32();
  if (!r.ok()) return 0;
  // A play-state image fits only the set that wrote it.
  if (playOnly && count != animations.size()) return 0;
  // Every block holds at least its 85 fixed bytes and the matrix.
  if (!r.CountFits(count, 85 + 64)) return 0;
  std::vector<AnimRec> recs(count);
  for (AnimRec& rec : recs)
    if (!ReadAnime(r, playOnly, &rec)) return 0;
  std::vector<std::string> newNames;
  if (!playOnly) {
    if (!r.CountFits(nameCount, 4)) return 0;
    newNames.resize(nameCount);
    for (std::string& n : newNames) n = r.String();
    if (!r.ok()) return 0;
  }

  frame_counter = counter;
  fade_threshold = threshold;
  fade_level = level;
  override_byte = override_word == 1 ? 1 : 0;
  if (!playOnly) {
    // Animations below count are reused, so pointers to them survive a full load, while those
    // beyond it are deleted.
    for (size_t i = count; i < animations.size(); ++i) delete animations[i];
    animations.resize(count, nullptr);
  }
  // Here animations.size() equals count in both forms, by the resize above or by the earlier
  // check, so recs[i] is in range.
  for (size_t i = 0; i < animations.size(); ++i) {
    if (animations[i] == nullptr) animations[i] = new CPaniData_Anime();
    ApplyAnime(animations[i], recs[i], playOnly);
  }
  if (!playOnly) names = std::move(newNames);
  return r.pos();
}

// ------------------------------------------------------------------ helpers

CPaniData_Anime* GetDummyAnime() {
  // One object shared by all callers and created on first use. Values set through one failed
  // lookup are still there for the next, so nothing read from it says anything about a real
  // animation.
  static CPaniData_Anime dummy;
  return &dummy;
}

// Never returns null: a null manager, an unknown name and an empty slot all lead to the dummy, so
// callers can chain calls without a check.
CPaniData_Anime* GetCAnime(CPaniData_AnimeManager* manager, const char* name) {
  CPaniData_Anime* a = manager ? manager->FindByName(name) : nullptr;
  return a ? a : GetDummyAnime();
}

CPaniData_Anime* AddNamedAnime(CPaniData_AnimeManager* set, CPaniData* data, const char* name, int32_t reserve) {
  if (set == nullptr) return nullptr;
  CPaniData_Anime* a = set->Add(data, name);
  // Only makes room; no items are created. Zero or a negative reserve is ignored, which also keeps
  // a negative value from turning into a huge size_t.
  if (reserve > 0 && a->items.capacity() < static_cast<size_t>(reserve)) a->ReserveItems(static_cast<size_t>(reserve));
  return a;
}

// The pattern must take exactly one int. For example, "a%02d" with first 5, count 3 and frames 3
// appends a05, a06 and a07, each about 0.05 seconds long. A count of zero or less appends nothing.
void AddAnimeFramesByFormat(CPaniData_Anime* anime, const char* pattern, int32_t first, int32_t count, int32_t frames) {
  if (anime == nullptr || pattern == nullptr) return;
  for (int32_t i = 0; i < count; ++i) {
    char name[512];
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif
    // Names longer than 511 characters are cut off, still terminated.
    std::snprintf(name, sizeof(name), pattern, first + i);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
    anime->AddFrame(name, static_cast<float>(frames) * 0.016666668f);
  }
}

void PaniSet_ResetKeepPosition(CPaniData_AnimeManager* set, int32_t i) {
  // The sign is tested before the cast, and At answers null for an index past the end.
  CPaniData_Anime* a = set && i >= 0 ? set->At(static_cast<size_t>(i)) : nullptr;
  if (a == nullptr) return;
  // Read before ResetPlay and written back after it, so the position holds whatever the reset does
  // to it.
  const int32_t x = a->position_x, y = a->position_y;
  a->ResetPlay();
  a->SetPosition(x, y);
}

void PaniSet_SetVisible(CPaniData_AnimeManager* set, int32_t i, bool visible) {
  CPaniData_Anime* a = set && i >= 0 ? set->At(static_cast<size_t>(i)) : nullptr;
  if (a) a->SetView(visible ? 1 : 0);
}

}  // namespace scene
