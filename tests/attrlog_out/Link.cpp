/*
 * Turns the bytes that a connection writes into lines of text and hands the same bytes to a peer.
 * `take` splits the output into length-prefixed records, `describe` reads each through a `Reader`,
 * and the peer then receives the whole batch. `step` flushes first, and `drain` repeats it until
 * nothing comes. `describe` learns names from announcements and created children and keeps them in
 * `names_`, so records must be read in the order they were written.
 */
#include "Link.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace Testing {
namespace {

struct Reader {
  std::span<std::byte const> bytes(std::size_t count) {
    // Also catches a length field that claims more than is left, before `first` and `subspan`,
    // which require the count to fit.
    if (count > rest.size()) throw std::out_of_range("the output ends within a record");
    auto const front = rest.first(count);
    rest = rest.subspan(count);
    return front;
  }
  std::uint64_t number(std::size_t size) {
    std::uint64_t value = 0;
    // Big-endian: the bytes 01 02 give 1 << 8 | 2, which is 258.
    for (std::byte const byte : bytes(size)) value = value << 8 | std::to_integer<unsigned>(byte);
    return value;
  }
  std::span<std::byte const> counted() { return bytes(number(4)); }
  std::string text() {
    auto const content = counted();
    return {reinterpret_cast<char const*>(content.data()), content.size()};
  }
  std::uint64_t lastId() const { return Reader{rest.last(8)}.number(8); }

  std::span<std::byte const> rest;
};

}  // namespace

std::string hex(std::span<std::byte const> bytes) {
  std::string digits;
  for (std::byte const byte : bytes) {
    digits += "0123456789abcdef"[std::to_integer<unsigned>(byte) / 16];
    digits += "0123456789abcdef"[std::to_integer<unsigned>(byte) % 16];
  }
  return digits;
}

testing::AssertionResult sameLines(char const* actualExpression, char const* /*expectedExpression*/,
                                   Lines const& actual, Lines const& expected) {
  if (actual == expected) return testing::AssertionSuccess();
  auto const quoted = [](Lines const& lines, std::size_t index) {
    return index < lines.size() ? '"' + lines[index] + '"' : std::string("nothing");
  };
  auto const whole = [&](Lines const& lines) {
    std::string text;
    for (std::size_t index = 0; index < lines.size(); ++index) {
      text += (index == 0 ? "" : ", ") + quoted(lines, index);
    }
    return text;
  };
  // `mismatch` stops at the end of the shorter list: {a} against {a, b} gives 1, and `quoted`
  // shows "nothing" for the first list.
  auto const first =
      static_cast<std::size_t>(std::ranges::mismatch(actual, expected).in1 - actual.begin());
  return testing::AssertionFailure()
         << actualExpression << " differs first at line " << first
         << ", counted from 0: " << quoted(actual, first) << " where " << quoted(expected, first)
         << " is expected\n  Which is: " << whole(actual) << "\n  Expected: " << whole(expected);
}

Link::Link(Options const& options) : Connection(makePtr<Kel::Dir>("local"), options) {}

Lines Link::take() {
  Bytes const bytes = Testing::take(*this);
  Lines lines;
  for (Reader stream{bytes}; !stream.rest.empty();) lines.push_back(describe(stream.counted()));
  peer.receive(bytes);
  return lines;
}

Lines Link::step() {
  flush();
  return take();
}

Lines Link::drain() {
  Lines all = take();
  // An empty step ends the loop even if a change still waits for an id, so a test that cares also
  // checks `idle()`.
  for (Lines more = step(); !more.empty(); more = step()) {
    all.insert(all.end(), more.begin(), more.end());
    if (all.size() > 100'000) throw std::runtime_error("the flushes do not come to an end");
  }
  return all;
}

void Link::sync(Ptr<Kel::Entity> const& entity) {
  attach(entity);
  drain();
}

std::string Link::describe(std::span<std::byte const> record) {
  // Without the last byte, `rest` ends where the content does, which `lastId()` and the size test
  // at the end depend on.
  Reader in{record.first(record.size() - 1)};
  std::uint64_t const entity = in.number(8);
  auto const attribute = static_cast<std::int32_t>(in.number(4));
  in.bytes(1 + 4);
  bool const creates = in.number(4) == 151;
  in.bytes(1 + 1);

  if (attribute == 137) return "directory";
  if (attribute == 136) {
    in.bytes(1);
    in.counted();
    in.bytes(1 + 4);
    return "orphan " + (names_[in.lastId()] = in.text());
  }

  std::string const subject = names_[entity] == "card" ? "" : names_[entity] + ": ";
  if (attribute == 135) return subject + "sync " + std::to_string(in.number(4));
  if (attribute == 138) return subject + "release";
  if (attribute == 139) {
    // Read in a statement of its own, since `+` does not fix the order in which its operands are
    // evaluated.
    std::string const collection = std::to_string(in.number(4));
    return subject + std::array{"begin ", "abort ", "end "}.at(in.number(1)) + collection;
  }

  std::string const head = subject + std::to_string(attribute);
  if (creates) return head + " " + (names_[in.lastId()] = in.text());
  if (attribute < 0) return in.rest.empty() ? head : head + " " + in.text();
  // Size alone tells a reference from a value here; id 0 reads as "null" because `names_` starts
  // with it.
  return in.rest.size() == 8 ? head + "->" + names_[in.lastId()] : head + "=" + hex(in.rest);
}

}  // namespace Testing
