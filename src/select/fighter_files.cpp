/*
 * Builds the paths of a fighter's files as strings, without checking that a file exists. A side's
 * settings are first reduced to a kind and a number, which the path builders turn into a folder, a
 * file name and a suffix. A character without a name yields an empty string, which passes from the
 * name through the folder to the finished path, so callers test for empty. The AI path picks its
 * kind separately, because score modes use a ranking file there.
 */
#include "select/fighter_files.h"

#include <cstdio>

#include "battle/battle_setup.h"
#include "core/mode_words.h"
#include "select/select_helpers.h"

using namespace core;
using namespace battle;

namespace selection {

namespace {

// The suffix of the data file and scripts by kind: "_0", "_9", "_<n>" or none.
std::string KindSuffix(int32_t kind, int32_t number) {
  // The default number -1 gives "_9", as 0 does; 3 gives "_3".
  if (kind == kCharaKindVariant) return number <= 0 ? "_9" : "_" + std::to_string(number);
  if (kind == kCharaKindTalk) return "";
  return "_0";
}

}  // namespace

CharaFileKind GetSideDataVariant(const BtlPlayerSettings& side) {
  CharaFileKind k;
  // Any non-zero flag counts here, while SelectComFileKind accepts only 1 to 9: a flag of 12 takes
  // the variant's data but not its AI.
  if (side.variant_flag != 0) {
    k.kind = kCharaKindVariant;
    k.number = side.variant_number;
  }
  return k;
}

std::string MakeCharaName(int32_t chara, int32_t kind) {
  if (kind == kCharaKindTalk) {
    char name[24];
    std::snprintf(name, sizeof name, "npc%03d", static_cast<int>(chara));
    return name;
  }
  // A std::string must not be built from null, so a missing name becomes an empty one.
  const char* name = CharaTable_GetName(chara);
  return name != nullptr ? std::string(name) : std::string();
}

std::string MakeDataFolderPath(const std::string& name) { return "./data/" + name; }

std::string MakeCharaFolder(int32_t chara, int32_t kind) {
  const std::string name = MakeCharaName(chara, kind);
  if (name.empty()) return {};
  return kind == kCharaKindTalk ? "./data/_talk/" + name : MakeDataFolderPath(name);
}

std::string MakeCharaDataPath(int32_t chara, int32_t kind, int32_t number) {
  const std::string folder = MakeCharaFolder(chara, kind);
  if (folder.empty()) return {};
  const std::string name = MakeCharaName(chara, kind);
  // Kinds other than these name the file without a suffix (and no extension),
  // which no folder holds: such a slot loads nothing.
  if (kind != kCharaKindMain && kind != kCharaKindVariant && kind != kCharaKindTalk) return folder + "/" + name;
  return folder + "/" + name + KindSuffix(kind, number) + ".txt";
}

std::string MakeCharaScriptPath(int32_t chara, const char* file, int32_t kind, int32_t number) {
  const std::string folder = MakeCharaFolder(chara, kind);
  // Only the talk kind changes the folder, so the folder built above still fits after this
  // fallback. With name "abc" and file "mv", kind 9 number 2 ends in "abc_mv_2.txt" and kind 100
  // in "abc_mv_0.txt".
  if (folder.empty()) return {};
  // Other kinds load the main scripts.
  if (kind != kCharaKindVariant && kind != kCharaKindTalk) kind = kCharaKindMain;
  return folder + "/" + MakeCharaName(chara, kind) + "_" + file + KindSuffix(kind, number) + ".txt";
}

std::string MakeCharaPaletteBase(int32_t chara, int32_t kind) {
  const std::string folder = MakeCharaFolder(chara, kind);
  return folder.empty() ? std::string() : folder + "/" + MakeCharaName(chara, kind);
}

std::string MakeFinishListPath(int32_t chara) {
  const char* name = CharaTable_GetName(chara);
  return name != nullptr ? MakeDataFolderPath(name) + "/_finish_list.txt" : std::string();
}

std::string MakeCharaStringPath(int32_t chara) {
  const char* name = CharaTable_GetName(chara);
  return name != nullptr ? MakeDataFolderPath(name) + "/_string.txt" : std::string();
}

// Takes the name as given instead of looking it up, so the talk case needs the talk folder's own
// name.
std::string MakeComFilePath(const char* name, int32_t kind, int32_t number) {
  if (name == nullptr) return {};
  const std::string n = name;
  switch (kind) {
    case kCharaKindMain:
      return "./data/" + n + "/" + n + "_com_0.txt";
    case kCharaKindVariant:
      return "./data/" + n + "/" + n + "_com" + KindSuffix(kind, number) + ".txt";
    case kCharaKindRanking:
      return "./data/" + n + "/" + n + "_com_ranking_0.txt";
    case kCharaKindTalk:
      return "./data/_talk/" + n + "/" + n + "_com.txt";
    default:
      return {};
  }
}

std::string MakeComScriptName(int32_t slot) { return "_com_" + std::to_string(slot); }

CharaFileKind SelectComFileKind(const BtlPlayerSettings& team) {
  CharaFileKind k;
  const int32_t kind = g_BtlSetting.GetSinglePlayKind();
  // Tested before the variant flag, so a variant side still gets the ranking AI in these modes;
  // number stays -1, which that path does not use.
  if (g_BtlSetting.GetGameMode() == 0 && kind >= 2 && kind <= 4) {
    k.kind = kCharaKindRanking;
    return k;
  }
  if (team.variant_flag >= 1 && team.variant_flag <= 9) {
    k.kind = kCharaKindVariant;
    k.number = team.variant_number;
  }
  return k;
}

std::string MakeHudPortraitPath(int32_t chara, int32_t baseChara) {
  char path[64];
  // Character 0 is a valid base, so only a negative baseChara falls back: chara 12 with base 5
  // gives "gauge_chr005", with base -1 "gauge_chr012".
  std::snprintf(path, sizeof path, "./grpdat/Cockpit/chara/gauge_chr%03d", static_cast<int>(baseChara >= 0 ? baseChara : chara));
  return path;
}

}  // namespace selection
