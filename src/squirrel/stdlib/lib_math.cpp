// The math library: the C library's functions on single-precision values.
#include <cmath>
#include <cstdlib>

#include "squirrel/sqstdlib.h"
#include "squirrel/stdlib/lib_common.h"

using namespace squirrel;

namespace sqstd {
namespace {

// An integer argument is rounded to the VM's float first, so 16777217 is computed as 16777216.
SQFloat Arg(HSQUIRRELVM v, SQInteger idx) {
  SQFloat f = 0;
  sq_getfloat(v, idx, &f);
  return f;
}

// Computed in double and rounded once to the VM's float, as a float build of
// the C library calls does.
#define SQSTD_MATH1(name, expr)                              \
  SQInteger math_##name(HSQUIRRELVM v) {                     \
    double x = Arg(v, 2);                                    \
    sq_pushfloat(v, static_cast<SQFloat>(expr));             \
    return 1;                                                \
  }

// These push a float whatever the argument was, floor and ceil included. Input outside a
// function's domain does not throw: sqrt(-1) pushes NaN.
SQSTD_MATH1(sqrt, std::sqrt(x))
SQSTD_MATH1(fabs, std::fabs(x))
SQSTD_MATH1(sin, std::sin(x))
SQSTD_MATH1(cos, std::cos(x))
SQSTD_MATH1(asin, std::asin(x))
SQSTD_MATH1(acos, std::acos(x))
SQSTD_MATH1(log, std::log(x))
SQSTD_MATH1(log10, std::log10(x))
SQSTD_MATH1(tan, std::tan(x))
SQSTD_MATH1(atan, std::atan(x))
SQSTD_MATH1(floor, std::floor(x))
SQSTD_MATH1(ceil, std::ceil(x))
SQSTD_MATH1(exp, std::exp(x))

SQInteger math_atan2(HSQUIRRELVM v) {
  // The first script argument is y and the second x: atan2(1, 0) is about 1.5708.
  sq_pushfloat(v, static_cast<SQFloat>(std::atan2(static_cast<double>(Arg(v, 2)), static_cast<double>(Arg(v, 3)))));
  return 1;
}

SQInteger math_pow(HSQUIRRELVM v) {
  sq_pushfloat(v, static_cast<SQFloat>(std::pow(static_cast<double>(Arg(v, 2)), static_cast<double>(Arg(v, 3)))));
  return 1;
}

// Works on integers: a float argument loses its fraction first, so -2.7 gives 2.
SQInteger math_abs(HSQUIRRELVM v) {
  SQInteger i = 0;
  sq_getinteger(v, 2, &i);
  // The smallest integer has no positive counterpart: it wraps to itself.
  uint32_t u = static_cast<uint32_t>(i);
  // Negation is done unsigned, where wrapping is defined: for -5, 0 - 4294967291 gives 5.
  sq_pushinteger(v, static_cast<SQInteger>(i < 0 ? 0u - u : u));
  return 1;
}

SQInteger math_srand(HSQUIRRELVM v) {
  SQInteger seed = 0;
  sq_getinteger(v, 2, &seed);
  // The C library's generator belongs to the process, so a seed set here affects other VMs too.
  std::srand(static_cast<unsigned>(seed));
  return 0;
}

SQInteger math_rand(HSQUIRRELVM v) {
  sq_pushinteger(v, static_cast<SQInteger>(std::rand()));
  return 1;
}

// A count of 2 is `this` plus one number. rand checks the count alone, as its null mask turns the
// type test off. These natives are not wrapped in Guarded, so one that can throw a C++ exception
// must be wrapped before it is added.
const LibFunction kMath[] = {
    {"sqrt", math_sqrt, 2, ".n"},   {"sin", math_sin, 2, ".n"},     {"cos", math_cos, 2, ".n"},
    {"asin", math_asin, 2, ".n"},   {"acos", math_acos, 2, ".n"},   {"log", math_log, 2, ".n"},
    {"log10", math_log10, 2, ".n"}, {"tan", math_tan, 2, ".n"},     {"atan", math_atan, 2, ".n"},
    {"atan2", math_atan2, 3, ".nn"}, {"pow", math_pow, 3, ".nn"},  {"floor", math_floor, 2, ".n"},
    {"ceil", math_ceil, 2, ".n"},   {"exp", math_exp, 2, ".n"},     {"srand", math_srand, 2, ".n"},
    {"rand", math_rand, 1, nullptr}, {"fabs", math_fabs, 2, ".n"}, {"abs", math_abs, 2, ".n"},
};

}  // namespace
}  // namespace sqstd

namespace squirrel {

SQRESULT sqstd_register_mathlib(HSQUIRRELVM v) {
  sqstd::RegisterFunctions(v, sqstd::kMath);
  // RAND_MAX differs between C libraries, so scripts need it to scale rand().
  sq_pushstring(v, "RAND_MAX", -1);
  sq_pushinteger(v, RAND_MAX);
  sq_newslot(v, -3, SQFalse);
  sq_pushstring(v, "PI", -1);
  sq_pushfloat(v, static_cast<SQFloat>(3.14159265358979323846));
  sq_newslot(v, -3, SQFalse);
  return SQ_OK;
}

}  // namespace squirrel
