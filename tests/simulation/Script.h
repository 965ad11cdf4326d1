// What all parts of one history share: its random numbers, the log of its steps and its verdict.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <ostream>
#include <string>

namespace Simulation {

/// A seed gives the same history on every compiler, provided that no expression draws twice: the
/// order in which arguments are evaluated is not fixed.
class Script {
 public:
  /// `log` may be null.
  Script(std::uint64_t seed, std::ostream* log) : state_(seed), log_(log) {}

  /// SplitMix64. The distributions of <random> differ from one standard library to the next.
  std::size_t below(std::size_t bound) {
    std::uint64_t bits = state_ += 0x9e3779b97f4a7c15;
    bits = (bits ^ (bits >> 30)) * 0xbf58476d1ce4e5b9;
    bits = (bits ^ (bits >> 27)) * 0x94d049bb133111eb;
    return (bits ^ (bits >> 31)) % bound;
  }
  bool oneIn(std::size_t count) { return below(count) == 0; }
  /// From 1 to 2^bits, with every order of magnitude about as likely as any other.
  std::size_t anySize(unsigned bits) { return 1 + below(std::size_t{1} << below(bits + 1)); }

  template <class Range>
  auto& pick(Range& range) {
    return range[below(std::size(range))];
  }
  template <class T>
  T oneOf(std::initializer_list<T> choices) {
    return choices.begin()[below(choices.size())];
  }

  template <class... Words>
  void note(Words const&... words) {
    if (log_) ((*log_ << ' ' << words), ...) << std::endl;
  }

  /// It does not throw, because a change walk would swallow that. The first failure counts.
  void fail(std::string const& reason) {
    note("FAILURE:", reason);
    if (failure_.empty()) failure_ = reason;
  }
  std::string const& failure() const { return failure_; }

 private:
  std::uint64_t state_;
  std::ostream* log_;
  std::string failure_;
};

}  // namespace Simulation
