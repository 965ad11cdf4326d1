// What the operations refuse, and in which order. DlopenTest.cpp has what they accept.
#include "ByName.h"

#include <support/Difference.h>

namespace Testing {
namespace {

using namespace Inventory;
using Refusal = testing::Matcher<std::function<void()> const&>;

// These helpers pin the exception type as well as its text, so a row in the tables below also
// tells which check came first.
auto constError() {
  return refusedWith<Kel::ConstException>("const error: attempting to modify a const instance");
}
auto badIndex(std::string const& attribute) {
  return refusedWith<Kel::BadIndexException>("bad index: " + attribute + " takes no key here");
}
// Code 3 on minAddr, for example, gives "operation not supported: code 3 on minAddr".
auto unsupported(std::string const& attribute, int code) {
  return refusedWith<Kel::OpNotSupportedException>("operation not supported: code " +
                                                   std::to_string(code) + " on " + attribute);
}
// Matches a part of the message, unlike the helpers around it. The name is that of the parameter,
// which can differ from the attribute: invPowerController reports powerController.
auto nullMember(std::string const& attribute) {
  return testing::ThrowsMessage<Kel::RangeException>(
      testing::HasSubstr("null _" + attribute + " parameter"));
}
// The argument may carry more than a name, such as "minAddr of SelvaneSlaveCard".
auto unknown(std::string const& attribute) {
  return refusedWith<Kel::UnknownAttributeException>("unknown attribute: " + attribute);
}

// One row of a refusal table: the arguments of a single operation and the error expected from it.
// The code is a plain int so that a row can hold numbers without a named operation, such as -1 or
// 256.
struct Request {
  char const* attribute;
  int code;
  Key key;
  Interface value;
  Refusal refusal;
};

// Has to build the same content each time, because it makes both the card under test and the one
// that it is compared with. The entries named "old" give a wrongly accepted deletion something to
// remove, and a wrongly accepted value something to change.
Kel::Ptr<SelvanePcieLinecard> populatedCard() {
  auto const card = selvanePcieLinecardFactory("card");
  card->smbusIs("old");
  card->standbyDomainIs("old", nullptr);
  card->powerControllerIs(Kel::makePtr<PowerController>("old"));
  card->pinTempAlertIs(Kel::makePtr<GpioPin>("old"));
  card->zcmPciHotpluggableIs(true);
  card->fpgaCrcCriticalPinIs("old", nullptr, "fpga0");
  card->pciFpgaIs(Kel::makePtr<PciFpga>("old"));
  card->minAddrIs({2, 0, 0, 0, 0, 1});
  return card;
}

class Operations : public testing::Test {
 protected:
  // Runs each row on `target` and then checks that the refusal had no effect: the fixture's card
  // still equals a newly built one and its listener heard nothing. The target should therefore
  // lead to the fixture's card, or these two checks say nothing about it.
  void expectRefusals(Interface const& target, std::vector<Request> const& requests) {
    for (Request const& request : requests) {
      // The distance from the start of the vector gives the row number, so a failure can be found
      // in the table.
      SCOPED_TRACE(testing::Message() << "row " << &request - requests.data() << ": code "
                                      << request.code << " on " << request.attribute);
      std::function<void()> const attempt = [&] {
        ask(target, request.attribute, Op::OpId{request.code}, request.key, request.value);
      };
      EXPECT_THAT(attempt, request.refusal);
      EXPECT_EQ(difference(*card, *populatedCard()), "");
      EXPECT_THAT(listener->heard(), IsEmpty());
    }
  }

  Kel::Ptr<SelvanePcieLinecard> const card = populatedCard();
  Interface const interface = wrap(card);
  Kel::Ptr<Listener> const listener = listenTo(interface);

  // Shared arguments: `none` is null, `old` names entries that the card has, and `fresh` names one
  // that it lacks.
  Interface const none = nullptr;
  Interface const old = name("old");
  Interface const fresh = name("new");
  Interface const flag = genericValue(false);
  Interface const gpioPin = create("GpioPin", "new");
  Interface const controller = create("PowerController", "new");
};

TEST_F(Operations, AValueOrAReferenceChecksTheKeyThenTheCodeThenTheValue) {
  // Contains on minAddr shows the order: with a key it is a bad index, without one it is
  // unsupported code 3. Set with a key but no value also reports the key. The rows for
  // zcmPciHotpluggable show that numbers are not converted to bool, not even a zero.
  expectRefusals(
      interface,
      {
          {"minAddr", Op::Get, old, none, badIndex("minAddr")},
          {"minAddr", Op::Contains, old, none, badIndex("minAddr")},
          {"minAddr", Op::Set, old, none, badIndex("minAddr")},
          {"minAddr", Op::Contains, none, none, unsupported("minAddr", 3)},
          {"minAddr", Op::Delete, none, none, unsupported("minAddr", 129)},
          {"minAddr", -1, none, none, unsupported("minAddr", -1)},
          {"minAddr", Op::Set, none, none, typeError("minAddr")},
          {"minAddr", Op::Set, none, flag, typeError("bool")},
          {"zcmPciHotpluggable", Op::Set, none, none, typeError("zcmPciHotpluggable")},
          {"zcmPciHotpluggable", Op::Set, none, genericValue(0U), typeError("unsigned int")},
          {"zcmPciHotpluggable", Op::Set, none, genericValue<unsigned short>(0),
           typeError("unsigned short")},
          {"zcmPciHotpluggable", Op::Set, none, genericValue(0LL), typeError("long long")},
          {"pinTempAlert", Op::Get, old, none, badIndex("pinTempAlert")},
          {"pinTempAlert", Op::Count, old, none, badIndex("pinTempAlert")},
          {"pinTempAlert", Op::Set, old, gpioPin, badIndex("pinTempAlert")},
          {"pinTempAlert", Op::Count, none, none, unsupported("pinTempAlert", 1)},
          {"pinTempAlert", Op::Delete, none, none, unsupported("pinTempAlert", 129)},
          {"pinTempAlert", Op::Set, none, controller, typeError("PowerController")},
          {"pinTempAlert", Op::Set, none, interface, typeError("SelvanePcieLinecard")},
      });
}

TEST_F(Operations, InvPowerControllerIsWriteOnly) {
  char const* const attribute = "invPowerController";
  // Reading without a key fails on code 0, while a null value passes the type check and is refused
  // by the null check on the member.
  expectRefusals(interface, {
                                {attribute, Op::Get, old, none, badIndex(attribute)},
                                {attribute, Op::Get, none, none, unsupported(attribute, 0)},
                                {attribute, Op::Set, none, gpioPin, typeError("GpioPin")},
                                {attribute, Op::Set, none, none, nullMember("powerController")},
                            });
}

TEST_F(Operations, TheArgumentsOfAnFpgaPinAreReadOnly) {
  Interface const pin = get(interface, "fpgaCrcCriticalPin", old);
  // The card was populated with a null GpioPin for this entry, and reading it gives a null
  // interface rather than an error.
  EXPECT_FALSE(get(pin, "gpioPin"));
  // A key is reported first here too. Without one, Set fails as code 128 although the values have
  // fitting types, so the refusal is about writing and not about the value.
  expectRefusals(pin, {
                          {"gpioPin", Op::Set, old, gpioPin, badIndex("gpioPin")},
                          {"gpioPin", Op::Set, none, gpioPin, unsupported("gpioPin", 128)},
                          {"fpgaName", Op::Get, old, none, badIndex("fpgaName")},
                          {"fpgaName", Op::Set, none, text("new"), unsupported("fpgaName", 128)},
                          {"name", Op::Set, none, fresh, unsupported("name", 128)},
                      });
}

TEST_F(Operations, ACollectionChecksTheCodeThenTheKeyThenTheValue) {
  for (char const* const attribute : {"smbus", "fpgaCrcCriticalPin", "pciFpga"}) {
    // The code comes first, so 4 is refused even with a valid key. 256 must not be cut to eight
    // bits, where it would turn into 0, the code of Get. A name passed as the value does not stand
    // in for a missing key, and a String is not a name. Set takes no key, which is reported before
    // the missing value.
    expectRefusals(interface, {
                                  {attribute, 4, old, none, unsupported(attribute, 4)},
                                  {attribute, 130, none, none, unsupported(attribute, 130)},
                                  {attribute, 256, old, none, unsupported(attribute, 256)},
                                  {attribute, Op::Get, none, old, typeError("name")},
                                  {attribute, Op::Contains, none, old, typeError("name")},
                                  {attribute, Op::Delete, none, old, typeError("name")},
                                  {attribute, Op::Delete, text("old"), none, typeError("String")},
                                  {attribute, Op::Set, fresh, none, badIndex(attribute)},
                              });
  }
  // An interface of the right type but without an entity counts as null, so it is refused just
  // like `none`, whereas a GpioPin fails on its type.
  Interface const noFpga = type("PciFpga")->genericIfForObject(nullptr, false);
  expectRefusals(interface, {
                                {"pciFpga", Op::Set, none, none, nullMember("pciFpga")},
                                {"pciFpga", Op::Set, none, noFpga, nullMember("pciFpga")},
                                {"pciFpga", Op::Set, none, gpioPin, typeError("GpioPin")},
                            });
}

TEST_F(Operations, AnOwnedSingletonChecksTheKeyThenTheCode) {
  char const* const attribute = "standbyDomain";
  // Count fails either way, but for different reasons: with a key it is a bad index, without one
  // it is unsupported code 1.
  expectRefusals(interface, {
                                {attribute, Op::Delete, old, none, badIndex(attribute)},
                                {attribute, Op::Count, old, none, badIndex(attribute)},
                                {attribute, Op::Count, none, none, unsupported(attribute, 1)},
                            });
}

TEST_F(Operations, AnArgumentListIsReadFromTheFrontBeforeAnythingIsCreated) {
  auto const make = [](char const* attribute, std::vector<Interface> list, Refusal refusal) {
    // The key stays null because Set on these attributes takes its name from the list.
    return Request{attribute, Op::Set, nullptr, genericList(std::move(list)), std::move(refusal)};
  };
  char const* const domain = "standbyDomain";
  char const* const pins = "fpgaCrcCriticalPin";
  for (char const* const attribute : {"smbus", domain, pins}) {
    // Four nulls are too many for each of the three attributes, yet the error is about the name,
    // since the first element is read before the length is judged.
    expectRefusals(interface,
                   {
                       {attribute, Op::Set, none, none, typeError("Kel::GenericIf::List_")},
                       {attribute, Op::Set, none, fresh, typeError("Kel::GenericIf::List_")},
                       make(attribute, {}, typeError("name")),
                       make(attribute, {none, none, none, none}, typeError("name")),
                       make(attribute, {flag, none, none, none}, typeError("bool")),
                   });
  }
  // The error is that of the first element that does not fit. {fresh, gpioPin, none} fails on the
  // pin in second place and not on its length, while {fresh, none, none} gets past the null
  // directory and is then too long. A null is allowed for parentDir and gpioPin but not for
  // fpgaName. The last row reads without error and fails on creation, because "old" is already
  // taken.
  expectRefusals(
      interface,
      {
          make("smbus", {fresh, none}, tooManyArguments("smbus")),
          make(domain, {fresh}, typeError("parentDir")),
          make(domain, {fresh, gpioPin, none}, typeError("GpioPin")),
          make(domain, {fresh, none, none}, tooManyArguments(domain)),
          make(pins, {fresh}, typeError("gpioPin")),
          make(pins, {fresh, controller}, typeError("PowerController")),
          make(pins, {fresh, gpioPin}, typeError("fpgaName")),
          make(pins, {fresh, gpioPin, none, none}, typeError("fpgaName")),
          make(pins, {fresh, gpioPin, fresh}, typeError("Name")),
          make(pins, {fresh, gpioPin, text("fpga0"), none}, tooManyArguments(pins)),
          make(pins, {old, none, text("fpga1")}, testing::Throws<Kel::NameInUseException>()),
      });
}

TEST_F(Operations, AConstInterfaceRefusesEveryModifyingCodeBeforeAllElse) {
  Interface const constant = wrap(card, true);
  // Each row up to code 255 has a further fault, such as an unwanted key or a missing value, or
  // would otherwise be allowed, and still gives the const error. Codes 127 and 256 lie just
  // outside the modifying range, which includes 128 and 255, and are merely unsupported.
  expectRefusals(constant, {
                               {"minAddr", Op::Set, old, none, constError()},
                               {"pinTempAlert", Op::Set, none, none, constError()},
                               {"standbyDomain", Op::Delete, none, none, constError()},
                               {"smbus", Op::Delete, none, none, constError()},
                               {"isNondestructing", Op::Set, none, flag, constError()},
                               {"pciFpga", 255, none, none, constError()},
                               {"pciFpga", 127, none, none, unsupported("pciFpga", 127)},
                               {"pciFpga", 256, none, none, unsupported("pciFpga", 256)},
                           });
  // Even an unknown attribute number is not looked at before the const check.
  EXPECT_THAT([&] { constant->attributeOp({999, Op::Set}, none, none); }, constError());
}

TEST_F(Operations, WhatAnInterfaceHandsOutIsAsConstAsItself) {
  // populatedCard() sets no daughter domain, and the list below reads the parentDir of one.
  card->daughterDomainIs("domain", Kel::Dir::root().get());
  for (bool const isConst : {false, true}) {
    Interface const source = wrap(card, isConst);
    auto const watcher = listenTo(source);
    // Announces an existing entry so that the watcher receives a key, which is checked as
    // `lastKey` with the rest.
    card->smbusNotify("old");
    std::vector<Key> const results{get(source, "minAddr"),
                                   get(source, "isNondestructing"),
                                   get(source, "pinTempAlert"),
                                   get(source, "standbyDomain"),
                                   get(get(source, "daughterDomain"), "parentDir"),
                                   get(source, "smbus", old),
                                   get(source, "pciFpga", old),
                                   get(get(source, "fpgaCrcCriticalPin", old), "fpgaName"),
                                   ask(source, "smbus", Op::Count),
                                   source->attributeIterator(source->attributeId("smbus")).object(),
                                   source->genericIfClone(),
                                   watcher->lastKey};
    // Both directions count: a const source must not hand out anything modifiable, and a
    // modifiable source must not hand out anything const. The index in the message tells which
    // result differs.
    for (Key const& result : results) {
      EXPECT_EQ(Kel::validPtr(result)->isConst(), isConst) << &result - results.data();
    }
  }
}

TEST_F(Operations, NamesAndNumbersAreThoseOfTheInterfacesTypeAndNotTheEntitys) {
  // The entity is a linecard and does have minAddr, but the interface is made for the slave card's
  // level and must not know it.
  Interface const slave = type("SelvaneSlaveCard")->genericIfForObject(card.get(), false);
  EXPECT_THAT([&] { slave->attributeId("minAddr"); }, unknown("minAddr of SelvaneSlaveCard"));
  EXPECT_THAT([&] { slave->attributeId(""); }, unknown(" of SelvaneSlaveCard"));
  // 513 ends the slave card's level, whose new attributes take the numbers below it first.
  for (Kel::AttributeId const id : {514, 385, 513, -258}) {
    auto const refusal = unknown("number " + std::to_string(id) + " of SelvaneSlaveCard");
    EXPECT_THAT([&] { slave->attributeOp({id, Op::Get}, none, none); }, refusal);
    EXPECT_THAT([&] { slave->attributeIterator(id); }, refusal);
  }

  auto const watcher = listenTo(slave);
  card->minAddrIs({});
  // A change to an attribute above the interface's own level is not passed on to its clients.
  EXPECT_THAT(watcher->heard(), IsEmpty());
}

TEST_F(Operations, CountAndVersionAreTheCollectionsAndIgnoreTheirArguments) {
  card->smbusIs("second");
  card->smbusIs("third");
  card->smbusDel("old");
  // Three names went in and one came out, so two remain. If the version were 2 as well, mixing up
  // Count and Version would go unnoticed.
  ASSERT_NE(card->smbus().version(), 2U);
  // A bool is neither a key nor a value for smbus, so passing it twice shows that both arguments
  // are ignored.
  EXPECT_EQ(as<unsigned>(ask(interface, "smbus", Op::Count, flag, flag)), 2U);
  EXPECT_EQ(as<unsigned>(ask(interface, "smbus", Op::Version, flag, flag)),
            card->smbus().version());
}

TEST_F(Operations, ANamesakeOrAnotherDirectoryReplacesWhatWasThere) {
  Interface const namesake = create("PciFpga", "old");
  set(interface, "pciFpga", namesake);
  // The name alone would not tell the two apart, so the check compares the entities themselves.
  EXPECT_EQ(card->pciFpga("old"), entityIn(namesake));

  auto const dir = Kel::makePtr<Kel::Dir>("dir");
  auto const first = card->standbyDomain();
  // The name is the same as before, but the other directory is enough to have a new domain made in
  // place of the old one.
  Interface const second = set(interface, "standbyDomain", genericList({old, wrap(dir)}));
  EXPECT_EQ(card->standbyDomain(), entityIn(second));
  EXPECT_EQ(card->standbyDomain()->parentDir(), dir);
  // `first` keeps the replaced domain alive, so that its detachment from the card can be seen.
  EXPECT_FALSE(first->parent());
  // Each replacement is announced once, not as a removal followed by an addition.
  EXPECT_THAT(listener->heard(), ElementsAre("407[old]", "386"));
}

TEST_F(Operations, ReachTheOverridesOfADerivedCard) {
  struct Card : SelvaneSlaveCard {
    using SelvaneSlaveCard::SelvaneSlaveCard;
    // Ignores the name it is given, so finding "mine" on the card proves that the generic
    // operation went through the virtual method.
    Kel::Ptr<Smbus::Bus> smbusIs(Kel::Name) override { return SelvaneSlaveCard::smbusIs("mine"); }
    // Stores the pin under another attribute for the same reason: finding it in pinClkReset shows
    // that this override ran.
    void pinTempAlertIs(Kel::Ptr<GpioPin> const& pin) override { pinClkResetIs(pin); }
  };
  auto const derived = Kel::makePtr<Card>("derived");
  set(wrap(derived), "smbus", genericList({fresh}));
  set(wrap(derived), "pinTempAlert", gpioPin);
  EXPECT_TRUE(derived->smbus("mine"));
  EXPECT_EQ(derived->pinClkReset(), entityIn(gpioPin));
}

TEST(Construction, TakesAListOfOneNameAndAlwaysGivesAModifiableNewCard) {
  for (std::string const typeName :
       {"SelvaneCardBase", "SelvaneSupervisor", "SelvanePcieLinecard", "SelvanePcieFabriccard"}) {
    SCOPED_TRACE(typeName);
    // The second argument is true throughout, and the card that results is still modifiable, as
    // checked below.
    auto const make = [&](Key const& list) { return type(typeName)->genericIf(list.get(), true); };
    EXPECT_THAT([&] { make(nullptr); }, typeError("Kel::GenericIf::List_"));
    EXPECT_THAT([&] { make(name("card")); }, typeError("Kel::GenericIf::List_"));
    EXPECT_THAT([&] { make(genericList({})); }, typeError("name"));
    // The list is too long as well, but its null name is found first. With a valid name in front,
    // the same length gives the error about too many arguments.
    EXPECT_THAT([&] { make(genericList({nullptr, nullptr})); }, typeError("name"));
    EXPECT_THAT([&] { make(genericList({text("card"), nullptr})); }, typeError("String"));
    EXPECT_THAT([&] { make(genericList({name("card"), nullptr})); }, tooManyArguments(typeName));

    Interface const list = genericList({name("card")});
    Interface const card = make(list);
    EXPECT_FALSE(card->isConst());
    EXPECT_EQ(card->genericIfType(), type(typeName));
    EXPECT_EQ(entityIn(card)->fullName().str(), "card");
    // The list is not used up: a second call with it makes another card of the same name.
    EXPECT_NE(entityIn(card), entityIn(make(list)));
  }
}

TEST(Construction, IsRefusedForTheSlaveCardAndTheFpgaPin) {
  for (std::string const typeName : {"SelvaneSlaveCard", "FpgaPin"}) {
    // The argument list that create() builds from a name suffices for other types, so the refusal
    // here is about the type itself.
    EXPECT_THAT([&] { create(typeName, "name"); },
                typeError("a " + typeName + " cannot be created from an argument list"));
  }
}

}  // namespace
}  // namespace Testing
