// Real connections at both ends: a replica follows its source, and can be a source itself.
#include <attrlog_in/Fixtures.h>
#include <selvane/types/Mutators.h>
#include <selvane/types/Tables.h>
#include <support/Pins.h>

namespace Testing {
namespace {

using Card = SelvaneCardBase;
using Slave = SelvaneSlaveCard;
/// Called after each change, with its name.
using Changed = std::function<void(std::string const&)>;

// What the statement returns is let go before the change is carried, so that the change is whole.
#define CHANGE(statement) \
  do {                    \
    statement;            \
    changed(#statement);  \
  } while (false)

/// Gives each attribute of the card's class a value that no other has.
void fill(Card& card, Changed const& changed) {
  CHANGE(card.isNondestructingIs(true));
  // Of these three, strip deletes only "a", by name, while it empties the MDIO buses in one call,
  // so both ways of deleting are carried. The empty name is a member like the others.
  for (char const* name : {"a", "b", ""}) CHANGE(card.smbusIs(name));
  for (char const* name : {"a", "c"}) CHANGE(card.mdioBusIs(name));
  // Each cast adds the attributes of one class, and a card that is not of that class skips the
  // block. A new attribute needs a line here, or FillAndStrip reports its row.
  if (auto* const slave = dynamic_cast<Slave*>(&card)) {
    CHANGE(slave->standbyDomainIs("standby", Kel::Dir::root().get()));
    CHANGE(slave->daughterDomainIs("daughter", nullptr));
    // Set twice, under two names, so that the replacement of a domain that is already there is
    // carried as well as its first value.
    CHANGE(slave->mainPowerDomainIs("first", nullptr));
    CHANGE(slave->mainPowerDomainIs("main", nullptr));
    CHANGE(slave->powerControllerIs(makePtr<PowerController>("controller")));
    // strip deletes "inv" from the power controllers, and that counts as a change only because
    // this setter puts it among them. "controller" is left there.
    CHANGE(slave->invPowerControllerIs(makePtr<PowerController>("inv")));
    CHANGE(slave->pointOfLoadIs(makePtr<PowerController>("load")));
    for (Pin const& pin : kPins) CHANGE((slave->*pin.set)(makePtr<GpioPin>(pin.name)));
    CHANGE(slave->zcmPciHotpluggableIs(true));
    CHANGE(slave->fpgaCrcCriticalPinIs("bare", nullptr, ""));
    CHANGE(slave->fpgaCrcCriticalPinIs("crc", makePtr<GpioPin>("crcGpio"), "f0"));
    // This pin stays. The replica of one that is deleted or replaced while it is nondestructing
    // never dies.
    CHANGE(slave->fpgaCrcCriticalPin("bare")->isNondestructingIs(true));
    CHANGE(slave->pciFpgaIs(makePtr<PciFpga>("fpga")));
    CHANGE(slave->partialReconfigIs(makePtr<XilinxPartialReconfig>("region")));
  }
  if (auto* const supervisor = dynamic_cast<SelvaneSupervisor*>(&card)) {
    CHANGE(supervisor->minAddrIs({1, 2, 3, 4, 5, 6}));
    CHANGE(supervisor->maxAddrIs({255, 254, 253, 252, 251, 250}));
  }
  if (auto* const line = dynamic_cast<SelvanePcieLinecard*>(&card)) {
    CHANGE(line->minAddrIs({1, 2, 3, 4, 5, 6}));
    CHANGE(line->maxAddrIs({255, 254, 253, 252, 251, 250}));
  }
  if (auto* const fabric = dynamic_cast<SelvanePcieFabriccard*>(&card)) {
    // Each value has to differ from the one the card is made with, or expectEachChangeToArrive
    // finds no difference before the carry. So even the 0 below is a change.
    CHANGE(fabric->ecbFanOnPinIdIs(255));
    CHANGE(fabric->maxFanTrayMissingAllowedIs(128));
    CHANGE(fabric->maxFanFailuresAllowedIs(0));
  }
}

/// Takes away what can be absent, and lets the card and its children die again.
void strip(Card& card, Changed const& changed) {
  CHANGE(card.isNondestructingIs(false));
  CHANGE(card.smbusDel("a"));
  CHANGE(card.mdioBusDelAll());
  auto* const slave = dynamic_cast<Slave*>(&card);
  if (!slave) return;
  CHANGE(slave->standbyDomainDel());
  CHANGE(slave->daughterDomainDel());
  CHANGE(slave->mainPowerDomainDel());
  CHANGE(slave->powerControllerDel("inv"));
  CHANGE(slave->pointOfLoadDelAll());
  for (Pin const& pin : kPins) CHANGE((slave->*pin.set)(nullptr));
  CHANGE(slave->zcmPciHotpluggableIs(false));
  // Looks up the pin that fill made, so strip must follow fill on the same card. The pin itself
  // stays, and with its mark gone it can die with the card.
  CHANGE(slave->fpgaCrcCriticalPin("bare")->isNondestructingIs(false));
  CHANGE(slave->fpgaCrcCriticalPinDel("crc"));
  CHANGE(slave->pciFpgaDelAll());
  CHANGE(slave->partialReconfigDelAll());
}

void unobserved(std::string const& /*change*/) {}

// The names differ because a test sends these cards one after another over the same link and finds
// each replica by its card's name.
std::vector<Ptr<Card>> oneOfEachType() {
  return {makePtr<Card>("base"), makePtr<SelvaneSupervisor>("supervisor"), makePtr<Slave>("slave"),
          makePtr<SelvanePcieLinecard>("line"), makePtr<SelvanePcieFabriccard>("fabric")};
}

/// Adds the numbers of the records about entity `id` that `end` writes now. A deletion's is
/// negative.
void addNumbersWritten(End& end, std::uint64_t id, std::set<std::int32_t>& numbers) {
  // Reads a big-endian number: the bytes 0, 0, 1, 44 give 1 * 256 + 44 = 300. If a record ends too
  // early, at() throws and the test fails.
  auto const read = [](Bytes const& bytes, std::size_t at, int size) {
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i)
      value = value << 8 | std::to_integer<std::uint64_t>(bytes.at(at + i));
    return value;
  };
  for (end.link->flush(); !end.link->output().empty(); end.link->flush()) {
    Bytes const records = take(*end.link);
    // A record is a length of 4 bytes that does not count itself, then an entity id of 8 and an
    // attribute number of 4. With a length of 20 the next record starts 24 bytes on.
    for (std::size_t at = 0; at < records.size(); at += 4 + read(records, at, 4)) {
      if (read(records, at + 4, 8) == id) {
        // The cast brings back the sign: 0xFFFFFFFB is read as 4294967291 and becomes -5, a
        // deletion in attribute 5.
        numbers.insert(static_cast<std::int32_t>(read(records, at + 12, 4)));
      }
    }
  }
}

// The tests above see a fault only in what `fill` and `strip` change, so those must reach every row
// of the tables.
TEST(FillAndStrip, ChangeEveryAttributeAndTakeAwayEachMemberDomainAndReference) {
  forEachType([]<class Entity>(std::type_identity<Entity>) {
    if constexpr (std::is_base_of_v<Card, Entity>) {
      End end;
      auto const card = makePtr<Entity>("card");
      end.link->attach(card);
      std::uint64_t const id = end.idOf(card);
      std::set<std::int32_t> firstSync, filled, stripped;
      // Takes the first sync out of the way. Its records name attributes too, and would otherwise
      // count as the work of fill.
      addNumbersWritten(end, id, firstSync);
      fill(*card, [&](std::string const&) { addNumbersWritten(end, id, filled); });
      strip(*card, [&](std::string const&) { addNumbersWritten(end, id, stripped); });

      forEachRow<Entity>([&]<class Row>(Row const& row) {
        if constexpr (Logged<Row>) {
          std::string const which = std::to_string(row.id) + " " + std::string(row.name) + " of " +
                                    std::string(Row::Owner::Attr::qualifiedName) +
                                    ", in a card of " + std::string(Entity::Attr::qualifiedName);
          EXPECT_TRUE(filled.contains(row.id)) << "fill gives no value to " << which;
          // A container has to lose a member, which shows as a negative number: row 5 needs a -5.
          // A reference is emptied by a record under its own positive number, so that is looked
          // for instead.
          if constexpr (Container<Row>) {
            EXPECT_TRUE(stripped.contains(-row.id)) << "strip deletes nothing of " << which;
          } else if constexpr (Row::kind == Kind::Reference) {
            EXPECT_TRUE(stripped.contains(row.id)) << "strip leaves " << which;
          }
        }
      });
    }
  });
}

struct Transport {
  char const* name;
  Connection::Options options;
  std::size_t pieceSize;
};

// GoogleTest prints a parameter with this, and PrintToStringParamName makes the print the test's
// suffix, so each name must be unique and made of letters, digits and underscores.
void PrintTo(Transport const& transport, std::ostream* out) { *out << transport.name; }

// Runs each test once for each Transport. Most of them attach an entity at one end, move the bytes
// with carry, and compare the two copies with difference, which is empty when they agree.
class Replication : public testing::TestWithParam<Transport> {
 protected:
  /// Also checks that `to` has nothing to say in return.
  void carry(End& from, End& to) {
    pump(from, to, GetParam().pieceSize);
    EXPECT_TRUE(from.link->idle());
    EXPECT_TRUE(to.link->idle()) << "an echo";
  }

  // Attaches the card and carries its first sync. The replica is found by name, so no other entry
  // at the receiving end may have that name.
  Ptr<Card> replicate(Ptr<Card> const& card, End& from, End& to) {
    from.link->attach(card);
    carry(from, to);
    return Kel::validPtr(to.dir->entity<Card>(card->name()));
  }

  /// Makes every change to `changing`. Each must reach `following` by `carryIt`, and not before.
  static void expectEachChangeToArrive(Card& changing, Card const& following,
                                       std::function<void()> const& carryIt) {
    // fill and strip call this after each change. The first check shows that the statement changed
    // something and that nothing arrives before its time, the second that the carry brought the
    // whole change over.
    auto const changed = [&](std::string const& change) {
      SCOPED_TRACE(changing.name().str() + ": " + change);
      EXPECT_NE(difference(changing, following), "");
      carryIt();
      EXPECT_EQ(difference(changing, following), "");
    };
    fill(changing, changed);
    strip(changing, changed);
  }

  End source{GetParam().options};
  End sink{GetParam().options};
};

TEST_P(Replication, EachChangeReachesTheReplicaWithoutAnEcho) {
  for (auto const& card : oneOfEachType()) {
    // The cards that came before stay attached while this one changes, so one link serves them
    // all. The temporary pointer to the replica lives until the whole call is over.
    expectEachChangeToArrive(*card, *replicate(card, source, sink), [&] { carry(source, sink); });
  }
}

TEST_P(Replication, EachChangeOfTheReplicaReachesTheSource) {
  for (auto const& card : oneOfEachType()) {
    expectEachChangeToArrive(*replicate(card, source, sink), *card, [&] { carry(sink, source); });
  }
}

TEST_P(Replication, EachChangePassesThroughARelay) {
  End relay(GetParam().options), leaf;
  for (auto const& card : oneOfEachType()) {
    // The inner call makes the replica in sink, and the outer one attaches that very object to
    // relay. So sink and relay share one card, and what sink receives becomes a change that relay
    // has to send.
    auto const farReplica = replicate(replicate(card, source, sink), relay, leaf);
    expectEachChangeToArrive(*card, *farReplica, [&] {
      // The order matters: relay has nothing to send until the change has reached the shared
      // replica.
      carry(source, sink);
      carry(relay, leaf);
    });
  }
}

TEST_P(Replication, AFullCardArrivesWholeAndSoDoManyChangesAtOnce) {
  for (auto const& card : oneOfEachType()) {
    fill(*card, unobserved);
    auto const replica = replicate(card, source, sink);
    EXPECT_EQ(difference(*card, *replica), "");
    EXPECT_EQ(sink.stateOf(card->name()), EntryState::Synchronised);

    strip(*card, unobserved);
    carry(source, sink);
    EXPECT_EQ(difference(*card, *replica), "");
  }
}

// Its children's own records, such as a pin's `isNondestructing`, are part of the first sync.
TEST_P(Replication, AFullCardIsWholeOnceItsEntrySaysSynchronised) {
  for (auto const& card : oneOfEachType()) {
    fill(*card, unobserved);
    source.link->attach(card);
    bool synchronised = false;
    for (source.link->flush(); !source.link->output().empty(); source.link->flush()) {
      // One byte at a time whatever the transport, so that the state is looked at right after the
      // byte that completes the sync mode. With larger pieces, records behind it could arrive in
      // the same step and hide a sync that ended too soon.
      sink.link->receive(take(*source.link, 1));
      auto const replica = sink.dir->entity<Card>(card->name());
      if (!synchronised && replica && sink.stateOf(card->name()) == EntryState::Synchronised) {
        synchronised = true;
        EXPECT_EQ(difference(*card, *replica), "") << card->name().str();
      }
    }
    // Without this the test would pass even if the entry never became synchronised and the
    // comparison never ran.
    EXPECT_TRUE(synchronised) << card->name().str();
    strip(*card, unobserved);
    carry(source, sink);
  }
}

TEST_P(Replication, ANewConnectionBringsEveryAttributeUpToDate) {
  for (auto const& card : oneOfEachType()) {
    auto const replica = replicate(card, source, sink);
    // From here on no change is carried by itself. Each one reaches the replica only through the
    // first sync of a new connection, which has to bring the old replica up to date and not make
    // another.
    source.reconnect();
    sink.reconnect();
    expectEachChangeToArrive(*card, *replica, [&] {
      End from(GetParam().options);
      sink.reconnect();
      EXPECT_EQ(replicate(card, from, sink), replica);
    });
    sink.reconnect();
  }
}

TEST_P(Replication, AnFpgaPinCanBeAttachedByItself) {
  auto const pin = makePtr<FpgaPin>("pin", makePtr<GpioPin>("gpio"), "f0");
  source.link->attach(pin);
  carry(source, sink);
  // The pin is an entry of its own. The GPIO pin that it refers to comes along as a reference and
  // makes no entry.
  ASSERT_THAT(namesIn(sink.dir->entries()), ElementsAre("pin"));
  auto const replica = Kel::validPtr(sink.dir->entity<FpgaPin>("pin"));
  EXPECT_EQ(Kel::validPtr(replica->gpioPin())->name().str(), "gpio");
  EXPECT_EQ(replica->fpgaName().str(), "f0");

  for (bool const value : {true, false}) {
    pin->isNondestructingIs(value);
    carry(source, sink);
    EXPECT_EQ(replica->isNondestructing(), value);
  }
}

// A value for each type of constructor argument, unlike its default. No directory travels.
template <class T>
void giveSample(Ptr<T>& entity) {
  entity = makePtr<T>("sample");
}
void giveSample(Kel::String8& text) { text = "sample"; }
template <std::integral T>
void giveSample(T& number) {
  number = 7;
}
void giveSample(Kel::Dir*& /*parentDir*/) {}

template <class Entity>
std::string argumentsOf(Entity const& entity) {
  // Joins the values as text, each followed by a space: x and y give "x y ", and no arguments give
  // "". The two ends hold separate objects, so references among the arguments cannot be compared
  // by pointer.
  return std::apply([](auto const&... value) { return ((strepOf(value).str() + " ") + ... + ""); },
                    ArgumentsOf<Entity>::of(entity).values());
}

// Calls `visit` with the type of each owned member that has constructor arguments.
template <class Visit>
void forEachTypeWithArguments(Visit const& visit) {
  forEachType([&]<class Entity>(std::type_identity<Entity>) {
    forEachOwnRow<Entity>([&]<class Row>(Row const& /*row*/) {
      if constexpr (Owned<Row>) {
        using Member = typename Row::Member;
        if constexpr (!std::is_same_v<ArgumentsOf<Member>, NoArguments>) {
          SCOPED_TRACE(Member::_fwkType()->name().view());
          // An exception that left the test body would not name the type.
          EXPECT_NO_THROW(visit(std::type_identity<Member>()));
        }
      }
    });
  });
}

// A copy of each argument of a member made by default, to be changed and made with.
template <class Member>
auto defaultArguments() {
  auto const copy = [](auto const&... value) {
    // The tuple holds decayed copies, not references, because the ArgumentsOf object that the
    // values come from is gone when the function returns.
    return std::tuple<std::decay_t<decltype(value)>...>(value...);
  };
  return std::apply(copy, ArgumentsOf<Member>().values());
}

template <class Member, class Arguments>
Ptr<Member> makeAlone(Arguments const& arguments) {
  return std::apply([](auto const&... value) { return makePtr<Member>("alone", value...); },
                    arguments);
}

// An entity of a type with constructor arguments travels alone in an orphan record, and a reference
// among them is announced before it, in the record's place. Nothing else sends such a type so.
TEST_P(Replication, EachTypeWithArgumentsCanBeAttachedByItself) {
  forEachTypeWithArguments([&]<class Member>(std::type_identity<Member>) {
    auto arguments = defaultArguments<Member>();
    std::apply([](auto&... value) { (giveSample(value), ...); }, arguments);
    auto const entity = makeAlone<Member>(arguments);
    std::string const type(Member::_fwkType()->name().view());

    // These hide the fixture's own ends. Each entity is called "alone", so it needs a directory
    // that no earlier type has used.
    End source(GetParam().options);
    End sink(GetParam().options);
    source.link->attach(entity);
    EXPECT_NO_THROW(carry(source, sink));
    auto const replica = sink.dir->entity<Member>("alone");
    ASSERT_TRUE(replica) << "no " << type << " arrived";
    EXPECT_EQ(argumentsOf(*replica), argumentsOf(*entity));
  });
}

// Over a reconnection the peer keeps its replica of an entity that is announced again only if
// `hasSameConstructorArguments` finds it alike: one that leaves out an argument keeps it stale.
// Each argument in turn is all that differs from the defaults, so that no other tells the two
// apart.
TEST_P(Replication, AReconnectionKeepsAReplicaOnlyIfEveryArgumentIsTheSame) {
  forEachTypeWithArguments([&]<class Member>(std::type_identity<Member>) {
    auto const defaults = defaultArguments<Member>();
    auto const announceAgain = [&](auto const& arguments) {
      End source(GetParam().options);
      End sink(GetParam().options);
      source.link->attach(makeAlone<Member>(defaults));
      carry(source, sink);
      // Holding the old replica also keeps its address in use, so the comparison of pointers at
      // the end cannot take a new object for the old one.
      auto const kept = Kel::validPtr(sink.dir->entity<Member>("alone"));
      sink.reconnect();
      End again(GetParam().options);
      auto const entity = makeAlone<Member>(arguments);
      again.link->attach(entity);
      carry(again, sink);
      auto const replica = Kel::validPtr(sink.dir->entity<Member>("alone"));
      EXPECT_EQ(argumentsOf(*replica), argumentsOf(*entity));
      return replica == kept;
    };
    // The control case: with nothing changed the replica must stay, or the checks below would pass
    // for a receiver that never keeps one.
    EXPECT_TRUE(announceAgain(defaults)) << "a replica of the same arguments is made anew";

    constexpr std::size_t kCount = std::tuple_size_v<std::decay_t<decltype(defaults)>>;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      // The index comes as a type because std::get needs it at compile time. The fold below calls
      // this once for each argument.
      auto const changeOne = [&]<std::size_t Index>(std::integral_constant<std::size_t, Index>) {
        auto changed = defaults;
        // The sample has to be unlike the default. If the two were equal, the next line would skip
        // the argument without a word.
        giveSample(std::get<Index>(changed));
        if (changed == defaults) return;  // No directory travels.
        // The parameters begin with the name.
        SCOPED_TRACE(ArgumentsOf<Member>::parameters[Index + 1].name);
        EXPECT_FALSE(announceAgain(changed));
      };
      (changeOne(std::integral_constant<std::size_t, I>()), ...);
    }(std::make_index_sequence<kCount>());
  });
}

// The prefix is empty, so a test's name ends in /Whole, /ByteByByte and so on. The sizes 47, 13
// and 7 take no account of where records end, and an output capacity of 1 is less than the length
// field of a single record.
INSTANTIATE_TEST_SUITE_P(, Replication,
                         testing::Values(Transport{"Whole", {}, kAllBytes},
                                         Transport{"ByteByByte", {}, 1},
                                         Transport{"AcrossRecords", {}, 47},
                                         Transport{"WithoutRoom", {.outputCapacity = 1}, 13},
                                         Transport{"AlwaysDeferred",
                                                   {.writerDecides = true, .forcedDeferral = true},
                                                   7}),
                         testing::PrintToStringParamName());

struct BothEndsWrite : testing::Test {
  BothEndsWrite() {
    card->pinPowerGoodIs(makePtr<GpioPin>("good"));
    card->pinTempAlertIs(makePtr<GpioPin>("alert"));
    a.link->attach(card);
    pump(a, b);
    replica = b.dir->entity<Slave>("card");
  }

  void swapAtTheReplica() {
    // Keeps the pin alive at this end between the two setters, since no attribute of the replica
    // refers to it after the first.
    auto const good = replica->pinPowerGood();
    replica->pinPowerGoodIs(replica->pinTempAlert());
    replica->pinTempAlertIs(good);
    pump(b, a);
  }

  End a, b;
  Ptr<Slave> card = makePtr<Slave>("card"), replica;
};

TEST_F(BothEndsWrite, ASwapOfPinsArrivesWhileTheyAreHeldAndIsReportedOtherwise) {
  // The swap comes as two records, and the first takes the pin away from the one attribute of the
  // card that refers to it. Only these pointers keep it alive until the second record names it.
  // Without them that reference cannot be resolved, and the receiver throws.
  std::vector held{card->pinPowerGood(), card->pinTempAlert()};
  swapAtTheReplica();
  EXPECT_EQ(card->pinTempAlert(), held.front());

  held.clear();
  EXPECT_THAT([&] { swapAtTheReplica(); },
              ThrowsMessage<Kel::AttrLogReferenceException>(HasSubstr("pinTempAlert of card")));
}

TEST_F(BothEndsWrite, EachAnnouncesItsCopyOfOnePinAtTheSameMoment) {
  auto const own = makePtr<Slave>("own");
  // The replica's pin is now shared by two cards at b, so b announces its copy for its own card
  // while a announces the original.
  own->pinPowerGoodIs(replica->pinPowerGood());
  End besideA, besideB;  // They keep the pin's ids alive.
  besideA.link->attach(card);
  besideB.link->attach(own);
  besideA.link->flush();
  besideB.link->flush();

  a.reconnect();
  b.reconnect();
  a.link->attach(card);
  b.link->attach(own);
  // b writes its announcement before it has received a's, so the two cross.
  b.link->flush();
  pump(a, b);
  pump(b, a);
  EXPECT_EQ(difference(*card, *replica), "");
  EXPECT_EQ(difference(*own, *a.dir->entity<Slave>("own")), "");
}

/// The loop of the README.
void carryAll(Connection& sender, Connection& receiver) {
  for (sender.flush(); !sender.output().empty(); sender.flush()) {
    // A reactor may write to the sender while receive runs, so the size is taken first. If 40
    // bytes are delivered and 12 more appear meanwhile, consume(40) leaves the 12 for the next
    // turn.
    std::size_t const delivered = sender.output().size();
    receiver.receive(sender.output());
    sender.consume(delivered);
  }
}

TEST(WhatAReactorOfTheReceiverWritesToTheSender, IsDeliveredByTheLoopAfterWhatItHeard) {
  struct Case {
    char const* name;
    std::function<void()> reaction;
    std::function<bool()> hasArrived;
  };
  End sender, receiver;
  auto const card = makePtr<SelvanePcieLinecard>("line1");
  auto const other = makePtr<SelvanePcieLinecard>("other");
  for (Case const& test : std::vector<Case>{
           {"a change", [&] { card->mdioBusIs("mdio0"); },
            [&] { return receiver.dir->entity<Card>("line1")->mdioBus("mdio0") != nullptr; }},
           {"an attachment", [&] { sender.link->attach(other); },
            [&] { return receiver.dir->entity<Card>("other") != nullptr; }},
       }) {
    SCOPED_TRACE(test.name);
    sender.reconnect();
    receiver.reconnect();
    sender.link->attach(card);
    carryAll(*sender.link, *receiver.link);
    Listener listener(Kel::validPtr(receiver.dir->entity<Card>("line1")));
    // Reacts once only: a change that the reaction makes to the card comes back to this listener,
    // and would set it off again.
    listener.reaction = [&, done = false]() mutable {
      if (!std::exchange(done, true)) test.reaction();
    };

    card->smbusIs(test.name);
    carryAll(*sender.link, *receiver.link);
    EXPECT_THAT(listener.heard(), testing::Contains("smbus " + std::string(test.name)));
    EXPECT_TRUE(test.hasArrived());
    EXPECT_TRUE(sender.link->idle());
  }
}

struct Relaying : testing::Test {
  Relaying() {
    source.link->attach(card);
    pump(source, sink);  // A relay passes on a copy that is whole.
    replica = sink.dir->entity<Slave>("card");
    relay.link->attach(replica);
    pump(relay, leaf);
    farReplica = leaf.dir->entity<Slave>("card");
  }

  End source, sink, relay, leaf;
  Ptr<Slave> card = makePtr<Slave>("card"), replica, farReplica;
};

TEST_F(Relaying, CardsAndChildrenKeepTheirIdsAndReferencesTheirIdentity) {
  auto const gpio = makePtr<GpioPin>("gpio");
  card->pinPowerGoodIs(gpio);
  card->fpgaCrcCriticalPinIs("pin", gpio, "f0");
  card->smbusIs("bus");
  card->standbyDomainIs("domain", nullptr);
  pump(source, sink);
  pump(relay, leaf);

  auto const idsAt = [](End const& end, Ptr<Slave> const& at) {
    return std::vector{end.idOf(at), end.idOf(at->smbus("bus")), end.idOf(at->standbyDomain()),
                       end.idOf(at->fpgaCrcCriticalPin("pin"))};
  };
  EXPECT_EQ(idsAt(leaf, farReplica), idsAt(source, card));
  EXPECT_EQ(leaf.idOf(farReplica->pinPowerGood()), relay.idOf(replica->pinPowerGood()));
  EXPECT_EQ(farReplica->fpgaCrcCriticalPin("pin")->gpioPin(), farReplica->pinPowerGood());
}

TEST(RelayingUnderLoad, AnIdThatThePeerUsesAgainIsNotPassedOnBeforeItsFirstChildHasGone) {
  ScriptedEnd upstream;
  End relay({.writerDecides = true, .forcedDeferral = true}), leaf;
  upstream.receive(record(kCardId, kMdioBus, bus("first", kFreeId)) +
                   syncMode(kCardId, kSynchronised));
  relay.link->attach(upstream.card);
  pump(relay, leaf);

  // The SMBus buses are swept before the MDIO buses.
  upstream.receive(record(kCardId, -kMdioBus, str("first")) +
                   record(kCardId, kSmbus, bus("second", kFreeId)));
  // The relay now owes the leaf the end of "first" and the start of "second" under the same id. If
  // the new bus went out first, the leaf would meet an id that its old bus still has.
  pump(relay, leaf);
  EXPECT_EQ(difference(*upstream.card, *leaf.dir->entity<Card>("card")), "");

  upstream.receive(record(kCardId, kSmbus, bus("third", kOtherFreeId)));
  pump(relay, leaf);
  EXPECT_EQ(relay.idOf(upstream.card->smbus("third")), kOtherFreeId);
}

// A relay whose own copy is being brought up to date again tells its peer that the peer's is not
// whole either, until its own is.
TEST_F(Relaying, TheSyncModeReachesTheRelaysAdapterAndItsPeerHearsOfIt) {
  for (auto const& [mode, state] : {std::pair(SyncMode::Synchronising, EntryState::Synchronising),
                                    std::pair(SyncMode::Synchronised, EntryState::Synchronised)}) {
    sink.link->receive(syncMode(source.idOf(card), static_cast<std::uint32_t>(mode)));
    EXPECT_EQ(relay.adapterOf(replica)->syncMode(), mode);
    pump(relay, leaf);
    EXPECT_EQ(leaf.stateOf("card"), state);
    EXPECT_EQ(relay.link->idle(), mode == SyncMode::Synchronised) << "it owes sync mode 1";
  }
}

TEST_F(Relaying, WhatAReconnectionSweepsAwayGoesDownstreamToo) {
  card->smbusIs("kept");
  card->smbusIs("gone");
  card->pciFpgaIs(makePtr<PciFpga>("gone"));
  card->fpgaCrcCriticalPinIs("pin", makePtr<GpioPin>("gpio"), "f0");
  pump(source, sink);
  pump(relay, leaf);
  auto const kept = Kel::validPtr(farReplica->smbus("kept"));

  source.reconnect();
  sink.reconnect();
  // Deleted while no link carries the card, so no deletion record is sent for it. The replica
  // loses these members only because the new sync does not name them, and relay has to pass that
  // on over a link that was never broken.
  card->smbusDel("gone");
  card->pciFpgaDel("gone");
  source.link->attach(card);
  pump(source, sink);
  pump(relay, leaf);
  EXPECT_EQ(difference(*card, *farReplica), "");
  EXPECT_EQ(farReplica->smbus("kept"), kept);
}

}  // namespace
}  // namespace Testing
