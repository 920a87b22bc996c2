// The system library: clock, time, date, getenv, remove, rename and, for the
// stand-alone interpreter only, system.
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "squirrel/sqstdlib.h"
#include "squirrel/stdlib/lib_common.h"

using namespace squirrel;

namespace sqstd {
namespace {

// An unset variable gives null, which a script can tell from a variable that is set but empty.
SQInteger sys_getenv(HSQUIRRELVM v) {
  const SQChar* name = nullptr;
  sq_getstring(v, 2, &name);
  const char* value = std::getenv(name);
  if (value) sq_pushstring(v, value, -1);
  else sq_pushnull(v);
  return 1;
}

// Returns what std::system returns, which on POSIX is a wait status and not the plain exit code.
SQInteger sys_system(HSQUIRRELVM v) {
  const SQChar* cmd = nullptr;
  sq_getstring(v, 2, &cmd);
  sq_pushinteger(v, std::system(cmd));
  return 1;
}

// Processor time used by the program, not wall time. Dividing as double keeps the fraction:
// 1500000 ticks at 1000000 per second give 1.5, not 1.
SQInteger sys_clock(HSQUIRRELVM v) {
  sq_pushfloat(v, static_cast<SQFloat>(static_cast<double>(std::clock()) / CLOCKS_PER_SEC));
  return 1;
}

SQInteger sys_time(HSQUIRRELVM v) {
  sq_pushinteger(v, static_cast<SQInteger>(std::time(nullptr)));
  return 1;
}

// Failure is thrown, so a script needs no result to check; returning 0 means no value was pushed.
SQInteger sys_remove(HSQUIRRELVM v) {
  const SQChar* path = nullptr;
  sq_getstring(v, 2, &path);
  if (std::remove(path) != 0) return sq_throwerror(v, "remove() failed");
  return 0;
}

SQInteger sys_rename(HSQUIRRELVM v) {
  const SQChar* from = nullptr;
  const SQChar* to = nullptr;
  sq_getstring(v, 2, &from);
  sq_getstring(v, 3, &to);
  if (std::rename(from, to) != 0) return sq_throwerror(v, "rename() failed");
  return 0;
}

// Expects the table on top of the stack and leaves it there: key and value go above it, which puts
// it at -3, and sq_newslot pops both. That is why calls can follow one another.
void SetField(HSQUIRRELVM v, const SQChar* name, SQInteger value) {
  sq_pushstring(v, name, -1);
  sq_pushinteger(v, value);
  sq_newslot(v, -3, SQFalse);
}

// date([time [, 'l' local | 'u' UTC]]): a table of the broken-down time.
SQInteger sys_date(HSQUIRRELVM v) {
  std::time_t t = std::time(nullptr);
  SQInteger format = 'l';
  SQInteger top = sq_gettop(v);
  if (top >= 2) {
    SQInteger given = 0;
    sq_getinteger(v, 2, &given);
    t = static_cast<std::time_t>(given);
  }
  if (top >= 3) sq_getinteger(v, 3, &format);
  // The _r functions fill this local struct, so no static buffer is shared with other callers.
  std::tm parts{};
  bool ok;
  if (format == 'u') ok = gmtime_r(&t, &parts) != nullptr;
  else if (format == 'l') ok = localtime_r(&t, &parts) != nullptr;
  else return sq_throwerror(v, "invalid date format");
  // The conversion returns null when the year does not fit in the struct.
  if (!ok) return sq_throwerror(v, "crt api failure");
  sq_newtable(v);
  SetField(v, "sec", parts.tm_sec);
  SetField(v, "min", parts.tm_min);
  SetField(v, "hour", parts.tm_hour);
  SetField(v, "day", parts.tm_mday);
  // Months count from 0, while the year below is made a full one. date(0, 'u') gives year 70 +
  // 1900 = 1970, month 0, day 1 and yday 0.
  SetField(v, "month", parts.tm_mon);
  SetField(v, "year", parts.tm_year + 1900);
  SetField(v, "wday", parts.tm_wday);
  SetField(v, "yday", parts.tm_yday);
  return 1;
}

const LibFunction kSystem[] = {
    {"getenv", sys_getenv, 2, ".s"},  {"clock", sys_clock, 1, nullptr},  {"time", sys_time, 1, nullptr},
    {"date", sys_date, -1, ".nn"},    {"remove", sys_remove, 2, ".s"},   {"rename", sys_rename, 3, ".ss"},
};

// Kept apart from kSystem so that running shell commands is registered only when the caller asks
// for it.
const LibFunction kShell[] = {
    {"system", sys_system, 2, ".s"},
};

}  // namespace
}  // namespace sqstd

namespace squirrel {

SQRESULT sqstd_register_systemlib(HSQUIRRELVM v) { return sqstd_register_systemlib_ex(v, SQFalse); }

SQRESULT sqstd_register_systemlib_ex(HSQUIRRELVM v, SQBool allow_shell) {
  sqstd::RegisterFunctions(v, sqstd::kSystem);
  if (allow_shell) sqstd::RegisterFunctions(v, sqstd::kShell);
  return SQ_OK;
}

}  // namespace squirrel
