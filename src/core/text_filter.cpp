/*
 * Normalises byte text, searches it for banned words and carries the mask back onto the original
 * bytes. The lists live in one static state: the kind must be set before a load, and the words
 * normalised after the convert table is in, because they need the same passes as typed text. A
 * check masks hits in a normalised copy, then uses a position map to find the source bytes. No
 * lock guards the state, so loads and checks must not overlap on different threads.
 */
#include "core/text_filter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/csv_table.h"
#include "core/file_buffer.h"
#include "core/game_file.h"

namespace core {

namespace {

constexpr const char* kBannedWordPath = "./System/str_jp/bannedword.txt";
constexpr const char* kPhoneNumberPath = "./System/str_jp/bannedPhoneNumber.txt";
constexpr const char* kConvertTablePath = "./System/str_jp/InputCharacterConvertTable.csv";
constexpr size_t kMaxPassBytes = kFilterTextCapacity - 1;

// conv_from[i] pairs with conv_to[i], so both must grow and clear together; word_count equals
// words.size() after a load.
struct FilterState {
  int32_t kind = -1;
  std::vector<std::string> words;
  uint32_t word_count = 0;
  std::vector<std::string> phone;
  std::vector<std::string> conv_from;
  std::vector<std::string> conv_to;
};

FilterState& State() {
  static FilterState state;
  return state;
}

// With the kind unset no byte is a lead byte, so text is walked byte by byte.
bool IsFilterLeadByte(uint8_t b) {
  switch (State().kind) {
    case 0: case 1: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFE);
    case 2: return (b >= 0xA1 && b <= 0xC6) || (b >= 0xC9 && b <= 0xF9);
    case 3: case 4: return b >= 0x81 && b <= 0xFE;
    default: return false;
  }
}

size_t CharLen(const std::string& s, size_t i) {
  return (IsFilterLeadByte(static_cast<uint8_t>(s[i])) && i + 1 < s.size()) ? 2 : 1;
}

size_t CharLenAt(const char* s, size_t i, size_t n) {
  return (IsFilterLeadByte(static_cast<uint8_t>(s[i])) && i + 1 < n) ? 2 : 1;
}

// One character-for-character pass (A, B or C): lengths never change.
std::string PassInPlace(const std::string& in, int pass) {
  std::string out = in;
  int32_t kind = State().kind;
  for (size_t i = 0; i < out.size();) {
    size_t len = CharLen(out, i);
    auto b0 = static_cast<uint8_t>(out[i]);
    if (len == 2) {
      auto b1 = static_cast<uint8_t>(out[i + 1]);
      uint32_t v = static_cast<uint32_t>(b0) << 8 | b1;
      if (pass == 0 && (kind == 0 || kind == 1)) {
        // Shift-JIS hiragana to katakana. The offset grows at 0x82DE because 0x7F cannot be a
        // second byte: 0x82DD becomes 0x837E, and 0x82DE becomes 0x8380.
        if (v >= 0x829F && v <= 0x82DD) v += 0xA1;
        else if (v >= 0x82DE && v <= 0x82F1) v += 0xA2;
      } else if (pass == 2 && kind == 0 && b0 == 0x82 && b1 >= 0x81 && b1 <= 0x9A) {
        v -= 0x21;
      }
      out[i] = static_cast<char>(v >> 8);
      out[i + 1] = static_cast<char>(v & 0xFF);
    } else if (pass == 1 && b0 >= 'a' && b0 <= 'z') {
      // Reached for single bytes only, so a second byte between 'a' and 'z' is left alone.
      out[i] = static_cast<char>(b0 - 'a' + 'A');
    }
    i += len;
  }
  return out;
}

// Pass D: the look-alike table. Output stops before it would pass 255 bytes.
std::string PassConvert(const std::string& in, std::vector<uint32_t>* map, uint32_t input_length) {
  const FilterState& st = State();
  std::string out;
  for (size_t i = 0; i < in.size();) {
    size_t len = CharLen(in, i);
    const std::string* repl = nullptr;
    if (len == 2) {
      for (size_t r = 0; r < st.conv_from.size(); ++r) {
        const std::string& from = st.conv_from[r];
        // The first matching row wins. Only two bytes of the source cell count, and single-byte
        // characters are not looked up.
        if (from.size() >= 2 && from[0] == in[i] && from[1] == in[i + 1]) {
          repl = &st.conv_to[r];
          break;
        }
      }
    }
    std::string piece = repl ? *repl : in.substr(i, len);
    if (out.size() + piece.size() > kMaxPassBytes) break;
    if (map) {
      // Marked by the width of the source character, so that a double-byte
      // character turned into one byte is still masked whole in the text.
      uint32_t pos = static_cast<uint32_t>(i) + (len == 1 ? input_length : 0);
      // Each byte of the piece gets the same position. In a 10-byte text, a double-byte character
      // at 3 gives 3, while a single byte there gives 13.
      map->insert(map->end(), piece.size(), pos);
    }
    out += piece;
    i += len;
  }
  return out;
}

std::string Normalize(const std::string& text, std::vector<uint32_t>* map) {
  std::string s = text.substr(0, std::min(text.size(), kMaxPassBytes));
  uint32_t length = static_cast<uint32_t>(s.size());
  // The second round folds what the table itself produced, such as a replacement written in small
  // letters.
  for (int round = 0; round < 2; ++round) {
    s = PassInPlace(s, 0);
    s = PassInPlace(s, 1);
    s = PassInPlace(s, 2);
    // The passes before this keep lengths, so in round 0 positions are still those of the source
    // text.
    s = PassConvert(s, round == 0 ? map : nullptr, length);
  }
  return s;
}

// A line ends at CR, and an LF behind it is swallowed; an LF alone breaks nothing. The piece after
// the last CR is returned even when empty.
std::vector<std::string> SplitCrLines(const char* text, size_t size) {
  std::vector<std::string> lines;
  size_t n = text ? strnlen(text, size) : 0;
  size_t start = 0;
  for (size_t i = 0; i <= n; ++i) {
    if (i == n || text[i] == '\r') {
      lines.emplace_back(text + start, i - start);
      if (i < n && i + 1 < n && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  return lines;
}

bool ReadTable(const char* path, std::vector<uint8_t>* data) {
  if (!ReadGameFileWhole(path, data)) {
    std::fprintf(stderr, "text filter: %s cannot be read\n", path);
    return false;
  }
  return true;
}

}  // namespace

void SetTextFilterCodePageKind(int32_t kind) { State().kind = kind; }
int32_t GetTextFilterCodePageKind() { return State().kind; }

void ResetTextFilters() { State() = FilterState{}; }

bool LoadBannedWordsFromText(const char* text, size_t size) {
  FilterState& st = State();
  if (st.kind == -1) return false;
  st.words.clear();
  st.words.reserve(1024);
  for (std::string& line : SplitCrLines(text, size)) {
    if (!line.empty() && line.size() <= kMaxBannedWordLength) st.words.push_back(std::move(line));
  }
  // FindBannedWord takes the first hit in list order, so longer words come first: with "abcd" and
  // "abc" listed, a text holding "abcd" is masked over four bytes.
  std::stable_sort(st.words.begin(), st.words.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  st.word_count = static_cast<uint32_t>(st.words.size());
  return true;
}

bool LoadBannedPhoneNumbersFromText(const char* text, size_t size) {
  FilterState& st = State();
  if (st.kind == -1) return false;
  CCsvTable table(text, static_cast<uint32_t>(std::min<size_t>(size, UINT32_MAX)));
  st.phone.clear();
  for (uint32_t row = 0;; ++row) {
    const char* cell = table.GetCell(0, row);
    if (cell == nullptr) break;
    st.phone.emplace_back(cell);
  }
  return true;
}

bool LoadInputCharacterConvertTableFromText(const char* text, size_t size) {
  FilterState& st = State();
  if (st.kind == -1) return false;
  CCsvTable table(text, static_cast<uint32_t>(std::min<size_t>(size, UINT32_MAX)));
  st.conv_from.clear();
  st.conv_to.clear();
  for (uint32_t row = 0;; ++row) {
    const char* from = table.GetCell(0, row);
    const char* to = table.GetCell(1, row);
    // Both cells are needed before either is stored; the first incomplete row ends the table.
    if (from == nullptr || to == nullptr) break;
    st.conv_from.emplace_back(from);
    st.conv_to.emplace_back(to);
  }
  return true;
}

bool LoadBannedWords() {
  if (State().kind == -1) return false;
  std::vector<uint8_t> data;
  if (!ReadTable(kBannedWordPath, &data)) return false;
  return LoadBannedWordsFromText(reinterpret_cast<const char*>(data.data()), data.size());
}

bool LoadBannedPhoneNumbers() {
  if (State().kind == -1) return false;
  std::vector<uint8_t> data;
  if (!ReadTable(kPhoneNumberPath, &data)) return false;
  return LoadBannedPhoneNumbersFromText(reinterpret_cast<const char*>(data.data()), data.size());
}

bool LoadInputCharacterConvertTable() {
  if (State().kind == -1) return false;
  std::vector<uint8_t> data;
  if (!ReadTable(kConvertTablePath, &data)) return false;
  return LoadInputCharacterConvertTableFromText(reinterpret_cast<const char*>(data.data()), data.size());
}

// A table that cannot be read does not stop the others; its list keeps what it held before.
void SetUpTextFilters() {
  SetTextFilterCodePageKind(0);
  LoadBannedWords();
  LoadInputCharacterConvertTable();
  LoadBannedPhoneNumbers();
  NormalizeBannedWords();
}

uint32_t NormalizeBannedWords() {
  FilterState& st = State();
  for (uint32_t i = 0; i < st.word_count && i < st.words.size(); ++i) st.words[i] = Normalize(st.words[i], nullptr);
  return st.word_count;
}

uint32_t GetBannedWordCount() { return State().word_count; }

const char* GetBannedWord(uint32_t index) {
  const FilterState& st = State();
  return index < st.words.size() ? st.words[index].c_str() : "";
}

void NormalizeTextForFilter(char* out, const char* text, uint32_t* map) {
  std::vector<uint32_t> m;
  std::string s = Normalize(text ? std::string(text, strnlen(text, kFilterTextCapacity)) : std::string(),
                            map ? &m : nullptr);
  std::memcpy(out, s.data(), s.size());
  out[s.size()] = '\0';
  if (map) {
    std::fill(map, map + kFilterTextCapacity, 0u);
    std::copy(m.begin(), m.begin() + static_cast<ptrdiff_t>(std::min(m.size(), kMaxPassBytes)), map);
  }
}

// Steps by character, so a hit cannot begin on a second byte: in kind 0 the word "A" (0x41) is not
// found in 0x83 0x41.
const char* SearchTextByCharacter(const char* text, const char* word) {
  if (text == nullptr || word == nullptr) return nullptr;
  size_t n = std::strlen(text);
  size_t w = std::strlen(word);
  if (w == 0) return nullptr;
  for (size_t p = 0; p + w <= n; p += CharLenAt(text, p, n)) {
    if (std::memcmp(text + p, word, w) == 0) return text + p;
  }
  return nullptr;
}

// Returns the listed word, not the place of the hit, so MaskBannedWords has to search again for
// the position.
const char* FindBannedWord(const char* normalized, bool allow_empty) {
  if (normalized == nullptr) return nullptr;
  if (*normalized == '\0' && !allow_empty) return nullptr;
  const FilterState& st = State();
  for (uint32_t i = 0; i < st.word_count && i < st.words.size(); ++i) {
    if (SearchTextByCharacter(normalized, st.words[i].c_str()) != nullptr) return st.words[i].c_str();
  }
  return nullptr;
}

bool IsNormalizedTextClean(const char* text, bool allow_empty) {
  if (text == nullptr) return true;
  // Normalising would cut the tail and leave it unsearched, so a longer text counts as not clean.
  if (strnlen(text, kFilterTextCapacity) > kMaxPassBytes) return false;
  char normalized[kFilterTextCapacity];
  NormalizeTextForFilter(normalized, text, nullptr);
  return FindBannedWord(normalized, allow_empty) == nullptr;
}

// Masks one hit per round, which lets the next search find another. marks gets the hit's number,
// counted from 1; 0 means not masked.
bool MaskBannedWords(char* normalized, bool allow_empty, uint32_t* marks) {
  size_t n = std::strlen(normalized);
  if (marks) std::fill(marks, marks + n, 0u);
  int matches = 0;
  // The limit also ends the loop for a listed word made of '*', which would match its own mask
  // again.
  while (matches < kMaxMaskedMatches) {
    const char* word = FindBannedWord(normalized, allow_empty);
    if (word == nullptr) break;
    char* at = const_cast<char*>(SearchTextByCharacter(normalized, word));
    size_t w = std::strlen(word);
    ++matches;
    for (size_t i = 0; i < w; ++i) {
      at[i] = '*';
      if (marks) marks[static_cast<size_t>(at - normalized) + i] = static_cast<uint32_t>(matches);
    }
  }
  return matches == 0;
}

// map must come from NormalizeTextForFilter on this same text, because the length measured here
// has to equal the one added there for single bytes.
void MapMaskToSource(char* text, const char* masked, const uint32_t* map, uint32_t* out_marks,
                     const uint32_t* match_marks) {
  size_t length = std::strlen(text);
  size_t masked_len = strnlen(masked, kFilterTextCapacity);
  if (out_marks) std::fill(out_marks, out_marks + length, 0u);
  for (size_t i = 0; i < masked_len && i < kMaxPassBytes; ++i) {
    if (masked[i] != '*') continue;
    uint32_t s = map[i];
    uint32_t number = match_marks ? match_marks[i] : 0;
    // An entry below the length is a double-byte source character. With length 10, entry 3 masks
    // bytes 3 and 4, and entry 13 masks byte 3 alone.
    if (s < length) {
      text[s] = '*';
      if (out_marks) out_marks[s] = number;
      if (s + 1 < length) {
        text[s + 1] = '*';
        if (out_marks) out_marks[s + 1] = number;
      }
    } else if (s - length < length) {
      text[s - length] = '*';
      if (out_marks) out_marks[s - length] = number;
    }
  }
}

// out_marks is written only after a hit. A clean, empty or over-long text leaves it and the text
// unchanged, though the over-long one still returns false.
bool CheckAndMaskText(bool allow_empty, char* text, uint32_t* out_marks) {
  if (text == nullptr || *text == '\0') return true;
  if (std::strlen(text) > kMaxPassBytes) return false;
  if (IsNormalizedTextClean(text, allow_empty)) return true;
  char normalized[kFilterTextCapacity];
  uint32_t map[kFilterTextCapacity];
  uint32_t marks[kFilterTextCapacity];
  NormalizeTextForFilter(normalized, text, map);
  if (!MaskBannedWords(normalized, allow_empty, marks)) MapMaskToSource(text, normalized, map, out_marks, marks);
  return false;
}

bool CheckAndMaskLines(char* out, size_t out_capacity, bool allow_empty, const char* const* lines, int32_t count) {
  if (out == nullptr || out_capacity == 0) return false;
  std::string joined;
  std::vector<uint32_t> line_of;
  for (int32_t i = 0; i < count && lines != nullptr; ++i) {
    if (lines[i] == nullptr) continue;
    size_t len = std::strlen(lines[i]);
    joined.append(lines[i], len);
    // One line number per joined byte: "ab" and "cd" become "abcd" with 1, 1, 2, 2, and no
    // separator between them.
    line_of.insert(line_of.end(), len, static_cast<uint32_t>(i + 1));
  }
  size_t capacity = std::min(out_capacity, kFilterTextCapacity);
  if (joined.size() >= capacity) {
    // Refused: the joined text does not fit the checks' buffers.
    out[0] = '\0';
    return false;
  }
  std::memcpy(out, joined.data(), joined.size());
  out[joined.size()] = '\0';
  if (joined.empty() || IsNormalizedTextClean(out, allow_empty)) return true;
  char normalized[kFilterTextCapacity];
  uint32_t map[kFilterTextCapacity];
  uint32_t marks[kFilterTextCapacity];
  uint32_t source_marks[kFilterTextCapacity] = {};
  NormalizeTextForFilter(normalized, out, map);
  if (!MaskBannedWords(normalized, allow_empty, marks)) MapMaskToSource(out, normalized, map, source_marks, marks);
  // Words inside one line are left to that line's own check; only words that
  // run across a break stay masked here.
  size_t n = joined.size();
  // A run of equal numbers stands for one hit. In "abcd" from the lines "ab" and "cd", a hit on
  // bytes 1 and 2 stays masked, while one on bytes 0 and 1 is copied back.
  for (size_t i = 0; i < n;) {
    uint32_t number = source_marks[i];
    if (number == 0) {
      ++i;
      continue;
    }
    size_t j = i;
    bool one_line = true;
    while (j < n && source_marks[j] == number) {
      if (line_of[j] != line_of[i]) one_line = false;
      ++j;
    }
    if (one_line) std::memcpy(out + i, joined.data() + i, j - i);
    i = j;
  }
  // Also false when every hit lay inside one line and was copied back.
  return false;
}

// Counts hits of the listed byte strings in the raw text. They need not be adjacent, since other
// bytes are skipped; nine hits give 0, eight still give 1.
int32_t CheckPhoneNumberText(const char* text, uint32_t length) {
  if (length == 0 || text == nullptr) return 1;
  const FilterState& st = State();
  uint32_t digits = 0;
  for (uint32_t p = 0; p < length;) {
    bool hit = false;
    for (const std::string& e : st.phone) {
      // An empty entry would match without moving p and never end the loop. Comparing the size
      // with length - p keeps memcmp inside the text.
      if (!e.empty() && e.size() <= length - p && std::memcmp(text + p, e.data(), e.size()) == 0) {
        ++digits;
        p += static_cast<uint32_t>(e.size());
        hit = true;
        break;
      }
    }
    if (!hit) ++p;
  }
  return digits > 8 ? 0 : 1;
}

}  // namespace core
