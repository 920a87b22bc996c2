// src/menus (namespace menus): the announcement of a character the player
// has just unlocked (scene 20, after the game-clear scene).
//
// The system data keeps, per secret number 0 to 3, a flag saying that the
// character with that secret number ("hide" in the character table) was
// unlocked and not yet announced (the second row of the unlock flags, set
// by the clear records beside the unlock itself). The game-clear scene
// copies those flags into the pending list here; each visit of scene 20
// announces the first pending character with the unlock message of its
// win message file ("./BattleRes/win_mes/script/chr<nnn>/winmes.txt",
// section "UnlockMes00:", at most six lines) and, when the message ends,
// clears its pending entry and its flag in the system data, so a later
// clear does not announce it again. Game thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "menus/win_message_texture.h"
#include "core/script_handle.h"

namespace menus {

inline constexpr int32_t kSecretCharaCount = 4;
inline constexpr int32_t kUnlockMessageMaxLines = 6;

// The message read from the file, with its layout.
struct OpenSecCharMessage {
  std::string face_name = "MS Gothic";
  int32_t x = 0, y = 0;
  int32_t font_height = 32, sub_height = 32, emphasis_height = 32;
  int32_t emphasis_y_offset = 0;
  int32_t line_height = 32;
  int32_t draw_x = 0;
  uint32_t colour0 = 0xFFFFFFFFu, colour1 = 0xFF000000u;
  int32_t weight = 0;
  std::vector<std::string> text_lines;
  void ResetLayout();
};

class CSecCharMessageTexture : public CWinMessageTexture {};

// What the announcement's scripts read of it.
struct CSceneOpenSecChar_St {
  int32_t OpenChar = 0;
};

// The scene's one object, for the whole run.
struct CScene_OpenSecChar {
  CSecCharMessageTexture texture;
  OpenSecCharMessage message;
  std::array<uint8_t, kSecretCharaCount> pending{};
  int32_t no_secret = 1;         // 1: no secret flag was found
  int32_t announced = -1;        // the character being announced
  int32_t open_char = 0;         // what the scripts read of it
  CSceneOpenSecChar_St status;   // the record "GetStatus" hands the scripts
  int32_t reveal_enabled = 0, show_all = 0, reveal_count = 0;
  bool rendered = false;
  // How far the current message got (and how many were shown in the run).
  bool loaded = false;
  int32_t shown = 0;
};
CScene_OpenSecChar& OpenSecCharScene();

// Whether any announcement flag of the system data is set (no_secret 0 when
// one is).
bool OpenSecChar_CheckSaveFlags();
void OpenSecChar_SetPendingFromSave();
bool OpenSecChar_HasPending();
int32_t OpenSecChar_FirstPending();  // -1 when none
void OpenSecChar_ClearPending(int32_t i);
// The first character of the table (at most 40, up to the first entry not
// in use) whose secret number is the first pending one; -1 when none is
// pending or no character has it.
int32_t OpenSecChar_FindPendingChara();
std::string OpenSecChar_MessagePath(int32_t chara);
// The announced character's message, and the texture's pictures.
int32_t OpenSecChar_LoadWinMessage();
void OpenSecChar_ReadUnlockMessage(const std::string& path);
// Renders the message once, then keeps the reveal count.
int32_t OpenSecChar_RenderMessage();
int32_t OpenSecChar_DrawMessage();
// Ends the message: its texture and lines freed, the first pending entry
// and its flag in the system data cleared (nothing when none is pending).
int32_t OpenSecChar_EndMessage();
// Frees what a message holds without ending it (shutdown).
void OpenSecChar_Release();
// "tSceneOpenSecChar" with the class "CStatus" (its integer "OpenChar")
// and "GetStatus", which gives the scene's live record.
void RegisterScriptOpenSecChar(squirrel::HSQUIRRELVM vm);
// Back to the start of a run (tests).
void OpenSecChar_Reset();

}  // namespace menus
