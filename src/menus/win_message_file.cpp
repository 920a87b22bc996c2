/*
 * Loads one win message for a character into a WinMessageRecord, either from a plain-text file of
 * keyed blocks or from a Squirrel script's table. The text route builds a key from section and
 * number, finds the block under it and sorts its lines into type words and message text; a CSV
 * beside the file, when there is one, supplies the text instead. The script route runs the file,
 * copies out the numbered entry and removes the global table again. Both routes reset the record
 * first and take sizes and position from the caller's layout, and both report through the return
 * value whether the file could be used.
 */
#include "menus/win_message_file.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/csv_table.h"
#include "core/game_file.h"
#include "core/script_handle.h"

namespace menus {

namespace {

constexpr const char* kTextMagic = "WinMesScript";
// Indexed by section kind, 0 to 5, so the order is part of the key format.
constexpr const char* kSections[] = {"WinMes",          "WinMes3WinStreak", "WinMes10WinStreak",
                                     "WinMesArcadeWin", "WinMesStoryWin",   "UnlockMes"};
constexpr const char* kScriptName = "WinMesSqFile";
constexpr int32_t kCsvRowLimit = 200;

// The lines of a text, split at CR, LF or CR LF.
std::vector<std::string> Lines(const std::string& t) {
  // A closing line break adds no empty line: "a\r\nb\n" gives "a" and "b". A blank line in the
  // middle is kept as an empty string.
  std::vector<std::string> out;
  size_t p = 0;
  while (p < t.size()) {
    size_t e = p;
    while (e < t.size() && t[e] != '\r' && t[e] != '\n') ++e;
    out.push_back(t.substr(p, e - p));
    // CR is tested before LF so that a CR LF pair is eaten as one break; the other way round it
    // would leave an extra empty line.
    if (e < t.size() && t[e] == '\r') ++e;
    if (e < t.size() && t[e] == '\n') ++e;
    p = e;
  }
  return out;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.compare(0, std::strlen(prefix), prefix) == 0; }

// What a block line is: a type word (its slot in `word`), the end mark or
// text. The digit forms are tried before the bare ones, so "chara_type_sub1"
// is never read as "chara_type_sub".
enum LineKind { kTypeLine, kEndLine, kTextLine };
LineKind Classify(const std::string& line, int32_t** slot, WinMesTypes* types) {
  struct Word {
    const char* text;
    int32_t* target;
  };
  const Word words[] = {
      {"chara_type_sub0", &types->sub_type[0]},    {"chara_switchframe0", &types->switch_frame[0]},
      {"chara_type_sub1", &types->sub_type[1]},    {"chara_switchframe1", &types->switch_frame[1]},
      {"chara_type_sub2", &types->sub_type[2]},    {"chara_switchframe2", &types->switch_frame[2]},
      {"chara_type_sub", &types->sub_type[0]},     {"chara_switchframe", &types->switch_frame[0]},
      {"chara_type", &types->type},
  };
  // The first prefix that fits wins, so "chara_type", a prefix of the longer words, has to stay
  // last. A bare word and its "0" form share slot 0, and the later line in a block overrides the
  // earlier.
  for (const Word& w : words)
    if (StartsWith(line, w.text)) {
      *slot = w.target;
      return kTypeLine;
    }
  if (StartsWith(line, "\\e")) return kEndLine;
  return kTextLine;
}

// The value of a type line: after its key word and blanks, the digits.
int32_t TypeValue(const std::string& line) {
  size_t p = 0;
  while (p < line.size() && line[p] != ' ' && line[p] != '\t') ++p;
  while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
  int64_t v = 0;
  // The bound stops after nine digits, which keeps the result inside int32_t: "chara_type
  // 1234567890" reads as 123456789. No digits after the blanks, or a minus sign, gives 0.
  for (; p < line.size() && std::isdigit(static_cast<unsigned char>(line[p])) && v < 100000000; ++p)
    v = v * 10 + (line[p] - '0');
  return static_cast<int32_t>(v);
}

// Reads the block from line `from` of `lines`: true at the end mark or the
// tenth text line, false when the lines run out first.
bool ReadBlockLines(const std::vector<std::string>& lines, size_t from, std::vector<std::string>* text,
                    WinMesTypes* types, std::vector<std::pair<std::string, int32_t>>* type_lines) {
  for (size_t i = from; i < lines.size(); ++i) {
    int32_t* slot = nullptr;
    switch (Classify(lines[i], &slot, types)) {
      case kTypeLine:
        *slot = TypeValue(lines[i]);
        // The key words are collected without their values, since the caller writes the lines out
        // again from the parsed number.
        if (type_lines != nullptr) {
          const size_t blank = lines[i].find_first_of(" \t");
          type_lines->push_back({lines[i].substr(0, blank), *slot});
        }
        break;
      case kEndLine: return true;
      case kTextLine:
        text->push_back(lines[i]);
        // The count is of the whole vector, so lines already in it use up the limit. Type lines
        // below the tenth text line are not read.
        if (static_cast<int32_t>(text->size()) >= kWinMesMaxLines) return true;
        break;
    }
  }
  return false;
}

// The index of the line after the key line (the first line is skipped), or
// 0 when there is none.
size_t BlockStart(const std::vector<std::string>& lines, const std::string& key) {
  // The key ends in a colon, so "WinMes01:" cannot match a line for "WinMes010:". A key on the
  // last line has no block under it and counts as not found.
  for (size_t i = 1; i < lines.size(); ++i)
    if (lines[i].compare(0, key.size(), key) == 0) return i + 1 < lines.size() ? i + 1 : 0;
  return 0;
}

}  // namespace

void WinMessageRecord::Reset() { *this = WinMessageRecord{}; }

// Leaves the colours and text lines alone but clears the face name, so a caller that has read one
// must put it back afterwards.
void WinMessageRecord::ApplyLayout(const WinMesLayout& l) {
  face_name.clear();
  font_height = l.font_height;
  sub_height = l.sub_height;
  emphasis_height = l.emphasis_height;
  emphasis_y_offset = l.emphasis_y_offset;
  line_height = l.font_height + l.sub_height + l.line_gap;
  x = l.x;
  y = l.y;
  align_type = l.align_type;
  draw_x = 0;
  weight = 0;
}

// Unlike Lines, this splits at LF only, keeps an empty last piece ("a\n" gives "a" and "") and
// sets no limit on the number of lines.
void WinMessageRecord::SplitLines(const std::string& text) {
  size_t p = 0;
  while (true) {
    const size_t e = text.find('\n', p);
    text_lines.push_back(text.substr(p, e == std::string::npos ? std::string::npos : e - p));
    if (e == std::string::npos) break;
    p = e + 1;
  }
}

// Appends to `lines`, which may hold part of a block even when the result is false. `types` must
// not be null, because the type words are matched against pointers into it.
bool ReadWinMesBlock(const std::string& text, const std::string& key, std::vector<std::string>* lines,
                     WinMesTypes* types) {
  const std::vector<std::string> all = Lines(text);
  const size_t start = BlockStart(all, key);
  if (start == 0) return false;
  return ReadBlockLines(all, start, lines, types, nullptr);
}

std::string WinMesCsvText(const std::string& csv, const std::string& key) {
  core::CCsvTable table(csv.data(), static_cast<uint32_t>(csv.size()));
  for (uint32_t row = 0; row < table.GetRowCount() && row < static_cast<uint32_t>(kCsvRowLimit); ++row) {
    const char* first = table.GetCell(0, row);
    // An empty first field (or a blank row) ends the table.
    if (first == nullptr) break;
    // The whole cell must equal the key, unlike the prefix match on block lines.
    if (key == first) {
      const char* text = table.GetCell(1, row);
      return text != nullptr ? text : std::string();
    }
  }
  return std::string();
}

// Returns 0 when the file can't be read or lacks the magic word, else the text format, even if the
// key is missing; `*found` tells whether the block was complete. `types` may be null and is
// written only when the key was found.
int32_t WinMessageRecord::LoadText(const std::string& path, int32_t section_kind, int32_t number,
                                   const WinMesLayout& layout, WinMesTypes* types, bool* found) {
  Reset();
  *found = false;
  const size_t dot = path.rfind('.');
  const std::string csv_path = (dot == std::string::npos ? path : path.substr(0, dot)) + ".csv";
  if (core::FileExists(csv_path.c_str())) companion_path = csv_path;
  std::vector<uint8_t> bytes;
  if (!core::ReadGameFileWhole(path.c_str(), &bytes)) return 0;
  std::string text(bytes.begin(), bytes.end());
  const size_t zero = text.find('\0');
  // Text after a zero byte is dropped before the magic word is checked and the lines are split.
  if (zero != std::string::npos) text.resize(zero);
  if (text.size() < std::strlen(kTextMagic) || text.compare(0, std::strlen(kTextMagic), kTextMagic) != 0) return 0;
  ApplyLayout(layout);
  const std::string key = WinMesKey(section_kind, number);
  const std::vector<std::string> lines = Lines(text);
  const size_t start = BlockStart(lines, key);
  if (start != 0) {
    WinMesTypes read;
    if (companion_path.empty()) {
      *found = ReadBlockLines(lines, start, &text_lines, &read, nullptr);
    } else {
      // The texts come from the companion; the type lines still from the
      // block, written again ahead of the companion's text.
      std::vector<std::string> ignored;
      std::vector<std::pair<std::string, int32_t>> type_lines;
      ReadBlockLines(lines, start, &ignored, &read, &type_lines);
      std::string csv;
      core::ReadGameFileText(companion_path, &csv);
      std::string rebuilt;
      for (const auto& [word, value] : type_lines) rebuilt += word + " " + std::to_string(value) + "\n";
      // The CSV keys carry no colon, so "WinMes07:" is looked up as "WinMes07". The added end mark
      // closes the block; a key absent from the CSV therefore yields one empty text line and still
      // counts as found.
      rebuilt += WinMesCsvText(csv, key.substr(0, key.size() - 1)) + "\n\\e\n";
      read = WinMesTypes{};
      *found = ReadBlockLines(Lines(rebuilt), 0, &text_lines, &read, nullptr);
    }
    if (types != nullptr) *types = read;
  }
  // Short messages move down within the room of three lines. With h = 40 and y = 100, align type 1
  // puts one line at 140 and two at 120; type 2 puts them at 180 and 140. Three or more lines, or
  // none, stay at y.
  const int32_t h = font_height + sub_height + emphasis_height;
  const size_t n = text_lines.size();
  if (align_type == 1 && n == 1) {
    y += h;
  } else if (align_type == 1 && n == 2) {
    y = static_cast<int32_t>(static_cast<float>(h) * 0.5f + static_cast<float>(y));
  } else if (align_type == 2 && n == 1) {
    y += 2 * h;
  } else if (align_type == 2 && n == 2) {
    y += h;
  }
  return kWinMesTextFormat;
}

// Returns the number of entries in "Mes", not whether `number` was among them; 0 also stands for a
// null VM, a failed load or no "WinMessage" table. In those three cases `*types` is left
// untouched.
int32_t WinMessageRecord::LoadScript(core::CSquirrel* vm, const std::string& path, int32_t number,
                                     const WinMesLayout& layout, WinMesTypes* types) {
  Reset();
  core::CSqScriptHandle handle;
  if (vm == nullptr || !handle.Load(vm, path.c_str(), kScriptName)) return 0;
  Sqrat::Object root = handle.GetRootSlot("WinMessage");
  int32_t count = 0;
  if (root.GetType() == squirrel::OT_TABLE) {
    face_name = core::GetSlotString(root, "fontname", "");
    const Sqrat::Object c0 = core::GetSlotObject(root, "color0");
    const Sqrat::Object c1 = core::GetSlotObject(root, "color1");
    if (!c0.IsNull()) colour0 = static_cast<uint32_t>(core::GetObjectInt(c0));
    if (!c1.IsNull()) colour1 = static_cast<uint32_t>(core::GetObjectInt(c1));
    // Sizes and places are the talk configuration's, whatever the file says.
    const std::string face = face_name;
    // ApplyLayout clears the face name, hence the copy taken before it and restored after.
    ApplyLayout(layout);
    face_name = face;
    core::SQ_ObjectArray mes(core::GetSlotObject(root, "Mes"));
    count = mes.GetLength() > 0 ? mes.GetLength() : 0;
    Sqrat::Object element;
    WinMesTypes read;
    if (number >= 0 && mes.GetAt(&element, number)) {
      const Sqrat::Object text = core::GetSlotObject(element, "text");
      if (text.GetType() == squirrel::OT_STRING) SplitLines(core::GetObjectString(text));
      read.type = core::GetSlotInt(element, "chara_type", 0);
      read.sub_type[0] = core::GetSlotInt(element, "chara_type_sub", 0);
      read.switch_frame[0] = core::GetSlotInt(element, "chara_switchframe", 0);
      read.sub_type[1] = core::GetSlotInt(element, "chara_type_sub1", 0);
      read.switch_frame[1] = core::GetSlotInt(element, "chara_switchframe1", 0);
    }
    if (types != nullptr) *types = read;
  }
  // The table is the file's alone: the next character's file starts clean.
  if (squirrel::HSQUIRRELVM v = vm->GetVM()) {
    const squirrel::SQInteger top = squirrel::sq_gettop(v);
    squirrel::sq_pushroottable(v);
    squirrel::sq_pushstring(v, "WinMessage", -1);
    squirrel::sq_deleteslot(v, -2, SQFalse);
    // Deleting the slot pops only the key, so the root table is still on the stack; this puts the
    // stack back to its earlier height.
    squirrel::sq_settop(v, top);
  }
  handle.Release();
  return count;
}

// Kind 5, "UnlockMes", also falls back to 0 here; that section is reached only by passing 5
// directly to the functions below.
int32_t WinMesSectionKindOf(int32_t kind) { return kind >= 1 && kind <= 4 ? kind : 0; }

std::string WinMesSectionName(int32_t section_kind) {
  return kSections[section_kind >= 0 && section_kind <= 5 ? section_kind : 0];
}

// The number is padded to at least two digits: section 1 with number 7 gives
// "WinMes3WinStreak07:".
std::string WinMesKey(int32_t section_kind, int32_t number) {
  char key[64];
  std::snprintf(key, sizeof key, "%s%02d:", WinMesSectionName(section_kind).c_str(), number);
  return key;
}

std::string WinMesScriptPath(const std::string& name) {
  return "./BattleRes/win_mes/script/" + (name.empty() ? std::string("chr000") : name) + "/winmes.txt";
}

}  // namespace menus
