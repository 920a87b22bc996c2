// The regular-expression engine behind the script `regexp` class.
//
// Syntax (byte strings): literals, `.` (any byte), `^` and `$` (start and end
// of the subject), `[...]` and `[^...]` classes with ranges, `(...)` capturing
// and `(?:...)` plain groups, `|`, the quantifiers `* + ? {n} {n,} {n,m}`, and
// the escapes \d \D \w \W \s \S \a \A \l \u \x \X \c \C \p \P (digit, word,
// space, letter, lower, upper, hex digit, control, punctuation and their
// negations), \b \B (word boundary), \t \n \r \f \v and \<any other byte>.
//
// Matching rule scripts rely on: a quantifier followed by more pattern stops
// at the first repetition count after which the rest of the pattern matches
// (so "<(.*)>" finds "<a>" in "<a><b>"); a quantifier with nothing after it
// takes as much as it can. The matcher backtracks over both.
//
// Work is bounded: a pathological pattern (nested repetitions, very deep
// nesting) reports Status::TooComplex instead of running away.
#ifndef SQUIRREL_STDLIB_REGEX_H
#define SQUIRREL_STDLIB_REGEX_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sqstd {

struct RegexSpan {
  int32_t begin = 0;
  int32_t end = 0;
};

class Regex {
 public:
  enum class Status { NoMatch, Match, TooComplex };

  Regex();
  ~Regex();
  Regex(Regex&&) noexcept;
  Regex& operator=(Regex&&) noexcept;

  // Compiles pattern; on failure returns false and error() holds the message
  // scripts see ("expected paren", "unexpected character", ...).
  bool Compile(std::string_view pattern);
  const std::string& error() const { return error_; }

  // Whole-subject match.
  Status Match(std::string_view subject) const;
  // First match starting at or after `start`; spans[0] is the whole match,
  // spans[i] capture group i (groups that took no part read 0-0).
  Status Search(std::string_view subject, size_t start, std::vector<RegexSpan>* spans) const;
  // Number of capture groups plus one for the whole match.
  int SubExpCount() const;

  // Matching steps one Match or Search may take before it reports
  // TooComplex; 0 (the default) means kDefaultSteps plus 256 per subject byte.
  void set_step_budget(uint64_t steps) { step_budget_ = steps; }
  static constexpr uint64_t kDefaultSteps = 20000000;

  struct Node;  // compiled pattern, private to regex.cpp

 private:
  std::unique_ptr<Node> root_;
  int groups_ = 0;
  uint64_t step_budget_ = 0;
  std::string error_;
};

}  // namespace sqstd

#endif  // SQUIRREL_STDLIB_REGEX_H
