// A connection whose records the tests read as lines of text.
#pragma once

#include <gmock/gmock.h>
#include <support/Pump.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Testing {

using namespace Inventory;
using Bits = Kel::Kel_BitSet;
using Card = SelvanePcieFabriccard;
using Kel::makePtr;
using Kel::Ptr;
using Lines = std::vector<std::string>;

/// An output that any one record fills, so that a flush takes one step.
inline constexpr Connection::Options kNarrow{.outputCapacity = 1};

/// A record reads as one of the lines below. One that is not about the entity named "card" has the
/// name of its own in front, as in "pin: 6=01".
///
///     405=01       a value, in hex          258 bus     a child is created
///     392->pin     a reference or member    -258 bus    a deletion
///     392->null                             -386        an absence
///     begin 258, abort 258, end 258, sync 2, orphan pin, directory, release
///
/// Each record that is taken also goes to a peer, which throws if it is a bad one.
class Link : public Connection {
 public:
  explicit Link(Options const& options = {});

  /// Empties the output, without flushing.
  Lines take();
  /// Flushes once, and empties the output.
  Lines step();
  /// Takes what waits, and then steps until a flush writes nothing.
  Lines drain();

  /// Attaches `entity`, and sends all of it.
  void sync(Ptr<Kel::Entity> const& entity);
  /// Fills a narrow output with a record, "6=00", that changes nothing.
  void stall(Ptr<Kel::Entity> const& entity) { adapter(entity)->doNotification(6, nullptr); }

  template <class Entity>
  Ptr<typename Entity::KelNboAttrLogSa> adapter(Ptr<Entity> const& entity) const {
    return Kel::dynamicPtrCast<typename Entity::KelNboAttrLogSa>(entity->kelNboAttrLogSa(out()));
  }

  /// The peer's copy of the entity named "card".
  Ptr<Card> replica() const { return peerDir->entity<Card>("card"); }

  Ptr<Kel::Dir> const peerDir = makePtr<Kel::Dir>("peer");
  Connection peer{peerDir};

 private:
  std::string describe(std::span<std::byte const> record);

  std::map<std::uint64_t, std::string> names_{{0, "null"}};
};

/// A pin that has no id on any connection until it is attached, because it has a parent.
struct ForeignPin {
  ForeignPin() { dir->entryIs(pin); }

  Ptr<Kel::Dir> const dir = makePtr<Kel::Dir>("elsewhere");
  Ptr<GpioPin> const pin = makePtr<GpioPin>("foreign");
};

std::string hex(std::span<std::byte const> bytes);

/// For `EXPECT_LINES`: a failure shows both lists whole, which gtest would cut short, and the first
/// place where they differ.
testing::AssertionResult sameLines(char const* actualExpression, char const* expectedExpression,
                                   Lines const& actual, Lines const& expected);

/// The keys of a collection, in the order of a sweep.
template <class Collection>
Lines keysOf(Collection const& collection) {
  Lines keys;
  for (auto const& element : collection) keys.push_back(element->name().str());
  return keys;
}

template <class Error>
auto throwsWith(std::string const& text) {
  return testing::ThrowsMessage<Error>(testing::HasSubstr(text));
}

}  // namespace Testing

/// Expects exactly these lines, in this order.
#define EXPECT_LINES(actual, ...) \
  EXPECT_PRED_FORMAT2(::Testing::sameLines, actual, (::Testing::Lines{__VA_ARGS__}))
