/*
 * Compiles a pattern into a tree of alternatives, sequences and elements, then matches byte
 * strings against it by backtracking. Parser builds the tree by recursive descent, and MarkTail
 * then flags the elements with nothing after them, which decides whether a repetition tries its
 * longest or shortest count first. Matcher walks the tree recursively and carries what is still to
 * be matched as a linked list of Cont records. A step budget and a depth limit end runaway
 * matches. Compile must succeed before Match or Search can find anything.
 */
#include "squirrel/stdlib/regex.h"

#include <bitset>
#include <utility>

namespace sqstd {

namespace {

using ByteSet = std::bitset<256>;

// Deeper group nesting than this is refused when compiling, and deeper
// matcher recursion than kMaxDepth ends the match as "too complex": both keep
// a hostile pattern from exhausting the native stack.
constexpr int kMaxNesting = 200;
// Matching nests one level per element even without groups: "abc" passes through four RunSeq calls
// and one RunCont, a depth of 5.
constexpr int kMaxDepth = 6000;
constexpr int kMaxRepeat = 0xFFFF;
// Negative, so no parsed count can equal it. It has to be tested for before a maximum is compared
// or cast to size_t.
constexpr int kUnbounded = -1;

bool IsWordByte(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// The class escapes; upper case negates. Defined on bytes, independent of
// the C locale, so a script matches the same way everywhere.
bool ClassEscape(char letter, ByteSet* out) {
  // The set is built locally, so *out is untouched when the letter is no class escape. "\N" is
  // lowered to 'n', falls to the default and returns false, and the caller then takes it as a
  // literal 'N'. Negation covers all 256 bytes, so \W also accepts bytes from 128 up.
  ByteSet s;
  char lower = letter;
  bool negate = false;
  if (letter >= 'A' && letter <= 'Z') {
    lower = static_cast<char>(letter - 'A' + 'a');
    negate = true;
  }
  for (int b = 0; b < 256; ++b) {
    bool in = false;
    switch (lower) {
      case 'd': in = b >= '0' && b <= '9'; break;
      case 'w': in = IsWordByte(static_cast<unsigned char>(b)); break;
      case 's': in = b == ' ' || (b >= '\t' && b <= '\r'); break;
      case 'a': in = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z'); break;
      case 'l': in = b >= 'a' && b <= 'z'; break;
      case 'u': in = b >= 'A' && b <= 'Z'; break;
      case 'x': in = (b >= '0' && b <= '9') || (b >= 'a' && b <= 'f') || (b >= 'A' && b <= 'F'); break;
      case 'c': in = b < 32 || b == 127; break;
      case 'p': in = (b >= 33 && b <= 47) || (b >= 58 && b <= 64) || (b >= 91 && b <= 96) || (b >= 123 && b <= 126); break;
      default: return false;
    }
    s[static_cast<size_t>(b)] = in;
  }
  *out = negate ? ~s : s;
  return true;
}

// Any byte without a special meaning stands for itself, which is how "\." and "\*" become
// literals.
unsigned char EscapedByte(char c) {
  switch (c) {
    case 't': return '\t';
    case 'n': return '\n';
    case 'r': return '\r';
    case 'f': return '\f';
    case 'v': return '\v';
    default: return static_cast<unsigned char>(c);
  }
}

}  // namespace

// One item of a sequence with its repeat range. `set` is used only by Set and `group` only by
// Group; the other kinds test a position and consume nothing.
struct RegexElement {
  enum Kind { Set, Bol, Eol, WordBoundary, NotWordBoundary, Group };
  Kind kind = Set;
  ByteSet set;
  std::unique_ptr<Regex::Node> group;
  int capture = -1;  // group number, -1 for (?:...)
  int min = 1;
  int max = 1;        // kUnbounded for no upper limit
  bool tail = false;  // nothing of the pattern follows: take as much as possible
};

struct RegexSeq {
  std::vector<RegexElement> elems;
};

struct Regex::Node {
  std::vector<RegexSeq> alts;
};

namespace {

// Recursive descent over the pattern with one cursor, i_. ParseAlt splits at '|', ParseSeq
// collects elements, and ParseElement reads one item and its quantifier, calling ParseAlt again
// for a group. A false return means that err_ is set, and callers pass it straight up.
class Parser {
 public:
  explicit Parser(std::string_view p) : p_(p) {}

  bool Parse(Regex::Node* root) {
    if (!ParseAlt(root, 0)) return false;
    if (i_ < p_.size()) return Fail("unexpected character");  // a ')' without '('
    return true;
  }
  int groups() const { return groups_; }
  const std::string& error() const { return err_; }

 private:
  bool Fail(const char* msg) {
    // The first message is kept, so the innermost cause reaches the script.
    if (err_.empty()) err_ = msg;
    return false;
  }
  bool AtEnd() const { return i_ >= p_.size(); }

  // Stops at the end of the pattern or at a ')' without consuming it; the caller decides whether
  // that parenthesis belongs there.
  bool ParseAlt(Regex::Node* out, int depth) {
    for (;;) {
      RegexSeq s;
      if (!ParseSeq(&s, depth)) return false;
      out->alts.push_back(std::move(s));
      if (!AtEnd() && p_[i_] == '|') {
        ++i_;
        continue;
      }
      return true;
    }
  }

  bool ParseSeq(RegexSeq* out, int depth) {
    bool first = true;
    while (!AtEnd()) {
      char c = p_[i_];
      if (c == ')') break;
      // A '|' separates alternatives only after at least one element. "a||b" therefore has two
      // alternatives, "a" and "|b", while "a|" has "a" and an empty one.
      if (c == '|' && !first) break;
      RegexElement e;
      if (!ParseElement(&e, first, depth)) return false;
      out->elems.push_back(std::move(e));
      first = false;
    }
    return true;
  }

  bool ParseElement(RegexElement* e, bool first, int depth) {
    char c = p_[i_];
    // At the start of an alternative the operator characters have nothing to
    // apply to and stand for themselves.
    if (first && (c == '*' || c == '+' || c == '?' || c == '{' || c == '|')) {
      ++i_;
      e->set[static_cast<unsigned char>(c)] = true;
      return ParseQuantifier(e);
    }
    switch (c) {
      case '(': {
        ++i_;
        // The outermost group is read at depth 0, so 200 nested groups are accepted and the 201st
        // is refused before the parser recurses further.
        if (depth >= kMaxNesting) return Fail("too many nested groups");
        if (!AtEnd() && p_[i_] == '?') {
          if (i_ + 1 < p_.size() && p_[i_ + 1] == ':') {
            i_ += 2;
          } else {
            return Fail("expected paren");
          }
        } else {
          // The number is taken before the contents are parsed, so groups count by their opening
          // parenthesis: in "((a)b)" the outer one is 1 and the inner one 2.
          e->capture = ++groups_;
        }
        e->kind = RegexElement::Group;
        e->group = std::make_unique<Regex::Node>();
        if (!ParseAlt(e->group.get(), depth + 1)) return false;
        if (AtEnd() || p_[i_] != ')') return Fail("expected paren");
        ++i_;
        break;
      }
      case '[':
        if (!ParseClass(e)) return false;
        break;
      case '.':
        ++i_;
        e->set.set();
        break;
      case '^':
        ++i_;
        e->kind = RegexElement::Bol;
        break;
      case '$':
        ++i_;
        e->kind = RegexElement::Eol;
        break;
      case '\\': {
        ++i_;
        if (AtEnd()) return Fail("letter expected");
        char x = p_[i_++];
        if (x == 'b') {
          e->kind = RegexElement::WordBoundary;
        } else if (x == 'B') {
          e->kind = RegexElement::NotWordBoundary;
        } else if (!ClassEscape(x, &e->set)) {
          e->set[EscapedByte(x)] = true;
        }
        break;
      }
      case '*':
      case '+':
      case '?':
      case '{':
        // ParseQuantifier has already consumed one quantifier, so "a**" and "a*?" both end here.
        return Fail("unexpected character");  // a second quantifier
      default:
        ++i_;
        e->set[static_cast<unsigned char>(c)] = true;
        break;
    }
    return ParseQuantifier(e);
  }

  // Reads a class up to the first unescaped ']', so a literal one has to be written "\]". "[]" and
  // "[^]" are both refused as empty.
  bool ParseClass(RegexElement* e) {
    ++i_;  // '['
    bool negate = false;
    if (!AtEnd() && p_[i_] == '^') {
      negate = true;
      ++i_;
    }
    ByteSet s;
    bool empty = true;
    for (;;) {
      if (AtEnd()) return Fail("letter expected");
      char c = p_[i_];
      if (c == ']') {
        ++i_;
        break;
      }
      unsigned char lo;
      if (c == '\\') {
        ++i_;
        if (AtEnd()) return Fail("letter expected");
        char x = p_[i_++];
        ByteSet cls;
        if (ClassEscape(x, &cls)) {
          s |= cls;
          empty = false;
          // A class escape cannot open a range. In "[\d-z]" the '-' is read next as a plain
          // member, followed by 'z'.
          continue;
        }
        lo = EscapedByte(x);
      } else {
        lo = static_cast<unsigned char>(c);
        ++i_;
      }
      empty = false;
      // A '-' right before ']' is an ordinary member.
      if (i_ + 1 < p_.size() && p_[i_] == '-' && p_[i_ + 1] != ']') {
        ++i_;
        unsigned char hi;
        if (p_[i_] == '\\') {
          ++i_;
          if (AtEnd()) return Fail("letter expected");
          char x = p_[i_++];
          ByteSet unused;
          if (ClassEscape(x, &unused)) return Fail("invalid range");
          hi = EscapedByte(x);
        } else {
          hi = static_cast<unsigned char>(p_[i_++]);
        }
        if (hi < lo) return Fail("invalid range");
        // The counter is an int because an unsigned char would wrap at 255 and never pass hi.
        for (int b = lo; b <= hi; ++b) s[static_cast<size_t>(b)] = true;
      } else {
        s[lo] = true;
      }
    }
    if (empty) return Fail("empty class");
    e->set = negate ? ~s : s;
    return true;
  }

  bool ParseNumber(int* out) {
    if (AtEnd() || p_[i_] < '0' || p_[i_] > '9') return Fail("number expected");
    long v = 0;
    while (!AtEnd() && p_[i_] >= '0' && p_[i_] <= '9') {
      v = v * 10 + (p_[i_++] - '0');
      // Checking after each digit keeps v small, so a long run of digits cannot overflow it:
      // "70000" fails as soon as its fifth digit is added.
      if (v > kMaxRepeat) return Fail("repetition count too large");
    }
    *out = static_cast<int>(v);
    return true;
  }

  // Without a quantifier the element keeps its default range of 1 to 1. "{3}" gives 3 to 3 and
  // "{3,}" gives 3 to kUnbounded, while "{,3}" fails because the lower bound is required.
  bool ParseQuantifier(RegexElement* e) {
    if (AtEnd()) return true;
    switch (p_[i_]) {
      case '*': e->min = 0; e->max = kUnbounded; ++i_; return true;
      case '+': e->min = 1; e->max = kUnbounded; ++i_; return true;
      case '?': e->min = 0; e->max = 1; ++i_; return true;
      case '{': {
        ++i_;
        int lo = 0;
        if (!ParseNumber(&lo)) return false;
        int hi = lo;
        if (!AtEnd() && p_[i_] == ',') {
          ++i_;
          hi = kUnbounded;
          if (!AtEnd() && p_[i_] >= '0' && p_[i_] <= '9' && !ParseNumber(&hi)) return false;
        }
        if (AtEnd() || p_[i_] != '}') return Fail(", or } expected");
        ++i_;
        e->min = lo;
        e->max = hi;
        return true;
      }
      default: return true;
    }
  }

  std::string_view p_;
  size_t i_ = 0;
  int groups_ = 0;
  std::string err_;
};

// An element is a tail when it is last in its sequence and the enclosing group is a tail too. In
// "b(a*)" both the group and a* are marked; in "(a*)b" neither is, because b still has to match.
void MarkTail(Regex::Node* n, bool tail) {
  for (RegexSeq& s : n->alts) {
    for (size_t j = 0; j < s.elems.size(); ++j) {
      RegexElement& e = s.elems[j];
      e.tail = tail && j + 1 == s.elems.size();
      if (e.group) MarkTail(e.group.get(), e.tail);
    }
  }
}

// What is left to match after the current element.
struct Cont {
  enum Kind { Rest, GroupEnd };
  Kind kind;
  const RegexSeq* seq;        // Rest: continue with seq->elems[idx]
  size_t idx;
  const RegexElement* el;     // GroupEnd: one repetition of el ended
  int count;             // repetitions of el done, this one included
  size_t start;          // where this repetition began
  const Cont* next;
};

// Tries a pattern at one position at a time. A true result means that the pattern and everything
// in the continuation matched, with end_ and caps_ set; a false one means backtrack, unless
// too_complex_ is set.
class Matcher {
 public:
  Matcher(std::string_view s, bool whole, int groups, uint64_t budget)
      : s_(s), whole_(whole), caps_(static_cast<size_t>(groups) + 1) {
    budget_ = budget ? budget : Regex::kDefaultSteps + 256 * static_cast<uint64_t>(s.size());
  }

  // Clears the captures of earlier attempts, but not steps_, so all start positions of one search
  // share a single budget.
  bool Run(const Regex::Node& root, size_t pos) {
    for (auto& c : caps_) c = RegexSpan{};
    for (const RegexSeq& alt : root.alts) {
      if (RunSeq(alt, 0, pos, nullptr)) {
        caps_[0] = RegexSpan{static_cast<int32_t>(pos), static_cast<int32_t>(end_)};
        return true;
      }
      if (too_complex_) return false;
    }
    return false;
  }
  bool too_complex() const { return too_complex_; }
  const std::vector<RegexSpan>& caps() const { return caps_; }

 private:
  struct DepthGuard {
    explicit DepthGuard(Matcher* m) : m_(m) { ++m_->depth_; }
    ~DepthGuard() { --m_->depth_; }
    Matcher* m_;
  };

  // Once the flag is set, each later call fails at once. Callers must also check too_complex_
  // after a failure, or they would go on trying alternatives while the recursion unwinds.
  bool Spend() {
    if (too_complex_) return false;
    if (++steps_ > budget_ || depth_ > kMaxDepth) {
      too_complex_ = true;
      return false;
    }
    return true;
  }

  // The outside of the subject counts as non-word on both ends, so "ab cd" has boundaries at 0, 2,
  // 3 and 5, and an empty subject has none.
  bool AtWordBoundary(size_t pos) const {
    bool before = pos > 0 && IsWordByte(static_cast<unsigned char>(s_[pos - 1]));
    bool after = pos < s_.size() && IsWordByte(static_cast<unsigned char>(s_[pos]));
    return before != after;
  }

  bool RunCont(const Cont* k, size_t pos) {
    DepthGuard g(this);
    if (!Spend()) return false;
    if (!k) {
      // A whole-subject match that stops early counts as a failure here, which sends the matcher
      // back to try other repetition counts.
      if (whole_ && pos != s_.size()) return false;
      end_ = pos;
      return true;
    }
    if (k->kind == Cont::Rest) return RunSeq(*k->seq, k->idx, pos, k->next);
    const RegexElement& el = *k->el;
    RegexSpan saved{};
    if (el.capture >= 0) {
      // The span is stored before the rest runs and put back if the rest fails, so abandoned paths
      // leave no captures. After success the last repetition stays: "(a|b)*" on "ab" leaves group
      // 1 at 1-2.
      saved = caps_[static_cast<size_t>(el.capture)];
      caps_[static_cast<size_t>(el.capture)] =
          RegexSpan{static_cast<int32_t>(k->start), static_cast<int32_t>(pos)};
    }
    bool ok;
    // Without this test "(a*)*" could repeat an empty match until the depth limit. Below the
    // minimum the loop still goes on, so "(a*){3}" reaches its third repetition on an empty
    // subject.
    if (pos == k->start && k->count >= el.min) {
      ok = RunCont(k->next, pos);  // an empty repetition: repeating it again gains nothing
    } else {
      ok = RunLoop(el, k->count, pos, k->next);
    }
    if (!ok && el.capture >= 0) caps_[static_cast<size_t>(el.capture)] = saved;
    return ok;
  }

  // Decides between another repetition of a group and going on with k. A tail group tries to
  // repeat first; any other tries to stop first, and each falls back to the other choice when its
  // first one fails.
  bool RunLoop(const RegexElement& el, int count, size_t pos, const Cont* k) {
    bool can_stop = count >= el.min;
    bool can_more = el.max == kUnbounded || count < el.max;
    if (el.tail) {
      if (can_more && Repeat(el, count, pos, k)) return true;
      if (too_complex_) return false;
      return can_stop && RunCont(k, pos);
    }
    if (can_stop && RunCont(k, pos)) return true;
    if (too_complex_) return false;
    return can_more && Repeat(el, count, pos, k);
  }

  bool Repeat(const RegexElement& el, int count, size_t pos, const Cont* k) {
    // Records this repetition so that RunCont can count it, set its capture and see whether it
    // consumed anything.
    Cont ge{Cont::GroupEnd, nullptr, 0, &el, count + 1, pos, k};
    for (const RegexSeq& alt : el.group->alts) {
      if (RunSeq(alt, 0, pos, &ge)) return true;
      if (too_complex_) return false;
    }
    return false;
  }

  bool RunSeq(const RegexSeq& seq, size_t i, size_t pos, const Cont* k) {
    DepthGuard g(this);
    if (!Spend()) return false;
    if (i == seq.elems.size()) return RunCont(k, pos);
    const RegexElement& e = seq.elems[i];
    switch (e.kind) {
      case RegexElement::Set: {
        // Relies on pos never being past the end of the subject; the unsigned subtraction would
        // wrap otherwise.
        size_t limit = s_.size() - pos;
        if (e.max != kUnbounded && static_cast<size_t>(e.max) < limit) limit = static_cast<size_t>(e.max);
        size_t n = 0;
        while (n < limit && e.set[static_cast<unsigned char>(s_[pos + n])]) ++n;
        // Long scans are charged too, one step per 16 bytes, so rescanning the same run uses up
        // the budget.
        steps_ += n / 16;
        size_t lo = static_cast<size_t>(e.min);
        if (n < lo) return false;
        if (e.tail) {
          // Counts down from n to lo, both included, and stops without wrapping even when lo is 0:
          // with n=3 and lo=1 it tries 3, 2 and 1.
          for (size_t c = n + 1; c-- > lo;) {
            if (RunSeq(seq, i + 1, pos + c, k)) return true;
            if (too_complex_) return false;
          }
        } else {
          // Shortest first. For "<(.*)>" on "<a><b>" a count of 0 fails because 'a' is not '>',
          // and a count of 1 succeeds, so the match is 0-3 and group 1 is 1-2.
          for (size_t c = lo; c <= n; ++c) {
            if (RunSeq(seq, i + 1, pos + c, k)) return true;
            if (too_complex_) return false;
          }
        }
        return false;
      }
      case RegexElement::Group: {
        // What follows the group in this sequence becomes the continuation of the whole
        // repetition, not of a single pass through it.
        Cont rest{Cont::Rest, &seq, i + 1, nullptr, 0, 0, k};
        return RunLoop(e, 0, pos, &rest);
      }
      default: {
        bool ok = false;
        switch (e.kind) {
          case RegexElement::Bol: ok = pos == 0; break;
          case RegexElement::Eol: ok = pos == s_.size(); break;
          case RegexElement::WordBoundary: ok = AtWordBoundary(pos); break;
          case RegexElement::NotWordBoundary: ok = !AtWordBoundary(pos); break;
          default: break;
        }
        // An assertion repeated is the same assertion; zero times always holds.
        if (!ok && e.min > 0) return false;
        return RunSeq(seq, i + 1, pos, k);
      }
    }
  }

  std::string_view s_;
  bool whole_;
  std::vector<RegexSpan> caps_;
  size_t end_ = 0;
  uint64_t steps_ = 0;
  uint64_t budget_ = 0;
  int depth_ = 0;
  bool too_complex_ = false;
};

}  // namespace

// These members are defaulted here because Node is incomplete in the header, and unique_ptr needs
// the full type to delete it.
Regex::Regex() = default;
Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

bool Regex::Compile(std::string_view pattern) {
  // The old pattern is dropped first, so after a failed compile the object is empty: Match and
  // Search report NoMatch and SubExpCount returns 1.
  root_.reset();
  groups_ = 0;
  error_.clear();
  auto root = std::make_unique<Node>();
  Parser parser(pattern);
  if (!parser.Parse(root.get())) {
    error_ = parser.error();
    return false;
  }
  // Must follow a complete parse, since whether an element is last is known only when its sequence
  // is finished.
  MarkTail(root.get(), true);
  root_ = std::move(root);
  groups_ = parser.groups();
  return true;
}

// Tries position 0 only, and the `true` makes the matcher accept nothing short of the end of the
// subject.
Regex::Status Regex::Match(std::string_view subject) const {
  if (!root_) return Status::NoMatch;
  Matcher m(subject, true, groups_, step_budget_);
  if (m.Run(*root_, 0)) return Status::Match;
  return m.too_complex() ? Status::TooComplex : Status::NoMatch;
}

Regex::Status Regex::Search(std::string_view subject, size_t start, std::vector<RegexSpan>* spans) const {
  if (!root_ || start > subject.size()) return Status::NoMatch;
  Matcher m(subject, false, groups_, step_budget_);
  // A pattern that opens with an unbounded repetition of a byte set, X* or
  // X+, failed at pos after trying every end of the run X covers from there;
  // a start inside that run could only try a subset of those ends, so the
  // search goes on after the run. This keeps "a*c" over a long run of 'a'
  // linear.
  const RegexElement* lead = nullptr;
  // With several alternatives the skip would be wrong, as another one could match inside the run.
  if (root_->alts.size() == 1 && !root_->alts[0].elems.empty()) {
    const RegexElement& e = root_->alts[0].elems[0];
    if (e.kind == RegexElement::Set && e.max == kUnbounded) lead = &e;
  }
  // The end position itself is tried, so "$" or an empty pattern can match there. '^' tests for
  // position 0 and not for `start`, so it cannot match when the search begins later.
  for (size_t pos = start; pos <= subject.size(); ++pos) {
    if (m.Run(*root_, pos)) {
      if (spans) *spans = m.caps();
      return Status::Match;
    }
    if (m.too_complex()) return Status::TooComplex;
    if (lead) {
      size_t run = 0;
      while (pos + run < subject.size() && lead->set[static_cast<unsigned char>(subject[pos + run])]) ++run;
      // The loop's own ++pos supplies the last step. For "a*c" on "aaaab" the run at 0 is 4 long,
      // pos becomes 3 and the next attempt starts at 4.
      if (run > 0) pos += run - 1;
    }
  }
  return Status::NoMatch;
}

int Regex::SubExpCount() const { return groups_ + 1; }

}  // namespace sqstd
