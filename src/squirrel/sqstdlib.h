// Public header of src/squirrel (namespace squirrel).
// The Squirrel 2.2 standard library: blob, io, math, string (with regular
// expressions) and system, plus the standard error handlers.
//
// Each sqstd_register_* call adds its library to the table on top of the VM
// stack (push the root table first) and leaves the stack as it found it. The
// error handlers report through the VM's print function:
//   compile errors as "SOURCE line = (L) column = (C) : error MESSAGE";
//   run-time errors as "AN ERROR HAS OCCURED [MESSAGE]" followed by the call
//   stack (function, source, line of every frame) and the locals of each frame.
//
// Script files read by dofile/loadfile go through a reader hook, so the game
// can route them to its own file layer; the default reads the named file from
// disk. Files the io library opens with file() are always plain disk files.
#ifndef SQUIRREL_SQSTDLIB_H
#define SQUIRREL_SQSTDLIB_H

#include <string>
#include <vector>

#include "squirrel/squirrel.h"

namespace squirrel {

// --- blob -----------------------------------------------------------------
SQRESULT sqstd_register_bloblib(HSQUIRRELVM v);
// Pushes a new blob of size bytes (zero filled); returns its bytes or null.
SQUserPointer sqstd_createblob(HSQUIRRELVM v, SQInteger size);
// The bytes of the blob at idx.
SQRESULT sqstd_getblob(HSQUIRRELVM v, SQInteger idx, SQUserPointer* ptr);
// The length of the blob at idx, -1 when idx holds no blob.
SQInteger sqstd_getblobsize(HSQUIRRELVM v, SQInteger idx);

// --- io -------------------------------------------------------------------
SQRESULT sqstd_register_iolib(HSQUIRRELVM v);

// Reads the whole script file `path` into *bytes; false when it cannot be read.
typedef bool (*SQSTDSCRIPTREADER)(void* user, const SQChar* path, std::vector<unsigned char>* bytes);
// Installs the process-wide reader used by dofile, loadfile and
// sqstd_loadfile/sqstd_dofile (null restores the disk reader).
void sqstd_setscriptreader(SQSTDSCRIPTREADER reader, void* user);

// Compiles a script file (or reads a compiled one) and pushes the closure.
// printerror sends a compile error to the compiler error handler too.
SQRESULT sqstd_loadfile(HSQUIRRELVM v, const SQChar* filename, SQBool printerror);
// Loads and runs a script file with the table on top of the stack as `this`;
// with retval the script's result is pushed.
SQRESULT sqstd_dofile(HSQUIRRELVM v, const SQChar* filename, SQBool retval, SQBool printerror);
// Writes the closure on top of the stack to filename in compiled form.
SQRESULT sqstd_writeclosuretofile(HSQUIRRELVM v, const SQChar* filename);

// --- math, string ---------------------------------------------------------
SQRESULT sqstd_register_mathlib(HSQUIRRELVM v);
SQRESULT sqstd_register_stringlib(HSQUIRRELVM v);

// --- system ---------------------------------------------------------------
// Registers clock, time, date, getenv, remove and rename. The game's VMs are
// opened this way: scripts must not run shell commands.
SQRESULT sqstd_register_systemlib(HSQUIRRELVM v);
// As sqstd_register_systemlib; with allow_shell also system(command), which
// only the stand-alone interpreter offers.
SQRESULT sqstd_register_systemlib_ex(HSQUIRRELVM v, SQBool allow_shell);

// --- errors ---------------------------------------------------------------
void sqstd_seterrorhandlers(HSQUIRRELVM v);
// Prints the call stack and locals of the running frames through the print
// function (what the run-time error handler prints after the message).
void sqstd_printcallstack(HSQUIRRELVM v);
// Where the last run-time error the handler reported on this thread was
// raised: the innermost frame of script code (a native call's caller), its
// source name and line. False, with nothing written, before any error or
// when no frame had a source; sqstd_clearerrorwhere forgets it.
bool sqstd_lasterrorwhere(std::string* source, SQInteger* line);
void sqstd_clearerrorwhere();

}  // namespace squirrel

#endif  // SQUIRREL_SQSTDLIB_H
