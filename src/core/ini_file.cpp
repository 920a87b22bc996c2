/*
 * Answers section and key lookups from one text held in memory, and changes single values in files
 * on the disk. A load fills or borrows the text and indexes its section headers; lookups then walk
 * lines from a header and return pointers into that text, valid only as long as it is. Lookups and
 * key enumeration share one current line, so a lookup made between two NextKey calls moves the
 * enumeration. Writing keeps no text: each value written reads the file again, edits it as a list
 * of lines and replaces it whole.
 */
#include "core/ini_file.h"

#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/file_buffer.h"
#include "core/game_file.h"
#include "core/save_file.h"

namespace core {

namespace {

// Line keys are cut to this length before the compare, so a lookup key of 64 or more characters
// never matches.
constexpr uint32_t kMaxLineKey = 63;
constexpr uint32_t kMaxListedSectionName = 31;

bool IsBlank(char c) { return c == '\r' || c == '\n' || c == '\t' || c == ' '; }

const char* LineEnd(const char* p) {
  while (*p != '\0' && *p != '\r') ++p;
  return p;
}

// Crosses line ends as well, so empty lines and lines holding just a comment vanish. The result is
// the first character of a real line or the closing NUL.
const char* SkipBlankRun(const char* p) {
  for (;;) {
    if (IsBlank(*p)) {
      ++p;
    } else if (p[0] == '/' && p[1] == '/') {
      p = LineEnd(p);
    } else {
      return p;
    }
  }
}

// The start of the next line, or null at the end of the text.
const char* NextLine(const char* p) {
  const char* e = LineEnd(p);
  if (*e == '\0') return nullptr;
  ++e;
  if (*e == '\n') ++e;
  // Also drops the indent of the next line, which lets callers test its first character for '[' or
  // the start of a key.
  e = SkipBlankRun(e);
  return *e == '\0' ? nullptr : e;
}

// The end of the key on a line (first TAB, "=", "," or "//"), or null when
// the line holds none of them.
const char* KeyEnd(const char* line) {
  for (const char* p = line; *p != '\0' && *p != '\r'; ++p) {
    if (*p == '\t' || *p == '=' || *p == ',' || (p[0] == '/' && p[1] == '/')) return p;
  }
  return nullptr;
}

// A value runs to the CR, the end of the text or a "//", without trailing
// spaces and tabs.
uint32_t ValueLength(const char* start) {
  const char* end = start;
  while (*end != '\0' && *end != '\r' && !(end[0] == '/' && end[1] == '/')) ++end;
  while (end > start && (end[-1] == ' ' || end[-1] == '\t')) --end;
  return static_cast<uint32_t>(end - start);
}

// Trimming spaces is enough, because a TAB has already ended the key.
std::string LineKey(const char* line, const char* end) {
  while (end > line && end[-1] == ' ') --end;
  return std::string(line, static_cast<size_t>(end - line));
}

// The copy bounds the number: strtoll skips CR and LF as white space, so on the raw text an empty
// value would pick up a number from the next line.
int32_t ToInt(const char* value, uint32_t length) {
  std::string v(value, length);
  errno = 0;
  // Text that does not start with a number gives 0; 4294967295 comes out as -1.
  long long n = std::strtoll(v.c_str(), nullptr, 10);
  // Out-of-range texts wrap to 32 bits, as the C library's atoi does here.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(n)));
}

}  // namespace

// The old text goes first, so after a failed load the reader is empty and lookups find nothing.
bool CIniFile::Load(const char* path) {
  Unload();
  write_mode_ = false;
  std::vector<uint8_t> data;
  if (path == nullptr || !ReadGameFileWhole(path, &data)) return false;
  // Its holes would read as the end of the text: keys lost with no word.
  if (!IsTextImage(path, data.data(), data.size())) return false;
  owned_.assign(reinterpret_cast<const char*>(data.data()), data.size());
  text_ = owned_.c_str();  // the string keeps a NUL behind the data
  borrowed_ = false;
  path_ = path;
  Index();
  return true;
}

bool CIniFile::LoadText(std::string text, const std::string& path) {
  Unload();
  write_mode_ = false;
  owned_ = std::move(text);
  // Taken after the move, since moving a short string changes the address of its characters.
  text_ = owned_.c_str();
  borrowed_ = false;
  path_ = path;
  Index();
  return true;
}

bool CIniFile::LoadFromMemory(const char* text) {
  Unload();
  write_mode_ = false;
  text_ = text ? text : "";
  borrowed_ = true;
  Index();
  return true;
}

// Clears the cached and current lines along with the text, as they point into it. The write mode
// and the path are left to the caller.
void CIniFile::Unload() {
  owned_.clear();
  owned_.shrink_to_fit();
  text_ = nullptr;
  borrowed_ = false;
  cached_name_[0] = '\0';
  cached_line_ = nullptr;
  current_line_ = nullptr;
  sections_.clear();
}

void CIniFile::Index() {
  const char* p = SkipBlankRun(text_);
  while (p != nullptr && *p != '\0') {
    if (*p == '[') {
      const char* close = std::strchr(p + 1, ']');
      if (close != nullptr) {
        size_t len = static_cast<size_t>(close - p - 1);
        if (len >= 1 && len <= kMaxListedSectionName) {
          Section s{};
          std::memcpy(s.name, p + 1, len);
          s.name[len] = '\0';
          s.line = p;
          sections_.push_back(s);
        }
      }
    }
    p = NextLine(p);
  }
}

const char* CIniFile::FindSectionInList(const char* section) const {
  if (section == nullptr) return nullptr;
  // With duplicate sections the first one in the text wins.
  for (const Section& s : sections_) {
    if (std::strcmp(s.name, section) == 0) return s.line;
  }
  return nullptr;
}

// Tries the last name found, then the index, then the text itself. A search that finds nothing
// sets the current line to null, which also stops NextKey.
const char* CIniFile::FindSection(const char* section) {
  if (section == nullptr || text_ == nullptr) return nullptr;
  if (cached_line_ != nullptr && std::strcmp(cached_name_, section) == 0) {
    current_line_ = cached_line_;
    return cached_line_;
  }
  const char* found = FindSectionInList(section);
  if (found == nullptr) {
    // The index holds names of 1 to 31 characters, so longer ones are searched for here. Up to 61
    // characters fit beside the two brackets and the NUL.
    char header[64];
    int n = std::snprintf(header, sizeof header, "[%s]", section);
    if (n > 0 && static_cast<size_t>(n) < sizeof header) {
      for (const char* p = SkipBlankRun(text_); p != nullptr && *p != '\0'; p = NextLine(p)) {
        if (std::strncmp(p, header, static_cast<size_t>(n)) == 0) {
          found = p;
          break;
        }
      }
    }
  }
  if (std::strlen(section) < sizeof cached_name_) {
    std::strcpy(cached_name_, section);
    cached_line_ = found;
  }
  current_line_ = found;
  return found;
}

// For "speed = 12 // fast" the value starts at the 1 and has length 2. A TAB ends a key but does
// not start a value.
const char* CIniFile::ValueOf(const char* line, uint32_t* length) {
  const char* start = nullptr;
  for (const char* p = line; *p != '\0' && *p != '\r'; ++p) {
    if (*p == '=' || *p == ',') {
      start = p + 1;
      break;
    }
  }
  if (start == nullptr) {
    for (const char* p = line; *p != '\0' && *p != '\r'; ++p) {
      if (p[0] == '/' && p[1] == '/') {
        start = p + 1;
        break;
      }
    }
  }
  if (start == nullptr) return nullptr;
  while (*start == ' ' || *start == '\t') ++start;
  if (length) *length = ValueLength(start);
  return start;
}

const char* CIniFile::FindKey(const char* section, const char* key) {
  if (write_mode_) return nullptr;
  const char* sec = FindSection(section);
  if (sec == nullptr || key == nullptr) return sec;
  for (const char* p = NextLine(sec); p != nullptr && *p != '['; p = NextLine(p)) {
    if (*p != key[0]) continue;
    const char* end = KeyEnd(p);
    if (end == nullptr || end == p) continue;
    std::string line_key = LineKey(p, end);
    if (line_key.size() > kMaxLineKey) line_key.resize(kMaxLineKey);
    // The first matching line decides, even when it has no value; later duplicates are not tried.
    if (line_key == key) return ValueOf(p, nullptr);
  }
  return nullptr;
}

uint32_t CIniFile::GetString(const char* section, const char* key, char* out, uint32_t out_size) {
  const char* v = FindKey(section, key);
  // With a null key FindKey returns the section line, which is not a value. An empty value also
  // returns 0, but leaves an empty string in out.
  if (v == nullptr || key == nullptr || out == nullptr || out_size == 0) return 0;
  uint32_t len = ValueLength(v);
  if (len > out_size - 1) len = out_size - 1;
  std::memcpy(out, v, len);
  out[len] = '\0';
  return len;
}

// The default stands in for an absent key or value; a value without a number gives 0.
int32_t CIniFile::GetInt(const char* section, const char* key, int32_t def) {
  const char* v = FindKey(section, key);
  if (v == nullptr || key == nullptr) return def;
  uint32_t len = ValueLength(v);
  return ToInt(v, len);
}

float CIniFile::GetFloat(const char* section, const char* key, float def) {
  const char* v = FindKey(section, key);
  if (v == nullptr || key == nullptr) return def;
  uint32_t len = ValueLength(v);
  return std::strtof(std::string(v, len).c_str(), nullptr);
}

// Call FindSection first, then this until it returns false. At the end the current line stays on
// the last key, so further calls return false too.
bool CIniFile::NextKey(char out[512]) {
  if (write_mode_ || current_line_ == nullptr) return false;
  const char* p = NextLine(current_line_);
  if (p == nullptr || *p == '[') return false;
  current_line_ = p;
  const char* end = KeyEnd(p);
  // A line without any separator is reported whole as a key.
  if (end == nullptr) end = LineEnd(p);
  std::string key = LineKey(p, end);
  if (key.size() > 511) key.resize(511);
  std::memcpy(out, key.data(), key.size());
  out[key.size()] = '\0';
  return true;
}

// Needs a NextKey before it: after FindSection or FindKey the current line is the section header,
// not a key line.
uint32_t CIniFile::GetCurrentValue(char out[4096]) {
  if (write_mode_ || current_line_ == nullptr) return 0;
  uint32_t len = 0;
  const char* v = ValueOf(current_line_, &len);
  if (v == nullptr) return 0;
  if (len > 4095) len = 4095;
  std::memcpy(out, v, len);
  out[len] = '\0';
  return len;
}

// Touches no file. A null path is accepted here, and WriteString then returns 0.
bool CIniFile::BeginWrite(const char* path) {
  Unload();
  path_ = path ? path : "";
  write_mode_ = true;
  return true;
}

int32_t CIniFile::WriteString(const char* section, const char* key, const char* text) {
  if (!write_mode_ || path_.empty()) return 0;
  return WriteProfileString(ResolveSavePath(path_), section, key, text);
}

int32_t CIniFile::WriteInt(const char* section, const char* key, int32_t value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, " %d", value);
  return WriteString(section, key, buf);
}

void DeleteIniFile(CIniFile* ini) { delete ini; }

namespace {

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

// Text behind the ']' is ignored, but spaces inside the brackets count: "[ a ]" does not match
// "a".
bool IsSectionLine(const std::string& line, const char* name) {
  std::string t = Trim(line);
  if (t.size() < 2 || t.front() != '[') return false;
  size_t close = t.find(']');
  if (close == std::string::npos) return false;
  return strcasecmp(t.substr(1, close - 1).c_str(), name) == 0;
}

bool IsAnySectionLine(const std::string& line) {
  std::string t = Trim(line);
  return !t.empty() && t.front() == '[';
}

// Just '=' ends a key here, while the reader also stops at a TAB, a comma or "//".
bool IsKeyLine(const std::string& line, const char* key) {
  size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  return strcasecmp(Trim(line.substr(0, eq)).c_str(), key) == 0;
}

}  // namespace

// Splits the text into lines, finds the section as the range from sec up to but not including
// sec_end, edits that range and joins the lines again. A sec equal to the line count means the
// section is absent.
std::string UpdateProfileText(const std::string& old, const char* section, const char* key, const char* text) {
  std::vector<std::string> lines;
  {
    std::string cur;
    for (size_t i = 0; i < old.size(); ++i) {
      char c = old[i];
      if (c == '\r' || c == '\n') {
        lines.push_back(cur);
        cur.clear();
        // CR LF counts as one break; a lone CR or LF is a break too and comes out as CR LF.
        if (c == '\r' && i + 1 < old.size() && old[i + 1] == '\n') ++i;
      } else {
        cur.push_back(c);
      }
    }
    if (!cur.empty()) lines.push_back(cur);
  }
  if (section == nullptr || *section == '\0') section = "";
  size_t sec = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (IsSectionLine(lines[i], section)) {
      sec = i;
      break;
    }
  }
  size_t sec_end = lines.size();
  if (sec < lines.size()) {
    for (size_t i = sec + 1; i < lines.size(); ++i) {
      if (IsAnySectionLine(lines[i])) {
        sec_end = i;
        break;
      }
    }
  }
  std::string entry = key ? std::string(key) + "=" + (text ? text : "") : std::string();
  if (key == nullptr) {
    // Takes the header and everything up to the next header, comments and blank lines included.
    if (sec < lines.size()) lines.erase(lines.begin() + static_cast<ptrdiff_t>(sec), lines.begin() + static_cast<ptrdiff_t>(sec_end));
  } else if (sec == lines.size()) {
    if (text != nullptr) {
      lines.push_back(std::string("[") + section + "]");
      lines.push_back(entry);
    }
  } else {
    size_t found = sec_end;
    for (size_t i = sec + 1; i < sec_end; ++i) {
      if (IsKeyLine(lines[i], key)) {
        found = i;
        break;
      }
    }
    if (found < sec_end) {
      if (text == nullptr) {
        lines.erase(lines.begin() + static_cast<ptrdiff_t>(found));
      } else {
        // Replaces the whole line, so a comment behind the old value goes and the key takes the
        // caller's spelling.
        lines[found] = entry;
      }
    } else if (text != nullptr) {
      // Steps back over blank lines so that the new entry joins the others. With "[a]", "x=1", ""
      // and "[b]", sec_end is 3 and the entry goes in at 2, before the blank line.
      size_t at = sec_end;
      while (at > sec + 1 && Trim(lines[at - 1]).empty()) --at;
      lines.insert(lines.begin() + static_cast<ptrdiff_t>(at), entry);
    }
  }
  std::string out;
  for (const std::string& l : lines) {
    out += l;
    out += "\r\n";
  }
  return out;
}

int32_t WriteProfileString(const std::string& host_path, const char* section, const char* key, const char* text) {
  if (section == nullptr || *section == '\0' || host_path.empty()) return 0;
  std::vector<uint8_t> old;
  std::string old_text;
  // When nothing can be read the edit starts from an empty text, which is how a new file gets its
  // section and key.
  if (ReadHostFile(host_path, &old)) old_text.assign(old.begin(), old.end());
  std::string out = UpdateProfileText(old_text, section, key, text);
  return ReplaceHostFile(host_path, out.data(), out.size()) ? 1 : 0;
}

}  // namespace core
