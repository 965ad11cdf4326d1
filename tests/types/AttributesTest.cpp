// The attributes of each class: their names, numbers and defaults, and the plain mutators.
#include <support/Allocations.h>
#include <support/Pins.h>

#include <map>

#include "Recorder.h"

namespace Testing {
namespace {

using namespace Inventory;
using Kel::makePtr;
using testing::ElementsAre;
using testing::IsEmpty;

using Names = std::map<Kel::AttributeId, std::string>;

Names operator+(Names names, Names const& more) {
  // `insert` leaves an existing key alone, so for a number in both maps the left operand's name
  // stays.
  names.insert(more.begin(), more.end());
  return names;
}

// Asks for the name of every number from -1024 to 1023 and keeps those that have one. A number
// that should have no name therefore shows up as an extra entry, but one outside the range goes
// unnoticed.
Names namesOf(Kel::Entity const& entity) {
  Names names;
  for (Kel::AttributeId id = -1024; id < 1024; ++id) {
    if (auto const name = entity.attributeString(id); !name.empty()) names[id] = name.str();
  }
  return names;
}

TEST(Attributes, EachClassNamesItsOwnAndItsInheritedNumbersAndNoOthers) {
  Names const entity{{0, "fwkKey"},
                     {5, "zeroReferences"},
                     {6, "isNondestructing"},
                     {130, "name"},
                     {154, "kelHasAttrLogInterface"}};
  // The expectations are built up as the classes are: each adds its own numbers to those of its
  // base. A number means something only together with its class: 386 is "minAddr" on a supervisor
  // but "standbyDomain" on a slave card, and 258 is "smbus" on a card but "gpioPin" on an FPGA
  // pin.
  Names const base = entity + Names{{258, "smbus"}, {259, "mdioBus"}};
  // 391 can only be written, and has no name.
  Names slave = base + Names{{386, "standbyDomain"},      {387, "daughterDomain"},
                             {388, "mainPowerDomain"},    {389, "powerController"},
                             {390, "pointOfLoad"},        {405, "zcmPciHotpluggable"},
                             {406, "fpgaCrcCriticalPin"}, {407, "pciFpga"},
                             {408, "partialReconfig"}};
  // The pins fill the gap from 392 to 404 between "pointOfLoad" and "zcmPciHotpluggable".
  for (Pin const& pin : kPins) slave[pin.id] = pin.name;

  EXPECT_EQ(namesOf(FpgaPin("pin", nullptr, "")),
            (entity + Names{{258, "gpioPin"}, {259, "fpgaName"}}));
  EXPECT_EQ(namesOf(SelvaneCardBase("card")), base);
  EXPECT_EQ(namesOf(SelvaneSupervisor("card")), (base + Names{{386, "minAddr"}, {387, "maxAddr"}}));
  EXPECT_EQ(namesOf(SelvaneSlaveCard("card")), slave);
  EXPECT_EQ(namesOf(SelvanePcieLinecard("card")),
            (slave + Names{{514, "minAddr"}, {515, "maxAddr"}}));
  EXPECT_EQ(namesOf(SelvanePcieFabriccard("card")),
            (slave + Names{{514, "ecbFanOnPinId"},
                           {515, "maxFanTrayMissingAllowed"},
                           {516, "maxFanFailuresAllowed"}}));
}

// Takes the pointer by reference, because a copy would itself hold the entity and raise the
// expected reference count from 1 to 2.
template <class Entity>
void expectUnattached(Kel::Ptr<Entity> const& entity) {
  SCOPED_TRACE(Entity::_fwkType()->name());
  EXPECT_EQ(entity->name(), "new");
  EXPECT_EQ(entity->fwkType(), Entity::_fwkType());
  EXPECT_EQ(entity->referenceCount(), 1U);
  EXPECT_FALSE(entity->parent());
  EXPECT_TRUE(entity->notifiees().empty());
  EXPECT_TRUE(entity->kelHasAttrLogInterface());
}

TEST(Attributes, ANewEntityIsUnattachedAndHeldOnlyByItsMaker) {
  expectUnattached(selvaneCardBaseFactory("new"));
  expectUnattached(selvaneSupervisorFactory("new"));
  expectUnattached(selvanePcieLinecardFactory("new"));
  expectUnattached(selvanePcieFabriccardFactory("new"));
  expectUnattached(makePtr<SelvaneSlaveCard>("new"));
  expectUnattached(makePtr<FpgaPin>("new", nullptr, "fpga"));
}

// Sets an attribute to its default and then twice to `other`, which must be one change. The reactor
// throws, so that the attribute's number shows too.
template <class Recorder, class Entity, class Get, class Set, class Value>
void expectOneChange(Entity& entity, std::string const& name, Kel::AttributeId id, Get get, Set set,
                     Value const& initial, Value const& other) {
  SCOPED_TRACE(name);
  Journal journal;
  Recorder recorder(journal);
  recorder.watch(&entity);
  // Runs inside the callback, so it shows that the getter already returns the new value when
  // reactors hear of the change.
  recorder.reaction = [&] {
    EXPECT_EQ((entity.*get)(), other);
    fail();
  };

  // The default is checked before anything is set. Setting it again must leave the journal empty,
  // so a setter that reports without comparing is caught here.
  EXPECT_EQ((entity.*get)(), initial);
  (entity.*set)(initial);
  EXPECT_THAT(journal.take(), IsEmpty());
  (entity.*set)(other);
  (entity.*set)(other);
  // One callback and one report, although `other` was set twice. For the supervisor's `minAddr`
  // the lines are "minAddr" and "threw 386".
  EXPECT_THAT(journal.take(), ElementsAre(name, "threw " + std::to_string(id)));
}

TEST(Attributes, EachValueHasItsOwnDefaultFieldCallbackAndNumber) {
  // `low` differs from `zero` only in the last octet and `high` only in the first, so a comparison
  // that skips either end of the address would miss one of the changes.
  Zorvik::EthAddr const zero(0, 0, 0, 0, 0, 0);
  Zorvik::EthAddr const low(0, 0, 0, 0, 0, 1);
  Zorvik::EthAddr const high(2, 0, 0, 0, 0, 0);

  using Supervisor = SelvaneSupervisor;
  Supervisor supervisor("supervisor");
  expectOneChange<SupervisorRecorder>(supervisor, "minAddr", 386, &Supervisor::minAddr,
                                      &Supervisor::minAddrIs, zero, low);
  expectOneChange<SupervisorRecorder>(supervisor, "maxAddr", 387, &Supervisor::maxAddr,
                                      &Supervisor::maxAddrIs, zero, high);

  using Line = SelvanePcieLinecard;
  Line line("line");
  expectOneChange<LinecardRecorder>(line, "minAddr", 514, &Line::minAddr, &Line::minAddrIs, zero,
                                    low);
  expectOneChange<LinecardRecorder>(line, "maxAddr", 515, &Line::maxAddr, &Line::maxAddrIs, zero,
                                    high);
  expectOneChange<LinecardRecorder>(line, "zcmPciHotpluggable", 405, &Line::zcmPciHotpluggable,
                                    &Line::zcmPciHotpluggableIs, false, true);
  expectOneChange<LinecardRecorder>(line, "isNondestructing", 6, &Line::isNondestructing,
                                    &Line::isNondestructingIs, false, true);

  using Fabric = SelvanePcieFabriccard;
  Fabric fabric("fabric");
  expectOneChange<FabriccardRecorder>(fabric, "ecbFanOnPinId", 514, &Fabric::ecbFanOnPinId,
                                      &Fabric::ecbFanOnPinIdIs, 0, 255);
  expectOneChange<FabriccardRecorder>(fabric, "maxFanTrayMissingAllowed", 515,
                                      &Fabric::maxFanTrayMissingAllowed,
                                      &Fabric::maxFanTrayMissingAllowedIs, 0, 7);
  // The default here is 1 and not 0, so 0 serves as the other value.
  expectOneChange<FabriccardRecorder>(fabric, "maxFanFailuresAllowed", 516,
                                      &Fabric::maxFanFailuresAllowed,
                                      &Fabric::maxFanFailuresAllowedIs, 1, 0);

  FpgaPin pin("pin", nullptr, "fpga");
  expectOneChange<FpgaPinRecorder>(pin, "isNondestructing", 6, &FpgaPin::isNondestructing,
                                   &FpgaPin::isNondestructingIs, false, true);
}

TEST(Attributes, EachPinHasItsOwnFieldCallbackAndNumber) {
  // One card serves all the pins, and each pin stays set after its turn. If two pins shared a
  // field, the later one would not start out null and its check of the default would fail.
  SelvaneSlaveCard card("card");
  for (Pin const& pin : kPins) {
    expectOneChange<SlaveRecorder<>>(card, pin.name, pin.id, pin.get, pin.set, Kel::Ptr<GpioPin>(),
                                     makePtr<GpioPin>(pin.name));
  }
}

using Pins = WatchedCard;

// Pins are compared by identity and not by name, so replacing `first` by `second` is a change.
TEST_F(Pins, AnotherPinOfTheSameNameIsAChangeAndSoIsNull) {
  auto const first = makePtr<GpioPin>("pin");
  auto const second = makePtr<GpioPin>("pin");
  card->pinDpmAlertIs(first);
  card->pinDpmAlertIs(second);
  EXPECT_EQ(card->pinDpmAlert(), second);
  // Only the local pointer is left, so the card let go of the pin it replaced. The new pin has no
  // parent, as the card refers to it without becoming its parent.
  EXPECT_EQ(first->referenceCount(), 1U);
  EXPECT_FALSE(second->parent());

  card->pinDpmAlertIs(nullptr);
  EXPECT_FALSE(card->pinDpmAlert());
  EXPECT_THAT(journal.take(), ElementsAre("pinDpmAlert", "pinDpmAlert", "pinDpmAlert"));
}

TEST(Attributes, UnwatchedChangesAndWalksAllocateNothing) {
  SelvanePcieFabriccard card("card");
  // The pin, the name and the bus are made before the count is read, since making them may
  // allocate.
  auto const pin = makePtr<GpioPin>("pin");
  Kel::Name const name("bus");
  card.smbusIs(name);

  std::size_t const before = allocations().total;
  card.maxFanFailuresAllowedIs(3);
  card.pinPowerGoodIs(pin);
  // The bus exists already, so this finds it and makes nothing new.
  card.smbusIs(name);
  // Deletes the member under the iterator and then advances it, which must work without a copy of
  // the collection. `total` never goes down, so even memory that was freed again at once would
  // show in the check below.
  for (auto bus = card.smbusIterator(); bus; ++bus) card.smbusDel(bus);
  EXPECT_EQ(allocations().total, before);
  EXPECT_TRUE(card.smbus().empty());
}

}  // namespace
}  // namespace Testing
