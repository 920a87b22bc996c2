// Public header of src/core (namespace core).
// The script host: one Squirrel VM per CSquirrel, with the scripts loaded
// into it filed by name.
//
// Scripts are read through the game-file layer (archives, pack indexes,
// search paths). A script that fails to compile or throws while it runs is
// reported through the print handler with its name and line, and the load
// returns false; the program goes on. Unloading a script deletes only its
// record: what the script put into the VM stays until the VM closes, and only
// DeleteRootEntry removes root-table entries.
//
//   CSquirrel vm(1024);
//   if (vm.LoadScriptFile("./data/table.txt", "table")) { ...read slots... }
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

#include "squirrel/squirrel.h"

namespace core {

// One loaded script of a CSquirrel.
class CSq_Script {
 public:
  explicit CSq_Script(squirrel::HSQUIRRELVM vm) : vm_(vm), valid_(vm ? 1 : 0) {}
  virtual ~CSq_Script() = default;
  CSq_Script(const CSq_Script&) = delete;
  CSq_Script& operator=(const CSq_Script&) = delete;

  squirrel::HSQUIRRELVM GetVM() const { return vm_; }
  const std::string& GetName() const { return name_; }
  bool IsValid() const { return valid_ != 0; }
  bool IsLoaded() const { return loaded_ != 0; }

 private:
  friend class CSquirrel;
  squirrel::HSQUIRRELVM vm_;
  std::string name_;
  int32_t valid_;
  int32_t loaded_ = 0;
};

class CSquirrel {
 public:
  // The main VM uses 2048 stack entries, data loaders 1024.
  explicit CSquirrel(squirrel::SQInteger initialStackSize);
  virtual ~CSquirrel();
  CSquirrel(const CSquirrel&) = delete;
  CSquirrel& operator=(const CSquirrel&) = delete;

  // Null when the VM could not be opened.
  squirrel::HSQUIRRELVM GetVM() const { return vm_; }

  // Runs a game file (or a text of `length` bytes) in the root table and files
  // it under name (the empty name is a name too). False, with nothing filed,
  // when the file cannot be read or the script fails; what a failing script
  // did before the error stays in the VM.
  bool LoadScriptFile(const char* path, const char* name);
  bool LoadScriptBuffer(const char* text, int32_t length, const char* name);

  // Files a record; a record of the same name is deleted and replaced in place.
  void AddScript(CSq_Script* script, const char* name);
  // List position of the first record of that exact name; -1 none, -2 null name.
  int32_t FindScript(const char* name) const;
  // Deletes every record of that name (never what the scripts defined).
  // Returns the last search result.
  int32_t UnloadScript(const char* name);
  // Removes the root-table entry `name` (fine when there is none); false for an
  // empty name or when the generated script fails.
  bool DeleteRootEntry(const char* name);
  // Runs the VM's collector.
  void CollectGarbage();

  size_t GetScriptCount() const { return scripts_.size(); }
  const CSq_Script* GetScriptAt(size_t index) const { return index < scripts_.size() ? scripts_[index] : nullptr; }

 private:
  // Files the record when the script ran, deletes it otherwise.
  bool Load(CSq_Script* script, const char* name, bool ran);

  squirrel::HSQUIRRELVM vm_ = nullptr;
  std::vector<CSq_Script*> scripts_;
};

// A script a holder filed in a VM under a name. Unload takes it out again:
// the script record and the root entry of that name go, the collector runs,
// and the holder forgets the VM, the name and its flag. Nothing happens for a
// holder that holds nothing. The VM must still be alive.
struct CSqScriptRef {
  std::string name;
  CSquirrel* vm = nullptr;
  bool loaded = false;

  void Unload();
};

// Runs a game file in the VM's root table; false when the VM is null, the
// path is refused or unreadable, or the script fails.
bool RunScriptFile(squirrel::HSQUIRRELVM vm, const char* path);
// Compiles and runs `length` bytes of text in the root table. sourceName is
// what error reports call the script ("" when not given).
bool RunScriptBuffer(squirrel::HSQUIRRELVM vm, const char* text, int32_t length, const char* sourceName = "");

// Whether a game path given by a script stays below the data and save roots:
// not empty, not absolute (no leading "/" or "\", no drive letter) and no ".."
// part. Scripts name files through dofile, loadfile, "__dofile__" and
// "SQ_LoadString"; anything else is refused.
bool IsScriptPathAllowed(const char* path);

// The VM of the most recent LoadScriptFile or LoadScriptBuffer (null when
// none, or once that VM's CSquirrel is gone); "__dofile__" runs files in it.
squirrel::HSQUIRRELVM GetCurrentLoadVM();

// The print handler every CSquirrel constructed afterwards installs. It starts
// as a handler that prints nothing.
void SetScriptPrintHandler(squirrel::SQPRINTFUNCTION handler);
squirrel::SQPRINTFUNCTION GetScriptPrintHandler();
// A handler that writes the text to stderr (the game's console).
void ScriptPrintToConsole(squirrel::HSQUIRRELVM vm, const squirrel::SQChar* format, ...) __attribute__((format(printf, 2, 3)));

// printf-style formatting into result through a shared buffer (2048 bytes at
// first, doubled until the text fits) under its own lock; any thread.
void FormatStringLocked(std::string& result, const char* format, va_list args);
void FormatString(std::string& result, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The shared buffer's current size (0 before first use).
size_t FormatStringBufferSize();

}  // namespace core
