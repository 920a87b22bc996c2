#include "battle/snapshot_seal.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace battle {

namespace {

#if defined(__x86_64__)
// With the plain loop the seal costs about as much as the copy. Two 32-byte
// adds a cycle halve that on the processors that have them; the lanes are
// the same, so both paths give one seal.
__attribute__((target("avx2"))) void AddGroupsWide(const uint8_t* at, size_t groups, SnapshotSealLanes& lanes) {
  __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes));
  __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes + 4));
  __m256i low2 = _mm256_setzero_si256(), high2 = low2;
  for (; groups >= 2; groups -= 2, at += 2 * kSnapshotSealGroup) {
    low = _mm256_add_epi64(low, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)));
    high = _mm256_add_epi64(high, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32)));
    low2 = _mm256_add_epi64(low2, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 64)));
    high2 = _mm256_add_epi64(high2, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 96)));
  }
  if (groups != 0) {
    low = _mm256_add_epi64(low, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)));
    high = _mm256_add_epi64(high, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32)));
  }
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes), _mm256_add_epi64(low, low2));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes + 4), _mm256_add_epi64(high, high2));
}

// The copy's words pass through the registers that sum them. A hand loop
// of 32-byte moves keeps up with the library's copy at the sizes of an
// object's stretches (a few hundred bytes to 2 KB), where the library's
// copy followed by a second pass over the bytes does not.
__attribute__((target("avx2"))) void CopyWordsWide(uint8_t* to, const uint8_t* from, size_t size,
                                                   SnapshotSealLanes& lanes) {
  __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes));
  __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes + 4));
  for (; size >= kSnapshotSealGroup; size -= kSnapshotSealGroup, from += kSnapshotSealGroup, to += kSnapshotSealGroup) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 32));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), a);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 32), b);
    low = _mm256_add_epi64(low, a);
    high = _mm256_add_epi64(high, b);
  }
  if (size != 0) {
    // The last words (one to seven): copied a word at a time in line (a
    // library call of a variable size cost a full pool's save a seventh of
    // its time), summed through masked loads that read nothing past them.
    for (size_t i = 0; i < size; i += 8) {
      uint64_t w;
      std::memcpy(&w, from + i, 8);
      std::memcpy(to + i, &w, 8);
    }
    alignas(32) static constexpr int64_t kMask[16] = {-1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0};
    const size_t words = size / 8;
    const size_t low_words = words < 4 ? words : 4;
    const __m256i low_mask = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kMask + 8 - low_words));
    const __m256i high_mask = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kMask + 8 - (words - low_words)));
    low = _mm256_add_epi64(low, _mm256_maskload_epi64(reinterpret_cast<const long long*>(from), low_mask));
    high = _mm256_add_epi64(high, _mm256_maskload_epi64(reinterpret_cast<const long long*>(from + 32), high_mask));
  }
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes), low);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes + 4), high);
}

__attribute__((target("avx2"))) void CopySpansWide(uint8_t* to, const uint8_t* record, const SnapshotSealSpan* spans,
                                                   size_t count, SnapshotSealLanes* sums) {
  for (size_t k = 0; k < count; ++k) {
    CopyWordsWide(to, record + spans[k].offset, spans[k].size, sums[k]);
    to += spans[k].size;
  }
}

// One span of whole words: 32-byte moves, then the last one to three
// words.
__attribute__((target("avx2"))) inline void MoveWordsWide(uint8_t* to, const uint8_t* from, size_t size) {
  for (; size >= 64; size -= 64, from += 64, to += 64) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 32));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), a);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 32), b);
  }
  if (size >= 32) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from)));
    size -= 32, from += 32, to += 32;
  }
  for (; size >= 8; size -= 8, from += 8, to += 8) {
    uint64_t w;
    std::memcpy(&w, from, 8);
    std::memcpy(to, &w, 8);
  }
}

__attribute__((target("avx2"))) void GatherSpansWide(uint8_t* to, const uint8_t* record, const SnapshotSealSpan* spans,
                                                     size_t count) {
  for (size_t k = 0; k < count; ++k) {
    MoveWordsWide(to, record + spans[k].offset, spans[k].size);
    to += spans[k].size;
  }
}

__attribute__((target("avx2"))) void ScatterSpansWide(uint8_t* record, const uint8_t* from,
                                                      const SnapshotSealSpan* spans, size_t count) {
  for (size_t k = 0; k < count; ++k) {
    MoveWordsWide(record + spans[k].offset, from, spans[k].size);
    from += spans[k].size;
  }
}

// The same loops a whole group (eight words, one register) at a time, on
// the processors that have 64-byte registers. The words left after the
// last whole group go through masked loads and stores, which touch nothing
// past them: an object's spans are a few hundred bytes, where a tail of
// single words cost as much as the rest of the move.
__attribute__((target("avx512f"))) inline __mmask8 TailMask(size_t size) {
  return static_cast<__mmask8>((1u << (size / 8)) - 1u);
}

__attribute__((target("avx512f"))) void AddGroupsWidest(const uint8_t* at, size_t groups, SnapshotSealLanes& lanes) {
  __m512i a = _mm512_loadu_si512(lanes);
  __m512i b = _mm512_setzero_si512(), c = b, d = b;
  for (; groups >= 4; groups -= 4, at += 4 * kSnapshotSealGroup) {
    a = _mm512_add_epi64(a, _mm512_loadu_si512(at));
    b = _mm512_add_epi64(b, _mm512_loadu_si512(at + 64));
    c = _mm512_add_epi64(c, _mm512_loadu_si512(at + 128));
    d = _mm512_add_epi64(d, _mm512_loadu_si512(at + 192));
  }
  for (; groups != 0; --groups, at += kSnapshotSealGroup) a = _mm512_add_epi64(a, _mm512_loadu_si512(at));
  _mm512_storeu_si512(lanes, _mm512_add_epi64(_mm512_add_epi64(a, b), _mm512_add_epi64(c, d)));
}

__attribute__((target("avx512f"))) inline void MoveWordsWidest(uint8_t* to, const uint8_t* from, size_t size) {
  for (; size >= 128; size -= 128, from += 128, to += 128) {
    const __m512i x = _mm512_loadu_si512(from);
    const __m512i y = _mm512_loadu_si512(from + 64);
    _mm512_storeu_si512(to, x);
    _mm512_storeu_si512(to + 64, y);
  }
  if (size >= 64) {
    _mm512_storeu_si512(to, _mm512_loadu_si512(from));
    size -= 64, from += 64, to += 64;
  }
  if (size != 0) {
    const __mmask8 m = TailMask(size);
    _mm512_mask_storeu_epi64(to, m, _mm512_maskz_loadu_epi64(m, from));
  }
}

// The sealed copy a group to a register: the group's eight words are the
// eight lanes, so one add sums them; the last words go through a masked
// load and store, which touch nothing past them.
__attribute__((target("avx512f"))) void CopyWordsWidest(uint8_t* to, const uint8_t* from, size_t size,
                                                      SnapshotSealLanes& lanes) {
  __m512i sum = _mm512_loadu_si512(lanes);
  for (; size >= kSnapshotSealGroup; size -= kSnapshotSealGroup, from += kSnapshotSealGroup, to += kSnapshotSealGroup) {
    const __m512i x = _mm512_loadu_si512(from);
    _mm512_storeu_si512(to, x);
    sum = _mm512_add_epi64(sum, x);
  }
  if (size != 0) {
    const __mmask8 m = TailMask(size);
    const __m512i x = _mm512_maskz_loadu_epi64(m, from);
    _mm512_mask_storeu_epi64(to, m, x);
    sum = _mm512_add_epi64(sum, x);
  }
  _mm512_storeu_si512(lanes, sum);
}

__attribute__((target("avx512f"))) void CopySpansWidest(uint8_t* to, const uint8_t* record,
                                                      const SnapshotSealSpan* spans, size_t count,
                                                      SnapshotSealLanes* sums) {
  for (size_t k = 0; k < count; ++k) {
    CopyWordsWidest(to, record + spans[k].offset, spans[k].size, sums[k]);
    to += spans[k].size;
  }
}

__attribute__((target("avx512f"))) void GatherSpansWidest(uint8_t* to, const uint8_t* record,
                                                          const SnapshotSealSpan* spans, size_t count) {
  for (size_t k = 0; k < count; ++k) {
    MoveWordsWidest(to, record + spans[k].offset, spans[k].size);
    to += spans[k].size;
  }
}

// Asked on every call rather than kept in a static: the answer is one load
// of the processor model the runtime fills at start-up, and the battle keeps
// no mutable statics.
bool HasWideAdds() { return __builtin_cpu_supports("avx2"); }
bool HasWidestAdds() { return __builtin_cpu_supports("avx512f"); }
#endif

}  // namespace

void SnapshotSeal_AddGroups(const uint8_t* at, size_t groups, SnapshotSealLanes& lanes) {
#if defined(__x86_64__)
  if (HasWidestAdds()) {
    AddGroupsWidest(at, groups, lanes);
    return;
  }
  if (HasWideAdds()) {
    AddGroupsWide(at, groups, lanes);
    return;
  }
#endif
  // Plain adds over whole groups, which the compiler turns into vector adds
  // of the base instruction set.
  for (; groups != 0; --groups, at += kSnapshotSealGroup) {
    for (size_t k = 0; k < kSnapshotSealLanes; ++k) {
      uint64_t w;
      std::memcpy(&w, at + 8 * k, 8);
      lanes[k] += w;
    }
  }
}

uint64_t SnapshotSeal_Fold(const SnapshotSealLanes& lanes, const uint8_t* body, size_t from, size_t size) {
  // The bytes after the last whole group go into the lanes as one more
  // group, zeros after them; the length folded in below tells those zeros
  // from bytes of the body. A word at a time: byte by byte, the tail's
  // chain of multiplies cost as much as summing a kilobyte.
  SnapshotSealLanes all;
  std::memcpy(all, lanes, sizeof all);
  while (from < size) {
    uint8_t group[kSnapshotSealGroup] = {};
    const size_t n = size - from < kSnapshotSealGroup ? size - from : kSnapshotSealGroup;
    std::memcpy(group, body + from, n);
    for (size_t k = 0; k < kSnapshotSealLanes; ++k) {
      uint64_t w;
      std::memcpy(&w, group + 8 * k, 8);
      all[k] += w;
    }
    from += n;
  }
  uint64_t sum = 0;
  for (size_t k = 0; k < kSnapshotSealLanes; ++k) sum = sum * 0x100000001B3ull + all[k];
  return sum ^ (static_cast<uint64_t>(size) * 0x9E3779B97F4A7C15ull);
}

uint64_t SnapshotSeal_Of(const uint8_t* body, size_t size) {
  SnapshotSealLanes lanes = {};
  const size_t groups = size / kSnapshotSealGroup;
  SnapshotSeal_AddGroups(body, groups, lanes);
  return SnapshotSeal_Fold(lanes, body, groups * kSnapshotSealGroup, size);
}

void SnapshotSeal_CopyWords(uint8_t* to, const uint8_t* from, size_t size, SnapshotSealLanes& lanes) {
#if defined(__x86_64__)
  if (HasWidestAdds()) {
    CopyWordsWidest(to, from, size, lanes);
    return;
  }
  if (HasWideAdds()) {
    CopyWordsWide(to, from, size, lanes);
    return;
  }
#endif
  for (size_t n = 0; n < size / 8; ++n) {
    uint64_t w;
    std::memcpy(&w, from + 8 * n, 8);
    std::memcpy(to + 8 * n, &w, 8);
    lanes[n % kSnapshotSealLanes] += w;
  }
}

void SnapshotSeal_CopySpans(uint8_t* to, const uint8_t* record, const SnapshotSealSpan* spans, size_t count,
                            SnapshotSealLanes* sums) {
#if defined(__x86_64__)
  if (HasWidestAdds()) {
    CopySpansWidest(to, record, spans, count, sums);
    return;
  }
  if (HasWideAdds()) {
    CopySpansWide(to, record, spans, count, sums);
    return;
  }
#endif
  for (size_t k = 0; k < count; ++k) {
    SnapshotSeal_CopyWords(to, record + spans[k].offset, spans[k].size, sums[k]);
    to += spans[k].size;
  }
}

namespace {

bool WholeWords(const SnapshotSealSpan* spans, size_t count) {
  for (size_t k = 0; k < count; ++k) {
    if (spans[k].size % 8 != 0) return false;
  }
  return true;
}

}  // namespace

void SnapshotSeal_GatherWords(uint8_t* to, const uint8_t* record, const SnapshotSealSpan* spans, size_t count) {
#if defined(__x86_64__)
  if (HasWidestAdds()) {
    GatherSpansWidest(to, record, spans, count);
    return;
  }
  if (HasWideAdds()) {
    GatherSpansWide(to, record, spans, count);
    return;
  }
#endif
  for (size_t k = 0; k < count; ++k) {
    std::memcpy(to, record + spans[k].offset, spans[k].size);
    to += spans[k].size;
  }
}

void SnapshotSeal_ScatterWords(uint8_t* record, const uint8_t* from, const SnapshotSealSpan* spans, size_t count) {
#if defined(__x86_64__)
  // 32-byte moves even where 64-byte ones exist: spread over a record's
  // spans, the wide stores (split in two on some processors, their tails
  // masked) made a full pool's load an eighth slower than these.
  if (HasWideAdds()) {
    ScatterSpansWide(record, from, spans, count);
    return;
  }
#endif
  for (size_t k = 0; k < count; ++k) {
    std::memcpy(record + spans[k].offset, from, spans[k].size);
    from += spans[k].size;
  }
}

void SnapshotSeal_GatherSpans(uint8_t* to, const uint8_t* record, const SnapshotSealSpan* spans, size_t count) {
  if (WholeWords(spans, count)) {
    SnapshotSeal_GatherWords(to, record, spans, count);
    return;
  }
  for (size_t k = 0; k < count; ++k) {
    std::memcpy(to, record + spans[k].offset, spans[k].size);
    to += spans[k].size;
  }
}

void SnapshotSeal_ScatterSpans(uint8_t* record, const uint8_t* from, const SnapshotSealSpan* spans, size_t count) {
  if (WholeWords(spans, count)) {
    SnapshotSeal_ScatterWords(record, from, spans, count);
    return;
  }
  for (size_t k = 0; k < count; ++k) {
    std::memcpy(record + spans[k].offset, from, spans[k].size);
    from += spans[k].size;
  }
}

void SnapshotSeal_Move(void* to, const void* from, size_t size) {
#if defined(__x86_64__)
  if (size % 8 == 0 && HasWidestAdds()) {
    MoveWordsWidest(static_cast<uint8_t*>(to), static_cast<const uint8_t*>(from), size);
    return;
  }
  if (size % 8 == 0 && HasWideAdds()) {
    MoveWordsWide(static_cast<uint8_t*>(to), static_cast<const uint8_t*>(from), size);
    return;
  }
#endif
  std::memcpy(to, from, size);
}

void SnapshotSeal_AddTurned(const SnapshotSealLanes& from, size_t phase, SnapshotSealLanes& into) {
  for (size_t k = 0; k < kSnapshotSealLanes; ++k) into[(phase + k) % kSnapshotSealLanes] += from[k];
}

}  // namespace battle
