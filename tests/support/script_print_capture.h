// What scripts print, caught for a test to read: a print handler for the
// script VMs that appends every formatted line to one string.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

#include "squirrel/squirrel.h"

namespace test_support {

// Everything the handler below has caught since it was last cleared.
inline std::string& CapturedScriptOutput() {
  static std::string text;
  return text;
}

// A VM print handler (sq_setprintfunc, core::SetScriptPrintHandler).
inline void CaptureScriptPrint(squirrel::HSQUIRRELVM, const squirrel::SQChar* format, ...) {
  char line[4096];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  CapturedScriptOutput() += line;
}

}  // namespace test_support
