/*
 * Reads character-data files into a table of patterns, and the project INI that names those files.
 * Mrv6_LoadDataFiles goes through the project's list, and ParseMrv6DataImage passes each "PSTR"
 * block to a PatternReader, which fills the frames and the blocks they point to. ReadPatternBlock
 * then stores, merges or drops the result, so load order decides which file a pattern comes from.
 * In pooled mode frames share blocks by number; in the individual form a reference becomes a copy.
 * One ByteCursor runs through the nested readers, and their loops end once it fails. The list owns
 * its patterns until FreeMrv6Data.
 */
#include "chardata/mrv6_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "chardata/chardata_bytes.h"
#include "chardata/mrv6_playback.h"
#include "core/file_buffer.h"
#include "core/game_file.h"
#include "core/ini_file.h"

using namespace core;

namespace chardata {

using chardata::ByteCursor;
using chardata::Tag;

namespace {

// Process-wide switch for Mrv6_ReportError: while it is off, messages are dropped, not queued.
// Turning it off keeps those already gathered.
bool g_collect_errors = false;
// Built on the first call, so it exists whenever an error is reported, even from another file's
// static initialisation.
std::vector<std::string>& ErrorList() {
  static std::vector<std::string> list;
  return list;
}

// Slot arrays of the individual form.
constexpr size_t kBodySlots = 30, kAttackSlots = 8, kEffectSlots = 8, kConditionSlots = 6;

// Null for a negative or too large number, so a bad reference leaves the frame as it was. The pool
// is a deque, whose elements keep their addresses while more are added at the end; the pointers
// held by frames rely on this.
template <typename T>
T* At(std::deque<T>& pool, int64_t k) {
  return (k >= 0 && static_cast<uint64_t>(k) < pool.size()) ? &pool[static_cast<size_t>(k)] : nullptr;
}

// Reads one pattern, from just after its number to "PEND". Each reader takes a tag word, then that
// tag's arguments; a word it does not know is passed over alone, four bytes. A tag with arguments
// therefore needs a branch even when its value is not kept, or the arguments would be read as
// tags.
class PatternReader {
 public:
  PatternReader(ByteCursor& c, Mrv6Pattern* pat, int32_t list_mode, bool skipping)
      : c_(c), pat_(pat), list_mode_(list_mode), skipping_(skipping) {}

  // Reads tags up to "PEND"; false when the data ends first.
  bool Read();
  bool got_frames() const { return got_frames_; }

 private:
  bool ReadFrames(int64_t count, bool pooled);
  bool ReadFrame(Mrv6Frame* f, bool pooled);
  void ReadImage(Mrv6FrameImage* img);
  void ReadState(Mrv6StateBlock* s);
  void ReadAttack(Mrv6AttackBlock* a);
  void ReadEffect(Mrv6EffectBlock* e);
  void ReadCondition(Mrv6ConditionBlock* cb);
  // Effect and condition blocks: a kind, maybe a number, and a parameter
  // list of which the first `kept` values are stored, up to the end tag.
  struct KindAndParamsTags {
    uint32_t end, kind, params;
  };
  void ReadKindAndParams(const KindAndParamsTags& tags, int32_t* kind, int32_t* params, size_t kept,
                         uint32_t number_tag = 0, int32_t* number = nullptr);
  // The file's 32-bit words are cut to 16 bits. The whole rectangle is reset first, flag included,
  // so an "HRFF" for it has to come after this read.
  void ReadRect(Mrv6HitRect* r) {
    *r = Mrv6HitRect();
    r->left = static_cast<int16_t>(c_.I32());
    r->top = static_cast<int16_t>(c_.I32());
    r->right = static_cast<int16_t>(c_.I32());
    r->bottom = static_cast<int16_t>(c_.I32());
  }
  // A count read from the file that the rest of the file cannot hold (each
  // element costs at least four bytes) is refused.
  bool Plausible(int64_t n) const { return n >= 0 && static_cast<uint64_t>(n) <= c_.left() / 4 + 1; }

  ByteCursor& c_;
  Mrv6Pattern* pat_;
  int32_t list_mode_;
  bool skipping_;
  bool got_frames_ = false;
  bool pooled_ = false;
  // The next unused entry of each pool in pooled mode. They run on through the whole pattern and
  // do not restart with a frame, so blocks are numbered in file order.
  size_t next_state_ = 0, next_rect_ = 0, next_cond_ = 0, next_eff_ = 0, next_atk_ = 0;
  // Individual form only: the blocks actually read, without the copies made for references. If one
  // state is read, copied by "ASSM", and a second is read, the pool holds three, but number 1
  // still means the second one read.
  std::vector<Mrv6HitRect*> rects_read_;
  std::vector<Mrv6StateBlock*> states_read_;
};

bool PatternReader::Read() {
  while (!c_.failed()) {
    const uint32_t t = c_.U32();
    if (c_.failed()) return false;
    if (t == Tag("PEND")) return true;
    if (t == Tag("PTIT")) {
      c_.Bytes(pat_->title, 32);
      pat_->title[31] = 0;
    } else if (t == Tag("PTT2")) {
      // This title carries its own length. Up to 31 bytes are copied over a cleared field, which
      // leaves a closing zero; 32 or more are passed over and the title stays as it was.
      const int32_t len = c_.I32();
      if (len < 0 || !c_.Has(static_cast<size_t>(len))) return c_.Fail();
      if (len < 32) {
        std::memset(pat_->title, 0, 32);
        c_.Bytes(pat_->title, static_cast<size_t>(len));
      } else {
        c_.Skip(static_cast<size_t>(len));
      }
    } else if (t == Tag("PTCN")) {
      const int32_t len = c_.I32();
      if (len < 0 || !c_.Has(static_cast<size_t>(len))) return c_.Fail();
      pat_->name = c_.Text(static_cast<size_t>(len));
    } else if (t == Tag("PFLG")) {
      pat_->flags = c_.I32();
    } else if (t == Tag("PUPS")) {
      pat_->pups = static_cast<uint8_t>(c_.I32());
    } else if (t == Tag("PLVL") || t == Tag("PSTS")) {
      c_.I32();
    } else if (t == Tag("PDS2")) {
      if (c_.I32() == 0) continue;
      int64_t counts[8];
      // Count 0 is frames, 1 rectangles, 2 effects, 3 conditions, 4 attacks and 6 states. A state
      // count of 0 means one per frame: counts[0] = 12 with counts[6] = 0 gives 12 states.
      for (int64_t& n : counts) n = c_.I32();
      if (counts[6] == 0) counts[6] = counts[0];
      // These counts size the allocations below, so they are tested before any of them. With 400
      // bytes left, a count above 101 is refused.
      for (int i : {0, 1, 2, 3, 4, 6})
        if (!Plausible(counts[i])) return c_.Fail();
      // A pattern to be skipped is still read in full, since only that brings the cursor to the
      // next block. It takes the individual path and gets no preset pools.
      const bool pooled = list_mode_ == kMrv6ModePooled && !skipping_;
      if (pooled) {
        pat_->states.assign(static_cast<size_t>(counts[6]), Mrv6StateBlock());
        pat_->state_count = static_cast<uint16_t>(counts[6]);
        pat_->rects.assign(static_cast<size_t>(counts[1]), Mrv6HitRect());
        pat_->effects.assign(static_cast<size_t>(counts[2]), Mrv6EffectBlock());
        pat_->conditions.assign(static_cast<size_t>(counts[3]), Mrv6ConditionBlock());
        pat_->attacks.assign(static_cast<size_t>(counts[4]), Mrv6AttackBlock());
      }
      if (!ReadFrames(counts[0], pooled)) return false;
    } else if (t == Tag("PDST")) {
      const int64_t n = c_.I32();
      if (!Plausible(n)) return c_.Fail();
      if (!ReadFrames(n, false)) return false;
    }
  }
  return false;
}

bool PatternReader::ReadFrames(int64_t count, bool pooled) {
  // Set before anything is read, so a frame tag with a count of 0 also passes as frames in
  // ReadPatternBlock. A second frame tag in the same pattern replaces the frames of the first.
  got_frames_ = true;
  pooled_ = pooled;
  pat_->frame_store.clear();
  pat_->frames.clear();
  for (int64_t i = 0; i < count; ++i) pat_->frame_store.emplace_back();
  // Addresses are taken only once the store has all its frames, so no later growth can move them.
  for (Mrv6Frame& f : pat_->frame_store) pat_->frames.push_back(&f);
  for (Mrv6Frame* f : pat_->frames) {
    c_.U32();  // lead word
    if (!ReadFrame(f, pooled)) return false;
  }
  return !c_.failed();
}

bool PatternReader::ReadFrame(Mrv6Frame* f, bool pooled) {
  bool body_alloc = false, atk_alloc = false, eff_alloc = false, cond_alloc = false;
  // The individual form gives each frame full arrays at once: 30 body, 8 attack, 8 effect and 6
  // condition slots, whatever counts the file states. In pooled mode an array waits for the first
  // tag that needs it and gets the size its count has at that moment.
  if (!pooled) {
    f->body_rects.assign(kBodySlots, nullptr);
    f->attack_rects.assign(kAttackSlots, nullptr);
    f->effects.assign(kEffectSlots, nullptr);
    f->conditions.assign(kConditionSlots, nullptr);
    f->body_count = kBodySlots;
    f->attack_rect_count = kAttackSlots;
    f->effect_count = kEffectSlots;
    f->condition_count = kConditionSlots;
    body_alloc = atk_alloc = eff_alloc = cond_alloc = true;
  }
  // Makes a slot array at the first tag that needs it and not again, so pointers already placed
  // are not wiped by the next block.
  auto ensure = []<typename T>(bool* done, std::vector<T*>* slots, uint8_t count) {
    if (!*done) {
      slots->assign(count, nullptr);
      *done = true;
    }
  };
  while (!c_.failed()) {
    const uint32_t t = c_.U32();
    if (c_.failed()) return false;
    if (t == Tag("FEND")) {
      // An array that was never made has no slots, so its count goes back to 0 and the two agree:
      // "FSNH" with 5 but no body rectangle after it ends as body_count 0.
      if (!body_alloc) f->body_count = 0;
      if (!atk_alloc) f->attack_rect_count = 0;
      if (!eff_alloc) f->effect_count = 0;
      if (!cond_alloc) f->condition_count = 0;
      return true;
    }
    if (t == Tag("FSNH") || t == Tag("FSNA") || t == Tag("FSNE") || t == Tag("FSNI")) {
      const uint8_t v = static_cast<uint8_t>(c_.I32());
      if (!pooled) continue;
      // A count given after its array was made would not match the array.
      if (t == Tag("FSNH") && !body_alloc) f->body_count = v;
      if (t == Tag("FSNA") && !atk_alloc) f->attack_rect_count = v;
      if (t == Tag("FSNE") && !eff_alloc) f->effect_count = v;
      if (t == Tag("FSNI") && !cond_alloc) f->condition_count = v;
    } else if (t == Tag("AFST")) {
      ReadImage(&f->image);
    } else if (t == Tag("ASST")) {
      // The scratch block stands in when the pool has no entry left. The data must still be read
      // to reach "ASED", but the frame then keeps the state pointer it had.
      Mrv6StateBlock scratch;
      Mrv6StateBlock* s = &scratch;
      if (pooled) {
        if (next_state_ < pat_->states.size()) s = &pat_->states[next_state_++];
      } else {
        pat_->states.emplace_back();
        s = &pat_->states.back();
        states_read_.push_back(s);
      }
      *s = Mrv6StateBlock();
      ReadState(s);
      if (s != &scratch) f->state = s;
    } else if (t == Tag("ASSM")) {
      // Names an earlier state by number. In pooled mode the frames share the block itself, so a
      // change made through one shows in the others; in the individual form the frame gets a copy
      // of its own.
      const int32_t k = c_.I32();
      if (pooled) {
        if (Mrv6StateBlock* s = At(pat_->states, k)) f->state = s;
      } else if (k >= 0 && static_cast<size_t>(k) < states_read_.size()) {
        pat_->states.push_back(*states_read_[static_cast<size_t>(k)]);
        f->state = &pat_->states.back();
      }
    } else if (t == Tag("ATST")) {
      Mrv6AttackBlock scratch;
      Mrv6AttackBlock* a = &scratch;
      if (pooled) {
        if (next_atk_ < pat_->attacks.size()) a = &pat_->attacks[next_atk_++];
      } else {
        pat_->attacks.emplace_back();
        a = &pat_->attacks.back();
      }
      *a = Mrv6AttackBlock();
      ReadAttack(a);
      if (a != &scratch) f->attack = a;
    } else if (t == Tag("EFST") || t == Tag("IFST")) {
      const bool effect = t == Tag("EFST");
      // A block for a slot outside the array is read into scratch, which keeps the cursor in step,
      // and uses up no pool entry.
      const int32_t slot = c_.I32();
      Mrv6EffectBlock escratch;
      Mrv6ConditionBlock cscratch;
      if (effect) {
        ensure(&eff_alloc, &f->effects, f->effect_count);
        Mrv6EffectBlock* e = &escratch;
        const bool fits = slot >= 0 && static_cast<size_t>(slot) < f->effects.size();
        if (fits && pooled && next_eff_ < pat_->effects.size()) e = &pat_->effects[next_eff_++];
        if (fits && !pooled) {
          pat_->effects.emplace_back();
          e = &pat_->effects.back();
        }
        *e = Mrv6EffectBlock();
        ReadEffect(e);
        if (e != &escratch) f->effects[static_cast<size_t>(slot)] = e;
      } else {
        ensure(&cond_alloc, &f->conditions, f->condition_count);
        Mrv6ConditionBlock* cb = &cscratch;
        const bool fits = slot >= 0 && static_cast<size_t>(slot) < f->conditions.size();
        if (fits && pooled && next_cond_ < pat_->conditions.size()) cb = &pat_->conditions[next_cond_++];
        if (fits && !pooled) {
          pat_->conditions.emplace_back();
          cb = &pat_->conditions.back();
        }
        *cb = Mrv6ConditionBlock();
        ReadCondition(cb);
        if (cb != &cscratch) f->conditions[static_cast<size_t>(slot)] = cb;
      }
    } else if (t == Tag("HRNM") || t == Tag("HRAT") || t == Tag("HRNS") || t == Tag("HRAS")) {
      // Body and attack rectangles share one numbering. If a pattern's first three are "HRNM",
      // "HRAT", "HRNM", they are numbers 0, 1 and 2, and a later "HRAS" with number 1 reuses the
      // "HRAT" one.
      const bool attack = t == Tag("HRAT") || t == Tag("HRAS");
      const bool ref = t == Tag("HRNS") || t == Tag("HRAS");
      std::vector<Mrv6HitRect*>* slots = attack ? &f->attack_rects : &f->body_rects;
      if (attack) ensure(&atk_alloc, slots, f->attack_rect_count);
      else ensure(&body_alloc, slots, f->body_count);
      const int32_t slot = c_.I32();
      const bool fits = slot >= 0 && static_cast<size_t>(slot) < slots->size();
      Mrv6HitRect* r = nullptr;
      if (ref) {
        const int32_t k = c_.I32();
        if (pooled) {
          r = At(pat_->rects, k);
        } else if (k >= 0 && static_cast<size_t>(k) < rects_read_.size()) {
          pat_->rects.push_back(*rects_read_[static_cast<size_t>(k)]);
          r = &pat_->rects.back();
        }
      } else {
        Mrv6HitRect scratch;
        if (pooled) {
          // The entry is taken whether or not the slot fits, because "HRNS" and "HRAS" count every
          // rectangle read; skipping one here would shift all later numbers.
          r = next_rect_ < pat_->rects.size() ? &pat_->rects[next_rect_++] : nullptr;
        } else {
          pat_->rects.emplace_back();
          r = &pat_->rects.back();
          rects_read_.push_back(r);
        }
        ReadRect(r != nullptr ? r : &scratch);
      }
      if (fits && r != nullptr) (*slots)[static_cast<size_t>(slot)] = r;
    } else if (t == Tag("HRFF")) {
      // Bit 31 picks the attack array and the low 24 bits the slot: 0x80000002 is attack slot 2.
      // The rectangle must already be in its slot, or the value is dropped. In pooled mode the
      // flag lands on the shared rectangle, and so on each frame that refers to it.
      const uint32_t selector = c_.U32();
      const int32_t value = c_.I32();
      std::vector<Mrv6HitRect*>& slots = (selector & 0x80000000u) ? f->attack_rects : f->body_rects;
      const size_t slot = selector & 0xFFFFFFu;
      if (slot < slots.size() && slots[slot] != nullptr) slots[slot]->flag = static_cast<uint8_t>(value);
    }
  }
  return false;
}

// Layer tags act on a current layer, which starts as 0 and changes with "AFGP" (back to 0) or
// "AFGX" (to n). An "AFGX" number out of range turns the layer tags after it to scratch, so they
// cannot spoil a real layer. Duration, jump and loop tags belong to the whole image, whichever
// layer is current.
void PatternReader::ReadImage(Mrv6FrameImage* img) {
  Mrv6Layer scratch;
  Mrv6Layer* layer = &img->layers[0];
  while (!c_.failed()) {
    const uint32_t t = c_.U32();
    if (t == Tag("AFED")) return;
    if (t == Tag("AFGP")) {
      layer = &img->layers[0];
      layer->kind = static_cast<uint8_t>(c_.I32());
      layer->cell = static_cast<int16_t>(c_.I32());
    } else if (t == Tag("AFGX")) {
      const int32_t n = c_.I32();
      layer = (n >= 0 && n < kMrv6Layers) ? &img->layers[n] : &scratch;
      layer->kind = static_cast<uint8_t>(c_.I32());
      layer->cell = static_cast<int16_t>(c_.I32());
    } else if (t == Tag("AFOF")) {
      layer->offset_x = c_.I32();
      layer->offset_y = c_.I32();
    } else if (t == Tag("AFY1") || t == Tag("AFY2") || t == Tag("AFY3")) {
      // Short forms of "AFOF" with x = 0 and a fixed y: "AFY1" to "AFY3" stand for 11 to 13, and
      // the group below for 7 to 10.
      layer->offset_x = 0;
      layer->offset_y = t == Tag("AFY1") ? 11 : t == Tag("AFY2") ? 12 : 13;
    } else if (t == Tag("AFY7") || t == Tag("AFY8") || t == Tag("AFY9") || t == Tag("AFYX")) {
      layer->offset_x = 0;
      layer->offset_y = t == Tag("AFY7") ? 7 : t == Tag("AFY8") ? 8 : t == Tag("AFY9") ? 9 : 10;
    } else if (t == Tag("AFRG")) {
      layer->red = static_cast<uint8_t>(c_.I32());
      layer->green = static_cast<uint8_t>(c_.I32());
      layer->blue = static_cast<uint8_t>(c_.I32());
    } else if (t == Tag("AFAL")) {
      layer->blend = static_cast<uint8_t>(c_.I32());
      layer->alpha = static_cast<uint8_t>(c_.I32());
    } else if (t == Tag("AFAX")) {
      layer->rot_x = c_.F32();
    } else if (t == Tag("AFAY")) {
      layer->rot_y = c_.F32();
    } else if (t == Tag("AFAZ") || t == Tag("AFAN")) {
      layer->rot_z = c_.F32();
    } else if (t == Tag("AFTN")) {
      // The file gives the y word first and the x word second, so these two reads must keep their
      // order.
      layer->rot_y = c_.I32() != 0 ? 0.5f : 0.0f;
      layer->rot_x = c_.I32() != 0 ? 0.5f : 0.0f;
    } else if (t == Tag("AFZM")) {
      layer->zoom_x = c_.F32();
      layer->zoom_y = c_.F32();
    } else if (t == Tag("AFRT")) {
      layer->rot_order = static_cast<uint8_t>(c_.I32());
    } else if (t == Tag("AFPL")) {
      layer->plane = static_cast<uint8_t>(c_.I32());
    } else if ((t & 0x00FFFFFFu) == (Tag("AFD1") & 0x00FFFFFFu) && (t >> 24) >= '1' && (t >> 24) <= '9') {
      // The tag's fourth letter sits in the top byte, so "AFD7" gives a duration of 7 with no
      // argument. "AFDL" fails the digit test and reaches the next branch, which reads the
      // duration as a word.
      img->duration = static_cast<uint16_t>((t >> 24) - '0');
    } else if (t == Tag("AFDL")) {
      img->duration = static_cast<uint16_t>(c_.I32());
    } else if (t == Tag("AFF1") || t == Tag("AFF2")) {
      img->end_action = t == Tag("AFF1") ? 1 : 2;
    } else if (t == Tag("AFFL")) {
      img->end_action = static_cast<uint8_t>(c_.I32());
    } else if (t == Tag("AFFE")) {
      img->flags_ex = static_cast<uint8_t>(c_.I32());
    } else if (t == Tag("AFJP")) {
      img->jump_target = static_cast<int16_t>(c_.I32());
    } else if (t == Tag("AFJC")) {
      img->landing_target = static_cast<int16_t>(c_.I32());
    } else if (t == Tag("AFCT")) {
      img->loop_count = static_cast<int16_t>(c_.I32());
    } else if (t == Tag("AFLP")) {
      img->loop_exit_target = static_cast<int16_t>(c_.I32());
    } else if (t == Tag("AFPR")) {
      img->afpr = static_cast<uint16_t>(c_.I32());
    } else if (t == Tag("AFID")) {
      img->afid = static_cast<uint16_t>(c_.I32());
    } else if (t == Tag("AFPA")) {
      img->afpa = c_.U32();
    } else if (t == Tag("AFJH")) {
      img->afjh = static_cast<uint8_t>(c_.I32());
    } else if (t == Tag("AFHK")) {
      img->interpolation = static_cast<uint8_t>(c_.I32());
    }
  }
}

void PatternReader::ReadState(Mrv6StateBlock* s) {
  // Makes the movement on first need, so a state without movement tags keeps an empty optional and
  // can be told from one whose movement is zero.
  auto movement = [s]() -> Mrv6Movement& {
    if (!s->movement) s->movement.emplace();
    return *s->movement;
  };
  while (!c_.failed()) {
    const uint32_t t = c_.U32();
    if (t == Tag("ASED")) return;
    if (t == Tag("ASSS")) s->posture = static_cast<uint8_t>(c_.I32());
    else if (t == Tag("ASS1")) s->posture = 1;
    else if (t == Tag("ASS2")) s->posture = 2;
    else if (t == Tag("ASYS")) s->asys = static_cast<uint8_t>(c_.I32());
    else if (t == Tag("ASCN")) s->ascn = static_cast<uint8_t>(c_.I32());
    else if (t == Tag("ASCS")) s->ascs = static_cast<uint8_t>(c_.I32());
    else if (t == Tag("ASAA")) s->asaa = static_cast<uint8_t>(c_.I32());
    else if (t == Tag("ASMV")) s->asmv = static_cast<uint8_t>(c_.I32());
    else if (t == Tag("ASCT")) s->asct = static_cast<uint8_t>(c_.I32());
    else if (t == Tag("ASMX")) s->asmx = static_cast<int16_t>(c_.I32());
    else if (t == Tag("ASF0")) s->asf0 = c_.I32();
    else if (t == Tag("ASF1")) s->asf1 = c_.I32();
    else if (t == Tag("ASCF")) s->ascf = c_.I32();
    else if (t == Tag("ASAT")) s->asat = c_.I32();
    else if (t == Tag("ASDE")) s->asde = c_.I32();
    else if (t == Tag("ASV0")) {
      Mrv6Movement& m = movement();
      m.flags = static_cast<uint8_t>(c_.I32());
      for (int16_t& v : m.values) v = static_cast<int16_t>(c_.I32());
    } else if (t == Tag("ASVC")) {
      Mrv6Movement& m = movement();
      m.values[0] = static_cast<int16_t>(c_.I32());
      m.values[1] = static_cast<int16_t>(c_.I32());
    } else if (t == Tag("ASVA")) {
      Mrv6Movement& m = movement();
      m.values[2] = static_cast<int16_t>(c_.I32());
      m.values[3] = static_cast<int16_t>(c_.I32());
    } else if (t == Tag("ASVX")) {
      Mrv6Movement& m = movement();
      m.flags = 0x11;
      for (int16_t& v : m.values) v = 0;
    } else if (t == Tag("ASSE")) {
      const int32_t a = c_.I32(), b = c_.I32();
      // Adds to the flags without overruling them: each half is set only while it is zero. Flags
      // 0x10 with both words nonzero become 0x12, as the high half stays and the low half gets 2.
      uint8_t flags = s->movement ? s->movement->flags : 0;
      if (a != 0 && (flags & 0xF0) == 0) flags |= 0x20;
      if (b != 0 && (flags & 0x0F) == 0) flags |= 0x02;
      if (flags != 0) movement().flags = flags;
    } else if (t == Tag("ASCL")) {
      const int32_t a = c_.I32(), b = c_.I32();
      // Replaces both halves, unlike "ASSE": words 1 and 0 turn flags 0x22 into 0x10. Two zero
      // words change nothing and make no movement.
      const uint8_t flags = static_cast<uint8_t>((a != 0 ? 0x10 : 0) | (b != 0 ? 0x01 : 0));
      if (flags != 0) movement().flags = flags;
    } else if (t == Tag("AST0")) {
      if (!s->extra) s->extra.emplace();
      s->extra->kind = static_cast<uint8_t>(c_.I32());
      for (int16_t& v : s->extra->values) v = static_cast<int16_t>(c_.I32());
      s->extra->floats[0] = c_.F32();
      s->extra->floats[1] = c_.F32();
    } else if (t == Tag("ASF2") || t == Tag("ASF3") || t == Tag("ASDF") || t == Tag("ASKV")) {
      c_.I32();
    } else if (t == Tag("ASV1")) {
      c_.Skip(20);
    }
  }
}

void PatternReader::ReadAttack(Mrv6AttackBlock* a) {
  // Each word packs a pair in its low two bytes: 0x0A14 gives 10 and 20. The argument is the
  // column, so "ATHV" fills column 0 and "ATGV" column 1 of the three rows kept. The length is
  // tested before the loop, so a count larger than the data fails at once.
  auto pair_rows = [this, a](int which) {
    const int32_t n = c_.I32();
    if (n < 0 || !c_.Has(static_cast<size_t>(n) * 4)) {
      c_.Fail();
      return;
    }
    for (int32_t i = 0; i < n; ++i) {
      const uint32_t v = c_.U32();
      if (i < 3) {
        a->vectors[i][which][0] = static_cast<int16_t>((v >> 8) & 0xFF);
        a->vectors[i][which][1] = static_cast<int16_t>(v & 0xFF);
      }
    }
  };
  while (!c_.failed()) {
    const uint32_t t = c_.U32();
    if (t == Tag("ATED")) return;
    if (t == Tag("ATGD")) a->atgd = c_.I32();
    else if (t == Tag("ATV2")) {
      // A table of n rows by cols pairs, two words a pair. All of it is read, but only three rows
      // and two columns are stored: a 4 by 3 table takes 96 bytes and leaves six pairs.
      const int32_t n = c_.I32(), cols = c_.I32();
      if (n < 0 || cols < 0 || !c_.Has(static_cast<uint64_t>(n) * static_cast<uint64_t>(cols) * 8)) {
        c_.Fail();
        return;
      }
      // Rows of no columns hold nothing: a damaged count of them must not
      // spin the reader through two billion empty rows.
      if (cols == 0) continue;
      for (int32_t r = 0; r < n; ++r)
        for (int32_t k = 0; k < cols; ++k) {
          const int16_t x = static_cast<int16_t>(c_.I32()), y = static_cast<int16_t>(c_.I32());
          if (r < 3 && k < 2) {
            a->vectors[r][k][0] = x;
            a->vectors[r][k][1] = y;
          }
        }
    } else if (t == Tag("ATHV")) pair_rows(0);
    else if (t == Tag("ATGV")) pair_rows(1);
    else if (t == Tag("ATHE")) { a->athe[0] = static_cast<int16_t>(c_.I32()); a->athe[1] = static_cast<int16_t>(c_.I32()); }
    else if (t == Tag("ATGE")) { a->atge[0] = static_cast<int16_t>(c_.I32()); a->atge[1] = static_cast<int16_t>(c_.I32()); }
    else if (t == Tag("ATSN")) a->atsn = static_cast<int16_t>(c_.I32());
    else if (t == Tag("ATSU")) a->atsu = static_cast<int16_t>(c_.I32());
    else if (t == Tag("ATGN")) a->atgn = static_cast<int16_t>(c_.I32());
    else if (t == Tag("ATBC")) a->atbc = static_cast<int16_t>(c_.I32());
    else if (t == Tag("ATAT")) a->atat = static_cast<int16_t>(c_.I32());
    else if (t == Tag("ATAM")) a->atam = static_cast<int16_t>(c_.I32());
    else if (t == Tag("ATCA")) a->atca = static_cast<int16_t>(c_.I32());
    else if (t == Tag("ATAB")) a->atab = static_cast<int16_t>(c_.I32());
    else if (t == Tag("ATVD")) a->atvd = static_cast<int16_t>(c_.I32());
    else if (t == Tag("ATVV")) { a->atat = static_cast<int16_t>(c_.I32() >> 16); a->atca = static_cast<int16_t>(c_.I32() >> 16); }
    else if (t == Tag("ATKK")) a->atkk = static_cast<uint8_t>(c_.I32());
    else if (t == Tag("ATNG")) a->atng = static_cast<uint8_t>(c_.I32());
    else if (t == Tag("ATSA")) a->atsa = static_cast<uint8_t>(c_.I32());
    else if (t == Tag("ATHS")) a->aths = static_cast<uint8_t>(c_.I32());
    else if (t == Tag("ATHT")) a->atht = static_cast<uint8_t>(c_.I32());
    else if (t == Tag("ATSH")) a->atsh = static_cast<uint8_t>(c_.I32());
    else if (t == Tag("ATRF")) a->atrf = static_cast<uint8_t>(c_.I32());
    else if (t == Tag("ATHH")) a->athh = static_cast<uint8_t>(c_.I32());
    else if (t == Tag("ATBG")) a->atbg = static_cast<uint8_t>(c_.I32());
    else if ((t & 0x00FFFFFFu) == (Tag("ATS1") & 0x00FFFFFFu) && (t >> 24) >= '1' && (t >> 24) <= '6')
      a->ats = static_cast<uint8_t>((t >> 24) - '0');
    else if (t == Tag("ATSP")) a->ats = static_cast<uint8_t>(c_.I32());
    else if (t == Tag("ATF1")) a->atf1 = c_.I32();
    else if (t == Tag("ATC0")) {
      // Stored as first, third, second: words 1, 2, 3 give {1, 3, 2}. Declarators are evaluated
      // left to right, so the three reads follow the file's order.
      const uint8_t x = static_cast<uint8_t>(c_.I32()), y = static_cast<uint8_t>(c_.I32()),
                    z = static_cast<uint8_t>(c_.I32());
      a->atc0[0] = x;
      a->atc0[1] = z;
      a->atc0[2] = y;
    } else if (t == Tag("ATF2") || t == Tag("ATUH") || t == Tag("ATGS") || t == Tag("ATKZ")) {
      c_.I32();
    }
  }
}

void PatternReader::ReadEffect(Mrv6EffectBlock* e) {
  ReadKindAndParams({Tag("EFED"), Tag("EFTP"), Tag("EFPR")}, &e->kind, e->params, std::size(e->params),
                    Tag("EFNO"), &e->number);
}

void PatternReader::ReadCondition(Mrv6ConditionBlock* cb) {
  ReadKindAndParams({Tag("IFED"), Tag("IFTP"), Tag("IFPR")}, &cb->kind, cb->params, std::size(cb->params));
}

// Conditions pass no number tag, so number stays null and that branch is off. Parameters that the
// file's list does not reach keep what the caller's freshly reset block had.
void PatternReader::ReadKindAndParams(const KindAndParamsTags& tags, int32_t* kind, int32_t* params, size_t kept,
                                      uint32_t number_tag, int32_t* number) {
  while (!c_.failed()) {
    const uint32_t t = c_.U32();
    if (t == tags.end) return;
    if (t == tags.kind) *kind = c_.I32();
    else if (number != nullptr && t == number_tag) *number = c_.I32();
    else if (t == tags.params) {
      const int32_t n = c_.I32();
      if (n < 0 || !c_.Has(static_cast<size_t>(n) * 4)) {
        c_.Fail();
        return;
      }
      // A longer list than the block holds is read past, not refused.
      for (int32_t i = 0; i < n; ++i) {
        const int32_t v = c_.I32();
        if (static_cast<size_t>(i) < kept) params[i] = v;
      }
    }
  }
}

// New pattern N merged into existing pattern E (whose flag bit 0 is set).
void MergePattern(Mrv6Pattern* e, Mrv6Pattern* n) {
  // Only frames that both patterns have are touched. E takes N's picture, that is kind, cell and
  // offsets of each layer, and keeps its own colours, timing, state and attack blocks.
  const size_t frames = std::min(e->frames.size(), n->frames.size());
  for (size_t i = 0; i < frames; ++i) {
    Mrv6Frame* ef = e->frames[i];
    const Mrv6Frame* nf = n->frames[i];
    if (ef == nullptr || nf == nullptr) continue;
    for (int l = 0; l < kMrv6Layers; ++l) {
      ef->image.layers[l].kind = nf->image.layers[l].kind;
      ef->image.layers[l].cell = nf->image.layers[l].cell;
      ef->image.layers[l].offset_x = nf->image.layers[l].offset_x;
      ef->image.layers[l].offset_y = nf->image.layers[l].offset_y;
    }
    if (e->load_mode == kMrv6ModePooled) {
      // N's attack rectangles come over only where E's frame has an attack block. Without one the
      // array is emptied together with its count, so the frame has no attack area.
      if (ef->attack != nullptr) {
        ef->attack_rects = nf->attack_rects;
        ef->attack_rect_count = nf->attack_rect_count;
      } else {
        ef->attack_rects.clear();
        ef->attack_rect_count = 0;
      }
      ef->body_rects = nf->body_rects;
      ef->body_count = nf->body_count;
    }
  }
  if (e->load_mode == kMrv6ModePooled) {
    // Frames past N's count still point into E's own pool: keep it.
    e->retired_rects.push_back(std::move(e->rects));
    // E's frames now point into N's pool, so the pool has to pass to E before ReadPatternBlock
    // frees N. Moving the deque hands over its storage, and the element addresses stay good.
    e->rects = std::move(n->rects);
    for (auto& pool : n->retired_rects) e->retired_rects.push_back(std::move(pool));
  } else {
    // The individual form's rectangles are copies that N's frames own;
    // keep them alive too, since E's frames now may point at them.
    e->retired_rects.push_back(std::move(n->rects));
  }
  // N's flags decide what may follow: with bit 0 still set a further block merges into this
  // pattern too, while with it clear a pattern that has frames is final and later blocks are
  // skipped.
  e->flags = n->flags;
}

// Reads one "PSTR" block; false when the data ends inside it.
bool ReadPatternBlock(ByteCursor& c, Mrv6DataList* list) {
  const int32_t p = c.I32();
  const bool in_range = p >= 0 && p < kMrv6Patterns;
  Mrv6Pattern* existing = in_range ? list->patterns[static_cast<size_t>(p)] : nullptr;
  // Skips a number outside the table, and a number already held by a pattern that has frames and
  // bit 0 clear. This is what lets the file loaded first win.
  const bool skipping = !in_range || (existing != nullptr && !existing->frames.empty() && (existing->flags & 1) == 0);
  auto* pat = new Mrv6Pattern();
  pat->load_mode = skipping ? kMrv6ModeSkip : list->load_mode;
  PatternReader reader(c, pat, list->load_mode, skipping);
  if (!reader.Read()) {
    Mrv6_FreePattern(pat);
    return false;
  }
  // In pooled mode a block without a frame tag must neither replace nor change what the list
  // holds. The individual form stores such a block all the same.
  if (skipping || (list->load_mode == kMrv6ModePooled && !reader.got_frames())) {
    Mrv6_FreePattern(pat);
    return true;
  }
  if (existing != nullptr && (existing->flags & 1) != 0) {
    MergePattern(existing, pat);
    Mrv6_FreePattern(pat);
    return true;
  }
  // Reached when the slot is empty or holds a pattern with no frames and bit 0 clear; deleting
  // null does nothing. From the next line on the list owns the new pattern.
  Mrv6_FreePattern(existing);
  list->patterns[static_cast<size_t>(p)] = pat;
  return true;
}

std::string ReadIniValue(CIniFile& ini, const char* section, const char* key, uint32_t max_len) {
  // One byte more than the limit, for the closing zero. Spaces and tabs at the end of the value
  // are cut below, so a value of blanks alone counts as empty.
  std::vector<char> buf(max_len + 1, 0);
  if (ini.GetString(section, key, buf.data(), max_len + 1) == 0) return std::string();
  std::string v(buf.data());
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.pop_back();
  return v;
}

void ReadFileList(CIniFile& ini, const char* section, bool wide_keys, std::vector<std::string>* out) {
  // A FileNum that is missing, 0 or negative means that the section names at most one file, under
  // the plain key "File".
  const int32_t n = ini.GetInt(section, "FileNum", 0);
  if (n <= 0) {
    std::string one = ReadIniValue(ini, section, "File", 255);
    if (!one.empty()) out->push_back(one);
    return;
  }
  if (n > 999) return;
  // Two digits at least: n = 12 reads File00 to File11. With n = 120, wide keys run from File000
  // to File119, the others from File00 to File99 and on to File119.
  const int digits = (wide_keys && n > 99) ? 3 : 2;
  for (int32_t i = 0; i < n; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "File%0*d", digits, i);
    // A missing key still adds an empty string, so an entry's index stays the number in its key.
    out->push_back(ReadIniValue(ini, section, key, 255));
  }
}

}  // namespace

// Only equal edges make a rectangle empty; one whose left is greater than its right still passes.
bool IsNonEmptyRect16(const Mrv6HitRect* r) {
  return r != nullptr && r->left != r->right && r->top != r->bottom;
}

// The caller owns the list and frees it with FreeMrv6Data. There is one null slot for each pattern
// number, so the number serves as the index.
Mrv6DataList* Mrv6DataList_New() {
  auto* l = new Mrv6DataList();
  l->patterns.assign(kMrv6Patterns, nullptr);
  return l;
}

bool ParseMrv6DataImage(const uint8_t* data, size_t size, Mrv6DataList* list, int32_t mode) {
  // The 40 bytes are the 32-byte header, "_STR" and the count word. Comparing 16 characters takes
  // in the zero after the 15 letters, so a longer name that starts the same does not match.
  if (list == nullptr || data == nullptr || size < 40 ||
      strncmp(reinterpret_cast<const char*>(data), "Mervil6DataFile", 16) != 0) {
    std::fprintf(stderr, "character data: not a character-data file\n");
    return false;
  }
  ByteCursor c(data, size);
  c.Skip(32);
  if (c.U32() != Tag("_STR")) {
    std::fprintf(stderr, "character data: no \"_STR\" after the header\n");
    return false;
  }
  // Patterns already in the list stay, as several files are read into one list in turn. The mode
  // has to be set before the loop because ReadPatternBlock takes it from the list for each block.
  if (list->patterns.size() != kMrv6Patterns) list->patterns.resize(kMrv6Patterns, nullptr);
  list->load_mode = mode;
  c.U32();  // pattern count, not used
  while (!c.failed() && !c.at_end()) {
    const uint32_t t = c.U32();
    if (t == Tag("_END")) return true;
    // A failed block ends the file with false, but the patterns stored before it stay in the list.
    if (t == Tag("PSTR") && !ReadPatternBlock(c, list)) break;
  }
  std::fprintf(stderr, "character data: data ends before \"_END\" (at byte %zu of %zu)\n", c.pos(), size);
  return false;
}

bool LoadMrv6DataFile(const char* path, Mrv6DataList* list, int32_t mode) {
  std::vector<uint8_t> image;
  if (path == nullptr || list == nullptr || !ReadGameFileWhole(path, &image)) return false;
  return ParseMrv6DataImage(image.data(), image.size(), list, mode);
}

Mrv6Project* ParseMrv6ProjectIni(const char* path, const char* text) {
  CIniFile ini;
  if (text == nullptr || !ini.LoadFromMemory(text)) return nullptr;
  std::string name = ReadIniValue(ini, "System", "ProjectName", 63);
  // The second place to look for a name. With neither present the result is null, so a project
  // that exists has a name.
  if (name.empty()) name = ReadIniValue(ini, "Project", "File", 63);
  if (name.empty()) return nullptr;
  auto* p = new Mrv6Project();
  p->path = path != nullptr ? path : "";
  p->name = name;
  const int32_t n = ini.GetInt("DataFile", "FileNum", 0);
  // Above 999 data files the project comes back with path and name only; the sheet and pat lists
  // stay empty as well.
  if (n > 999) return p;
  ReadFileList(ini, "DataFile", true, &p->data_files);
  ReadFileList(ini, "BmpcutFile", false, &p->sheet_files);
  ReadFileList(ini, "PAniFile", false, &p->pat_files);
  return p;
}

Mrv6Project* LoadMrv6ProjectIni(const char* path) {
  std::vector<uint8_t> image;
  if (path == nullptr || !ReadGameFileWhole(path, &image)) return nullptr;
  // The parser gets a bare pointer without a length, so the text needs its closing zero.
  image.push_back(0);
  return ParseMrv6ProjectIni(path, reinterpret_cast<const char*>(image.data()));
}

std::string Mrv6_ResolvePath(const std::string& project_path, const std::string& entry) {
  const size_t slash = project_path.find_last_of("/\\");
  std::string folder = slash == std::string::npos ? std::string() : project_path.substr(0, slash + 1);
  // One leading "../" goes up a folder: project "data/chr/a.ini" with entry "../x/b.dat" gives
  // "data/x/b.dat". A folder without a parent becomes the empty path. Any further "../" stays in
  // the text.
  if (entry.compare(0, 3, "../") == 0) {
    if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    const size_t up = folder.find_last_of("/\\");
    folder = up == std::string::npos ? std::string() : folder.substr(0, up + 1);
    return folder + entry.substr(3);
  }
  return folder + entry;
}

Mrv6DataList* Mrv6_LoadDataFiles(const Mrv6Project* project) {
  if (project == nullptr || project->data_files.empty()) {
    Mrv6_ReportError("MRV6_LoadData_FileInfo error. -> sDataFileList Size Zero");
    return nullptr;
  }
  Mrv6DataList* list = Mrv6DataList_New();
  list->load_mode = kMrv6ModePooled;
  // Last file first, since the pattern loaded first stands. Of three files, if the last and the
  // first both hold pattern 5, the last one's is kept; when its flag bit 0 is set, the earlier
  // file's pictures are merged into it.
  for (size_t i = project->data_files.size(); i-- > 0;) {
    const std::string path = Mrv6_ResolvePath(project->path, project->data_files[i]);
    // A file that fails is reported and the rest are still loaded, so a non-null result may lack
    // patterns or hold none.
    if (!LoadMrv6DataFile(path.c_str(), list, kMrv6ModePooled)) {
      char msg[512];
      std::snprintf(msg, sizeof msg, "MRV6_LoadData error. -> %s", path.c_str());
      Mrv6_ReportError(msg);
      std::fprintf(stderr, "%s\n", msg);
    }
  }
  return list;
}

// Null means either no such number or a slot with no pattern; callers cannot tell the two apart.
Mrv6Pattern* PatternList_At(const Mrv6DataList* list, int32_t n) {
  if (list == nullptr || n < 0 || static_cast<size_t>(n) >= list->patterns.size()) return nullptr;
  return list->patterns[static_cast<size_t>(n)];
}

int32_t Mrv6_FindPattern(const char* name, const Mrv6DataList* list, int32_t hint) {
  if (name == nullptr || *name == 0 || list == nullptr) return -1;
  // The hint spares the search when it is right. It also settles duplicates: a hinted pattern of
  // that name wins even if a lower number has it too, while the search returns the lowest.
  const Mrv6Pattern* h = PatternList_At(list, hint);
  if (h != nullptr && h->name == name) return hint;
  for (size_t i = 0; i < list->patterns.size(); ++i)
    if (list->patterns[i] != nullptr && list->patterns[i]->name == name) return static_cast<int32_t>(i);
  return -1;
}

void Mrv6_FreePattern(Mrv6Pattern* pattern) { delete pattern; }

void FreeMrv6Data(Mrv6DataList* list) {
  if (list == nullptr) return;
  // Called while the list and its patterns still exist; keep it ahead of the deletes.
  Mrv6_ForgetTable(list);
  for (Mrv6Pattern* p : list->patterns) Mrv6_FreePattern(p);
  delete list;
}

void Mrv6_ReportError(const std::string& message) {
  if (g_collect_errors) ErrorList().push_back(message);
}
void Mrv6_SetErrorCollection(bool on) { g_collect_errors = on; }
// The live list, not a copy: errors gathered later show up in it.
const std::vector<std::string>& Mrv6_Errors() { return ErrorList(); }

}  // namespace chardata
