/*
 * Holds two stores of display texts, one looked up by number and one by key. The numbered list
 * probes an INI section for each possible index and keeps only the span up to the last text found.
 * The keyed list hashes a key to pick a bucket, then scans that bucket for an exact match; its INI
 * and CSV loaders both store through Set, so a key loaded twice keeps the later text. Lookups
 * return pointers into strings that the lists own.
 */
#include "core/string_list.h"

#include <cstdio>
#include <cstring>

#include "core/csv_table.h"
#include "core/ini_file.h"

namespace core {

namespace {

constexpr size_t kMaxListValue = 511;
// Last index of the 512-byte key buffer in CExStringKeyList::LoadFromIni, where the terminator is
// forced.
constexpr size_t kMaxKeyListKey = 511;

// Bucket-spreading table of the key hash. Only its first four values are
// fixed by the data; any fixed table gives the same lookups.
constexpr uint32_t kKeyHashTable[256] = {
    0x00000000, 0x818D8E34, 0xC00A453F, 0xA5B47B27, 0x178F3196, 0x4E00E572,
    0x579783C2, 0x1280F160, 0xE1A96F46, 0x09B9083E, 0x3D12BB74, 0x2A3DA60D,
    0xF58E207A, 0xE8626C4B, 0xAF73BB3F, 0x14D6AA1F, 0x4CA21AEA, 0xD0F14741,
    0x8DF85BA8, 0x0F9EE7DE, 0xA6CDC727, 0x8C6D422A, 0x066F687F, 0xEAFC5A04,
    0x1E1F3EBB, 0x1D319203, 0x9D25E5E4, 0x9DC00240, 0xB92D3B7E, 0xEBEBE551,
    0x926A6318, 0x088397BB, 0x847FE74C, 0x68291E8E, 0x2F29DC69, 0xC7482A53,
    0x10E54E8F, 0x2B957739, 0x1B0F5D2D, 0x2FDDC90A, 0x07D48781, 0xAC3D756B,
    0xC8E89BD9, 0xE0D57FC7, 0xFC14D10B, 0x85C1808C, 0xCD7428E8, 0xA0EEB033,
    0x0FD09A3D, 0xC1E49F35, 0xF989C1B1, 0xF294E911, 0x374B28AC, 0xA9BCF933,
    0x3301545B, 0x916D78C3, 0xA2C2C265, 0x1C3FFC49, 0x5066C956, 0x73FA610E,
    0xE5494A70, 0xB1140334, 0x9CB8EE2C, 0xBC04D044, 0x370CE72E, 0xDDA36989,
    0x2F81308E, 0xD6CF8612, 0xA5C391AC, 0x4B28B41C, 0x0DCB0703, 0xE9AFE54E,
    0x4DCCC5EB, 0xF54E47D4, 0xDE3BA3B4, 0x60D5A17E, 0x352925E9, 0xACC8CF17,
    0xB01F7AE1, 0x9C04A4EA, 0x5615DB62, 0x9ED19457, 0x2C745353, 0x2C5DB43A,
    0x334563BC, 0xB9FEB0B5, 0xB3A0362C, 0x823E1755, 0x675F2B3E, 0xB6692033,
    0xC28DCEE3, 0xCA86F987, 0x1FD53C47, 0x8ABC3E0B, 0x4319D2BB, 0xBC2350F8,
    0x240B1334, 0xF1D3C0B9, 0x5C183D8C, 0x5995E435, 0x9CA2AF3C, 0xBCFFB32B,
    0xA0DC68C9, 0x0ED15E6D, 0xA31941E0, 0x34D23C9F, 0xB8997C13, 0xB112AEA9,
    0x897CB9EC, 0xFCBAC1C4, 0x56E0254E, 0x2C9DC5BF, 0x5CC93D38, 0xA6CF1567,
    0x173171FB, 0x2EFB0408, 0x01EF287D, 0x828218DF, 0x53090C42, 0x5D481B9C,
    0xA7B95E9F, 0x4387CC67, 0x97221E9E, 0xA2D35ABA, 0x4301C2CB, 0x664669C2,
    0x3AAB5BA4, 0x4D43F3A8, 0xBEB99C00, 0xBEF77D42, 0x961E08DB, 0x3D2C6885,
    0xCA16C5EF, 0xA26F6575, 0x173280BA, 0x5AB3F0CE, 0xEE60B0DC, 0xEE4F27BA,
    0xA429EBF8, 0x9B511A0A, 0x429FA86E, 0x4114AEE3, 0x9BEE7F79, 0xD66195EC,
    0x41386981, 0x66497660, 0xD7D57106, 0xB8269CA3, 0xED219486, 0x9ECAF09C,
    0xCA3B5DE4, 0x69AC3C43, 0xB5542594, 0x2C819D77, 0x79670117, 0x1C389DBD,
    0x76E46599, 0x6DEC8308, 0x3D8E43AD, 0x0B4DBDB9, 0x4B61B561, 0xEB084B58,
    0x4D6E43AF, 0xBD42FC3D, 0x629E056F, 0x2841CDB1, 0xFC1BAC11, 0x296D106B,
    0x46C7D7C3, 0xCC61A81D, 0x74807D38, 0x67B6B332, 0x7135F046, 0x9807849C,
    0x933F22E5, 0x9B064A7E, 0x45EA2638, 0xCC74D79F, 0x9CB6461E, 0xDAA28AF9,
    0x4DBE78CB, 0xF14BDA5C, 0x41A5172B, 0x5D7C10E6, 0x98FED94F, 0x603D5ECD,
    0x6F302D06, 0xEB06C4D8, 0xE1E6C5AD, 0x1F62E10B, 0x57669894, 0x5978ACB3,
    0x42EE1805, 0x6D418A60, 0x2943E7F4, 0x8AEDDF4E, 0x2B0AAE29, 0x3E662C29,
    0x30A94EB7, 0xB30CB06B, 0x89E4254D, 0x06022F7B, 0xADE4A477, 0x2EFDA300,
    0xAC6A2434, 0xFEF6AA7B, 0xBB22EAD6, 0xFEB1007D, 0xCC59B5EC, 0x3F3246EF,
    0x3FC3242D, 0xBB04DBFB, 0x8EE0B043, 0x86E16BBC, 0x36851E80, 0x7B6EA8EB,
    0x3AEDB6E8, 0xE21ACF34, 0x3072CF1C, 0xC421C45A, 0xCB23C4C6, 0x330B3459,
    0xEECAD9CC, 0x28AF8E66, 0x6C126FC8, 0x7AB98CCC, 0x54D1EE40, 0x46901057,
    0x88D0FFE3, 0x89841DAE, 0xDC03278B, 0xA47E5315, 0xFEB08E77, 0xCD2CAB16,
    0x838F0087, 0xC4B159E0, 0x40B014C7, 0x301B5EC5, 0x75307AEA, 0x8911BD28,
    0x081E2D18, 0xA6335C6C, 0x9BC686F7, 0x7C75E627, 0xA9D3157F, 0x936D0DBA,
    0xA5BB4AF6, 0x05C1B4F7, 0x6B0A23B4, 0x1BFD46F7, 0xFC4C1C7D, 0x951829A6,
    0xC00A26BB, 0x1D6E050F, 0x03990D87, 0x7D418650,};

}  // namespace

// The old texts are dropped before the file is opened, so a failed load leaves the list empty, not
// as it was.
bool CExStringList::Load(const char* path) {
  Clear();
  CIniFile ini;
  if (!ini.Load(path)) return false;
  LoadFromIni(&ini);
  return true;
}

// Works in two passes: first it collects the values and the highest index that has one, then it
// sizes the list to fit. With only "000" and "005" present, highest is 5, the list gets 6 slots
// and slots 1 to 4 stay null. Without any value highest stays -1 and the list stays empty.
void CExStringList::LoadFromIni(CIniFile* ini) {
  Clear();
  if (ini == nullptr || !ini->HasSection("data")) return;
  std::vector<std::string> values(kCapacity);
  int32_t highest = -1;
  char key[8];
  char value[kMaxListValue + 1];
  for (int32_t i = 0; i < kCapacity; ++i) {
    // Zero-padded to three digits, so index 7 is looked up as "007".
    std::snprintf(key, sizeof key, "%03d", i);
    value[0] = '\0';
    // An empty value counts as missing and does not lengthen the list.
    if (ini->GetString("data", key, value, sizeof value) > 0) {
      values[static_cast<size_t>(i)] = value;
      highest = i;
    }
  }
  items_.resize(static_cast<size_t>(highest + 1));
  for (int32_t i = 0; i <= highest; ++i) {
    if (!values[static_cast<size_t>(i)].empty()) items_[static_cast<size_t>(i)] = std::make_unique<std::string>(values[static_cast<size_t>(i)]);
  }
}

void CExStringList::Clear() { items_.clear(); }

// The pointer belongs to the list and is valid only until the next Clear or load.
const char* CExStringList::Get(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= items_.size() || !items_[static_cast<size_t>(index)]) return "";
  return items_[static_cast<size_t>(index)]->c_str();
}

// Starts from the length and folds in one byte per step through the table. For the single byte
// 0x03, h starts at 1, the table index is 3 ^ 1 = 2 and the result is 0xC00A453F, which Set and
// Find map to bucket 0x3F.
uint32_t ExStringKeyHash(const char* key, size_t length) {
  uint32_t h = static_cast<uint32_t>(length);
  for (size_t i = 0; i < length; ++i) {
    uint8_t b = static_cast<uint8_t>(key[i]);
    h = (h >> 8) ^ kKeyHashTable[(b ^ h) & 0xFF];
  }
  return h;
}

int32_t CExStringKeyList::Set(const char* key, const char* text) {
  if (key == nullptr || *key == '\0') return 0;
  size_t len = std::strlen(key);
  uint32_t h = ExStringKeyHash(key, len);
  auto& bucket = buckets_[h & 0xFF];
  for (Entry& e : bucket) {
    // Different keys can share a bucket or even a hash, so length and bytes decide; the hash only
    // rejects most mismatches cheaply.
    if (e.hash == h && e.key.size() == len && std::memcmp(e.key.data(), key, len) == 0) {
      e.text = text ? text : "";
      return 2;
    }
  }
  bucket.push_back(Entry{h, std::string(key, len), text ? text : ""});
  return 1;
}

// Do not hold the result across a Set: replacing the text or growing the bucket can invalidate the
// pointer.
const char* CExStringKeyList::Find(const char* key) const {
  if (key == nullptr) return "";
  size_t len = std::strlen(key);
  uint32_t h = ExStringKeyHash(key, len);
  for (const Entry& e : buckets_[h & 0xFF]) {
    if (e.hash == h && e.key.size() == len && std::memcmp(e.key.data(), key, len) == 0) return e.text.c_str();
  }
  return "";
}

// Without append the list is emptied even when ini is null. Sections are read in the order given,
// and null or absent ones are skipped.
int32_t CExStringKeyList::LoadFromIni(CIniFile* ini, const char* const* sections, int32_t count, bool append) {
  if (!append) Clear();
  if (ini == nullptr) return 0;
  char key[512];
  char value[4096];
  for (int32_t i = 0; i < count && sections != nullptr; ++i) {
    if (sections[i] == nullptr || ini->FindSection(sections[i]) == nullptr) continue;
    while (ini->NextKey(key)) {
      // Guarantees a terminator inside the buffer, since Set measures the key with strlen.
      key[kMaxKeyListKey] = '\0';
      // Keys with an empty value are skipped, so they cannot blank a text stored earlier.
      if (ini->GetCurrentValue(value) > 0) Set(key, value);
    }
  }
  return 1;
}

void CExStringKeyList::Clear() {
  for (auto& b : buckets_) b.clear();
}

// Adds to the texts already held, without clearing. Only an unreadable index gives false; a listed
// file that cannot be read is reported and passed over.
bool CExStringKeyList::LoadStringFiles(const char* index_path) {
  StringCsvRows index;
  if (!StringCsvRows_Load(&index, index_path)) return false;
  for (int r = 0; r < StringCsvRows_GetRowCount(&index); ++r) {
    const char* file = StringCsvRows_GetCell(&index, r, 0);
    if (*file == '\0') continue;
    StringCsvRows rows;
    if (!StringCsvRows_Load(&rows, file)) {
      std::fprintf(stderr, "string file %s: cannot be read\n", file);
      continue;
    }
    for (int s = 0; s < StringCsvRows_GetRowCount(&rows); ++s) {
      // Set ignores rows with an empty key. Unlike the INI path, an empty text here does replace
      // an earlier one.
      Set(StringCsvRows_GetCell(&rows, s, 0), StringCsvRows_GetCell(&rows, s, 1));
    }
  }
  return true;
}

}  // namespace core
