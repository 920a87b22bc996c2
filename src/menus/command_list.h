// src/menus (namespace menus): the move list data. For the basic controls
// (list 100) and every selectable character (lists 0..99 by character
// number) one script, "./grpdat/command/cmd_<name>.txt", defines the root
// array "CmdList": move rows {type 1, text, cmd, info} and colour rows
// {type -100, color} that colour the rows after them. Row texts that begin
// with "/" are key lists ("/key1/key2/") whose texts come from the sections
// "data" and <name> of "./grpdat/command/cmddef.ini", with
// "cmddef_name.ini" read over them; cmddef.ini's [color] keys "00".."09"
// give the ten table colours as RRGGBB.
//
// Loading runs in two steps: ReadCommandListFiles reads every file (on a
// start-up or reload loader thread), LoadCommandLists then parses the lists
// on the game thread once that loader was joined. The second step runs only
// after a first one: it appends rows, and the key lists it expands live
// only between the two.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/ini_file.h"

namespace menus {

inline constexpr const char* kCommandListFolder = "./grpdat/command";
inline constexpr int32_t kCommandListCount = 101;
inline constexpr int32_t kCommandListBasic = 100;
inline constexpr int32_t kCommandColorCount = 10;
inline constexpr uint32_t kCommandColorDefault = 0x808080u;
inline constexpr uint32_t kCommandRowColorStart = 0xFF787878u;

// One row of a move list.
class CmdList_Word_base {
 public:
  virtual ~CmdList_Word_base() = default;
  virtual void SetText(const char*) {}
  virtual const char* GetText() const { return nullptr; }
  virtual void SetCommand(const char*) {}
  virtual const char* GetCommand() const { return nullptr; }
  virtual void SetInfo(const char*) {}
  virtual const char* GetInfo() const { return nullptr; }
  virtual void SetColor(uint32_t) {}
  virtual uint32_t GetColor() const { return 0xFFFFFFu; }
  virtual int32_t GetKind() const { return 0; }
};

class CmdList_Cmd : public CmdList_Word_base {
 public:
  void SetText(const char* t) override { text = t != nullptr ? t : ""; }
  const char* GetText() const override { return text.c_str(); }
  void SetCommand(const char* t) override { command = t != nullptr ? t : ""; }
  const char* GetCommand() const override { return command.c_str(); }
  void SetInfo(const char* t) override { info = t != nullptr ? t : ""; }
  const char* GetInfo() const override { return info.c_str(); }
  void SetColor(uint32_t c) override { color = c; }
  uint32_t GetColor() const override { return color; }

  int32_t kind = 1;
  std::string text, command, info;
  uint32_t color = 0xFF000000u;
};

struct CmdListRecord {
  int32_t word = 0;  // kept beside the list; the move list does not use it
  std::string image;  // the list file's text
  bool has_image = false;
  std::vector<std::unique_ptr<CmdList_Word_base>> rows;
};

// A list's key texts, alive between the two loading steps.
class CExStringKeyList {
 public:
  // Adds (or replaces) every key of the section; false when it is missing.
  bool AddSection(core::CIniFile& ini, const char* section);
  void Set(const std::string& key, const std::string& text) { texts_[key] = text; }
  // The text of a key, or null.
  const std::string* Find(const std::string& key) const;
  // A "/k1/k2/" text: the keys' texts joined; any other text: "".
  std::string Expand(const std::string& text) const;

 private:
  std::map<std::string, std::string> texts_;
};

void ReadCommandListFiles();
void LoadCommandLists();
void ReleaseCommandLists();
// Null for ids outside 0..100.
const CmdListRecord* GetCommandList(int32_t id);
const char* GetCommandRowInfo(int32_t id, int32_t row);
// alpha << 24 | the table colour (index outside 0..9: 0x808080).
uint32_t ColorWithAlpha(int32_t index, uint32_t alpha);
// A [color] value: its first six characters as RRGGBB; upper- and
// lower-case digits count, any other character as 0.
uint32_t ParseCommandColor(const char* text);
// Whether a first step waits for its second.
bool CommandListFilesPending();

}  // namespace menus
