// A VM with the standard library whose print output is captured, for tests
// that run small scripts.
#ifndef TESTS_SQUIRREL_SCRIPT_VM_FIXTURE_H
#define TESTS_SQUIRREL_SCRIPT_VM_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "squirrel/sqstdlib.h"
#include "squirrel/squirrel.h"

class ScriptVm : public ::testing::Test {
 protected:
  void SetUp() override {
    vm_ = sq_open(1024);
    ASSERT_NE(vm_, nullptr);
    Output().clear();
    sq_setprintfunc(vm_, &ScriptVm::Print);
    sq_pushroottable(vm_);
    sqstd_register_bloblib(vm_);
    sqstd_register_iolib(vm_);
    sqstd_register_mathlib(vm_);
    sqstd_register_stringlib(vm_);
    sqstd_register_systemlib(vm_);
    sqstd_seterrorhandlers(vm_);
    sq_pop(vm_, 1);
  }
  void TearDown() override {
    if (vm_) sq_close(vm_);
  }

  // Compiles and runs text named `name`; false on a compile or run-time error.
  bool Run(const std::string& text, const char* name = "test.nut") {
    SQInteger top = sq_gettop(vm_);
    bool ok = false;
    if (SQ_SUCCEEDED(sq_compilebuffer(vm_, text.c_str(), static_cast<SQInteger>(text.size()), name, SQTrue))) {
      sq_pushroottable(vm_);
      ok = SQ_SUCCEEDED(sq_call(vm_, 1, SQFalse, SQTrue));
    }
    sq_settop(vm_, top);
    return ok;
  }

  // The message of the last error.
  std::string LastError() {
    sq_getlasterror(vm_);
    const SQChar* s = "";
    std::string out;
    if (sq_gettype(vm_, -1) == OT_STRING && SQ_SUCCEEDED(sq_getstring(vm_, -1, &s))) out = s;
    sq_pop(vm_, 1);
    return out;
  }

  static std::string& Output() {
    static std::string out;
    return out;
  }
  static void Print(HSQUIRRELVM, const SQChar* fmt, ...) {
    char buf[4096];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (n > 0) Output().append(buf, static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1);
  }

  HSQUIRRELVM vm_ = nullptr;
};

#endif  // TESTS_SQUIRREL_SCRIPT_VM_FIXTURE_H
