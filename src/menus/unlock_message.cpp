/*
 * Picks which newly unlocked character to announce, reads its message text, draws it and retires
 * the announcement afterwards. One static scene object carries the state between calls. The save's
 * flags are copied into a pending list, the lowest pending secret number is matched to a table
 * character, and that index names the message file. Loading needs the flag check and the pending
 * copy to have run first, then render comes before draw. Ending the message clears both the
 * pending entry and the save flag. Scripts see the chosen character through a status record inside
 * the same object.
 */
#include "menus/unlock_message.h"

#include <cstdio>

#include "battle/battle_setup.h"
#include "core/game_file.h"
#include "menus/win_message_file.h"
#include "save/sys_save_data.h"
#include "save/sysdata_save_request.h"
#include "squirrel/bind/sqrat.h"

namespace menus {

namespace {

constexpr int32_t kMaxCharaEntries = 40;
// The second row of the unlock flags: unlocked, not yet announced.
constexpr int32_t kAnnounceRow = 4;
constexpr const char* kUnlockTextMagic = "WinMesScript";
constexpr int32_t kUnlockSection = 5;

CScene_OpenSecChar g_scene;

// Secret numbers 0 to 3 map to unlock flags 4 to 7, so secret 2 uses flag 6. Callers test the
// result for null before reading or writing through it.
uint8_t* AnnounceFlag(int32_t i) { return save::sysdata::UnlockFlag(kAnnounceRow + i); }

}  // namespace

// Assigning a fresh object restores the defaults declared in the struct and also drops the old
// text lines.
void OpenSecCharMessage::ResetLayout() { *this = OpenSecCharMessage{}; }

CScene_OpenSecChar& OpenSecCharScene() { return g_scene; }

bool OpenSecChar_CheckSaveFlags() {
  g_scene.no_secret = 1;
  for (int32_t i = 0; i < kSecretCharaCount; ++i) {
    const uint8_t* flag = AnnounceFlag(i);
    if (flag != nullptr && *flag != 0) {
      g_scene.no_secret = 0;
      return true;
    }
  }
  return false;
}

// Overwrites all four entries, so a pending entry whose save flag is no longer set disappears
// here.
void OpenSecChar_SetPendingFromSave() {
  for (int32_t i = 0; i < kSecretCharaCount; ++i) {
    const uint8_t* flag = AnnounceFlag(i);
    g_scene.pending[static_cast<size_t>(i)] = flag != nullptr && *flag != 0 ? 1 : 0;
  }
}

bool OpenSecChar_HasPending() { return OpenSecChar_FirstPending() >= 0; }

// The lowest number wins: with 1 and 3 pending, 1 is announced first, and 3 follows once 1 has
// been cleared.
int32_t OpenSecChar_FirstPending() {
  for (int32_t i = 0; i < kSecretCharaCount; ++i)
    if (g_scene.pending[static_cast<size_t>(i)] != 0) return i;
  return -1;
}

void OpenSecChar_ClearPending(int32_t i) {
  if (i >= 0 && i < kSecretCharaCount) g_scene.pending[static_cast<size_t>(i)] = 0;
}

int32_t OpenSecChar_FindPendingChara() {
  const int32_t secret = OpenSecChar_FirstPending();
  // Nothing pending finds nobody: the table's characters without a secret
  // number are not the ones to announce.
  if (secret < 0) return -1;
  const std::vector<battle::CBtlCharaTableEntry>& entries = battle::BtlCharaTable().entries;
  const int32_t count = static_cast<int32_t>(entries.size()) < kMaxCharaEntries ? static_cast<int32_t>(entries.size())
                                                                                 : kMaxCharaEntries;
  for (int32_t i = 0; i < count; ++i) {
    const battle::CBtlCharaTableEntry& e = entries[static_cast<size_t>(i)];
    // The first unused entry ends the table, so a match behind such a gap is not found.
    if (e.in_use == 0) break;
    if (e.hide == secret) return i;
  }
  return -1;
}

// The index is padded to three digits, so 7 gives the folder chr007.
std::string OpenSecChar_MessagePath(int32_t chara) {
  char path[96];
  std::snprintf(path, sizeof path, "./BattleRes/win_mes/script/chr%03d/winmes.txt", chara);
  return path;
}

void OpenSecChar_ReadUnlockMessage(const std::string& path) {
  OpenSecCharMessage& m = g_scene.message;
  // Resetting before the read means that a failed read leaves no lines from the previous
  // announcement.
  m.ResetLayout();
  std::string text;
  if (!core::ReadGameFileText(path.c_str(), &text)) {
    std::fprintf(stderr, "unlock message: %s cannot be read; the announcement shows no words\n", path.c_str());
    return;
  }
  if (text.compare(0, std::string(kUnlockTextMagic).size(), kUnlockTextMagic) != 0) {
    std::fprintf(stderr, "unlock message: %s is not a message file; the announcement shows no words\n",
                 path.c_str());
    return;
  }
  const WinMesLayout l = WinMesLayoutFromTalkConfig();
  m.face_name.clear();
  m.font_height = l.font_height;
  m.x = l.x;
  m.y = l.y;
  m.sub_height = l.sub_height;
  m.emphasis_height = l.emphasis_height;
  m.emphasis_y_offset = l.emphasis_y_offset;
  // The line pitch is the sum of three parts: heights of 32 and 16 with a gap of 4 would give 52.
  m.line_height = l.font_height + l.sub_height + l.line_gap;
  m.weight = 0;
  WinMesTypes types;
  ReadWinMesBlock(text, WinMesKey(kUnlockSection, 0), &m.text_lines, &types);
  if (static_cast<int32_t>(m.text_lines.size()) > kUnlockMessageMaxLines) m.text_lines.resize(kUnlockMessageMaxLines);
}

int32_t OpenSecChar_LoadWinMessage() {
  g_scene.reveal_enabled = 0;
  g_scene.show_all = 0;
  g_scene.reveal_count = 0;
  // With no_secret at 1, announced keeps its earlier value, which is -1 at the start of a run.
  if (g_scene.no_secret == 0) g_scene.announced = OpenSecChar_FindPendingChara();
  g_scene.open_char = g_scene.announced;
  g_scene.status.OpenChar = g_scene.announced;
  OpenSecChar_ReadUnlockMessage(OpenSecChar_MessagePath(g_scene.announced));
  g_scene.texture.LoadCgImageFont();
  g_scene.texture.LoadLineCgTexture();
  // Clearing this makes the next render call build the texture again for the new text.
  g_scene.rendered = false;
  g_scene.loaded = true;
  return 1;
}

int32_t OpenSecChar_RenderMessage() {
  if (!g_scene.rendered) {
    const OpenSecCharMessage& m = g_scene.message;
    g_scene.texture.tex.Create(0, 1280, 512);
    g_scene.texture.RenderLines(m.text_lines, m.face_name, m.x, m.y, m.draw_x, m.sub_height, m.line_height,
                                m.colour0, m.colour1, m.font_height, m.weight, m.emphasis_height,
                                m.emphasis_y_offset);
    g_scene.rendered = true;
    ++g_scene.shown;
  }
  // Nothing asks for a typewriter here: the announcement shows whole.
  if (g_scene.reveal_enabled == 0) g_scene.reveal_count = -1;
  // Must follow the line above it, since show_all replaces the -1 with the full reveal length.
  if (g_scene.show_all != 0) g_scene.reveal_count = g_scene.texture.tex.GetRevealLength();
  return 1;
}

int32_t OpenSecChar_DrawMessage() {
  if (g_scene.rendered) g_scene.texture.Draw(g_scene.reveal_count);
  return 1;
}

void OpenSecChar_Release() {
  g_scene.message.text_lines.clear();
  g_scene.texture.Release();
  g_scene.rendered = false;
  g_scene.loaded = false;
}

// Each call retires one pending entry, so a second call for the same message would drop the next
// character's announcement unseen. The pending list must not change between load and end, because
// the entry to clear is looked up again here.
int32_t OpenSecChar_EndMessage() {
  OpenSecChar_Release();
  const int32_t first = OpenSecChar_FirstPending();
  if (first >= 0) {
    OpenSecChar_ClearPending(first);
    // Announced: a later clear does not announce it again.
    if (uint8_t* flag = AnnounceFlag(first); flag != nullptr && *flag != 0) {
      *flag = 0;
      save::MarkSysDataSavePending();
    }
  }
  return 1;
}

// Only the scene's memory is reset; the save's flags stay set and can fill the pending list again.
void OpenSecChar_Reset() {
  OpenSecChar_Release();
  g_scene.pending.fill(0);
  g_scene.no_secret = 1;
  g_scene.announced = -1;
  g_scene.open_char = 0;
  g_scene.status = CSceneOpenSecChar_St{};
  g_scene.shown = 0;
}

namespace {
// The pointer refers to the static scene object, so it stays valid for the whole run, and a reset
// changes the record in place.
CSceneOpenSecChar_St* OpenSecCharStatusForScript() { return &g_scene.status; }
}  // namespace

void RegisterScriptOpenSecChar(squirrel::HSQUIRRELVM vm) {
  if (vm == nullptr) return;
  using St = CSceneOpenSecChar_St;
  Sqrat::Class<St> status(vm);
  status.Var("OpenChar", &St::OpenChar);
  Sqrat::Table scene(vm);
  scene.Bind("CStatus", status);
  scene.Func("GetStatus", &OpenSecCharStatusForScript);
  Sqrat::RootTable(vm).Bind("tSceneOpenSecChar", scene);
}

}  // namespace menus
