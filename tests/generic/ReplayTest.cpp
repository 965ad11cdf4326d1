// Notifications that an activity defers, and what clients may do while they are replayed.
#include "ByName.h"

#include <selvane/InvSelvaneCard.h>

namespace Testing {
namespace {

using namespace Inventory;

constexpr Zorvik::EthAddr kAddress{2, 0, 0, 0, 0, 1};

void fail() { throw std::runtime_error("client"); }

// A supervisor has just smbus (258), mdioBus (259), minAddr (386) and maxAddr (387).
class Replay : public testing::Test {
 protected:
  Replay() { interface->activityIs(activity); }

  Strings run() {
    activity->run();
    return listener->heard();
  }

  Kel::Ptr<Kel::Activity> activity = Kel::makePtr<Kel::Activity>();
  Kel::Ptr<SelvaneSupervisor> const card = selvaneSupervisorFactory("card");
  Interface interface = wrap(card);
  Kel::Ptr<Listener> const listener = listenTo(interface);
};

TEST_F(Replay, GivesTheKeyOfOneChangeAndTheWholeCollectionForMore) {
  // A count that wrapped around would take 256 changes for none, and 257 for one.
  for (int const changes : {2, 256, 257}) {
    for (int change = 0; change < changes; ++change) card->smbusNotify("bus");
    EXPECT_THAT(run(), ElementsAre("258")) << changes;
    card->smbusNotify("last");
    EXPECT_THAT(run(), ElementsAre("258[last]"));
  }
}

TEST_F(Replay, OfOneValueAnnouncesItOnce) {
  card->minAddrIs(kAddress);
  card->minAddrIs({});
  EXPECT_THAT(run(), ElementsAre("386"));
  EXPECT_THAT(run(), IsEmpty());
}

TEST_F(Replay, OfSeveralAttributesAnnouncesEveryValueButOnlyTheCollectionsThatChanged) {
  card->maxAddrIs(kAddress);
  card->mdioBusIs("bus");
  EXPECT_EQ(interface->pendingAttribute(), -1);
  EXPECT_THAT(run(), ElementsAre("259[bus]", "386", "387"));
}

TEST_F(Replay, OfEverythingIsNotNarrowedByALaterChange) {
  interface->pendingAttributeIs(-2);
  card->mdioBusIs("bus");
  EXPECT_THAT(run(), ElementsAre("258", "259", "386", "387"));
  card->mdioBusDel("bus");
  EXPECT_THAT(run(), ElementsAre("259[bus]"));
}

TEST_F(Replay, OfANumberWithoutAHandlerAnnouncesNothing) {
  interface = create("SelvanePcieFabriccard", "card");
  interface->clientIs(listener);
  for (Kel::AttributeId const id : {391, 154, 999, -3}) {
    interface->pendingAttributeIs(id);
    interface->activityIs(activity);
    EXPECT_THAT(run(), IsEmpty()) << id;
    EXPECT_EQ(interface->pendingAttribute(), 0);

    set(interface, "smbus", genericList({name(std::to_string(id))}));
    EXPECT_THAT(listener->heard(), IsEmpty()) << "the next change is deferred as usual";
    run();
  }
}

TEST_F(Replay, DefersWhatAClientChangesToTheNextRun) {
  card->smbusIs("first");
  listener->whenNextTold([&] { card->smbusIs("second"); });
  EXPECT_THAT(run(), ElementsAre("258[first]"));

  card->smbusIs("third");
  card->minAddrIs(kAddress);
  listener->whenNextTold([&] { card->smbusIs("fourth"); });
  EXPECT_THAT(run(), ElementsAre("258", "386", "387"));
  EXPECT_THAT(run(), ElementsAre("258[fourth]"));
  EXPECT_FALSE(activity->hasPending());
}

TEST_F(Replay, ThatAClientCutsShortLosesItsOwnRestAndNoMore) {
  Interface const other = wrap(card);
  other->activityIs(activity);
  auto const sameInterface = listenTo(interface);
  auto const otherInterface = listenTo(other);
  card->smbusIs("a");
  card->mdioBusIs("b");

  listener->whenNextTold(fail);
  EXPECT_THROW(activity->run(), std::runtime_error);
  EXPECT_THAT(listener->heard(), ElementsAre("258[a]"));
  EXPECT_THAT(sameInterface->heard(), ElementsAre("258[a]"));
  EXPECT_THAT(otherInterface->heard(), IsEmpty());

  EXPECT_THAT(run(), IsEmpty());
  EXPECT_THAT(otherInterface->heard(), ElementsAre("258[a]", "259[b]", "386", "387"));

  card->maxAddrIs(kAddress);
  EXPECT_THAT(run(), ElementsAre("387"));
  card->mdioBusIs("c");
  EXPECT_THAT(run(), ElementsAre("259")) << "it stands for the key that was dropped, too";
}

TEST_F(Replay, TellsAClientNoMoreOnceItHasUnsubscribed) {
  auto const staying = listenTo(interface);
  card->minAddrIs(kAddress);
  card->maxAddrIs(kAddress);
  listener->whenNextTold([&] { interface->clientDel(listener); });
  EXPECT_THAT(run(), ElementsAre("386"));
  EXPECT_THAT(staying->heard(), ElementsAre("386", "387"));
}

TEST_F(Replay, EndsWellIfAClientReleasesTheInterfacesAndTheActivity) {
  Interface waiting = wrap(card);
  waiting->activityIs(activity);
  auto const neverTold = listenTo(waiting);
  card->smbusIs("a");
  card->mdioBusIs("b");
  listener->whenNextTold([&] {
    card->smbusIs("c");
    interface = waiting = nullptr;
    activity = nullptr;
  });

  EXPECT_THAT(run(), ElementsAre("258[a]", "259[b]", "386", "387"));
  EXPECT_THAT(neverTold->heard(), IsEmpty());
  EXPECT_TRUE(card->notifiees().empty());
}

TEST_F(Replay, ByADirectCallIsAsSoundAsByTheActivity) {
  card->minAddrIs(kAddress);
  interface->handleNotification(activity.get());
  EXPECT_THAT(listener->heard(), ElementsAre("386"));
  EXPECT_FALSE(activity->hasPending());

  // The last attribute of a card base is a collection, of which there is nothing to announce.
  interface = type("SelvaneCardBase")->genericIfForObject(card.get(), false);
  interface->clientIs(listener);
  interface->activityIs(activity);
  interface->pendingAttributeIs(-1);
  interface->handleNotification(activity.get());
  card->smbusIs("a");
  card->mdioBusIs("b");
  EXPECT_THAT(listener->heard(), IsEmpty()) << "the next change is deferred as usual";

  listener->whenNextTold([&] { interface = nullptr; });
  interface->handleNotification(activity.get());
  EXPECT_THAT(listener->heard(), ElementsAre("258[a]", "259[b]"));
  EXPECT_TRUE(card->notifiees().empty());
}

TEST_F(Replay, HappensThoughTheActivityThatIsGivenUpHeldTheInterface) {
  struct Owner : Kel::Activity {
    Interface owned;
  };
  Kel::GenericIf& plain = *interface;
  auto owner = Kel::makePtr<Owner>();
  owner->owned = std::move(interface);
  plain.activityIs(std::exchange(owner, nullptr));
  card->smbusIs("a");

  plain.activityIs(nullptr);
  EXPECT_THAT(listener->heard(), ElementsAre("258[a]"));
  EXPECT_TRUE(card->notifiees().empty());
}

TEST_F(Replay, MovesToANewActivityOrHappensAtOnceWithoutOne) {
  card->smbusIs("a");
  auto const old = std::exchange(activity, Kel::makePtr<Kel::Activity>());
  interface->activityIs(activity);
  EXPECT_FALSE(old->hasPending());
  EXPECT_THAT(run(), ElementsAre("258[a]"));

  card->smbusIs("b");
  interface->activityIs(nullptr);
  card->smbusIs("c");
  EXPECT_THAT(listener->heard(), ElementsAre("258[b]", "258[c]"));
  EXPECT_FALSE(activity->hasPending());
}

TEST_F(Replay, LosesNoKeyToAChangeThatOvertakesIt) {
  card->smbusIs("a");
  card->mdioBusIs("waiting");
  listener->whenNextTold([&] { card->mdioBusIs("overtaking"); });
  interface->activityIs(nullptr);
  EXPECT_THAT(listener->heard(), ElementsAre("258[a]", "259[overtaking]", "259", "386", "387"));
}

}  // namespace
}  // namespace Testing
