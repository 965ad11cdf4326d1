// Every logged attribute of every class, through each member that bears its name.
#include "Link.h"

#include <support/Pins.h>

#include <functional>

namespace Testing {
namespace {

using Words = std::array<std::uint32_t, 3>;
using Slave = SelvaneSlaveCard;
using Line = SelvanePcieLinecard;
using Super = SelvaneSupervisor;

template <class Entity>
using FlowOutOf = typename Entity::KelNboAttrLogSa::FlowOut;

// One row of the tables below, which every test here walks through. A new logged attribute needs a
// row in the function of the class that declares it, at its place in ascending order.
struct Attribute {
  Kel::AttributeId id;
  std::string name;
  /// The dirty word in which the attribute's setter has set its bit.
  std::uint32_t dirtyBit;
  /// A member or a child that it makes is named "k".
  std::function<void(Kel::Entity&)> change;
  /// What follows the number in the line of its record.
  std::string payload;
  // Decides whether a notification needs a key, and whether a negative number or a bookmark means
  // anything for this attribute. Rows that leave it out are single values.
  bool isCollection = false;

  // Gives the expected text, such as "514=07" for a value, "258 k" for an owned child and "389->k"
  // for a reference to an entity.
  std::string line() const { return std::to_string(id) + payload; }
  // Gives the index of the dirty word that holds the attribute: 6 and 259 are in word 0, 386 to
  // 408 in word 1, and 514 in word 2.
  std::size_t level() const { return id < 384 ? 0 : id < 512 ? 1 : 2; }
};
using Attributes = std::vector<Attribute>;

// Finds the bit by setting and then clearing it and comparing the two values. Anything else that a
// new word may contain is the same in both and cancels out.
template <class Word>
std::uint32_t bit(void (Word::*dirtyIs)(bool)) {
  Word word;
  (word.*dirtyIs)(true);
  std::uint32_t const set = word.value();
  (word.*dirtyIs)(false);
  return set ^ word.value();
}

// Turns a setter with its arguments into a change that works on any entity. The arguments are a
// pack apart from the parameters, so that "k" or nullptr converts on the call. They are captured
// by value, so repeated calls pass the same pointed-to object. The cast is unchecked: the entity
// must be of the setter's class or derived from it.
template <class Entity, class Result, class... Parameters, class... Arguments>
auto call(Result (Entity::*mutator)(Parameters...), Arguments... arguments) {
  return [=](Kel::Entity& entity) { (static_cast<Entity&>(entity).*mutator)(arguments...); };
}

// Changes the value twice, to true and back. A direct write therefore gives 6=01 and 6=00, while a
// deferred one keeps a single bit and sends just the final 6=00, which is the payload here.
template <class Word>
Attribute nondestructing() {
  auto const setAndClear = [](Kel::Entity& entity) {
    entity.isNondestructingIs(true);
    entity.isNondestructingIs(false);
  };
  return {6, "isNondestructing", bit(&Word::kelIsIsNondestructingDirtyIs), setAndClear, "=00"};
}

// Keeps the order of both operands, so the tables stay ascending only if the one with the lower
// numbers stands on the left.
Attributes operator+(Attributes all, Attributes const& more) {
  for (Attribute const& attribute : more) all.push_back(attribute);
  return all;
}

Attributes ofCardBase() {
  using Base = SelvaneCardBase;
  using Word = FlowOutOf<Base>::KelDirtyBitSet0;
  // These three rows fill word 0 for all the card classes, with the bits 1, 2 and 4.
  return {
      nondestructing<Word>(),
      {258, "smbus", bit(&Word::kelIsSmbusDirtyIs), call(&Base::smbusIs, "k"), " k", true},
      {259, "mdioBus", bit(&Word::kelIsMdioBusDirtyIs), call(&Base::mdioBusIs, "k"), " k", true}};
}

Attributes ofSlaveCard() {
  using Word = FlowOutOf<Slave>::KelDirtyBitSet1;
  // A domain is owned and made by its setter from a name, so its payload is " k". Controllers are
  // handed over as finished objects and referred to, so theirs is "->k".
  Attributes all{{386, "standbyDomain", bit(&Word::kelIsStandbyDomainDirtyIs),
                  call(&Slave::standbyDomainIs, "k", nullptr), " k"},
                 {387, "daughterDomain", bit(&Word::kelIsDaughterDomainDirtyIs),
                  call(&Slave::daughterDomainIs, "k", nullptr), " k"},
                 {388, "mainPowerDomain", bit(&Word::kelIsMainPowerDomainDirtyIs),
                  call(&Slave::mainPowerDomainIs, "k", nullptr), " k"},
                 {389, "powerController", bit(&Word::kelIsPowerControllerDirtyIs),
                  call(&Slave::powerControllerIs, makePtr<PowerController>("k")), "->k", true},
                 {390, "pointOfLoad", bit(&Word::kelIsPointOfLoadDirtyIs),
                  call(&Slave::pointOfLoadIs, makePtr<PowerController>("k")), "->k", true}};
  // Must stand in the order of `kPins`, because the loop below pairs the two by position. A
  // swapped pair would give a row the bit of another pin, and a setter missing at the end makes
  // `at` throw.
  std::array const pinSetters{
      &Word::kelIsPinPowerGoodDirtyIs,    &Word::kelIsPinTempAlertDirtyIs,
      &Word::kelIsPinClkResetDirtyIs,     &Word::kelIsPinFpgaResetDirtyIs,
      &Word::kelIsPinEcbPrimaryOnDirtyIs, &Word::kelIsPinPort1UpstreamDirtyIs,
      &Word::kelIsPinPcieResetDirtyIs,    &Word::kelIsPinPcieFatalErrDirtyIs,
      &Word::kelIsPinFpgaProgramDirtyIs,  &Word::kelIsPinEjectorClosedDirtyIs,
      &Word::kelIsPinDpmAlertDirtyIs,     &Word::kelIsPinSmbusEnableDirtyIs,
      &Word::kelIsPinPowerCycleDirtyIs};
  for (std::size_t i = 0; i < kPins.size(); ++i) {
    all.push_back({kPins[i].id, kPins[i].name, bit(pinSetters.at(i)),
                   call(kPins[i].set, makePtr<GpioPin>("k")), "->k"});
  }
  // The five rows above and the thirteen pins take the bits 0 to 17 of word 1, so 405 has bit 18
  // and 408 has bit 21.
  return ofCardBase() + all +
         Attributes{
             {405, "zcmPciHotpluggable", bit(&Word::kelIsZcmPciHotpluggableDirtyIs),
              call(&Slave::zcmPciHotpluggableIs, true), "=01"},
             {406, "fpgaCrcCriticalPin", bit(&Word::kelIsFpgaCrcCriticalPinDirtyIs),
              call(&Slave::fpgaCrcCriticalPinIs, "k", nullptr, "fpga"), " k", true},
             {407, "pciFpga", bit(&Word::kelIsPciFpgaDirtyIs),
              call(&Slave::pciFpgaIs, makePtr<PciFpga>("k")), "->k", true},
             {408, "partialReconfig", bit(&Word::kelIsPartialReconfigDirtyIs),
              call(&Slave::partialReconfigIs, makePtr<XilinxPartialReconfig>("k")), "->k", true}};
}

// Two classes have this pair at different depths: from 386 in word 1 for the supervisor, from 514
// in word 2 for the linecard. Hence the first number and the word's type come from the caller.
template <class Entity, class Word>
Attributes addresses(Kel::AttributeId first) {
  Zorvik::EthAddr const address(1, 2, 3, 4, 5, 6);
  return {{first, "minAddr", bit(&Word::kelIsMinAddrDirtyIs), call(&Entity::minAddrIs, address),
           "=010203040506"},
          {first + 1, "maxAddr", bit(&Word::kelIsMaxAddrDirtyIs), call(&Entity::maxAddrIs, address),
           "=010203040506"}};
}

Attributes fans() {
  using Word = FlowOutOf<Card>::KelDirtyBitSet2;
  return {{514, "ecbFanOnPinId", bit(&Word::kelIsEcbFanOnPinIdDirtyIs),
           call(&Card::ecbFanOnPinIdIs, 7), "=07"},
          {515, "maxFanTrayMissingAllowed", bit(&Word::kelIsMaxFanTrayMissingAllowedDirtyIs),
           call(&Card::maxFanTrayMissingAllowedIs, 7), "=07"},
          {516, "maxFanFailuresAllowed", bit(&Word::kelIsMaxFanFailuresAllowedDirtyIs),
           call(&Card::maxFanFailuresAllowedIs, 7), "=07"}};
}

// Ties a class to its table. `make` gives a new entity on every call, so the tests do not see each
// other's changes.
struct Class {
  std::function<Ptr<Kel::Entity>()> make;
  Words (*dirtyWords)(Kel::NboAttrLog::FlowOut&);
  /// In ascending order.
  Attributes attributes;
};

// The words are reached through members of the concrete flow-out, so the cast has to know the
// class; for any other it throws `std::bad_cast`.
template <class Entity>
Words dirtyWordsOf(Kel::NboAttrLog::FlowOut& any) {
  auto& flowOut = dynamic_cast<FlowOutOf<Entity>&>(any);
  Words words{flowOut.kelDirtyBitSet0().value()};
  // Classes with fewer levels lack the later words. The test for the member happens at compile
  // time, and a missing word stays 0 and so compares equal to an expectation without bits.
  if constexpr (requires { flowOut.kelDirtyBitSet1(); })
    words[1] = flowOut.kelDirtyBitSet1().value();
  if constexpr (requires { flowOut.kelDirtyBitSet2(); })
    words[2] = flowOut.kelDirtyBitSet2().value();
  return words;
}

template <class Entity, class... Arguments>
Class classOf(Attributes attributes, Arguments... arguments) {
  // The entity is named "card" whatever its class, an FPGA pin included. The refusal test relies
  // on that name in its message.
  return {[=] { return makePtr<Entity>("card", arguments...); }, &dirtyWordsOf<Entity>, attributes};
}

std::vector<Class> classes() {
  return {
      classOf<FpgaPin>({nondestructing<FlowOutOf<FpgaPin>::KelDirtyBitSet0>()}, nullptr, "fpga"),
      classOf<SelvaneCardBase>(ofCardBase()),
      classOf<Super>(ofCardBase() + addresses<Super, FlowOutOf<Super>::KelDirtyBitSet1>(386)),
      classOf<Slave>(ofSlaveCard()),
      classOf<Line>(ofSlaveCard() + addresses<Line, FlowOutOf<Line>::KelDirtyBitSet2>(514)),
      classOf<Card>(ofSlaveCard() + fans())};
}

/// Calls `check` for each attribute of each class, with a new entity that is synchronised.
void forEachAttribute(
    Connection::Options const& options,
    std::function<void(Link&, Ptr<Kel::Entity> const&, Class const&, Attribute const&)> check) {
  // The table is built once per run, so an object that a row refers to is shared by the calls of
  // that row. The link and the entity are new for each attribute.
  for (Class const& type : classes()) {
    for (Attribute const& attribute : type.attributes) {
      Link link(options);
      auto const entity = type.make();
      SCOPED_TRACE(entity->fwkType()->name().str() + "::" + attribute.name);
      link.sync(entity);
      check(link, entity, type, attribute);
    }
  }
}

TEST(EachAttribute, IsWrittenAtOnceAndAgainByItsNumber) {
  forEachAttribute(
      {}, [](Link& link, auto const& entity, Class const&, Attribute const& attribute) {
        attribute.change(*entity);
        Lines expected{attribute.line()};
        // A referenced entity that the peer does not know yet must be written before the record
        // that points to it. The second time it is known, so the line stands alone.
        if (attribute.payload == "->k") expected.insert(expected.begin(), "orphan k");
        if (attribute.id == 6) expected.insert(expected.begin(), "6=01");
        EXPECT_EQ(link.take(), expected);

        Kel::Name key("k");
        link.adapter(entity)->doNotification(attribute.id, attribute.isCollection ? &key : nullptr);
        EXPECT_LINES(link.take(), attribute.line());
        // A negative number with a key asks about one member. "k" still exists, so 258 and -258
        // both write "258 k" and no deletion. For a single value the negative number means
        // nothing, and no line appears.
        link.adapter(entity)->doNotification(-attribute.id, &key);
        EXPECT_EQ(link.take(), attribute.isCollection ? Lines{attribute.line()} : Lines{});
      });
}

TEST(EachAttribute, IsDeferredAsItsOwnBitAndSentByTheFlush) {
  for (bool const writerDecides : {false, true}) {
    forEachAttribute(
        {.outputCapacity = 1, .writerDecides = writerDecides},
        [](Link& link, auto const& entity, Class const& type, Attribute const& attribute) {
          // After the stall a change can no longer be written and has to wait as a bit in the
          // flow-out.
          link.stall(entity);
          attribute.change(*entity);
          EXPECT_LINES(link.take(), "6=00");

          Words expected{};
          // Exactly one bit in one word, with the rest 0. For 387 that is the value 2 in word 1,
          // since 386 has the first bit there.
          expected.at(attribute.level()) = attribute.dirtyBit;
          auto const flowOut = link.adapter(entity)->flowOut();
          ASSERT_TRUE(flowOut);
          EXPECT_EQ(type.dirtyWords(*flowOut), expected);
          EXPECT_TRUE(flowOut->hasDirtyAttributes());
          // `Contains`, because the flush may send more, such as the orphan line of a referenced
          // entity.
          EXPECT_THAT(link.drain(), testing::Contains(attribute.line()));
          EXPECT_TRUE(link.idle());
        });
  }
}

TEST(EachAttribute, IsNamedInTheRefusalOfAReadOnlyEnd) {
  forEachAttribute(
      {}, [](Link& link, auto const& entity, Class const&, Attribute const& attribute) {
        link.adapter(entity)->kel_bitSet().bitIs(Bits::ReadOnly, true);
        attribute.change(*entity);
        // The change itself does not throw; the refusal comes with the flush. It must name the
        // attribute and the entity, and nothing may be left to send afterwards.
        EXPECT_THAT([&] { link.flush(); },
                    throwsWith<Kel::ReadOnlyException>("attribute " + attribute.name + " of card"));
        EXPECT_LINES(link.drain());
      });
}

TEST(EachClass, HasOneBitPerAttributeInOrderAndMarksThoseFromTheStartNumber) {
  for (Class const& type : classes()) {
    Link link;
    auto const adapter = type.make()->kelNboAttrLogSaIs({}, 1, link.out(), nullptr);
    // The values fall on numbers, between them, past the last one and below zero. For a card, 7
    // skips the first bit of word 0 and gives 6 there, 259 gives 4 and 387 gives 0. With
    // 0x7fffffff and -1 nothing is marked.
    for (Kel::AttributeId const start : {0, 6, 7, 259, 387, 391, 408, 515, 0x7fffffff, -1}) {
      Words expected{};
      // The next free bit of each word. Walking the table in ascending order, every attribute must
      // have just this bit, which then moves up by one, so gaps between the numbers leave no gaps
      // between the bits.
      Words next{1, 1, 1};
      for (Attribute const& attribute : type.attributes) {
        EXPECT_EQ(attribute.dirtyBit, next.at(attribute.level())) << attribute.name;
        next.at(attribute.level()) <<= 1;
        if (start >= 0 && attribute.id >= start)
          expected.at(attribute.level()) |= attribute.dirtyBit;
      }
      // The same output is asked again for each start number, so marks of the round before must
      // not remain.
      auto const flowOut = adapter->flowOutIs(link.out(), {}, false, start);
      EXPECT_EQ(type.dirtyWords(*flowOut), expected) << start;
      EXPECT_EQ(flowOut->hasDirtyAttributes(), expected != Words{}) << start;
    }
  }
}

TEST(EachClass, IgnoresTheNumbersThatItDoesNotLog) {
  for (Class const& type : classes()) {
    Link link;
    auto const entity = type.make();
    link.sync(entity);
    // Covers 0 and both signs. The negatives of logged numbers are left out too, as `isIt`
    // compares the absolute value.
    for (Kel::AttributeId id = -600; id <= 600; ++id) {
      auto const isIt = [&](Attribute const& attribute) { return attribute.id == std::abs(id); };
      if (std::none_of(type.attributes.begin(), type.attributes.end(), isIt)) {
        EXPECT_NO_THROW(link.adapter(entity)->doNotification(id, nullptr))
            << id << " of " << entity->fwkType()->name() << ", which the table here lacks";
      }
    }
    EXPECT_LINES(link.drain());
  }
}

TEST(EachClass, AnnouncesItsOwnedChildrenAgainAndTakesThemAlongInARemount) {
  for (Class const& type : classes()) {
    auto const entity = type.make();
    Lines owned;
    for (Attribute const& attribute : type.attributes) {
      attribute.change(*entity);
      // Matches owned children, single ones and collections alike, but not references, whose
      // payload is "->k". For an FPGA pin the list stays empty.
      if (attribute.payload == " k") owned.push_back(attribute.line());
    }
    Link link;
    link.sync(entity);
    auto const adapter = link.adapter(entity);
    adapter->kelInstantiateSerialize();
    EXPECT_EQ(link.take(), owned);

    // With no new output the children must leave the old one together with their parent; one left
    // behind could still send lines of its own.
    adapter->doRemountSelf(nullptr);
    EXPECT_LINES(link.drain(), "release");  // An FPGA pin that stayed would send its attribute.
  }
}

TEST(EachClass, ForgetsTheBookmarkOnlyAtOneOfItsCollections) {
  for (Class const& type : classes()) {
    Link link;
    auto const adapter = type.make()->kelNboAttrLogSaIs({}, 1, link.out(), nullptr);
    auto const flowOut = adapter->flowOutIs(link.out(), {}, false, 0);
    for (Attribute const& attribute : type.attributes) {
      // The bookmark names a member by its key, so it has a meaning within a collection. At a
      // single value such as 386 `freeResyncState` must leave it alone.
      flowOut->bookmarkIs({{attribute.id, "k"}});
      flowOut->attrIdIs(attribute.id);
      adapter->freeResyncState(flowOut);
      EXPECT_EQ(flowOut->bookmark().has_value(), !attribute.isCollection) << attribute.name;
    }
  }
}

// A collection of another class has a card of that class, also named "card", with the member "k",
// synchronised on a link of its own.
TEST(EachCollection, WritesOneMemberItsDeletionOrAllOfItself) {
  // `one` gets a member to write or null to write a deletion, and `all` returns true when the
  // collection is complete. `stoi` stops at the first character that is no digit, so "389->k"
  // gives 389 and the expected deletion is "-389 gone".
  auto const check = [](Link& link, auto const& card, std::string const& line, auto const& member,
                        auto one, auto all) {
    auto const adapter = link.adapter(card);
    link.drain();  // Without a flow-out a sweep has no markers.
    ((*adapter).*one)("k", member);
    ((*adapter).*one)("gone", nullptr);
    EXPECT_TRUE(((*adapter).*all)());
    EXPECT_LINES(link.take(), line, std::to_string(-std::stoi(line)) + " gone", line);
  };
  using Sa = Card::KelNboAttrLogSa;
  auto const card = makePtr<Card>("card");
  // Puts exactly one member into each collection, so that writing a whole collection gives a
  // single line.
  for (Attribute const& attribute : ofSlaveCard()) attribute.change(*card);
  Link link;
  link.sync(card);
  // The seven calls match the rows marked as collections: 258, 259, 389, 390, 406, 407 and 408.
  check(link, card, "258 k", card->smbus("k"), &Sa::kelHandleSmbusSerializeSing,
        &Sa::kelHandleSmbusSerializeColl);
  check(link, card, "259 k", card->mdioBus("k"), &Sa::kelHandleMdioBusSerializeSing,
        &Sa::kelHandleMdioBusSerializeColl);
  check(link, card, "389->k", card->powerController("k"),
        &Sa::kelHandlePowerControllerSerializeSing, &Sa::kelHandlePowerControllerSerializeColl);
  check(link, card, "390->k", card->pointOfLoad("k"), &Sa::kelHandlePointOfLoadSerializeSing,
        &Sa::kelHandlePointOfLoadSerializeColl);
  check(link, card, "406 k", card->fpgaCrcCriticalPin("k"),
        &Sa::kelHandleFpgaCrcCriticalPinSerializeSing,
        &Sa::kelHandleFpgaCrcCriticalPinSerializeColl);
  check(link, card, "407->k", card->pciFpga("k"), &Sa::kelHandlePciFpgaSerializeSing,
        &Sa::kelHandlePciFpgaSerializeColl);
  check(link, card, "408->k", card->partialReconfig("k"),
        &Sa::kelHandlePartialReconfigSerializeSing, &Sa::kelHandlePartialReconfigSerializeColl);
}

}  // namespace
}  // namespace Testing
