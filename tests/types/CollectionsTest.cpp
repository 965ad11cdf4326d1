// The seven collections, their entries and their iterators.
#include <selvane/types/Mutators.h>

#include <algorithm>

#include "CollectionRows.h"
#include "Recorder.h"

namespace Testing {
namespace {

using namespace Inventory;
using Kel::makePtr;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::StrEq;
using testing::ThrowsMessage;

std::vector<Kel::Name> namesInWalkOrder(int count) {
  std::vector<Kel::Name> names;
  for (int i = 0; i < count; ++i) names.emplace_back("member" + std::to_string(i));
  std::sort(names.begin(), names.end(),
            [](auto const& a, auto const& b) { return Kel::rhash(a) < Kel::rhash(b); });
  return names;
}

template <class Row>
class Collections : public WatchedCard {
 protected:
  using Member = typename Row::Member;

  static Kel::Ptr<Member> addTo(Card& owner, Kel::Name const& key) {
    if constexpr (Row::kOwned) {
      return Row::is(owner, key);
    } else {
      auto member = makePtr<Member>(key);
      (owner.*Row::is)(member);
      return member;
    }
  }
  Kel::Ptr<Member> add(Kel::Name const& key) { return addTo(*card, key); }
  Kel::Ptr<Member> find(Kel::Name const& key) { return Row::find(*card, key); }
  auto const& all() { return Row::all(*card); }
  auto iterator() { return (*card.*Row::iterator)(); }
  static std::string heard(Kel::Name const& key) {
    return std::string(Row::kName) + " " + key.str();
  }

  template <class Iterator>
  std::vector<Kel::Name> walk(Iterator position) {
    std::vector<Kel::Name> keys;
    for (; position; position.advance()) {
      EXPECT_EQ(position.ptr(), find(position.key()));
      EXPECT_EQ(*position, position.ptr());
      keys.push_back(position->name());
    }
    EXPECT_FALSE(position.ptr());
    return keys;
  }
};

using AllRows = testing::Types<SmbusRow, MdioBusRow, FpgaCrcCriticalPinRow, PowerControllerRow,
                               PointOfLoadRow, PciFpgaRow, PartialReconfigRow>;
TYPED_TEST_SUITE(Collections, AllRows);

TYPED_TEST(Collections, AddingAndDeletingAreStoredAndThenHeardWithTheKey) {
  std::vector<bool> present;
  this->recorder.reaction = [&] { present.push_back(static_cast<bool>(this->find("a"))); };
  auto const member = this->add("a");
  EXPECT_EQ(this->find("a"), member);
  EXPECT_FALSE(TypeParam::del(*this->card, Kel::Name("absent")));
  EXPECT_EQ(TypeParam::del(*this->card, Kel::Name("a")), member);

  EXPECT_THAT(this->journal.take(), ElementsAre(this->heard("a"), this->heard("a")));
  EXPECT_THAT(present, ElementsAre(true, false));
  EXPECT_EQ(this->all().version(), 2U);
  EXPECT_EQ(member->referenceCount(), 1U);
  EXPECT_FALSE(member->parent());

  (*this->card.*TypeParam::notify)("b");
  EXPECT_THAT(this->journal.take(), ElementsAre(this->heard("b")));
}

TYPED_TEST(Collections, IteratorsGiveTheMembersInTheOrderOfTheirHashes) {
  using IteratorConst = typename TypeParam::IteratorConst;
  auto const names = namesInWalkOrder(6);
  for (int const i : {4, 0, 5, 2, 1, 3}) this->add(names[i]);

  EXPECT_EQ(this->walk(this->iterator()), names);
  EXPECT_EQ(this->walk(IteratorConst(this->all())), names);
  EXPECT_THAT(this->walk(IteratorConst(this->all(), names[4])), ElementsAre(names[4], names[5]));
}

TYPED_TEST(Collections, AnIteratorDeletesOnlyAMemberThatIsInThisCollection) {
  auto const names = namesInWalkOrder(2);
  auto const first = this->add(names[0]);
  this->add(names[1]);
  Card other("other");
  auto const namesake = this->addTo(other, names[0]);
  this->journal.take();

  auto foreign = (other.*TypeParam::iterator)();
  EXPECT_FALSE(TypeParam::del(*this->card, foreign));
  EXPECT_EQ(namesake->parent(), TypeParam::kOwned ? &other : nullptr);

  auto position = this->iterator();
  EXPECT_EQ(TypeParam::del(*this->card, position), first);
  EXPECT_EQ(position.ptr(), first);
  EXPECT_FALSE(TypeParam::del(*this->card, position));
  position.advance();
  EXPECT_EQ(position.key(), names[1]);
  position.advance();
  EXPECT_FALSE(TypeParam::del(*this->card, position));
  EXPECT_THAT(this->journal.take(), ElementsAre(this->heard(names[0])));
  EXPECT_EQ(this->all().size(), 1U);
}

TYPED_TEST(Collections, DeletingAllGoesInWalkOrderThoughAReactorThrows) {
  Lines expected;
  for (Kel::Name const& name : namesInWalkOrder(5)) {
    this->add(name);
    expected.push_back(this->heard(name));
    expected.push_back("threw " + std::to_string(TypeParam::kId));
  }
  this->journal.take();
  this->recorder.reaction = fail;
  (*this->card.*TypeParam::delAll)();
  EXPECT_EQ(this->journal.take(), expected);
  EXPECT_TRUE(this->all().empty());
}

template <class Row>
using OwnedCollections = Collections<Row>;
using OwnedRows = testing::Types<SmbusRow, MdioBusRow, FpgaCrcCriticalPinRow>;
TYPED_TEST_SUITE(OwnedCollections, OwnedRows);

TYPED_TEST(OwnedCollections, AMemberIsCreatedSilentlyAsTheCardsChildAndThenFound) {
  auto const member = TypeParam::create(*this->card, "a");
  EXPECT_EQ(member->parent(), this->card);
  EXPECT_EQ(member->parentAttrId(), TypeParam::kId);
  EXPECT_THROW(TypeParam::create(*this->card, "a"), Kel::NameInUseException);
  EXPECT_EQ(TypeParam::is(*this->card, "a"), member);
  EXPECT_EQ(this->all().version(), 1U);
  EXPECT_THAT(this->journal.take(), IsEmpty());
}

template <class Row>
using ReferenceCollections = Collections<Row>;
using ReferenceRows =
    testing::Types<PowerControllerRow, PointOfLoadRow, PciFpgaRow, PartialReconfigRow>;
TYPED_TEST_SUITE(ReferenceCollections, ReferenceRows);

TYPED_TEST(ReferenceCollections, AnEntryIsCreatedSilentlyAndOutlivesItsPlace) {
  using Member = typename TypeParam::Member;
  Card& owner = *this->card;
  auto const dir = makePtr<Kel::Dir>("dir");
  auto const member = makePtr<Member>("a");
  dir->entryIs(member);

  auto const entry = (owner.*TypeParam::create)(member);
  EXPECT_THROW((owner.*TypeParam::create)(makePtr<Member>("a")), Kel::NameInUseException);
  EXPECT_THROW((owner.*TypeParam::create)(nullptr), Kel::RangeException);
  (owner.*TypeParam::is)(member);
  EXPECT_EQ(this->all().version(), 1U);
  EXPECT_THAT(this->journal.take(), IsEmpty());
  EXPECT_EQ((owner.*TypeParam::entry)("a"), entry);
  EXPECT_EQ((owner.*TypeParam::entryIterator)().ptr(), entry);

  TypeParam::del(owner, Kel::Name("a"));
  EXPECT_FALSE((owner.*TypeParam::entry)("a"));
  EXPECT_EQ(entry->value(), member);
  EXPECT_EQ(member->parent(), dir);
}

TYPED_TEST(ReferenceCollections, ANamesakeTakesOverTheEntry) {
  auto const first = this->add("a");
  auto const entry = (*this->card.*TypeParam::entry)("a");
  auto const second = this->add("a");
  EXPECT_EQ(entry->value(), second);
  EXPECT_EQ(this->all().version(), 1U);
  EXPECT_EQ(first->referenceCount(), 1U);
  EXPECT_THAT(this->journal.take(), ElementsAre(this->heard("a"), this->heard("a")));
}

TYPED_TEST(ReferenceCollections, NullIsRefusedWithATextThatEndsInAQuote) {
  std::string const name = TypeParam::kName;
  EXPECT_THAT(
      [&] { (*this->card.*TypeParam::is)(nullptr); },
      ThrowsMessage<Kel::RangeException>(
          StrEq("null _" + name + " parameter to mutator for Inventory::SelvaneSlaveCard::" + name +
                " not allowed\"")));
  EXPECT_TRUE(this->all().empty());
}

using CardCollections = WatchedCard;

TEST_F(CardCollections, AnFpgaPinIsNotMadeAgainFromOtherArguments) {
  auto const gpio = makePtr<GpioPin>("gpio");
  auto const pin = card->fpgaCrcCriticalPinIs("crc", gpio, "fpga0");
  EXPECT_EQ(pin->gpioPin(), gpio);
  EXPECT_EQ(pin->fpgaName(), "fpga0");

  auto const expectRefusal = [&](Kel::Ptr<GpioPin> const& gpioPin, std::string const& difference) {
    EXPECT_THAT([&] { card->fpgaCrcCriticalPinIs("crc", gpioPin, "fpga1"); },
                ThrowsMessage<Kel::NameInUseException>(
                    StrEq("Reinstantiating the entity with name crc where constructor parameter "
                          "attribute " +
                          difference + " not allowed")));
  };
  expectRefusal(nullptr, "_gpioPin has a different value of (null) than the current value of gpio");
  expectRefusal(makePtr<GpioPin>("gpio"),
                "_gpioPin has a different value of gpio than the current value of gpio");
  expectRefusal(gpio, "_fpgaName has a different value of fpga1 than the current value of fpga0");
  EXPECT_EQ(card->fpgaCrcCriticalPinIs("crc", gpio, "fpga0"), pin);
  EXPECT_THAT(journal.take(), ElementsAre("fpgaCrcCriticalPin crc"));
}

// A refusal shows an argument of any type that a member may be made with, as one would write it: a
// small number as digits, and not as the character of its code.
TEST(ArgumentsInARefusal, AreShownAsTheyAreWritten) {
  EXPECT_EQ(strepOf(static_cast<unsigned char>(7)).str(), "7");
  EXPECT_EQ(strepOf(4'000'000'000U).str(), "4000000000");
  EXPECT_EQ(strepOf(true).str(), "true");
  EXPECT_EQ(strepOf(Kel::String8("fpga0")).str(), "fpga0");
  EXPECT_EQ(strepOf(Kel::Ptr<GpioPin>()).str(), "(null)");
}

TEST_F(CardCollections, DeletingAllMeetsWhatAReactorAddsAheadButNotWhatItAddsBehind) {
  auto const names = namesInWalkOrder(5);
  for (int const i : {1, 2, 3}) card->newSmbus(names[i]);
  recorder.reaction = [&] {
    if (!card->smbus(names[2])) return;
    card->smbusDel(names[2]);
    card->newSmbus(names[0]);
    card->newSmbus(names[4]);
  };
  card->smbusDelAll();

  auto const heard = [&](int i) { return "smbus " + names[i].str(); };
  EXPECT_THAT(journal.take(), ElementsAre(heard(1), heard(2), heard(3), heard(4)));
  EXPECT_EQ(card->smbus().size(), 1U);
  EXPECT_TRUE(card->smbus(names[0]));
}

TEST(DerivedCards, OperationsReachEachOtherThroughTheirOverrides) {
  struct Derived : Card {
    using Card::Card;
    using Card::powerControllerDel;

    void powerControllerIs(Kel::Ptr<PowerController> const& value) override {
      calls.add("is");
      Card::powerControllerIs(value);
    }
    Kel::Ptr<PowerController> powerControllerDel(PowerControllerIterator& iterator) override {
      calls.add("del");
      return Card::powerControllerDel(iterator);
    }
    void powerControllerNotify(Kel::Name key) override { calls.add("notify " + key.str()); }
    void smbusNotify(Kel::Name key) override { calls.add("notify " + key.str()); }

    Journal calls;
  } card("card");

  card.invPowerControllerIs(makePtr<PowerController>("a"));
  card.powerControllerDelAll();
  card.smbusIs("b");
  EXPECT_THAT(card.calls.take(), ElementsAre("is", "notify a", "del", "notify a", "notify b"));
}

}  // namespace
}  // namespace Testing
