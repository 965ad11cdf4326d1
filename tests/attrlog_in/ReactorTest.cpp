// What the reactors of a replica may do while a record is being applied.
#include <attrlog_in/Fixtures.h>

namespace Testing {
namespace {

struct Reactor : testing::Test, ScriptedEnd {
  void reactOnce(std::function<void()> const& reaction) {
    // The flag is set before the reaction runs. A reaction that changes the card is notified of
    // its own change, and would otherwise call itself again from inside.
    listener->reaction = [reaction, done = false]() mutable {
      if (!std::exchange(done, true)) reaction();
    };
  }
};

TEST_F(Reactor, ItsOwnChangeIsSentThoughTheOneThatItHeardOfIsNot) {
  reactOnce([&] { card->pciFpgaDel("fpga"); });
  receive(record(kCardId, kHotpluggable, u8(1)));
  // This is the whole output: the deletion made by the reactor is there, and the value that came
  // from the peer is not sent back to it.
  EXPECT_EQ(take(*link), record(kCardId, -kPciFpga, str("fpga")));
}

TEST_F(Reactor, ItsChangeOnTheDeathOfADisplacedEntityIsNotTakenForTheRecords) {
  // Flips a value of the card at the moment the watched entity loses its last reference, which
  // falls in the middle of the record that displaces it.
  struct Mourner : Kel::Entity::NotifieeConst {
    void onZeroReferences() override { card->zcmPciHotpluggableIs(!card->zcmPciHotpluggable()); }
    SelvaneSlaveCard* card = nullptr;
  };
  // The releases and the deletion of the pin, which also refers to the GPIO pin, leave the card's
  // own members as what keeps the two entities alive. Displacing them is then what kills them.
  receive(release(kGpioId) + release(kFpgaId) + record(kCardId, -kFpgaPin, str("pin")));
  // The displaced entities are listed as raw pointers because a counted pointer in the table would
  // keep them from dying. Each stays valid until its own row, since no earlier row displaces it.
  for (auto const& [displaced, bytes] : std::vector<std::pair<Kel::Entity*, Bytes>>{
           {card->pinPowerGood().get(), record(kCardId, kPinPowerGood, u64(0))},
           {card->standbyDomain().get(), record(kCardId, kStandbyDomain, domain("new", kFreeId))},
           {card->pciFpga("fpga").get(), orphan(kOtherFreeId, "Inventory::PciFpga", "fpga") +
                                             record(kCardId, kPciFpga, u64(kOtherFreeId))}}) {
    Mourner mourner;
    mourner.card = card.get();
    // The reference has to be weak: a mourner that held a count would keep the entity alive and
    // never hear of its death.
    mourner.isWeakReferenceIs(true);
    mourner.notifierIs(displaced);
    mourner.isRegisteredNotifieeIs(true);
    bool const before = card->zcmPciHotpluggable();
    receive(bytes);
    Bytes const sent = take(*link);
    // One record with a one-byte value, and nothing else, is what may be sent. The size is
    // asserted first because the next line reads bytes 12 to 15. The value itself differs from row
    // to row, false to true, then back to false, then to true, so it is checked on the card
    // instead.
    ASSERT_EQ(sent.size(), record(kCardId, kHotpluggable, u8(0)).size());
    EXPECT_EQ(Bytes(sent.begin() + 12, sent.begin() + 16), i32(kHotpluggable));
    EXPECT_NE(card->zcmPciHotpluggable(), before);
  }
}

TEST_F(Reactor, AMemberThatItRemovesDuringTheMembersOwnRecordStaysRemoved) {
  // The reaction runs while the record that adds the member is still being applied. What the
  // reader does after the mutator returns must cope with the member being gone again, and must not
  // put it back.
  reactOnce([&] { card->pointOfLoadDel("controller"); });
  receive(record(kCardId, kPointOfLoad, u64(kControllerId)));
  EXPECT_FALSE(card->pointOfLoad("controller"));
  EXPECT_EQ(take(*link), record(kCardId, -kPointOfLoad, str("controller")));

  reactOnce([&] { card->smbusDel("new"); });
  receive(record(kCardId, kSmbus, bus("new", kFreeId)));
  EXPECT_FALSE(card->smbus("new"));
  EXPECT_EQ(take(*link), record(kCardId, -kSmbus, str("new")));
}

TEST_F(Reactor, AChildThatItCreatesInAnswerDoesNotGetTheRecordsId) {
  End relay;
  // The relay is a second connection on the same card. It takes over the id that the record gave
  // its bus, which makes it the place where a wrongly handed out id would show.
  relay.link->attach(card);
  reactOnce([&] { card->mdioBusIs("answer"); });
  receive(record(kCardId, kSmbus, bus("new", kFreeId)));
  EXPECT_EQ(idOf(card->smbus("new")), kFreeId);
  EXPECT_EQ(relay.idOf(card->smbus("new")), kFreeId);
  // Both children come into being during one record, but the id in the record belongs to the bus
  // that it names. The MDIO bus made by the reactor must get an id of its own.
  EXPECT_NE(relay.idOf(card->mdioBus("answer")), kFreeId);
}

TEST_F(Reactor, ItsExceptionStopsNeitherASweepNorTheRecordsBehind) {
  card->newSmbus("stale");
  // This one is not limited to a single call, so it throws at everything that the listener hears
  // below.
  listener->reaction = [] { throw std::runtime_error("a reactor's own trouble"); };
  // The transaction names no bus, so its end sweeps both "bus" and "stale". The exceptions stay
  // inside, unlike those of a reactor that rethrows from onNotificationException, and the value
  // behind the markers is still applied.
  receive(marker(kCardId, kSmbus, Marker::Begin) + marker(kCardId, kSmbus, Marker::End) +
          record(kCardId, kHotpluggable, u8(1)));
  EXPECT_THAT(namesIn(card->smbus()), IsEmpty());
  EXPECT_TRUE(card->zcmPciHotpluggable());
}

TEST_F(Reactor, AChangeThatCannotBeWrittenIsThrownByReceiveAndNotByFlush) {
  // The new connection knows no ids yet, which is why the bytes below begin by attaching the card
  // under its id again.
  link = std::make_unique<Connection>(dir, Connection::Options{.readOnly = true});
  reactOnce([&] { card->pciFpgaDel("fpga"); });
  // The deletion made by the reactor would have to be sent, and this connection may not write. The
  // error comes out of the receive during which the change was made; the flush afterwards finds
  // nothing pending and does not repeat it.
  EXPECT_THROW(receive(attachment(kCardId, "Inventory::SelvanePcieLinecard", "card") +
                       record(kCardId, kHotpluggable, u8(1))),
               Kel::ReadOnlyException);
  link->flush();
  EXPECT_TRUE(link->idle());
}

TEST_F(Reactor, ItCannotFlushOrReceiveOnTheConnectionThatReachedIt) {
  End other;
  bool hasReacted = false;
  reactOnce([&] {
    auto const refusal = ThrowsMessage<Kel::InternalException>(HasSubstr("do not nest"));
    EXPECT_THAT([&] { link->flush(); }, refusal);
    EXPECT_THAT([&] { receive(record(kCardId, -kSmbus, str("bus"))); }, refusal);
    // The refusal concerns the one connection that is at work. Another one may be used freely from
    // inside the reaction.
    other.link->flush();
    other.link->receive({});
    // Expectations inside a reaction that never ran would pass unnoticed, so the flag proves that
    // it did.
    hasReacted = true;
  });
  receive(record(kCardId, kHotpluggable, u8(1)));
  EXPECT_TRUE(hasReacted);
  // An empty receive goes on with whatever an earlier one left over. If the refused deletion of
  // "bus" had been stored, it would be applied here.
  receive({});
  EXPECT_TRUE(card->smbus("bus")) << "the refused bytes were kept";
}

TEST_F(Reactor, AnAdapterThatIsApplyingARecordRefusesAnother) {
  auto const adapter = adapterOf(card);
  // Setting the flag by hand puts the adapter in the state it has while a record is being applied.
  adapter->kel_bitSet().isActiveIs(true);
  EXPECT_THAT([&] { receive(record(kCardId, kHotpluggable, u8(1))); },
              ThrowsMessage<Kel::InternalException>(StrEq("entity reactor is already active")));
  // The refused record must leave the flag as it was, since it belongs to whoever set it. Clearing
  // it here would let a third record in while the first is still at work.
  EXPECT_TRUE(adapter->kel_bitSet().isActive());
  EXPECT_FALSE(card->zcmPciHotpluggable());
}

TEST_F(Reactor, ItMayReleaseAnAdapterWhoseSyncModeIsSetDirectly) {
  card->newSmbus("stale");
  reactOnce([&] { link.reset(); });
  // A plain reference, not a counted pointer, so this test does not keep the adapter alive. When
  // the reaction resets the link, syncModeIs is still running on the adapter and has to survive
  // the loss of its owner by itself.
  Adapter& adapter = *adapterOf(card);
  adapter.kel_bitSet().isActiveIs(true);
  adapter.syncModeIs(SyncMode::Synchronised);
  EXPECT_THAT(listener->heard(), ElementsAre("smbus stale"));
  // With the connection gone, no adapter may be left behind on the card.
  EXPECT_TRUE(onlyKeepsChanges(*card));
}

// A record makes a pin anew when its arguments differ, and a domain when its id does. During the
// first sync what the reactor makes is a change of this end's, which the record leaves alone. After
// the sync the pin's remake finds the name taken by the reactor's pin, which is the newer.
TEST(ReactorToARecordThatMakesAChildAnew, KeepsAndSendsTheChildThatItMakes) {
  struct Row {
    char const* name;
    // Whether the first sync is ended before the record arrives. It decides if the reactor's child
    // counts as a change made during the sync or meets the record's remake under a name already
    // taken.
    bool synchronised;
    Bytes bytes;
    std::int32_t attribute;
    /// Makes a child of its own if the record has deleted the card's.
    void (*react)(SelvanePcieLinecard& card);
    std::string (*nameOfChild)(SelvanePcieLinecard const& card);
  };
  auto const makePin = [](SelvanePcieLinecard& card) {
    // The condition replaces a flag for running once. The card holds "pin" on "f0" and the record
    // says "f1", so the old pin is deleted; the reactor hears that, finds no pin and makes "mine".
    // At later notifications a pin exists and it does nothing.
    if (!card.fpgaCrcCriticalPin("pin")) card.fpgaCrcCriticalPinIs("pin", nullptr, "mine");
  };
  auto const pinsFpga = [](SelvanePcieLinecard const& card) {
    auto const pin = card.fpgaCrcCriticalPin("pin");
    return pin ? pin->fpgaName().str() : "";
  };
  Bytes const pin = record(kCardId, kFpgaPin, fpgaPin("pin", kGpioId, "f1", kFreeId));
  for (Row const& row : std::vector<Row>{
           {"pin, during the first sync", false, pin, kFpgaPin, makePin, pinsFpga},
           {"pin, after the first sync", true, pin, kFpgaPin, makePin, pinsFpga},
           {"domain, during the first sync", false,
            record(kCardId, kStandbyDomain, domain("domain", kFreeId)), kStandbyDomain,
            [](SelvanePcieLinecard& card) {
              if (!card.standbyDomain()) card.standbyDomainIs("mine", nullptr);
            },
            [](SelvanePcieLinecard const& card) {
              return card.standbyDomain() ? card.standbyDomain()->name().str() : "";
            }},
       }) {
    SCOPED_TRACE(row.name);
    ScriptedEnd end;
    if (row.synchronised) end.receive(syncMode(kCardId, kSynchronised));
    end.listener->reaction = [&] { row.react(*end.card); };
    // That the name or the place is already taken must not surface as an error of the receive.
    EXPECT_NO_THROW(end.receive(row.bytes));
    EXPECT_EQ(row.nameOfChild(*end.card), "mine");
    // The peer must learn of the reactor's child, or the two ends would differ for good. Other
    // records may accompany it.
    EXPECT_THAT(numbersIn(take(*end.link)), testing::Contains(row.attribute));
  }
}

constexpr std::uint64_t kFabricId = 301;

Bytes fabricAttachment() {
  return attachment(kFabricId, "Inventory::SelvanePcieFabriccard", "fabric");
}
Bytes transaction(std::int32_t collection) {
  // Nothing stands between the markers, so the peer claims an empty collection and the end marker
  // sweeps what is left in it.
  return marker(kFabricId, collection, Marker::Begin) + marker(kFabricId, collection, Marker::End);
}

/// What a reactor hears that changes the card when it first hears of something, and that what it
/// changes is sent.
std::vector<std::string> heardByOneThatChanges(Bytes const& ending) {
  constexpr std::int32_t kMaxFanFailuresAllowed = 516;
  End end;
  // The attachment makes the card at this end and begins its first sync, which the given ending
  // then ends.
  end.link->receive(fabricAttachment());
  auto const fabric = Kel::validPtr(end.dir->entity<SelvanePcieFabriccard>("fabric"));
  fabric->newSmbus("stale");
  Listener listener(fabric);
  listener.reaction = [&, done = false]() mutable {
    if (std::exchange(done, true)) return;
    fabric->maxFanFailuresAllowedIs(42);
    fabric->mdioBusIs("madeByReactor");
    // This bus joins the very collection whose sweep caused the notification. The sweep must
    // neither trip over the change nor take the new bus for a stale one.
    fabric->smbusIs("inTheCollectionBeingEnded");
  };

  end.link->receive(ending);
  // The three changes are sent in the order they were made. The removal of "stale" is the peer's
  // doing and is not among them.
  EXPECT_THAT(numbersIn(take(*end.link)), ElementsAre(kMaxFanFailuresAllowed, kMdioBus, kSmbus));
  end.link->flush();
  EXPECT_TRUE(end.link->idle());
  EXPECT_TRUE(fabric->mdioBus("madeByReactor"));
  EXPECT_TRUE(fabric->smbus("inTheCollectionBeingEnded"));
  return listener.heard();
}

/// Throws when it hears that an SMBus is gone, and again from its report of that.
class Stubborn : public Listener {
 public:
  using Listener::Listener;

  void onSmbus(Kel::Name key) override {
    // The event is noted before the throw, so that the list returned at the end also contains the
    // events that failed.
    Listener::onSmbus(key);
    // The base's notifier, which is not null for whatever class of card the listener may hear.
    if (!SelvaneCardBase::NotifieeConst::notifier()->smbus(key)) {
      throw std::runtime_error("reactor failed");
    }
  }
  // A bare throw passes on the exception being handled, so it relies on being called from inside a
  // handler. This is what lets the reactor's error out of the notification and up to the caller of
  // receive.
  void onNotificationException(Kel::AttributeId /*id*/) override { throw; }
};

/// What such a reactor hears when a second connection's first sync names none of the buses that a
/// first one brought, and that they are gone nonetheless.
std::vector<std::string> heardByOneThatThrows(Bytes const& ending) {
  End end;
  // Two SMBuses are stale, so the reactor has more than one occasion to throw during a single
  // sweep. The MDIO bus is in a collection that must still be swept after that.
  end.link->receive(fabricAttachment() + record(kFabricId, kSmbus, bus("staleS", 303)) +
                    record(kFabricId, kSmbus, bus("staleT", 305)) +
                    record(kFabricId, kMdioBus, bus("staleM", 307)));
  end.reconnect();
  auto const fabric = Kel::validPtr(end.dir->entity<SelvanePcieFabriccard>("fabric"));
  Stubborn stubborn(fabric);

  // The exception comes out only as a report. The checks below show that the sweep went through
  // both collections and that the entry reached its synchronised state all the same.
  EXPECT_THAT([&] { end.link->receive(fabricAttachment() + ending); },
              ThrowsMessage<std::runtime_error>(StrEq("reactor failed")));
  EXPECT_NO_THROW(end.link->receive({})) << "it throws only once";
  EXPECT_THAT(namesIn(fabric->smbus()), IsEmpty());
  EXPECT_THAT(namesIn(fabric->mdioBus()), IsEmpty());
  EXPECT_EQ(end.stateOf("fabric"), EntryState::Synchronised);
  end.link->flush();
  EXPECT_TRUE(end.link->idle());
  return stubborn.heard();
}

/// What a reactor hears that adds an MDIO bus and a PCI FPGA when it hears that an SMBus is gone,
/// after a reconnect. They are sent, so the peer has them, and they must stay here too.
std::vector<std::string> heardByOneThatAdds(Bytes const& ending) {
  End end;
  end.link->receive(fabricAttachment() + record(kFabricId, kSmbus, bus("staleS", 303)) +
                    record(kFabricId, kMdioBus, bus("staleM", 305)));
  end.reconnect();
  auto const fabric = Kel::validPtr(end.dir->entity<SelvanePcieFabriccard>("fabric"));
  Listener listener(fabric);
  listener.reaction = [&, done = false]() mutable {
    if (std::exchange(done, true)) return;
    fabric->mdioBusIs("madeByReactor");
    // With markers, the MDIO and FPGA collections are ended after the one that caused this
    // reaction. Their sweeps therefore meet members that the peer never named but that were made
    // here during the sync.
    fabric->pciFpgaIs(makePtr<PciFpga>("madeByReactor"));
  };

  end.link->receive(fabricAttachment() + ending);
  // The FPGA is only referenced by the card, so an orphan record has to introduce it before the
  // member record can name its id. The MDIO bus is owned and needs a single record.
  EXPECT_THAT(numbersIn(take(*end.link)),
              ElementsAre(kMdioBus, Kel::NboAttrLog::kOrphanRecord, kPciFpga));
  // "staleM" is gone and the reactor's bus stays, although the peer named neither of them in this
  // sync.
  EXPECT_THAT(namesIn(fabric->mdioBus()), ElementsAre("madeByReactor"));
  EXPECT_THAT(namesIn(fabric->pciFpga()), ElementsAre("madeByReactor"));
  EXPECT_THAT(namesIn(fabric->smbus()), IsEmpty());
  EXPECT_EQ(end.stateOf("fabric"), EntryState::Synchronised);
  return listener.heard();
}

// A first sync ends each collection with its own markers, or all of them with sync mode 1.
TEST(ReactorToTheEndOfAFirstSync, IsHeardAlikeWhicheverWayThePeerEndsIt) {
  using Reactor = std::vector<std::string> (*)(Bytes const&);
  Bytes const synchronising = syncMode(kFabricId, kSynchronising);
  Bytes const synchronised = syncMode(kFabricId, kSynchronised);
  for (auto const& [name, heardBy, byMarkers] :
       std::vector<std::tuple<char const*, Reactor, Bytes>>{
           {"one that changes", heardByOneThatChanges, transaction(kSmbus)},
           {"one that throws, after a reconnect", heardByOneThatThrows,
            synchronising + transaction(kSmbus) + transaction(kMdioBus) + synchronised},
           {"one that adds to collections ended later, after a reconnect", heardByOneThatAdds,
            synchronising + transaction(kSmbus) + transaction(kMdioBus) + transaction(kPciFpga) +
                synchronised},
       }) {
    SCOPED_TRACE(name);
    std::vector<std::string> const heard = heardBy(byMarkers);
    SCOPED_TRACE("sync modes");
    // The list from the markers is the expectation for the sync modes, so both the events and
    // their order must agree. No fixed list is compared here, and a change that alters both ways
    // alike would pass.
    EXPECT_EQ(heardBy(synchronising + synchronised), heard);
  }
}

/// Throws whenever it hears of the attributes whose records go on after the mutator, and again from
/// its report of that.
class Rethrowing : public SelvaneSlaveCard::Notifiee {
 public:
  explicit Rethrowing(Ptr<SelvaneSlaveCard> const& card) {
    // The card is set first and the registration follows, so notifications start once there is
    // something to listen to.
    notifierIs(card);
    isRegisteredNotifieeIs(true);
  }

  void onPowerController(Kel::Name /*key*/) override { fail(); }
  void onPciFpga(Kel::Name /*key*/) override { fail(); }
  void onFpgaCrcCriticalPin(Kel::Name /*key*/) override { fail(); }
  void onStandbyDomain() override { fail(); }
  void onNotificationException(Kel::AttributeId /*id*/) override { throw; }

 private:
  [[noreturn]] static void fail() { throw std::runtime_error("reactor failed"); }
};

/// Carries all, each way, and goes on after the reactor's exception as `receive` asks.
void settle(End& source, End& replica) {
  auto const carry = [](End& from, End& to) {
    // One flush may not bring out everything, for instance with a small output capacity, so
    // flushing goes on until the output stays empty.
    for (from.link->flush(); !from.link->output().empty(); from.link->flush()) {
      // Only the first call passes the bytes. After an exception they are cleared and receive is
      // called with nothing, which makes it go on behind the record that failed; passing them
      // again would apply the first records twice. A normal return ends the loop.
      for (Bytes bytes = take(*from.link);; bytes.clear()) {
        try {
          to.link->receive(bytes);
          break;
        } catch (std::runtime_error const& error) {
          EXPECT_STREQ(error.what(), "reactor failed");
        }
      }
    }
  };
  // What one end receives can make it write in turn, so a single pass is not enough. That three
  // rounds suffice is confirmed by the checks that both links are idle.
  for (int round = 0; round < 3; ++round) {
    carry(source, replica);
    carry(replica, source);
  }
}

TEST(ReactorThatThrowsFromItsReport, LosesNoMemberAtTheReplica) {
  using Step = std::function<void(SelvanePcieLinecard & card, End & source, End & replica)>;
  struct Row {
    char const* name;
    Connection::Options options;
    std::function<void(SelvanePcieLinecard& card)> fill;
    Step change;
  };
  auto const withController = [](SelvanePcieLinecard& card) {
    card.powerControllerIs(makePtr<PowerController>("pc1"));
  };
  auto const withPin = [](SelvanePcieLinecard& card) {
    card.fpgaCrcCriticalPinIs("p1", makePtr<GpioPin>("g1"), "north");
  };
  auto const withFpgas = [](SelvanePcieLinecard& card) {
    for (char const* fpga : {"f1", "f2"}) card.pciFpgaIs(makePtr<PciFpga>(fpga));
  };
  // A new connection brings the referenced entities, and the pins built on them, as new objects.
  Step const reconnect = [](SelvanePcieLinecard& card, End& source, End& replica) {
    // Both ends get new connections, and the source's knows no card until it is attached again.
    source.reconnect();
    replica.reconnect();
    source.link->attach(Ptr<Kel::Entity>(&card));
  };
  Step const replaceFpga = [](SelvanePcieLinecard& card, End& /*source*/, End& /*replica*/) {
    // "f1" is replaced by another object of the same name and "f2" disappears, so the replica
    // hears of a displaced member as well as a deleted one.
    card.pciFpgaIs(makePtr<PciFpga>("f1"));
    card.pciFpgaDel("f2");
  };
  Connection::Options const deferred{.writerDecides = true, .forcedDeferral = true};
  for (auto const& [name, options, fill, change] : std::vector<Row>{
           {"reconnect, reference", {}, withController, reconnect},
           {"reconnect, FPGA pin", {}, withPin, reconnect},
           {"deferred flush", deferred, withFpgas, replaceFpga},
           {"small output",
            {.outputCapacity = 1},
            withFpgas,
            [&](SelvanePcieLinecard& card, End& source, End& replica) {
              // The bus goes ahead of the FPGAs so that the output, with its capacity of 1, is
              // already in use when they change.
              card.smbusIs("filler");
              replaceFpga(card, source, replica);
            }},
           {"FPGA pin made anew", deferred, withPin,
            [](SelvanePcieLinecard& card, End& /*source*/, End& /*replica*/) {
              // The GPIO pin is fetched first, because the FPGA pin that leads to it is gone after
              // the deletion. The new pin differs only in "south" for "north".
              auto const gpioPin = card.fpgaCrcCriticalPin("p1")->gpioPin();
              card.fpgaCrcCriticalPinDel("p1");
              card.fpgaCrcCriticalPinIs("p1", gpioPin, "south");
            }},
           {"power domain made anew", deferred,
            [](SelvanePcieLinecard& card) { card.standbyDomainIs("sd", nullptr); },
            [](SelvanePcieLinecard& card, End& /*source*/, End& /*replica*/) {
              card.standbyDomainDel();
              card.standbyDomainIs("sd", nullptr);
            }},
       }) {
    SCOPED_TRACE(name);
    End source(options), replica;
    auto const card = selvanePcieLinecardFactory("line");
    fill(*card);
    source.link->attach(card);
    // The first copy is carried over before the throwing reactor exists, so the exceptions fall on
    // the records of the change alone.
    settle(source, replica);
    auto const copy = Kel::validPtr(replica.dir->entity<SelvanePcieLinecard>("line"));
    Rethrowing const reactor(copy);

    change(*card, source, replica);
    settle(source, replica);
    // An empty difference means that every record was completed although the reactor threw in the
    // middle of it.
    EXPECT_EQ(difference(*card, *copy), "");
    EXPECT_EQ(replica.stateOf("line"), EntryState::Synchronised);
    EXPECT_TRUE(source.link->idle());
    EXPECT_TRUE(replica.link->idle());
  }
}

TEST(ReactorThatDestroysTheConnection, EndsTheReceiveAndLeavesTheEntryLocal) {
  for (auto const& [name, bytes] : std::vector<std::pair<char const*, Bytes>>{
           {"value", record(kCardId, kHotpluggable, u8(1))},
           {"member", record(kCardId, kPointOfLoad, u64(kControllerId))},
           {"new bus", record(kCardId, kSmbus, bus("new", kFreeId))},
           {"domain made anew", record(kCardId, kStandbyDomain, domain("domain", kFreeId))},
           {"pin made anew", record(kCardId, kFpgaPin, fpgaPin("pin", 0, "f1", kFreeId))},
           {"end", marker(kCardId, kSmbus, Marker::Begin) + marker(kCardId, kSmbus, Marker::End)},
           {"sync mode", syncMode(kCardId, kSynchronising) + syncMode(kCardId, kSynchronised)},
       }) {
    SCOPED_TRACE(name);
    ScriptedEnd end;
    end.receive(record(kCardId, kMdioBus, bus("bystander", kOtherFreeId)));
    // The connection is destroyed while its own receive is on the call stack. Should the listener
    // hear more afterwards, resetting the empty pointer again does nothing.
    end.listener->reaction = [&] { end.link.reset(); };
    // The record appended to each row would clear pinPowerGood. That the pin is still there below
    // shows that nothing is applied once the connection is gone.
    end.receive(bytes + record(kCardId, kPinPowerGood, u64(0)));

    EXPECT_FALSE(end.link);
    EXPECT_TRUE(end.card->pinPowerGood());
    // The bus that the connection brought earlier stays: losing the connection is not a deletion
    // by the peer.
    EXPECT_TRUE(end.card->mdioBus("bystander"));
    EXPECT_EQ(end.stateOf("card"), EntryState::Local);
    EXPECT_TRUE(onlyKeepsChanges(*end.card)) << "an adapter is left";
  }
}

}  // namespace
}  // namespace Testing
