// A state adapter as an object: how it is found, how it listens, and how it ends.
#include "Link.h"

#include <kel/attrlog/Demuxer.h>
#include <selvane/types/Relays.h>

#include <optional>

namespace Testing {
namespace {

using Sa = Card::KelNboAttrLogSa;

// Members are destroyed in reverse order, so both links go before the card. A test that needs
// another order has to drop the card or a link itself.
class Adapter : public testing::Test {
 protected:
  // Asks the card directly for its adapter on the output of `where`, without going through `sync`.
  // A second call for the same link reaches the adapter that the first one made, so the flags then
  // act on an existing object.
  Ptr<Kel::Entity::KelNboAttrLogSa> on(Link& where, Bits flags = {},
                                       Kel::PtrInterface* channel = nullptr) {
    return card->kelNboAttrLogSaIs(flags, 1, where.out(), channel);
  }

  Ptr<Card> card = makePtr<Card>("card");
  Link link;
  Link other;
};

// The reactor registers before `sync` makes the adapter, so in plain order of registration it
// would hear of 516 first and its own change, 514, would be written ahead of it. The expected
// lines show the adapter being served first: 516=02 goes out, then the reactor sets the pin id and
// 514=01 follows.
TEST_F(Adapter, WritesAChangeBeforeAnOlderReactorCanMakeAnother) {
  struct Reactor : Card::Notifiee {
    void onMaxFanFailuresAllowed() override { notifier()->ecbFanOnPinIdIs(1); }
  } reactor;
  reactor.notifierIs(card);
  reactor.isRegisteredNotifieeIs(true);
  link.sync(card);
  EXPECT_EQ(card->notifiees().size(), 2U);
  card->maxFanFailuresAllowedIs(2);
  EXPECT_LINES(link.take(), "516=02", "514=01");
}

TEST_F(Adapter, IsMadeOnceAndThenOnlyGetsNewNotificationBits) {
  auto const adapter = on(link, Bits::of(Bits::ReadOnly, Bits::WriterDecides));
  EXPECT_EQ(on(link, Bits::of(Bits::Muted, 21, 22, 24)), adapter);
  // The second call exchanges just the bits inside `notificationBitMask`. ReadOnly goes and Muted
  // comes, while WriterDecides survives from the first call. Bits 21, 22 and 24 lie outside the
  // mask (0xfa8fffff) and are not taken over.
  EXPECT_EQ(adapter->kel_bitSet().value(),
            Bits::of(Bits::Muted, Bits::WriterDecides, Bits::IsNotifiee).value());
  EXPECT_TRUE(link.idle());
  EXPECT_THAT([&] { card->kelNboAttrLogSaIs({}, 1, nullptr, nullptr); },
              throwsWith<Kel::RangeException>("null ValidPtr"));
}

TEST_F(Adapter, OfAnotherClassIsReplaced) {
  // This puts an adapter of the base class on the same output by hand. A lookup by output alone
  // would find it, but it does not log what a `Card` adds, so the card has to put its own in that
  // place. One notifiee at the end means replaced, not added.
  makePtr<SelvaneCardBase::KelNboAttrLogSa>(Bits(), card, 1, link.out(), nullptr)->kelOnInit();
  on(link);
  EXPECT_TRUE(link.adapter(card));
  EXPECT_EQ(card->notifiees().size(), 1U);
}

// A null output matches nothing while there is one adapter, for finding and for deleting. Once two
// adapters exist, a lookup with null can give the second.
TEST_F(Adapter, IsFoundAndDeletedByItsOutput) {
  auto const first = on(link);
  EXPECT_FALSE(card->kelNboAttrLogSa(other.out()));
  EXPECT_FALSE(card->kelNboAttrLogSa(nullptr));
  EXPECT_FALSE(card->kelNboAttrLogSaDel(other.out()));
  EXPECT_FALSE(card->kelNboAttrLogSaDel(nullptr));

  auto const second = on(other);
  EXPECT_EQ(std::as_const(*card).kelNboAttrLogSa(link.out()), first);
  EXPECT_EQ(card->kelNboAttrLogSa(other.out()), second);
  EXPECT_EQ(card->kelNboAttrLogSa(nullptr), second);  // It shares the id of the first.

  EXPECT_EQ(card->kelNboAttrLogSaDel(link.out()), first);
  // Deletion hands the adapter back and leaves the test's pointer as the sole reference to it. The
  // card still lists two notifiees, so the length of that list does not tell how many adapters are
  // bound to an output.
  EXPECT_EQ(first->referenceCount(), 1U);
  EXPECT_EQ(card->notifiees().size(), 2U);
}

TEST_F(Adapter, FindsAnotherOnItsMessageChannelThatHasAnOddId) {
  auto const channel = makePtr<Kel::MsgChannel::Constrainer::KelEntry>();
  Link third;
  auto const first = on(link, {}, channel.get());
  auto const without = on(other);
  // An adapter does not find itself: `first` is so far alone on its channel, and `without` has
  // none.
  EXPECT_FALSE(card->kelNboAttrLogSaForMsgChannel(first));
  EXPECT_FALSE(card->kelNboAttrLogSaForMsgChannel(without));

  auto const last = on(third, {}, channel.get());
  EXPECT_EQ(card->kelNboAttrLogSaForMsgChannel(last), first);
  EXPECT_EQ(card->kelNboAttrLogSaForMsgChannel(without), last);  // It shares its id.
  // The id 0x40 is even, so `first` no longer qualifies, although it is still on the same channel
  // as `last`.
  first->doEntityIdIs(Kel::EntityId(0x40), link.out()->demuxer(), false);
  EXPECT_FALSE(card->kelNboAttrLogSaForMsgChannel(last));
}

// Switching either of the two must switch both, or changes would be lost or heard by half.
// Switching off twice needs one switching on, so the state is a flag and not a count. The card has
// no bus named "on", so that notification is written as a deletion, "-258 on".
TEST_F(Adapter, AndItsRelayAreSwitchedOffAndOnTogether) {
  link.sync(card);
  auto const adapter = link.adapter(card);
  Kel::PtrInterface* const both[] = {adapter.get(), &adapter->ownRelay()};
  for (Kel::PtrInterface* const switched : both) {
    switched->hasNotificationActiveIs(false);
    switched->hasNotificationActiveIs(false);
    EXPECT_FALSE(both[0]->hasNotificationActive() || both[1]->hasNotificationActive());
    card->smbusNotify("off");
    switched->hasNotificationActiveIs(true);
    EXPECT_TRUE(both[0]->hasNotificationActive() && both[1]->hasNotificationActive());
    card->smbusNotify("on");
    EXPECT_LINES(link.take(), "-258 on");  // Once: the relays of the base levels stay unlinked.
  }
}

// Reviving clears the deletion mark of the adapter but leaves `hasNotificationActive` false. Even
// so the change to 2 is written, while the change to 1, made during the zombie state, is lost and
// not caught up.
TEST_F(Adapter, ARevivedZombieListensAgainButStaysSwitchedOff) {
  link.sync(card);
  auto const adapter = link.adapter(card);
  adapter->kelDoZombieReactors(true);
  EXPECT_TRUE(adapter->kelMarkedForDeletion() && adapter->ownRelay().kelMarkedForDeletion());
  card->ecbFanOnPinIdIs(1);
  adapter->kelDoZombieReactors(false);
  EXPECT_FALSE(adapter->kelMarkedForDeletion() || adapter->hasNotificationActive());
  card->ecbFanOnPinIdIs(2);
  EXPECT_LINES(link.take(), "514=02");
}

/// The two ways in which an adapter leaves its entity's list of notifiees.
class Silenced : public Adapter, public testing::WithParamInterface<bool> {
 protected:
  // Takes the adapter out of reach of the ordinary lookup, as a zombie for a true parameter and
  // switched off for a false one. The last line checks that the lookup really fails, since the
  // tests below are about code that must reach the adapter in some other way.
  static void silence(Ptr<Kel::Entity> const& entity, Connection const& end) {
    auto const adapter = Kel::validPtr(entity->kelNboAttrLogSa(end.out()));
    GetParam() ? adapter->kelDoZombieReactors(true) : adapter->hasNotificationActiveIs(false);
    EXPECT_FALSE(entity->kelNboAttrLogSa(end.out()));
  }
};

TEST_P(Silenced, IsDetachedWithThoseOfItsChildrenAndAttachedAgain) {
  auto const bus = card->smbusIs("bus");
  link.sync(card);
  silence(bus, link);
  silence(card, link);
  link.attach(card);
  link.detach(card);
  EXPECT_LINES(link.drain(), "release");
  // The two references are the test's pointer and the card's own collection. A third would be an
  // adapter that the detaching had missed because the lookup does not see it.
  EXPECT_EQ(bus->referenceCount(), 2U);
  link.sync(card);
  EXPECT_TRUE(link.replica()->smbus("bus"));
}

TEST_P(Silenced, LetsADeletedChildDieAndReleasesAReferencedEntityThatHas) {
  // A weak pointer, so that the card alone keeps the pin alive. If the silenced adapter were
  // overlooked when the child is deleted, it would go on holding the pin, and `pin.get()` would
  // not become null.
  Kel::WeakPtr<FpgaPin> const pin(
      card->fpgaCrcCriticalPinIs("pin", makePtr<GpioPin>("gpio"), "fpga").get());
  link.sync(card);
  silence(pin.get(), link);
  silence(pin.get()->gpioPin(), link);
  card->fpgaCrcCriticalPinDel("pin");
  EXPECT_FALSE(pin.get());
  EXPECT_LINES(link.drain(), "-406 pin", "gpio: release");
}

TEST_P(Silenced, KeepsItsChildBoundAtBothEndsWhenThatIsAnnouncedAgain) {
  auto const bus = card->smbusIs("bus");
  link.sync(card);
  auto const id = link.adapter(bus)->entityId();
  auto const copy = link.replica()->smbus("bus");
  // The first round silences the copy at the peer, the second the original at the source. In both,
  // sending the card whole names the bus again, and the peer must recognise the object that it has
  // instead of making another under the same id.
  for (bool const atTheSource : {false, true}) {
    atTheSource ? silence(bus, link) : silence(copy, link.peer);
    link.adapter(card)->doThis();
    link.drain();
    EXPECT_EQ(link.replica()->smbus("bus"), copy);
    EXPECT_TRUE(link.peer.out()->demuxer()->reactor(id));
  }
}

TEST_P(Silenced, BindsTheChildrenThatItsRecordsMakeAnew) {
  Link narrow(kNarrow);  // It leaves out the deletions.
  card->fpgaCrcCriticalPinIs("pin", nullptr, "old");
  card->standbyDomainIs("domain", nullptr);
  narrow.sync(card);
  // Here it is the parent at the peer that is silenced. The records make new children there, and
  // these still have to be bound to the peer's output although their parent's adapter cannot be
  // looked up.
  silence(narrow.replica(), narrow.peer);
  narrow.stall(card);
  // Deleting and making again under the same name while the output is stalled leaves just the
  // final state to send. The pin comes back with "new" instead of "old", so the peer cannot simply
  // keep its object.
  card->fpgaCrcCriticalPinDel("pin");
  card->standbyDomainDel();
  card->fpgaCrcCriticalPinIs("pin", nullptr, "new");
  card->standbyDomainIs("domain", nullptr);
  narrow.drain();
  EXPECT_TRUE(narrow.replica()->fpgaCrcCriticalPin("pin"));
  EXPECT_TRUE(narrow.replica()->standbyDomain()->kelNboAttrLogSa(narrow.peer.out()));
}

// The generator gives false and then true, so each test runs as Off and then as Zombie.
INSTANTIATE_TEST_SUITE_P(, Silenced, testing::Bool(),
                         [](auto const& zombie) { return zombie.param ? "Zombie" : "Off"; });

TEST_F(Adapter, OfAnEntityOnTheStackReleasesItAtTheEndOfItsScope) {
  // The pin is a temporary that dies at the end of this statement. Its destruction has to write
  // the release, since no counted pointer ever owned it.
  GpioPin("pin").entityId(link.out(), false, true, true);
  EXPECT_LINES(link.drain(), "orphan pin", "pin: release");
}

TEST_F(Adapter, BeginsAndEndsTransactionsWithItsSyncModeOnlyWhileActive) {
  card->pciFpgaIs(makePtr<PciFpga>("fpga"));
  card->smbusIs("bus");
  auto const adapter = card->kelNboAttrLogSaIs(Bits::of(Bits::Active), 2, link.out(), nullptr);
  auto const entry = card->kelPciFpga("fpga");
  // Made with Active and 2, the adapter begins a transaction at once, which marks the entries that
  // the card already has.
  EXPECT_TRUE(entry && entry->kelMarkedForDeletion());

  // While the bit is off, the mode Synchronised ends nothing and the marked members stay. Set
  // again with the bit on, the same mode sweeps away both, because nothing has renewed them
  // meanwhile.
  adapter->kel_bitSet().isActiveIs(false);
  adapter->syncModeIs(Sa::SyncMode::Synchronised);
  EXPECT_TRUE(card->pciFpga("fpga") && card->smbus("bus"));
  adapter->kel_bitSet().isActiveIs(true);
  adapter->syncModeIs(Sa::SyncMode::Synchronised);
  EXPECT_FALSE(card->pciFpga("fpga") || card->smbus("bus"));
}

TEST_F(Adapter, HasItsIdWhenItsConstructorBeginsOrEndsTransactions) {
  auto const beginning = card->kelNboAttrLogSaIs(Bits::of(Bits::Active), 2, other.out(), nullptr);
  EXPECT_TRUE(other.out()->demuxer()->flowIn(beginning->entityId()));

  struct Reactor : Card::Notifiee {
    void onSmbus(Kel::Name) override { notifier()->mdioBusNotify("answer"); }
  } reactor;
  reactor.notifierIs(card);
  reactor.isRegisteredNotifieeIs(true);
  // The constructor's sweep of "stale" calls the reactor, whose notification comes back to the
  // adapter while that is still being built. It can be written only if the adapter already has its
  // id.
  card->newSmbus("stale");
  on(link, Bits::of(Bits::Active));
  EXPECT_THAT(link.take(), testing::ElementsAre(testing::EndsWith("-259 answer")));
}

TEST_F(Adapter, WhoseConstructorFailsAfterThatIsNotLeftBound) {
  // The base constructor finishes and binds the id before this body throws. The id leaves through
  // a reference because the object itself does not survive to be asked.
  struct Failing : Sa {
    Failing(Ptr<Card> const& card, Link& link, Kel::EntityId& id)
        : Sa(Bits::of(Bits::Active), card, 2, link.out(), nullptr) {
      id = entityId();
      throw std::runtime_error("constructor");
    }
  };
  Kel::EntityId id;
  EXPECT_THROW(makePtr<Failing>(card, link, id), std::runtime_error);
  EXPECT_TRUE(id.isValid());
  EXPECT_FALSE(link.out()->demuxer()->reactor(id) || link.out()->demuxer()->flowIn(id));
}

TEST_F(Adapter, HearsThroughARelayThatPointsToItButNotOfWholeCollections) {
  struct Counting : Sa {
    using Sa::Sa;
    void onAttribute(Kel::AttributeId) override { ++calls; }
    int calls = 0;
  };
  auto const adapter = makePtr<Counting>(Bits(), card, 1, link.out(), nullptr);
  link.sync(card);
  auto const second = Sa::KelNboAttrLogSaAdapter_::KelNboAttrLogSaAdapter_Is(card, adapter);
  // Without a key these calls speak of a whole collection, and the relay must not pass them on as
  // an attribute.
  second->onSmbus();
  second->onPciFpga();
  EXPECT_EQ(adapter->calls, 0);

  // Two relays now point to one adapter, so 1 is written twice. With the second unlinked, 2 is
  // written once, and linked again, 3 is written twice.
  card->ecbFanOnPinIdIs(1);
  second->kelReactorAdapterIs(nullptr);
  card->ecbFanOnPinIdIs(2);
  second->kelReactorAdapterIs(adapter);
  card->ecbFanOnPinIdIs(3);
  EXPECT_LINES(link.take(), "514=01", "514=01", "514=02", "514=03", "514=03");
}

TEST_F(Adapter, MovesToAnotherEntity) {
  link.sync(card);
  auto const next = makePtr<Card>("next");
  // The adapter lets go of the old card, whose one remaining reference is the fixture's, and hears
  // the new one without a new synchronisation.
  link.adapter(card)->notifierIs(next);
  card->ecbFanOnPinIdIs(1);
  next->ecbFanOnPinIdIs(2);
  EXPECT_LINES(link.take(), "514=02");
  EXPECT_EQ(card->referenceCount(), 1U);
  EXPECT_EQ(link.adapter(next)->notifier(), next);
}

// Calls the entry points of an adapter that has lost its entity or its connection. Each must
// return without touching what is gone. A collection reports true, as if wholly written, and there
// is no flow-out to hand over.
void expectInert(Sa& adapter) {
  adapter.onEcbFanOnPinId();
  adapter.onPinPowerGood();
  adapter.onStandbyDomain();
  adapter.onSmbus("bus");
  adapter.onPciFpga("fpga");
  adapter.doSerializeOrphan();
  adapter.kelInstantiateSerialize();
  adapter.kelOnInit();
  EXPECT_TRUE(adapter.kelHandleSmbusSerializeColl());
  EXPECT_EQ(adapter.handleAttrFlowOut(0), 0);
  EXPECT_FALSE(adapter.flowOut());
  adapter.doRemountSelf(nullptr);
}

TEST_F(Adapter, ThatIsWeakLeavesItsOutputWhenTheEntityGoesFirst) {
  card->smbusIs("bus");
  card->entityId(link.out(), false, true, true);
  auto const adapter = link.adapter(card);
  // This was the last strong reference, so the card dies here although its adapter lives on, held
  // by the test alone.
  card = nullptr;
  EXPECT_FALSE(adapter->notifier());
  EXPECT_EQ(adapter->referenceCount(), 1U);
  expectInert(*adapter);
  EXPECT_LINES(link.drain(), "orphan card", "release");
}

TEST_F(Adapter, OutlivesAConnectionThatGoesFirstAndLeavesTheEntitiesAsTheyWere) {
  auto const pin = card->fpgaCrcCriticalPinIs("pin", makePtr<GpioPin>("gpio"), "fpga");
  std::optional<Link> doomed(std::in_place, kNarrow);
  doomed->sync(card);
  auto adapter = doomed->adapter(card);
  // Stalling first leaves the new bus pending, so the connection goes while there is still work
  // queued on it.
  doomed->stall(card);
  card->smbusIs("bus");
  doomed.reset();
  EXPECT_TRUE(pin->notifiees().empty() && pin->gpioPin()->notifiees().empty());
  expectInert(*adapter);

  // The relay can outlive its adapter. Its link back does not count as a reference, so it turns
  // null when the adapter goes, and a notification that still arrives must then do nothing.
  Ptr<Kel::Entity::NotifieeConst> const relay = &adapter->ownRelay();
  EXPECT_EQ(relay->kelReactor(), adapter);
  adapter = nullptr;
  EXPECT_FALSE(relay->kelReactor());
  static_cast<Card::Notifiee&>(*relay).onEcbFanOnPinId();
  EXPECT_TRUE(card->notifiees().empty());
  EXPECT_EQ(card->referenceCount(), 1U);
}

}  // namespace
}  // namespace Testing
