// Where a fighter's files are. A character's folder is "./data/<name>" (the
// character table's folder name); the non-player kind 999 lives in
// "./data/_talk/npc%03d" and is named "npc%03d" by its number. Each side
// picks its data variant: kind 9 with the side's variant number when the
// side's variant flag is set, kind 0 otherwise.
//
//   data file        <folder>/<name>_0.txt  _9.txt (number <= 0)  _<n>.txt  (999: <name>.txt)
//   scripts          <folder>/<name>_sc_0.txt, _mv_, _cmd_ the same way  (999: _sc.txt ...)
//   palettes         <folder>/<name>.pal, then <name>_p0.pal to _p7.pal
//   finish list      ./data/<name>/_finish_list.txt     (never numbered)
//   text table       ./data/<name>/_string.txt          (never numbered)
//   CPU AI           <folder>/<name>_com_0.txt  _com_9 / _com_<n> / _com_ranking_0 (kind 100)
//                    (999: _com.txt), filed in the battle VM as "_com_<slot>"
//   HUD portrait     ./grpdat/Cockpit/chara/gauge_chr%03d (the pick's number)
#pragma once

#include <cstdint>
#include <string>

namespace battle {
struct BtlPlayerSettings;
}

namespace selection {

inline constexpr int32_t kCharaKindMain = 0;
inline constexpr int32_t kCharaKindVariant = 9;
inline constexpr int32_t kCharaKindRanking = 100;
inline constexpr int32_t kCharaKindTalk = 999;

// The kind and number a side loads, from its battle player settings:
// {9, variant number} when the side's variant flag is non-zero, else {0, -1}.
struct CharaFileKind {
  int32_t kind = kCharaKindMain;
  int32_t number = -1;
};
CharaFileKind GetSideDataVariant(const battle::BtlPlayerSettings& side);

// "npc%03d" for kind 999, else the table's folder name; empty when none.
std::string MakeCharaName(int32_t chara, int32_t kind);
// "./data/<name>" ("./data/_talk/npc%03d" for kind 999); empty when no name.
std::string MakeCharaFolder(int32_t chara, int32_t kind);
// The plain folder "./data/<name>" of a name.
std::string MakeDataFolderPath(const std::string& name);
// The character data file by kind and number.
std::string MakeCharaDataPath(int32_t chara, int32_t kind, int32_t number);
// A script file of a kind: `file` is "sc", "mv" or "cmd".
std::string MakeCharaScriptPath(int32_t chara, const char* file, int32_t kind, int32_t number);
// The palette files' base path "<folder>/<name>".
std::string MakeCharaPaletteBase(int32_t chara, int32_t kind);
std::string MakeFinishListPath(int32_t chara);
std::string MakeCharaStringPath(int32_t chara);
// The CPU AI file; empty for any other kind or a null name.
std::string MakeComFilePath(const char* name, int32_t kind, int32_t number);
// The root-table name an AI file runs under: "_com_<slot>".
std::string MakeComScriptName(int32_t slot);
// Which AI kind a slot loads: the ranking AI (kind 100) in score attack,
// time attack and survival (game mode 0, single-play kinds 2 to 4);
// otherwise the variant's kind 9 for flags 1 to 9 (other flags take kind 0),
// numbered by the team's variant number.
CharaFileKind SelectComFileKind(const battle::BtlPlayerSettings& team);
// The HUD portrait of a slot: the pick's (baseChara when set).
std::string MakeHudPortraitPath(int32_t chara, int32_t baseChara);

}  // namespace selection
