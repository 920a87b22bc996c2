/*
 * Builds the path of a talk script and holds the text of a loaded one. The public builders differ
 * in whether they take a name or a character number, and all end in BuildPath, which asks the
 * battle's kind table for the prefix and then picks a pattern. The script buffer keeps one NUL
 * byte behind its text, not counted in its size, through loading and appending alike.
 */
#include "talk/talk_paths.h"

#include <cstdarg>
#include <cstdio>

#include "battle/data/chara_table.h"
#include "battle/game_mode_query.h"
#include "core/game_file.h"

namespace talk {
namespace {

// A kind's per-character flag and its file-name prefix; the battle's kind
// table is the one the rest of the game reads too.
bool KindHasCharaScripts(int32_t kind, const char** prefix) {
  return battle::GameMode_GetKindEntry(kind, prefix) != 0;
}

// The attribute lets the compiler check the arguments against the pattern at each call.
std::string FormatPath(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string FormatPath(const char* pattern, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, pattern);
  // vsnprintf never writes past the buffer: a longer path is cut to 1023 characters and still ends
  // in a NUL.
  std::vsnprintf(buffer, sizeof buffer, pattern, args);
  va_end(args);
  return buffer;
}

bool BuildPath(int32_t kind, const std::string& name, int32_t code, bool numbered, int32_t number, int32_t variant,
               std::string* out) {
  const char* prefix = "";
  if (!KindHasCharaScripts(kind, &prefix)) {
    out->clear();
    return false;
  }
  const char* n = name.c_str();
  // Boss rush is tested first, so its variant has no effect. Otherwise name "abc", variant 1, code
  // 40 and number 3 with an empty prefix give "abc_01/talk_abc_01_40_03.txt" below the script
  // folder.
  if (kind == kTalkKindBossRush) {
    *out = numbered ? FormatPath("%s/98br/%s/%stalk_%s_%02d_%02d.txt", kTalkScriptFolder, n, prefix, n, code, number)
                    : FormatPath("%s/98br/%s/%stalk_%s_%02d.txt", kTalkScriptFolder, n, prefix, n, code);
  } else if (variant == -1) {
    *out = numbered ? FormatPath("%s/%s/%stalk_%s_%02d_%02d.txt", kTalkScriptFolder, n, prefix, n, code, number)
                    : FormatPath("%s/%s/%stalk_%s_%02d.txt", kTalkScriptFolder, n, prefix, n, code);
  } else {
    *out = numbered ? FormatPath("%s/%s_%02d/%stalk_%s_%02d_%02d_%02d.txt", kTalkScriptFolder, n, variant, prefix, n,
                                 variant, code, number)
                    : FormatPath("%s/%s_%02d/%stalk_%s_%02d_%02d.txt", kTalkScriptFolder, n, variant, prefix, n,
                                 variant, code);
  }
  return true;
}

std::string CharaShortName(int32_t chara) {
  std::string name;
  battle::BtlCharaTbl_CopyName(chara, &name);
  return name;
}

}  // namespace

bool BuildTalkScriptPathForName(int32_t kind, const std::string& name, int32_t code, int32_t variant,
                                std::string* out) {
  return BuildPath(kind, name, code, false, 0, variant, out);
}

bool BuildTalkScriptPathNumberedForName(int32_t kind, const std::string& name, int32_t code, int32_t number,
                                        int32_t variant, std::string* out) {
  return BuildPath(kind, name, code, true, number, variant, out);
}

bool BuildTalkScriptPath(int32_t kind, int32_t chara, int32_t code, int32_t variant, std::string* out) {
  return BuildPath(kind, CharaShortName(chara), code, false, 0, variant, out);
}

bool BuildTalkScriptPathNumbered(int32_t kind, int32_t chara, int32_t code, int32_t number, int32_t variant,
                                 std::string* out) {
  return BuildPath(kind, CharaShortName(chara), code, true, number, variant, out);
}

bool BuildSituationTalkPath(int32_t code, int32_t kind, int32_t chara, int32_t number, int32_t variant,
                            std::string* out) {
  // The output is left untouched here, while a kind refused by BuildPath clears it; a caller must
  // go by the returned value.
  if (kind == kTalkKindStory) return false;
  if (number == -1) return BuildTalkScriptPath(kind, chara, code, variant, out);
  return BuildTalkScriptPathNumbered(kind, chara, code, number, variant, out);
}

bool CTalkScriptFileData::LoadFile(const char* path) {
  Free();
  std::vector<uint8_t> bytes;
  // The size limit keeps offsets into the text within a signed 32-bit integer, which is how the
  // includes record them.
  if (path == nullptr || !core::ReadGameFileWhole(path, &bytes) || bytes.size() >= 0x7FFFFFFFu) return false;
  // The talk reads its script as text to its end; a NUL byte would cut it.
  if (!core::IsTextImage(path, bytes.data(), bytes.size())) return false;
  bytes_.assign(bytes.begin(), bytes.end());
  bytes_.push_back('\0');
  size_ = static_cast<uint32_t>(bytes.size());
  return true;
}

void CTalkScriptFileData::Free() {
  bytes_.clear();
  bytes_.shrink_to_fit();
  size_ = 0;
}

void CTalkScriptFileData::Append(const char* bytes, size_t count) {
  // An empty buffer gets a NUL first, so that pop_back has something to remove. Appending "cd" to
  // "ab" drops the NUL, adds the bytes and puts it back: "abcd", size 4. The vector may move, so a
  // pointer taken from Buffer() earlier must be fetched again.
  if (bytes_.empty()) bytes_.push_back('\0');
  bytes_.pop_back();
  bytes_.insert(bytes_.end(), bytes, bytes + count);
  bytes_.push_back('\0');
  size_ += static_cast<uint32_t>(count);
}

}  // namespace talk
