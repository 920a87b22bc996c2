// A VM with the standard library whose print output is captured, for tests
// that run small scripts.
#ifndef TESTS_SQUIRREL_SCRIPT_VM_FIXTURE_H
#define TESTS_SQUIRREL_SCRIPT_VM_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "squirrel/sqstdlib.h"
#include "squirrel/squirrel.h"
#include "support/script_print_capture.h"

class ScriptVm : public ::testing::Test {
 protected:
  void SetUp() override {
    vm_ = squirrel::sq_open(1024);
    ASSERT_NE(vm_, nullptr);
    Output().clear();
    squirrel::sq_setprintfunc(vm_, &test_support::CaptureScriptPrint);
    squirrel::sq_pushroottable(vm_);
    squirrel::sqstd_register_bloblib(vm_);
    squirrel::sqstd_register_iolib(vm_);
    squirrel::sqstd_register_mathlib(vm_);
    squirrel::sqstd_register_stringlib(vm_);
    squirrel::sqstd_register_systemlib(vm_);
    squirrel::sqstd_seterrorhandlers(vm_);
    squirrel::sq_pop(vm_, 1);
  }
  void TearDown() override {
    if (vm_) squirrel::sq_close(vm_);
  }

  // Compiles and runs text named `name`; false on a compile or run-time error.
  bool Run(const std::string& text, const char* name = "test.nut") {
    squirrel::SQInteger top = squirrel::sq_gettop(vm_);
    bool ok = false;
    if (SQ_SUCCEEDED(squirrel::sq_compilebuffer(vm_, text.c_str(), static_cast<squirrel::SQInteger>(text.size()), name, SQTrue))) {
      squirrel::sq_pushroottable(vm_);
      ok = SQ_SUCCEEDED(squirrel::sq_call(vm_, 1, SQFalse, SQTrue));
    }
    squirrel::sq_settop(vm_, top);
    return ok;
  }

  // The message of the last error.
  std::string LastError() {
    squirrel::sq_getlasterror(vm_);
    const squirrel::SQChar* s = "";
    std::string out;
    if (squirrel::sq_gettype(vm_, -1) == squirrel::OT_STRING && SQ_SUCCEEDED(squirrel::sq_getstring(vm_, -1, &s))) out = s;
    squirrel::sq_pop(vm_, 1);
    return out;
  }

  static std::string& Output() { return test_support::CapturedScriptOutput(); }

  squirrel::HSQUIRRELVM vm_ = nullptr;
};

#endif  // TESTS_SQUIRREL_SCRIPT_VM_FIXTURE_H
