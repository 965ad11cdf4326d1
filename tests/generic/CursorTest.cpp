/*
 * Checks how the cursors of the generic interface walk a card's collections: where they start,
 * what they hand out, and how they bear deletion, growth, replacement and their own end. Each test
 * has a fresh card whose `smbus` and `pciFpga` collections hold ten members of the same names.
 * Most compare the keys that a cursor meets with `order`, which the fixture reads from the card
 * itself. `order` is not updated when a test adds or deletes members.
 */
#include "ByName.h"

#include <selvane/InvSelvaneCard.h>

namespace Testing {
namespace {

using namespace Inventory;

// 258 is 2 * 128 + 2 and 407 is 3 * 128 + 23, so the two collections belong to different class
// levels.
constexpr Kel::AttributeId kSmbus = 258;
constexpr Kel::AttributeId kPciFpga = 407;

class Cursor : public testing::Test {
 protected:
  Cursor() {
    addMembers("member", 10);
    for (auto const& bus : card->smbus()) order.push_back(bus->name().str());
  }

  void addMembers(std::string const& prefix, int count) {
    while (count-- > 0) {
      card->smbusIs(prefix + std::to_string(count));
      card->pciFpgaIs(Kel::makePtr<PciFpga>(prefix + std::to_string(count)));
    }
  }

  Strings orderFrom(std::ptrdiff_t index) const { return {order.begin() + index, order.end()}; }

  // Must stay in front of `interface`, whose initialiser wraps it.
  Kel::Ptr<SelvanePcieFabriccard> card = selvanePcieFabriccardFactory("card");
  Interface interface = wrap(card);
  /// It depends only on the names, so it is that of both collections.
  Strings order;
};

TEST_F(Cursor, StartsAtTheFirstMemberOrAtExactlyTheKey) {
  for (Kel::AttributeId const id : {kSmbus, kPciFpga}) {
    EXPECT_EQ(keysFrom(interface->attributeIteratorConst(id)), order);
    EXPECT_EQ(keysFrom(interface->attributeIteratorKeyConst(id, name(order[4]))), orderFrom(4));
    interface->attributeOp({id, Op::Delete}, name(order[4]), nullptr);
    // A key that is gone gives a cursor at the end, not one on the next member.
    EXPECT_FALSE(interface->attributeIteratorKeyConst(id, name(order[4])));
  }
}

TEST_F(Cursor, GivesConstKeysEvenOnAModifiableInterface) {
  EXPECT_TRUE(interface->attributeIterator(kSmbus).key()->isConst());
}

TEST_F(Cursor, OfAConstInterfaceGivesConstMembers) {
  // The const interface is a temporary that is gone by the next line, so the cursor has to keep
  // what it needs.
  auto const cursor = wrap(card, true)->attributeIteratorConst(kSmbus);
  EXPECT_EQ(cursor.attributeId(), kSmbus);
  EXPECT_EQ(entityIn(cursor.object()), card->smbus(Kel::Name(order.front())));
  EXPECT_TRUE(cursor.object()->isConst());
}

TEST_F(Cursor, RefusesABadKeyAndAnAttributeThatIsNoCollection) {
  EXPECT_THAT([&] { interface->attributeIteratorKey(kSmbus, nullptr); }, typeError("name"));
  EXPECT_THAT([&] { interface->attributeIteratorKey(kPciFpga, text("x")); }, typeError("String"));

  auto const noCollection = [](std::string const& attribute) {
    return refusedWith<Kel::OpNotSupportedException>("operation not supported: " + attribute +
                                                     " is no collection");
  };
  Interface const pin = wrap(card->fpgaCrcCriticalPinIs("pin", nullptr, ""));
  EXPECT_THAT([&] { interface->attributeIterator(386); }, noCollection("standbyDomain"));
  // The key is null as well, yet the error is about the attribute, so that is checked first.
  EXPECT_THAT([&] { interface->attributeIteratorKey(392, nullptr); }, noCollection("pinPowerGood"));
  // Ids depend on the class: 258 is `smbus` on a card and `gpioPin` here.
  EXPECT_THAT([&] { pin->attributeIterator(258); }, noCollection("gpioPin"));
}

TEST_F(Cursor, ThatIsEmptyExhaustedOrEndedStaysAtTheEnd) {
  auto empty = interface->attributeIterator(interface->attributeId("mdioBus"));
  auto exhausted = interface->attributeIteratorKey(kPciFpga, name(order.back()));
  ++exhausted;
  auto ended = interface->attributeIterator(kSmbus);
  interface->attributeIterator_iterDel(ended);
  // These members arrive once the cursors are at their end, one of them in the collection that was
  // empty. No cursor may come back to life for them.
  card->mdioBusIs("late");
  addMembers("late", 10);

  for (auto* const cursor : {&empty, &exhausted, &ended}) {
    ++*cursor;
    EXPECT_FALSE(*cursor);
    EXPECT_FALSE(cursor->object());
    EXPECT_FALSE(cursor->key());
    EXPECT_THAT(keysFrom(*cursor), IsEmpty());
    // For `ended` this is the second time, which has to be harmless.
    interface->attributeIterator_iterDel(*cursor);
  }
}

TEST_F(Cursor, AndItsCopiesMoveAndEndOnTheirOwn) {
  auto original = interface->attributeIterator(kPciFpga);
  ++original;
  auto copy = original;
  // Starts on the other collection, so the assignment has to replace that along with the position.
  auto assigned = interface->attributeIterator(kSmbus);
  assigned = original;
  ++copy;
  EXPECT_EQ(keysFrom(original), orderFrom(1));
  interface->attributeIterator_iterDel(original);

  EXPECT_EQ(keysFrom(copy), orderFrom(2));
  EXPECT_EQ(entityIn(assigned.object()), card->pciFpga(order[1]));
}

TEST_F(Cursor, GoesOnBehindAMemberThatWasDeletedUnderIt) {
  for (Kel::AttributeId const id : {kSmbus, kPciFpga}) {
    auto cursor = interface->attributeIteratorKey(id, name(order[2]));
    for (int const index : {2, 3}) {
      interface->attributeOp({id, Op::Delete}, name(order[index]), nullptr);
    }
    // The cursor still gives the member it stood on, though that is deleted. The step after it
    // passes over `order[3]`, which is deleted too, and lands on `order[4]`.
    EXPECT_EQ(entityIn(cursor.object())->name().str(), order[2]);
    ++cursor;
    EXPECT_EQ(keysFrom(cursor), orderFrom(4));

    for (cursor = interface->attributeIterator(id); cursor; ++cursor) {
      interface->attributeOp({id, Op::Delete}, cursor.key(), nullptr);
    }
    EXPECT_FALSE(interface->attributeIterator(id));
  }
}

TEST_F(Cursor, MeetsExactlyWhatFollowsItAfterTheCollectionHasGrown) {
  auto const cursor = interface->attributeIteratorKey(kPciFpga, name(order[5]));
  // So many new members may also change the order of the old ones, so the expected keys come from
  // a loop over the grown collection and not from `order`.
  addMembers("more", 200);

  Strings expected;
  for (auto const& entry : card->pciFpga()) {
    if (!expected.empty() || entry->name().str() == order[5]) {
      expected.push_back(entry->name().str());
    }
  }
  EXPECT_EQ(keysFrom(cursor), expected);
}

TEST_F(Cursor, GivesTheEntityThatAnEntryRefersToNow) {
  auto const cursor = interface->attributeIterator(kPciFpga);
  auto const namesake = Kel::makePtr<PciFpga>(order[0]);
  // Has the name of the member under the cursor, so it takes that one's place while the cursor
  // stands there.
  card->pciFpgaIs(namesake);
  EXPECT_EQ(entityIn(cursor.object()), namesake);
}

TEST_F(Cursor, KeepsItsCardAliveWhenTheInterfaceIsGivenAnother) {
  Kel::WeakPtr<Kel::Entity> const first(card.get());
  auto const cursor = interface->attributeIterator(kSmbus);
  interface->notifierIs(selvanePcieFabriccardFactory("second"));
  card = nullptr;
  interface = nullptr;

  // By now the test's own pointers to the first card are gone, and the cursor is what holds it.
  ASSERT_TRUE(first.get());
  EXPECT_EQ(keysFrom(cursor), order);
  // `interface` is null, so the way to the cursor's interface is `owner`. Ending the cursor must
  // release the card even though the variable is still in scope.
  cursor.owner()->attributeIterator_iterDel(cursor);
  EXPECT_FALSE(first.get());
}

}  // namespace
}  // namespace Testing
