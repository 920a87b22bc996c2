// format(): conversions, widths, flags and errors, with the 32-bit integers
// and single-precision floats of the language.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "squirrel/stdlib/format.h"

namespace {

using sqstd::FormatValue;

// One formatting row. The loop looks at error first, then at result. A row with both null is the
// one whose expected text contains a zero byte; a plain C string cannot carry it, so the loop
// compares that row with a literal of explicit length.
struct FormatCase {
  const char* fmt;
  std::vector<FormatValue> args;
  const char* result;  // null: an error is expected
  const char* error;
};

FormatValue I(int32_t v) { return FormatValue::Int(v); }
FormatValue F(float v) { return FormatValue::Real(v); }
FormatValue S(const char* v) { return FormatValue::Str(v); }
FormatValue Null() { return FormatValue{}; }

TEST(Format, Table) {
  // Numbers convert to what the conversion asks for, but strings do not: 3.99f under %d gives 3,
  // while "x" under %d is an error. Surplus arguments are ignored. The %.0f of 2.5 gives 2 because
  // the tie goes to the even digit.
  const FormatCase cases[] = {
      {"%d|%i|%5d|%-5d|%05d|%+d", {I(42), I(-7), I(42), I(42), I(42), I(42)}, "42|-7|   42|42   |00042|+42", nullptr},
      {"[%s] [%10s] [%-10s] [%.2s]", {S("abc"), S("abc"), S("abc"), S("abc")}, "[abc] [       abc] [abc       ] [ab]", nullptr},
      {"%f|%.2f|%8.3f|%-8.1f|%.0f", {F(3.14159f), F(3.14159f), F(3.14159f), F(3.14159f), F(2.5f)}, "3.141590|3.14|   3.142|3.1     |2", nullptr},
      {"%g|%g|%g|%g", {F(0.0001f), F(123456789.0f), F(100.0f), F(1.5f)}, "0.0001|1.23457e+08|100|1.5", nullptr},
      {"%e|%.2e|%E", {F(12345.678f), F(0.00012f), F(1.0f)}, "1.234568e+04|1.20e-04|1.000000E+00", nullptr},
      {"%x|%X|%08x|%#x|%o", {I(255), I(255), I(48879), I(255), I(8)}, "ff|FF|0000beef|0xff|10", nullptr},
      {"%c%c%c", {I(72), I(105), I(33)}, "Hi!", nullptr},
      {"100%% sure, %d%%", {I(50)}, "100% sure, 50%", nullptr},
      {"%d %f", {F(3.99f), I(2)}, "3 2.000000", nullptr},
      {"%x", {I(-1)}, "ffffffff", nullptr},
      {"%u", {I(-1)}, "4294967295", nullptr},
      {"%d", {I(INT32_MIN)}, "-2147483648", nullptr},
      {"%.3f", {F(1.0f / 3)}, "0.333", nullptr},
      {"%d", {I(1), I(2)}, "1", nullptr},
      {"", {}, "", nullptr},
      // Strings keep zero bytes and are padded by byte count.
      {"[%4s]", {FormatValue::Str(std::string_view("a\0b", 3))}, nullptr, nullptr},
      {"%d", {}, nullptr, "not enough paramters for the given format string"},
      {"%d", {S("x")}, nullptr, "integer expected for the specified format"},
      {"%s", {I(1)}, nullptr, "string expected for the specified format"},
      {"%s", {Null()}, nullptr, "string expected for the specified format"},
      {"%f", {S("x")}, nullptr, "float expected for the specified format"},
      {"%z", {I(1)}, nullptr, "invalid format"},
      {"%123d", {I(1)}, nullptr, "width format too long"},
      {"%.123f", {F(1)}, nullptr, "precision format too long"},
      {"%", {I(1)}, nullptr, "invalid format"},
      // A float far outside the integer range saturates instead of misconverting.
      {"%d", {F(1e20f)}, "2147483647", nullptr},
  };
  for (const FormatCase& c : cases) {
    std::string out, err;
    // The count has to be passed along, since data() of an empty vector may be null; the rows
    // without arguments depend on the count being checked first.
    bool ok = sqstd::FormatText(c.fmt, c.args.data(), c.args.size(), &out, &err);
    if (c.error) {
      EXPECT_FALSE(ok) << c.fmt;
      EXPECT_EQ(err, c.error) << c.fmt;
    } else if (c.result) {
      // A failure ends the test here, with the formatter's message shown, so out is never compared
      // after an error.
      ASSERT_TRUE(ok) << c.fmt << ": " << err;
      EXPECT_EQ(out, c.result) << c.fmt;
    } else {
      ASSERT_TRUE(ok) << c.fmt;
      // Three bytes padded to width 4 gain one space, making six with the brackets. Without the
      // explicit 6 the expected string would end at the zero byte.
      EXPECT_EQ(out, std::string("[ a\0b]", 6)) << c.fmt;
    }
  }
}

TEST(Format, LongOutputIsWhole) {
  std::string big(5000, 'q');
  FormatValue a = FormatValue::Str(big);
  std::string out, err;
  ASSERT_TRUE(sqstd::FormatText("<%s>", &a, 1, &out, &err));
  EXPECT_EQ(out, "<" + big + ">");
  FormatValue f = F(3.0e38f);
  // 99 is the largest width or precision with two digits; three digits are refused in the table.
  // The value has 39 digits before the point, so with the point and 99 decimals the text needs 139
  // bytes, more than the width suggests.
  ASSERT_TRUE(sqstd::FormatText("%99.99f", &f, 1, &out, &err));
  EXPECT_GT(out.size(), 99u);
}

}  // namespace
