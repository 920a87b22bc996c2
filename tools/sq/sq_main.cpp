// sq: the stand-alone interpreter. Runs the script named on the command line
// with the base and standard libraries in the root table; error reports go to
// standard output like everything else the script prints.
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "squirrel/sqstdlib.h"
#include "squirrel/squirrel.h"

using namespace squirrel;

namespace {

void print_to_stdout(HSQUIRRELVM, const SQChar* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vfprintf(stdout, fmt, ap);
  va_end(ap);
}

// Placeholder global kept for scripts that list the root table.
SQInteger dummy(HSQUIRRELVM) { return 0; }

bool read_file(const char* path, std::string& out) {
  FILE* f = fopen(path, "rb");
  if (!f) return false;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  fclose(f);
  return true;
}

void print_last_error(HSQUIRRELVM v) {
  sq_getlasterror(v);
  const SQChar* msg = "unknown";
  if (sq_gettype(v, -1) == OT_STRING) sq_getstring(v, -1, &msg);
  std::string m = msg;
  sq_pop(v, 1);
  printf("Error [%s]\n", m.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    printf("%s %s (%d bits)\n", SQUIRREL_VERSION, SQUIRREL_COPYRIGHT, (int)(sizeof(SQInteger) * 8));
    printf("usage: sq SCRIPT.nut\n");
    return 0;
  }
  HSQUIRRELVM v = sq_open(1024);
  sq_setprintfunc(v, print_to_stdout);
  sq_pushroottable(v);
  sqstd_register_bloblib(v);
  sqstd_register_iolib(v);
  sqstd_register_systemlib_ex(v, SQTrue);
  sqstd_register_mathlib(v);
  sqstd_register_stringlib(v);
  sqstd_seterrorhandlers(v);
  sq_pushstring(v, "dummy", -1);
  sq_newclosure(v, dummy, 0);
  sq_setnativeclosurename(v, -1, "dummy");
  sq_newslot(v, -3, SQFalse);

  std::string src;
  int rc = 0;
  if (!read_file(argv[1], src)) {
    printf("Error [cannot open the file]\n");
    rc = 1;
  } else {
    // a leading #! line is skipped like a comment
    if (src.size() > 1 && src[0] == '#' && src[1] == '!') {
      size_t nl = src.find('\n');
      src.replace(0, nl == std::string::npos ? src.size() : nl, "");
    }
    if (SQ_SUCCEEDED(sq_compilebuffer(v, src.data(), (SQInteger)src.size(), argv[1], SQTrue))) {
      sq_pushroottable(v);
      if (SQ_FAILED(sq_call(v, 1, SQFalse, SQTrue))) print_last_error(v);
      sq_pop(v, 1);
    } else {
      print_last_error(v);
    }
  }
  fflush(stdout);
  sq_pop(v, 1);
  sq_close(v);
  return rc;
}
