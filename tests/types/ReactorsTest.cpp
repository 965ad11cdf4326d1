// How a reactor joins and leaves its notifier's list, and who holds whom.
#include "Recorder.h"

namespace Testing {
namespace {

using namespace Inventory;
using Kel::makePtr;
using testing::ElementsAre;

using Reactors = WatchedCard;

TEST_F(Reactors, StateAdaptersComeFirstNewestInFrontAndOthersInTheOrderOfRegistration) {
  struct Adapter : CardRecorder<> {
    using CardRecorder::CardRecorder;
    // Returning true is all that sets this reactor apart from a plain CardRecorder, so it alone
    // accounts for the place in front.
    bool isStreamAdapter() const override { return true; }
  };
  Adapter older(journal, "older");
  Adapter newer(journal, "newer");
  CardRecorder<> other(journal, "other");
  older.watch(card);
  other.watch(card);
  newer.watch(card);
  // Watching the same card again is a no-op: `other` keeps its place, hears each change once, and
  // adds nothing to the size or version checked below.
  other.watch(card);
  card->smbusNotify("x");
  EXPECT_THAT(journal.take(),
              ElementsAre("newer smbus x", "older smbus x", "smbus x", "other smbus x"));
  EXPECT_EQ(card->notifiees().size(), 4U);
  EXPECT_EQ(card->notifiees().version(), 4U);

  // Leaving the list raises the version from 4 to 5. Joining again puts the recorder behind
  // `other`, as its earlier place is not kept.
  recorder.isRegisteredNotifieeIs(false);
  EXPECT_EQ(card->notifiees().size(), 3U);
  EXPECT_EQ(card->notifiees().version(), 5U);
  recorder.isRegisteredNotifieeIs(true);
  card->smbusNotify("x");
  EXPECT_THAT(journal.take(),
              ElementsAre("newer smbus x", "older smbus x", "other smbus x", "smbus x"));
}

TEST_F(Reactors, AChangeIsOnTheWireBeforeAnEarlierReactorHearsOfIt) {
  Kel::NboAttrLog::Connection link(makePtr<Kel::Dir>("peer"));
  link.attach(card);
  link.flush();
  // Discards what attaching produced, so any output seen later stems from the change below.
  link.consume(link.output().size());

  std::size_t written = 0;
  // The fixture registered this recorder before the link was attached. A size of zero here would
  // mean that the reactor ran before the change was written.
  recorder.reaction = [&] { written = link.output().size(); };
  card->zcmPciHotpluggableIs(true);
  EXPECT_GT(written, 0U);
}

TEST_F(Reactors, ARegisteredReactorFollowsItsNotifierAndHoldsIt) {
  auto const other = selvaneSupervisorFactory("other");
  // Setting the notifier it already has neither takes the recorder off the list nor adds it again,
  // so the version stays at 1.
  recorder.notifierIs(card);
  EXPECT_EQ(card->notifiees().version(), 1U);

  recorder.notifierIs(other);
  EXPECT_EQ(recorder.name(), "other");
  // The recorder is still registered with the supervisor and hears its smbus changes. Only the
  // typed accessor gives null, because the object is not of the class it returns.
  EXPECT_FALSE(recorder.notifier()) << "a supervisor is no slave card";
  // Only the fixture's pointer still holds the old card, while the new one is held by the local
  // pointer and the recorder.
  EXPECT_EQ(card->referenceCount(), 1U);
  EXPECT_EQ(other->referenceCount(), 2U);
  card->smbusIs("left");
  other->smbusIs("joined");
  EXPECT_THAT(journal.take(), ElementsAre("smbus joined"));
}

TEST_F(Reactors, AnObjectOfAForeignClassIsNoNotifier) {
  auto const pin = makePtr<FpgaPin>("pin", nullptr, "fpga");
  FpgaPinRecorder pinRecorder(journal);
  pinRecorder.watch(pin);
  EXPECT_EQ(pinRecorder.notifier(), pin);

  // A notifier of the wrong class is not merely refused: the reactor also loses the one it had,
  // and leaves that one's list.
  pinRecorder.notifierIs(card);
  recorder.notifierIs(pin);
  EXPECT_EQ(pinRecorder.name(), "");
  EXPECT_EQ(recorder.name(), "");
  EXPECT_TRUE(pin->notifiees().empty());
  EXPECT_TRUE(card->notifiees().empty());
}

TEST_F(Reactors, AWeakReactorNeverCountsItsNotifier) {
  auto const other = selvaneCardBaseFactory("other");
  {
    CardRecorder<> weak(journal);
    weak.watch(other);
    // Turning weak while registered gives the reference back, so the count falls to the one held
    // by `other` itself.
    weak.isWeakReferenceIs(true);
    EXPECT_EQ(other->referenceCount(), 1U);
    weak.notifierIs(card);
    EXPECT_EQ(other->referenceCount(), 1U);
    EXPECT_EQ(card->referenceCount(), 2U);
  }
  // The two references are those of the fixture's pointer and its recorder. The dying weak reactor
  // must leave the list without releasing a reference that it never took.
  EXPECT_EQ(card->referenceCount(), 2U);
  EXPECT_EQ(card->notifiees().size(), 1U);
}

TEST_F(Reactors, SwitchingOnRegistersOnlyAReactorThatWasRegistered) {
  CardRecorder<> unregistered(journal, "unregistered");
  unregistered.notifierIs(card);
  recorder.hasNotificationActiveIs(false);
  unregistered.hasNotificationActiveIs(false);
  // Neither reactor hears this change, and it is not delivered later when notification is switched
  // on again.
  card->smbusIs("off");
  recorder.hasNotificationActiveIs(true);
  unregistered.hasNotificationActiveIs(true);
  card->smbusIs("on");
  EXPECT_THAT(journal.take(), ElementsAre("smbus on"));
}

TEST_F(Reactors, AReactorThatIsMarkedForDeletionLeavesTheListWhenItDies) {
  auto marked = makePtr<CardRecorder<>>(journal, "marked");
  marked->watch(card);
  marked->kelMarkedForDeletionIs(true);
  marked = nullptr;
  EXPECT_EQ(card->notifiees().size(), 1U);
  // Notifying after the reactor's death shows that the list holds no pointer to it that would
  // still be called.
  card->smbusIs("x");
  EXPECT_THAT(journal.take(), ElementsAre("smbus x"));
}

template <class Entity>
void expectTypedNotifier(Kel::Ptr<Entity> const& entity) {
  // Both interfaces are instantiated directly, so they must be usable without overriding a
  // callback.
  typename Entity::NotifieeConst reader;
  typename Entity::Notifiee writer;
  reader.notifierIs(entity);
  writer.notifierIs(entity);
  EXPECT_EQ(reader.notifier(), entity);
  EXPECT_EQ(writer.notifier(), entity);
  EXPECT_TRUE(entity->notifiees().empty()) << "a notifier alone does not register";
}

TEST(ReactorInterfaces, EachGivesItsNotifierAsItsOwnClass) {
  expectTypedNotifier(selvaneCardBaseFactory("card"));
  expectTypedNotifier(selvaneSupervisorFactory("card"));
  expectTypedNotifier(selvanePcieLinecardFactory("card"));
  expectTypedNotifier(selvanePcieFabriccardFactory("card"));
  expectTypedNotifier(makePtr<SelvaneSlaveCard>("card"));
  expectTypedNotifier(makePtr<FpgaPin>("pin", nullptr, "fpga"));
}

}  // namespace
}  // namespace Testing
