#include "tutorial/tutorial_talk_parser.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/script_handle.h"
#include "tutorial/lesson_set.h"

namespace tutorial {

namespace {

// The work areas a talk's fields are copied through: longer fields are cut.
constexpr size_t kTextLimit = 1023;
constexpr size_t kNameLimit = 259;
constexpr size_t kNumberLimit = 255;

bool StartsWith(const char* at, const char* tag) { return std::strncmp(at, tag, std::strlen(tag)) == 0; }

// A number field: everything up to "," or ">" except spaces; an optional
// sign and the digits after it.
int32_t ReadNumber(const char** cursor) {
  std::string field;
  const char* p = *cursor;
  for (; *p != '\0' && *p != ',' && *p != '>'; ++p) {
    if (*p != ' ' && field.size() < kNumberLimit) field.push_back(*p);
  }
  *cursor = p;
  size_t i = 0;
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
  int64_t v = 0;
  for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
    v = v * 10 + (field[i] - '0');
    if (v > INT32_MAX) v = INT32_MAX;
  }
  return static_cast<int32_t>(negative ? -v : v);
}

// A name field: leading blanks and line breaks skipped, up to "," or ">",
// trailing spaces cut.
std::string ReadName(const char** cursor) {
  const char* p = *cursor;
  while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
  std::string name;
  for (; *p != '\0' && *p != ',' && *p != '>'; ++p) {
    if (name.size() < kNameLimit) name.push_back(*p);
  }
  while (!name.empty() && name.back() == ' ') name.pop_back();
  *cursor = p;
  return name;
}

void SkipPastClose(const char** cursor) {
  const char* close = std::strchr(*cursor, '>');
  *cursor = close != nullptr ? close + 1 : *cursor + std::strlen(*cursor);
}

// MESSAGE and TALK: the text up to backslash "k", line breaks dropped,
// other backslash pairs kept; the cursor stays on the closing backslash.
std::string ReadText(const char** cursor) {
  const char* p = *cursor;
  if (*p == '\r') ++p;
  if (*p == '\n') ++p;
  std::string text;
  while (*p != '\0') {
    if (p[0] == '\\' && p[1] == 'k') break;
    if (*p == '\r' || *p == '\n') {
      ++p;
      continue;
    }
    if (p[0] == '\\' && p[1] != '\0') {
      if (text.size() + 2 <= kTextLimit) text.append(p, 2);
      p += 2;
      continue;
    }
    if (text.size() < kTextLimit) text.push_back(*p);
    ++p;
  }
  *cursor = p;
  return Tutorial_ResolveText(text);
}

// One item at the cursor (just past the two backslashes); false when no
// tag matches.
bool ReadItem(const char** cursor, CTutorialTalk* talk) {
  const char* p = *cursor;
  CTutorialTalk_Item item;
  struct Angle {
    const char* tag;
    int32_t kind;
    int32_t numbers;
  };
  static const Angle kAngles[] = {{"@MESSAGE_OUT@", kTalkItemMessageOut, 1}, {"@WAIT@", kTalkItemWait, 1},
                                  {"@GAUGEVIEW@", kTalkItemGaugeView, 1}, {"@BOXVIEW@", kTalkItemBoxView, 6}};
  if (StartsWith(p, "@VOICE_PLAY@")) {
    p += std::strlen("@VOICE_PLAY@");
    if (*p == '<') {
      ++p;
      ReadNumber(&p);
      if (*p == ',') {
        ++p;
        item.text = ReadName(&p);
        if (*p == ',') {
          ++p;
          ReadNumber(&p);
          item.kind = kTalkItemVoicePlay;
          talk->items.push_back(item);
        }
      }
      SkipPastClose(&p);
    }
    *cursor = p;
    return true;
  }
  // "@MESSAGE@" is tried before "@MESSAGE_OUT@", which it does not match.
  for (const auto& [tag, kind] : {std::pair{"@MESSAGE@", kTalkItemMessage}, std::pair{"@TALK@", kTalkItemTalk}}) {
    if (!StartsWith(p, tag)) continue;
    p += std::strlen(tag);
    item.kind = kind;
    item.text = ReadText(&p);
    talk->items.push_back(item);
    *cursor = p;
    return true;
  }
  for (const Angle& a : kAngles) {
    if (!StartsWith(p, a.tag)) continue;
    p += std::strlen(a.tag);
    if (*p == '<') {
      ++p;
      for (int32_t i = 0; i < a.numbers; ++i) {
        item.values[i] = ReadNumber(&p);
        if (*p != ',') break;
        ++p;
      }
      item.kind = a.kind;
      talk->items.push_back(item);
      SkipPastClose(&p);
    }
    *cursor = p;
    return true;
  }
  return false;
}

}  // namespace

bool TutorialTalk_Parse(const char* text, CTutorialTalk* out) {
  if (text == nullptr || out == nullptr) return false;
  CTutorialTalk talk;
  const char* p = text;
  while (*p != '\0') {
    // Scan to just past two backslashes in a row.
    bool found = false;
    while (*p != '\0') {
      if (p[0] == '/' && p[1] == '/') {
        // Two slashes and the character after them, with a line break.
        p += p[2] != '\0' ? 3 : 2;
        if (p[0] == '\r' && p[1] == '\n') p += 2;
        continue;
      }
      if (p[0] == '\\' && p[1] == '\\') {
        p += 2;
        found = true;
        break;
      }
      ++p;
    }
    if (!found) break;
    ReadItem(&p, &talk);
  }
  *out = std::move(talk);
  return true;
}

void TutorialTalk_LoadTable(const Sqrat::Object& table, std::vector<CTutorialTalk>* starts,
                            std::vector<CTutorialTalk>* ends) {
  core::SQ_ObjectArray list(core::GetSlotObject(table, "list"));
  if (list.GetType() != squirrel::OT_ARRAY) return;
  std::vector<CTutorialTalk>* rows[2] = {starts, ends};
  const char* keys[2] = {"start", "end"};
  const int32_t n = list.GetLength();
  for (int32_t i = 0; i < n; ++i) {
    Sqrat::Object element;
    if (!list.GetAt(&element, i) || element.IsNull()) continue;
    for (int32_t row = 0; row < 2; ++row) {
      if (static_cast<size_t>(i) >= rows[row]->size()) continue;
      Sqrat::Object value = core::GetSlotObject(element, keys[row]);
      CTutorialTalk talk;
      if (value.GetType() == squirrel::OT_STRING) {
        const std::string text = core::GetObjectString(value);
        TutorialTalk_Parse(text.c_str(), &talk);
      }
      (*rows[row])[static_cast<size_t>(i)] = std::move(talk);
    }
  }
}

}  // namespace tutorial
