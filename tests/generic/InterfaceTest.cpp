// The interface as an object: its type, its entity, and its place on that entity's list.
#include "ByName.h"

#include <selvane/generic/GenericIfs.h>
#include <support/Allocations.h>
#include <support/Pump.h>

namespace Testing {
namespace {

using namespace Inventory;

// Gives raw pointers in list order, so a comparison checks both which interfaces listen and where
// they stand. No reference is taken, so the counts that the tests compare are not disturbed.
std::vector<Kel::PtrInterface const*> reactorsOf(Kel::Entity const& entity) {
  std::vector<Kel::PtrInterface const*> reactors;
  for (auto const& notifiee : entity.notifiees()) reactors.push_back(notifiee.kelRawReactor());
  return reactors;
}

class GenericInterface : public testing::Test {
 protected:
  // Toggling the flag makes each call a real change. heard() hands over its record and starts
  // afresh, so the answer concerns this change as long as nothing unread was there before.
  bool hearsOf(SelvaneSlaveCard& changing) {
    changing.zcmPciHotpluggableIs(!changing.zcmPciHotpluggable());
    return !listener->heard().empty();
  }

  // These three are built in this order, each from the one before it, and destroyed in reverse.
  Kel::Ptr<SelvanePcieLinecard> card = selvanePcieLinecardFactory("card");
  Interface interface = wrap(card);
  Kel::Ptr<Listener> const listener = listenTo(interface);
};

TEST_F(GenericInterface, HoldsItsCardOnceAndHasOneRelayAtTheTailOfItsList) {
  Interface const second = wrap(card);
  EXPECT_THAT(reactorsOf(*card), ElementsAre(interface.get(), second.get()));
  // Three references: the fixture's pointer and one for each interface. Releasing an interface
  // gives its own back, hence the 2 below.
  EXPECT_EQ(card->referenceCount(), 3U);

  interface = nullptr;
  EXPECT_THAT(reactorsOf(*card), ElementsAre(second.get()));
  EXPECT_EQ(card->referenceCount(), 2U);
}

TEST_F(GenericInterface, LeavesNothingBehindIfMemoryRunsOutWhileItIsMade) {
  interface = nullptr;
  std::size_t const live = allocations().live;
  std::size_t failures = 0;
  // Fails the first allocation, then the second, and so on until wrap() succeeds. When wrap()
  // throws, the assignment is not reached, so `interface` stays null and the loop head checks that
  // the failed attempt left no relay, no reference and no memory.
  while (!interface) {
    EXPECT_TRUE(card->notifiees().empty());
    EXPECT_EQ(card->referenceCount(), 1U);
    EXPECT_EQ(allocations().live, live);
    try {
      FailingAllocation const failing(failures + 1);
      interface = wrap(card);
    } catch (std::bad_alloc const&) {
      ++failures;
    }
  }
  // More than one failure means that making an interface takes several allocations, so the cleanup
  // was tried from more than one half-built state.
  EXPECT_GT(failures, 1U);
}

TEST_F(GenericInterface, GivesItsEntityAsItsOwnTypeOrABaseOfThat) {
  Key const slave = type("SelvaneSlaveCard")->genericIfForObject(card.get(), true);
  EXPECT_EQ(slave->genericIfType(), SelvaneSlaveCard::_fwkType());
  for (Kel::KelType* const accepted : {SelvaneSlaveCard::_fwkType(), SelvaneCardBase::_fwkType(),
                                       Kel::Entity::_fwkType(), Kel::PtrInterface::_fwkType()}) {
    EXPECT_EQ(slave->valuePtr(accepted), card.get());
  }
  // The entity really is a linecard, but the interface was made as a SelvaneSlaveCard, and that
  // type sets the limit.
  for (Kel::KelType* const refused : {SelvanePcieLinecard::_fwkType(), FpgaPin::_fwkType(),
                                      SelvaneSupervisor::_fwkType(), Kel::Name::_fwkType()}) {
    EXPECT_THAT([&] { slave->valuePtr(refused); }, typeError("SelvaneSlaveCard"));
  }
}

TEST_F(GenericInterface, ClonesItsTypeAndEntityButNotItsClientsOrItsState) {
  Interface const base = type("SelvaneCardBase")->genericIfForObject(card.get(), false);
  auto const ofOriginal = listenTo(base);
  // Either of these two settings would keep the change below from being heard at once. The clone's
  // listener hears it without running an activity, so the clone took over neither.
  base->activityIs(Kel::makePtr<Kel::Activity>());
  base->hasNotificationActiveIs(false);

  Interface const clone = base->genericIfClone();
  auto const ofClone = listenTo(clone);
  card->smbusIs("bus");
  EXPECT_EQ(clone->genericIfType(), SelvaneCardBase::_fwkType());
  EXPECT_THAT(ofClone->heard(), ElementsAre("258[bus]"));
  EXPECT_THAT(ofOriginal->heard(), IsEmpty());
}

TEST_F(GenericInterface, AsItsOwnClassGivesATypedCloneAndEntityAndAnnouncesWholeCollections) {
  using Own = SelvanePcieLinecard::GenericIf_;
  Kel::Ptr<Own> const clone = static_cast<Own&>(*interface).genericIfCloneTyped();
  SelvanePcieLinecard const* const entity = std::as_const(*clone).entityPtr();
  EXPECT_EQ(card, entity);
  // The change goes through the clone's entity and is heard by way of `interface`, as the clone
  // has no client yet. Reading the record also empties it for the check at the end.
  clone->entityPtr()->minAddrIs({2, 0, 0, 0, 0, 1});
  EXPECT_THAT(listener->heard(), ElementsAre("514"));

  clone->clientIs(listener);
  clone->activityIs(Kel::makePtr<Kel::Activity>());
  // The activity set above is never run. These calls announce a whole collection, so each still
  // arrives, as a bare number without a key.
  clone->onSmbus();
  clone->onMdioBus();
  clone->onPowerController();
  clone->onPointOfLoad();
  clone->onFpgaCrcCriticalPin();
  clone->onPciFpga();
  clone->onPartialReconfig();
  EXPECT_THAT(listener->heard(), ElementsAre("258", "259", "389", "390", "406", "407", "408"));
}

TEST_F(GenericInterface, ToAValueOrAnArgumentListClonesWhatItHolds) {
  Interface const original = genericValue<unsigned char>(7, true);
  Interface const clone = original->genericIfClone();
  EXPECT_EQ(as<unsigned char>(clone), 7);
  EXPECT_TRUE(clone->isConst());
  // Different addresses show that the clone holds its own copy of the 7.
  EXPECT_NE(clone->valuePtr(clone->genericIfType()), original->valuePtr(clone->genericIfType()));

  set(interface, "smbus", genericList({name("bus")})->genericIfClone());
  EXPECT_TRUE(card->smbus("bus"));
}

TEST_F(GenericInterface, WithoutAnEntityRefusesOperationsAndCursorsButCanBeGivenOne) {
  auto const sibling = selvanePcieFabriccardFactory("sibling");
  auto const* const linecard = SelvanePcieLinecard::_fwkType();
  auto const noEntity =
      refusedWith<Kel::InternalException>("the SelvanePcieLinecard interface holds no entity");
  // A linecard interface cannot hold a fabric card. It leaves its own card all the same and ends
  // up with no entity.
  interface->notifierIs(sibling);

  // Four ways to be empty: after a refused entity, as a clone of such an interface, from null, and
  // from an object of the wrong type. None may leave a relay on either card.
  for (Interface const& empty :
       {interface, interface->genericIfClone(), linecard->genericIfForObject(nullptr, false),
        linecard->genericIfForObject(sibling.get(), false)}) {
    EXPECT_FALSE(entityIn(empty));
    EXPECT_TRUE(sibling->notifiees().empty());
    EXPECT_TRUE(card->notifiees().empty());
    EXPECT_THAT([&] { get(empty, "minAddr"); }, noEntity);
    EXPECT_THAT([&] { get(empty, "name"); }, noEntity);
    EXPECT_THAT([&] { set(empty, "smbus", genericList({name("bus")})); }, noEntity);
    EXPECT_THAT([&] { empty->attributeIterator(258); }, noEntity);
    EXPECT_THAT([&] { empty->attributeIteratorKey(407, name("fpga")); }, noEntity);
  }

  // The clients outlast the time without an entity, so the old listener hears the card again
  // without subscribing anew.
  interface->notifierIs(card);
  EXPECT_TRUE(hearsOf(*card));
}

TEST_F(GenericInterface, MovesToAnotherCard) {
  // An unchanged version shows that giving the same card again does not unregister and register
  // the relay.
  auto const version = card->notifiees().version();
  interface->notifierIs(card);
  EXPECT_EQ(card->notifiees().version(), version);

  auto const other = selvanePcieLinecardFactory("other");
  Interface const earlier = wrap(other);
  interface->notifierIs(other);
  EXPECT_EQ(entityIn(interface), other);
  EXPECT_THAT(reactorsOf(*other), ElementsAre(earlier.get(), interface.get()));
  // Just the fixture's pointer is left, as the interface gave up its reference when it moved.
  EXPECT_EQ(card->referenceCount(), 1U);
  EXPECT_FALSE(hearsOf(*card));
  EXPECT_TRUE(hearsOf(*other));
}

TEST_F(GenericInterface, MayBeReleasedByAReactorToTheDeathOfTheCardThatItLeaves) {
  struct Mourner : Kel::Entity::NotifieeConst {
    void onZeroReferences() override { *held = nullptr; }
    Interface* held = nullptr;
  } mourner;
  mourner.held = &interface;
  // The mourner has to be weak, or its own reference would keep the card from dying.
  mourner.isWeakReferenceIs(true);
  // The exchange takes the old card out of the fixture, so once the temporary pointer is gone,
  // `interface` is its last owner.
  mourner.notifierIs(std::exchange(card, selvanePcieLinecardFactory("other")));
  mourner.isRegisteredNotifieeIs(true);

  // Letting go of the old card runs onZeroReferences(), which clears `interface` while its own
  // notifierIs() is still running. The new card then counts 1, so the vanished interface kept no
  // reference to it.
  interface->notifierIs(card);
  EXPECT_FALSE(interface);
  EXPECT_EQ(card->referenceCount(), 1U);
}

// The relays of the base levels stay with the first card. A sanitizer sees them if they touch it.
TEST_F(GenericInterface, AndAStateAdapterOutliveTheCardThatTheyWereMadeFor) {
  Kel::Ptr<Kel::PtrInterface::NotifieeConst> adapter;
  {
    Connection link(Kel::makePtr<Kel::Dir>("dir"), {});
    link.attach(card);
    // The adapter stands at the front although the interface registered earlier, which the
    // assertion confirms. This pointer keeps it alive when the connection goes out of scope.
    adapter = (*card->notifiees().begin()).kelReactor();
    ASSERT_TRUE(adapter->isStreamAdapter());
  }
  auto const other = selvanePcieLinecardFactory("other");
  interface->notifierIs(other);
  adapter->notifierIs(other);
  // If something still held the first card, the rest of the test would prove nothing, so its death
  // is asserted.
  Kel::WeakPtr<Kel::Entity> const first(card.get());
  card = nullptr;
  ASSERT_FALSE(first.get());

  // Off comes first, so that the second round has to bring both back on the new card.
  for (bool const active : {false, true}) {
    interface->hasNotificationActiveIs(active);
    adapter->hasNotificationActiveIs(active);
    EXPECT_EQ(hearsOf(*other), active);
  }
  interface = nullptr;
  adapter = nullptr;
  EXPECT_TRUE(other->notifiees().empty());
}

TEST_F(GenericInterface, IsSwitchedOffByItselfOrItsRelayAndComesBackAtTheTail) {
  // Taken while the interface's relay is the sole entry. The interface keeps the relay while it is
  // off the list, so the reference stays valid through all rounds.
  auto& relay = *card->notifiees().begin();
  Interface const second = wrap(card);
  std::function<void()> const ways[] = {[&] { interface->hasNotificationActiveIs(false); },
                                        [&] { relay.hasNotificationActiveIs(false); },
                                        [&] { relay.onZeroReferences(); }};
  // Each way is used twice to show that switching off again changes nothing.
  for (auto const& switchOff : ways) {
    switchOff();
    switchOff();
    EXPECT_FALSE(interface->hasNotificationActive());
    EXPECT_THAT(reactorsOf(*card), ElementsAre(second.get()));

    interface->hasNotificationActiveIs(true);
    EXPECT_THAT(reactorsOf(*card), ElementsAre(second.get(), interface.get()));
    EXPECT_TRUE(hearsOf(*card));
  }
}

TEST_F(GenericInterface, ThatWasAZombieListensAgainButStaysSwitchedOff) {
  auto const& relay = *card->notifiees().begin();
  interface->kelDoZombieReactors(true);
  // Marking twice and unmarking once further down shows that this is a flag and not a count.
  interface->kelDoZombieReactors(true);
  EXPECT_TRUE(interface->kelMarkedForDeletion());
  EXPECT_TRUE(relay.kelMarkedForDeletion());
  EXPECT_FALSE(hearsOf(*card));

  interface->kelDoZombieReactors(false);
  EXPECT_FALSE(interface->kelMarkedForDeletion());
  EXPECT_FALSE(relay.kelMarkedForDeletion());
  // Listening and the switch are separate here: changes arrive again while the switch still reads
  // false. Setting it afterwards must not add a second entry to the list.
  EXPECT_FALSE(interface->hasNotificationActive());
  EXPECT_TRUE(hearsOf(*card));

  interface->hasNotificationActiveIs(true);
  EXPECT_THAT(reactorsOf(*card), ElementsAre(interface.get()));
}

TEST_F(GenericInterface, LeavesARelayThatIsStillHeldWithNothingToDo) {
  // The cast is to a reference, so a relay of another type would throw rather than give null. The
  // pointer lets the relay outlive its interface.
  Kel::Ptr const relay(&dynamic_cast<SelvaneSlaveCard::NotifieeConst&>(*card->notifiees().begin()));
  interface = nullptr;
  EXPECT_FALSE(relay->kelReactor());
  EXPECT_FALSE(relay->notifier());

  // Reactor and notifier are both null by now, so each of these calls has to return without using
  // them.
  relay->onPinPowerGood();
  relay->onPciFpga("fpga");
  relay->onPciFpga();
  relay->onNotificationException(392);
  relay->onZeroReferences();
  EXPECT_THAT(listener->heard(), IsEmpty());
}

}  // namespace
}  // namespace Testing
