/*
 * Opens Squirrel VMs with a chosen set of libraries, runs script text in their root tables and
 * files a record for each successful load. A load goes from LoadScriptFile through RunScriptFile,
 * which reads the bytes, to RunScriptBuffer, which compiles and calls them; Load then files the
 * record or deletes it. The VM is published in g_current_load_vm before its script starts, so a
 * "__dofile__" inside that script finds it. That pointer, the print handler and the format buffer
 * are shared by the whole process.
 */
#include "core/script_host.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "core/archive.h"
#include "core/game_file.h"
#include "core/random.h"
#include "core/text_format.h"
#include "squirrel/bind/sqrat.h"
#include "squirrel/sqstdlib.h"

namespace core {

using namespace squirrel;

namespace {

void PrintNothing(HSQUIRRELVM, const SQChar*, ...) {}

// Never null: SetScriptPrintHandler turns a null handler into PrintNothing.
std::atomic<SQPRINTFUNCTION> g_print_handler{&PrintNothing};
// Plain in the design: loads on two threads at once make "__dofile__"
// ambiguous. Atomic here only so that such a race is not also undefined.
std::atomic<HSQUIRRELVM> g_current_load_vm{nullptr};

// dofile and loadfile from scripts come here instead of the disk.
bool ReadScriptThroughFileLayer(void*, const SQChar* path, std::vector<unsigned char>* bytes) {
  if (!IsScriptPathAllowed(path)) return false;
  return ReadGameFileWhole(path, bytes);
}

// "SQ_LoadString" (path): the file's text up to its first zero byte; "" when
// it cannot be read.
std::string NativeLoadString(const char* path) {
  if (!IsScriptPathAllowed(path)) return std::string();
  std::string text;
  if (!ReadGameFileText(path, &text)) return std::string();
  const size_t zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
  return text;
}

// "__dofile__" (path): runs the file in the VM that loaded last; 1 on success.
int32_t NativeDoFile(const char* path) {
  // Read once into a local, so the null test and the run use the same VM even if another load
  // changes the pointer in between.
  HSQUIRRELVM vm = g_current_load_vm.load();
  if (!vm || !IsScriptPathAllowed(path)) return 0;
  return RunScriptFile(vm, path) ? 1 : 0;
}

// The script reader is set without naming a VM, so the first CSquirrel installs it for all of
// them.
std::once_flag g_reader_once;

// The battle VM's rand (0 .. RAND_MAX) and srand, on the master generator.
SQInteger MasterRand(HSQUIRRELVM v) {
  sq_pushinteger(v, static_cast<SQInteger>(RandGen_Step(GetMasterRandGen())));
  return 1;
}

// Stack index 1 is `this`, so the seed is at 2. The ".n" mask given at registration has already
// refused anything but a number. Returning 0 means the script gets no result.
SQInteger MasterSrand(HSQUIRRELVM v) {
  SQInteger seed = 0;
  sq_getinteger(v, 2, &seed);
  RandGen_Seed(GetMasterRandGen(), static_cast<int32_t>(seed));
  return 0;
}

// Replaces a root-table function (the root table is on top of the stack).
void SetRootNative(HSQUIRRELVM v, const char* name, SQFUNCTION fn, SQInteger params, const char* mask) {
  // sq_newslot pops the name and the closure, which leaves the root table on top again for the
  // next call.
  sq_pushstring(v, name, -1);
  sq_newclosure(v, fn, 0);
  sq_setparamscheck(v, params, mask);
  sq_setnativeclosurename(v, -1, name);
  sq_newslot(v, -3, SQFalse);
}

}  // namespace

// ---------------------------------------------------------------------------

CSquirrel::CSquirrel(SQInteger initialStackSize, ScriptLibraries libraries) {
  vm_ = sq_open(initialStackSize);
  if (!vm_) return;
  sq_setprintfunc(vm_, g_print_handler.load());
  // The root table stays at stack position 1 for the VM's whole life.
  sq_pushroottable(vm_);
  const bool all = libraries == ScriptLibraries::kAll;
  // The library registrations write into the table on top of the stack, so the root table must be
  // pushed before them.
  sqstd_register_bloblib(vm_);
  if (all) sqstd_register_iolib(vm_);
  sqstd_register_mathlib(vm_);
  sqstd_register_stringlib(vm_);
  // Without system(): scripts run no shell commands.
  if (all) sqstd_register_systemlib(vm_);
  // Must follow the math library, whose own rand and srand these two replace. The parameter counts
  // include `this`: 1 for rand, 2 for srand.
  if (!all) {
    SetRootNative(vm_, "rand", &MasterRand, 1, nullptr);
    SetRootNative(vm_, "srand", &MasterSrand, 2, ".n");
  }
  sqstd_seterrorhandlers(vm_);
  std::call_once(g_reader_once, [] { sqstd_setscriptreader(&ReadScriptThroughFileLayer, nullptr); });
  Sqrat::RootTable root(vm_);
  root.Func("SQ_LoadString", &NativeLoadString);
  root.Func("__dofile__", &NativeDoFile);
  scripts_.reserve(32);
}

CSquirrel::~CSquirrel() {
  for (CSq_Script* script : scripts_) delete script;
  scripts_.clear();
  if (vm_) {
    HSQUIRRELVM expected = vm_;
    // Clears the pointer only if it still names this VM; another CSquirrel may have loaded since.
    // Done before sq_close so that "__dofile__" is not left with a closed VM.
    g_current_load_vm.compare_exchange_strong(expected, nullptr);
    sq_close(vm_);
    vm_ = nullptr;
  }
}

bool CSquirrel::LoadScriptFile(const char* path, const char* name) {
  CSq_Script* script = new CSq_Script(vm_);
  bool ok = false;
  if (script->valid_) {
    // Stays set after the run, whether it succeeds or fails, until another load or this object's
    // destructor changes it.
    g_current_load_vm.store(vm_);
    script->loaded_ = 0;
    ok = RunScriptFile(vm_, path);
  }
  return Load(script, name, ok);
}

bool CSquirrel::LoadScriptBuffer(const char* text, int32_t length, const char* name) {
  CSq_Script* script = new CSq_Script(vm_);
  bool ok = false;
  if (script->valid_) {
    g_current_load_vm.store(vm_);
    script->loaded_ = 0;
    ok = RunScriptBuffer(vm_, text, length, name ? name : "");
  }
  return Load(script, name, ok);
}

// Takes ownership of script: it is either deleted here or handed to scripts_, whose records the
// destructor deletes.
bool CSquirrel::Load(CSq_Script* script, const char* name, bool ran) {
  if (!ran) {
    delete script;
    return false;
  }
  script->loaded_ = 1;
  if (name && *name) script->name_ = name;
  AddScript(script, name);
  return true;
}

// The search uses the name argument, not the record's own name_. A null name always appends, while
// "" replaces the first record whose name_ is empty, including one that was loaded with a null
// name.
void CSquirrel::AddScript(CSq_Script* script, const char* name) {
  if (name) {
    const int32_t found = FindScript(name);
    if (found >= 0) {
      // Pointers obtained earlier from GetScriptAt for this position dangle from here on; the
      // index itself stays valid.
      delete scripts_[static_cast<size_t>(found)];
      scripts_[static_cast<size_t>(found)] = script;
      return;
    }
  }
  scripts_.push_back(script);
}

int32_t CSquirrel::FindScript(const char* name) const {
  if (!name) return -2;
  const size_t length = std::strlen(name);
  for (size_t i = 0; i < scripts_.size(); ++i) {
    const std::string& n = scripts_[i]->name_;
    if (n.size() == length && std::memcmp(n.data(), name, length) == 0) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t CSquirrel::UnloadScript(const char* name) {
  int32_t found;
  // Erasing shifts later records down, so each search starts over. With "a", "b", "a", unloading
  // "a" erases index 0, then index 1, and returns -1. The result is never 0 or more.
  while ((found = FindScript(name)) >= 0) {
    delete scripts_[static_cast<size_t>(found)];
    scripts_.erase(scripts_.begin() + found);
  }
  return found;
}

bool CSquirrel::DeleteRootEntry(const char* name) {
  if (!name || !*name) return false;
  std::string text;
  // For "items" the text is: if( "items" in getroottable() ) { delete items; }. The bare name
  // resolves because RunScriptBuffer calls the text with the root table as `this`, so name has to
  // be a plain identifier.
  StdStringFormat(text, "if( \"%s\" in getroottable() ) {  delete %s;  }", name, name);
  const bool ok = LoadScriptBuffer(text.c_str(), static_cast<int32_t>(text.size()), "__DeleteRootInTable");
  // LoadScriptBuffer filed the helper text as a script of its own; this drops that record again.
  UnloadScript("__DeleteRootInTable");
  return ok;
}

void CSquirrel::CollectGarbage() {
  if (vm_) sq_collectgarbage(vm_);
}

void CSqScriptRef::Unload() {
  if (vm != nullptr && !name.empty()) {
    vm->UnloadScript(name.c_str());
    vm->DeleteRootEntry(name.c_str());
    // Comes last: once the root entry is gone, the collector can free reference cycles that
    // counting alone would keep.
    vm->CollectGarbage();
  }
  vm = nullptr;
  name.clear();
  loaded = false;
}

// ---------------------------------------------------------------------------

bool RunScriptFile(HSQUIRRELVM vm, const char* path) {
  // The path is not checked against IsScriptPathAllowed here; the functions that scripts reach do
  // that before calling.
  if (!vm || !path) return false;
  std::vector<uint8_t> image;
  if (!ReadGameFileWhole(path, &image)) return false;
  // A zero-filled or cut-and-padded script would otherwise compile as the
  // text before its first zero: an empty or shortened script that "runs".
  if (!IsTextImage(path, image.data(), image.size())) return false;
  if (RunScriptBuffer(vm, reinterpret_cast<const char*>(image.data()), static_cast<int32_t>(image.size()), path))
    return true;
  // The language's own report of a run-time error names the index or the
  // call, not the file: this line does.
  std::fprintf(stderr, "script %s: it does not run (%s)\n", PrintableText(path).c_str(),
               image.empty() ? "it is empty" : "its error is above");
  return false;
}

bool RunScriptBuffer(HSQUIRRELVM vm, const char* text, int32_t length, const char* sourceName) {
  if (!vm || !text || length <= 0) return false;
  // The copy guarantees a terminating zero, so strlen stays within bounds even when the text has
  // none.
  std::string copy(text, static_cast<size_t>(length));
  // The text ends at its first zero byte, as the whole-file reads pad with zeros.
  const SQInteger size = static_cast<SQInteger>(std::strlen(copy.c_str()));
  const SQInteger top = sq_gettop(vm);
  bool ok = false;
  sq_pushroottable(vm);
  if (SQ_SUCCEEDED(sq_compilebuffer(vm, copy.c_str(), size, sourceName ? sourceName : "", SQTrue))) {
    // This root table is the closure's `this`, the single argument counted in sq_call.
    sq_pushroottable(vm);
    ok = SQ_SUCCEEDED(sq_call(vm, 1, SQFalse, SQTrue));
  }
  // Drops whatever the compile or call left, on success and failure alike. Scripts can get here
  // through "__dofile__" while another call is using the same stack.
  sq_settop(vm, top);
  return ok;
}

bool IsScriptPathAllowed(const char* path) {
  if (!path || !*path) return false;
  if (path[0] == '/' || path[0] == '\\') return false;
  if (std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') return false;
  const char* part = path;
  for (const char* p = path;; ++p) {
    if (*p == '/' || *p == '\\' || *p == '\0') {
      // Only a whole part counts: "a/../b" is refused, "a/..b" is not. The end of the string
      // closes a part too, so a trailing ".." is caught before the loop ends.
      if (p - part == 2 && part[0] == '.' && part[1] == '.') return false;
      if (*p == '\0') break;
      part = p + 1;
    }
  }
  return true;
}

HSQUIRRELVM GetCurrentLoadVM() { return g_current_load_vm.load(); }

void SetScriptPrintHandler(SQPRINTFUNCTION handler) { g_print_handler.store(handler ? handler : &PrintNothing); }

SQPRINTFUNCTION GetScriptPrintHandler() { return g_print_handler.load(); }

void ScriptPrintToConsole(HSQUIRRELVM, const SQChar* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text;
  FormatStringLocked(text, format, args);
  va_end(args);
  std::fputs(text.c_str(), stderr);
}

// ---------------------------------------------------------------------------

namespace {

struct FormatBuffer {
  std::mutex lock;
  std::vector<char> bytes;
};

FormatBuffer& SharedFormatBuffer() {
  static FormatBuffer buffer;
  return buffer;
}

}  // namespace

void FormatStringLocked(std::string& result, const char* format, va_list args) {
  FormatBuffer& buffer = SharedFormatBuffer();
  std::lock_guard<std::mutex> guard(buffer.lock);
  if (buffer.bytes.empty()) buffer.bytes.assign(2048, 0);
  for (;;) {
    // vsnprintf uses up its argument list, so each retry needs a fresh copy.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(buffer.bytes.data(), buffer.bytes.size(), format ? format : "", copy);
    va_end(copy);
    if (n < 0) {
      result.clear();
      return;
    }
    // n leaves out the terminating zero, so the test is strict: 2048 characters do not fit in 2048
    // bytes, and the buffer grows to 4096. It never shrinks afterwards.
    if (static_cast<size_t>(n) < buffer.bytes.size()) {
      result.assign(buffer.bytes.data(), static_cast<size_t>(n));
      return;
    }
    buffer.bytes.resize(buffer.bytes.size() * 2, 0);
  }
}

void FormatString(std::string& result, const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatStringLocked(result, format, args);
  va_end(args);
}

size_t FormatStringBufferSize() {
  FormatBuffer& buffer = SharedFormatBuffer();
  std::lock_guard<std::mutex> guard(buffer.lock);
  return buffer.bytes.size();
}

}  // namespace core
