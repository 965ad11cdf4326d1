// Clients that are told at once. ReplayTest.cpp has those that are told later.
#include "ByName.h"

#include <support/Difference.h>
#include <support/Pump.h>

namespace Testing {
namespace {

using namespace Inventory;

class Notification : public testing::Test {
 protected:
  // Declaration order matters: `first` subscribes before `second` and is therefore told before it.
  Kel::Ptr<SelvanePcieFabriccard> card = selvanePcieFabriccardFactory("card");
  Interface interface = wrap(card);
  Kel::Ptr<Listener> const first = listenTo(interface);
  Kel::Ptr<Listener> const second = listenTo(interface);
};

TEST_F(Notification, OfAWholeCollectionIsNeverDeferred) {
  auto& relay = dynamic_cast<SelvaneSlaveCard::NotifieeConst&>(*card->notifiees().begin());
  auto const activity = Kel::makePtr<Kel::Activity>();
  interface->activityIs(activity);
  // With the activity in place this keyed change waits for run(), which sets it apart from the
  // direct calls below.
  card->smbusIs("bus");

  relay.onSmbus();
  relay.onMdioBus();
  relay.onPowerController();
  relay.onPointOfLoad();
  relay.onFpgaCrcCriticalPin();
  relay.onPciFpga();
  relay.onPartialReconfig();
  // Eight calls give seven entries: this last one adds nothing, as 258 appears once, from
  // onSmbus().
  relay.onSmbuskelImmediate();
  EXPECT_THAT(first->heard(), ElementsAre("258", "259", "389", "390", "406", "407", "408"));
  activity->run();
  // The previous heard() emptied the record, so what is left is the deferred change that run()
  // delivered.
  EXPECT_THAT(first->heard(), ElementsAre("258[bus]"));
}

TEST_F(Notification, ReachesThoseWhoWereSubscribedBeforeAndStillAre) {
  auto const late = Kel::makePtr<Listener>();
  // Subscribing again adds no second entry, or "258[a]" would be heard twice.
  interface->clientIs(first);
  EXPECT_THROW(interface->clientIs(nullptr), Kel::RangeException);
  // Runs in the middle of the announcement of "a", before `second` has had its turn. The removal
  // counts at once, so `second` hears nothing, while the newcomer has to wait for "b".
  first->whenNextTold([&] {
    interface->clientDel(second);
    interface->clientIs(late);
  });

  card->smbusIs("a");
  card->smbusIs("b");
  EXPECT_THAT(first->heard(), ElementsAre("258[a]", "258[b]"));
  EXPECT_THAT(second->heard(), IsEmpty());
  EXPECT_THAT(late->heard(), ElementsAre("258[b]"));
}

TEST_F(Notification, ThatThrowsIsReportedToTheClientsAndStopsNobody) {
  Interface const other = wrap(card);
  auto const third = listenTo(other);
  // The listener records the change before it throws, so its own record holds both the change and
  // the report of the failure.
  first->whenNextTold([] { throw std::runtime_error("client"); });

  EXPECT_TRUE(set(interface, "smbus", genericList({name("bus")})));
  EXPECT_THAT(first->heard(), ElementsAre("258[bus]", "258 failed"));
  EXPECT_THAT(second->heard(), ElementsAre("258[bus]", "258 failed"));
  // The report stays with the clients of the interface where the throw happened. This one belongs
  // to another interface and hears just the change.
  EXPECT_THAT(third->heard(), ElementsAre("258[bus]"));
}

// Throws from every notification, and again from the report of it.
class Stubborn : public Kel::GenericIf::Client {
 public:
  void onAttribute(Kel::AttributeId /*id*/) override { fail(); }
  void onAttribute(Kel::AttributeId /*id*/, Key const& /*key*/) override { fail(); }
  void onNotificationException(Kel::AttributeId /*id*/) override { fail(); }

 private:
  static void fail() { throw std::runtime_error("stubborn"); }
};

TEST_F(Notification, ThatThrowsAgainFromItsReportStopsNobodyEither) {
  auto const remote = Kel::makePtr<Kel::Dir>("remote");
  Connection near(Kel::makePtr<Kel::Dir>("local"), {});
  Connection far(remote, {});
  near.attach(card);
  pump(near, far);
  auto const replica = remote->entity<SelvanePcieFabriccard>("card");
  ASSERT_TRUE(replica);

  struct Audience {
    Interface failing, behind;
    Kel::Ptr<Listener> told, later;
  };
  auto const audienceOf = [](Kel::Ptr<SelvanePcieFabriccard> const& entity) {
    Audience audience;
    audience.failing = wrap(entity);
    // Subscribed first, so that `told` sits behind a client that throws both times. The interface
    // keeps it alive, as nothing else holds it.
    audience.failing->clientIs(Kel::makePtr<Stubborn>());
    audience.told = listenTo(audience.failing);
    audience.behind = wrap(entity);  // Its relay is registered after that of `failing`.
    audience.later = listenTo(audience.behind);
    return audience;
  };
  // One audience on each side: the card's is told inside the setters, the replica's inside pump().
  Audience const audiences[] = {audienceOf(card), audienceOf(replica)};

  EXPECT_NO_THROW(card->smbusIs("bus"));
  // A second change shows that the throws from the first one unsubscribed nobody and did not break
  // the connection.
  EXPECT_NO_THROW(card->maxFanFailuresAllowedIs(3));
  EXPECT_NO_THROW(pump(near, far));
  EXPECT_EQ(replica->maxFanFailuresAllowed(), 3);
  EXPECT_EQ(difference(*card, *replica), "");
  for (Audience const& audience : audiences) {
    EXPECT_THAT(audience.told->heard(), ElementsAre("258[bus]", "258 failed", "516", "516 failed"));
    EXPECT_THAT(audience.later->heard(), ElementsAre("258[bus]", "516"));
  }
}

TEST_F(Notification, MayReleaseTheInterfaceAndTheCardInTheMidstOfAnOperation) {
  std::pair<char const*, Interface> const changes[] = {
      {"smbus", genericList({name("bus")})},
      {"standbyDomain", genericList({name("domain"), nullptr})},
      {"invPowerController", create("PowerController", "dpm")},
      {"pinPowerGood", create("GpioPin", "pin")},
      {"ecbFanOnPinId", genericValue<unsigned char>(7)},
  };
  for (auto const& [attribute, value] : changes) {
    // The card is reachable through this interface alone, so clearing `interface` in the callback
    // takes away its last lasting owner while the operation is still running.
    interface = create("SelvanePcieFabriccard", "short-lived");
    Kel::WeakPtr<Kel::Entity> const entity(entityIn(interface).get());
    listenTo(interface)->whenNextTold([&] { interface = nullptr; });
    interface->clientIs(second);

    set(interface, attribute, value);
    // The size is 1 in each round because heard() empties the record. `second` is still told,
    // although the listener before it released the interface.
    EXPECT_EQ(second->heard().size(), 1U) << attribute;
    EXPECT_FALSE(entity.get()) << attribute;
  }
}

TEST_F(Notification, OfAGenericChangeAlsoReachesTheClientsOfAReplica) {
  auto const remote = Kel::makePtr<Kel::Dir>("remote");
  Connection near(Kel::makePtr<Kel::Dir>("local"), {});
  Connection far(remote, {});
  near.attach(card);
  pump(near, far);
  auto const replica = remote->entity<SelvanePcieFabriccard>("card");
  ASSERT_TRUE(replica);
  Interface const ofReplica = wrap(replica);
  auto const listener = listenTo(ofReplica);

  set(interface, "smbus", genericList({name("bus")}));
  set(interface, "standbyDomain", genericList({name("domain"), nullptr}));
  set(interface, "pinDpmAlert", create("GpioPin", "pin"));
  set(interface, "pciFpga", create("PciFpga", "fpga"));
  set(interface, "maxFanFailuresAllowed", genericValue<unsigned char>(3));
  pump(near, far);
  EXPECT_EQ(difference(*card, *replica), "");
  // The order in which the changes arrive is left open.
  EXPECT_THAT(listener->heard(),
              testing::UnorderedElementsAre("258[bus]", "386", "402", "407[fpga]", "516"));

  // Discards the local announcements of the five changes above, so that the last check sees the
  // deletion alone.
  first->heard();
  ask(ofReplica, "smbus", Op::Delete, name("bus"));
  // The connections are swapped because this change starts at the replica. A deletion is announced
  // just like an addition, as "258[bus]".
  pump(far, near);
  EXPECT_FALSE(card->smbus("bus"));
  EXPECT_THAT(first->heard(), ElementsAre("258[bus]"));
}

}  // namespace
}  // namespace Testing
