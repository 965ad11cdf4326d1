// A collection that changes faster than the connection can carry it starves nothing.
#include <support/Pump.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace Simulation {
namespace {

using namespace Inventory;
using Card = SelvanePcieFabriccard;
using Testing::Connection;

/// One collection, as far as the test needs it.
struct Storm {
  char const* name;
  void (*add)(Card& card, Kel::Name const& key);
  void (*del)(Card& card, Kel::Name const& key);
  bool (*has)(Card const& card, Kel::Name const& key);
};

// The first is flushed before all other attributes. The members of the second bring announcements
// and releases with them, and those of the third flow-outs of their own.
constexpr Storm kStorms[] = {
    {"smbus", [](Card& card, Kel::Name const& key) { card.smbusIs(key); },
     [](Card& card, Kel::Name const& key) { card.smbusDel(key); },
     [](Card const& card, Kel::Name const& key) { return card.smbus(key) != nullptr; }},
    {"pciFpga",
     [](Card& card, Kel::Name const& key) { card.pciFpgaIs(Kel::makePtr<PciFpga>(key)); },
     [](Card& card, Kel::Name const& key) { card.pciFpgaDel(key); },
     [](Card const& card, Kel::Name const& key) { return card.pciFpga(key) != nullptr; }},
    {"fpgaCrcCriticalPin",
     [](Card& card, Kel::Name const& key) { card.fpgaCrcCriticalPinIs(key, nullptr, "north"); },
     [](Card& card, Kel::Name const& key) { card.fpgaCrcCriticalPinDel(key); },
     [](Card const& card, Kel::Name const& key) {
       return card.fpgaCrcCriticalPin(key) != nullptr;
     }},
};

void expectProgress(Storm const& storm, Connection::Options const& options) {
  auto const dir = Kel::makePtr<Kel::Dir>("replica");
  Connection sender(Kel::makePtr<Kel::Dir>("source"), options);
  Connection receiver(dir);
  auto const stormy = selvanePcieFabriccardFactory("stormy");
  auto const calm = selvanePcieFabriccardFactory("calm");

  // A round replaces every member, and carries about two records.
  auto const comesAbout = [&](std::function<bool()> const& condition) {
    for (int round = 0; round < 1000; ++round) {
      for (int index = 0; index < 12; ++index) {
        Kel::Name const key("member" + std::to_string(index));
        storm.del(*stormy, key);
        storm.add(*stormy, key);
      }
      sender.flush();
      receiver.receive(Testing::take(sender, 100));
      EXPECT_FALSE(sender.idle());
      if (condition()) return true;
    }
    return false;
  };
  auto const isSynchronised = [&](char const* name) {
    return dir->entry(name) && dir->entry(name)->synchronised();
  };

  storm.add(*stormy, "doomed");
  sender.attach(stormy);
  ASSERT_TRUE(comesAbout([&] { return isSynchronised("stormy"); }));
  sender.attach(calm);
  ASSERT_TRUE(comesAbout([&] { return isSynchronised("calm"); }));

  auto const replica = dir->entity<Card>("stormy");
  stormy->mdioBusIs("bus");
  stormy->pinPowerGoodIs(Kel::makePtr<GpioPin>("good"));
  stormy->ecbFanOnPinIdIs(7);
  calm->ecbFanOnPinIdIs(8);
  EXPECT_TRUE(comesAbout([&] {
    return replica->mdioBus("bus") && replica->pinPowerGood() && replica->ecbFanOnPinId() == 7 &&
           dir->entity<Card>("calm")->ecbFanOnPinId() == 8;
  }));

  // A deletion that was deferred has no record: only the end of a sweep brings it about.
  ASSERT_TRUE(storm.has(*replica, "doomed"));
  ASSERT_FALSE(sender.out()->hasSufficientBuffer());
  storm.del(*stormy, "doomed");
  EXPECT_TRUE(comesAbout([&] { return !storm.has(*replica, "doomed"); }));
}

TEST(Progress, AllElseArrivesAndSweepsEndWhileACollectionOutrunsTheConnection) {
  for (Storm const& storm : kStorms) {
    for (std::size_t const capacity : {1, 300}) {
      for (auto const& [writerDecides, forcedDeferral] :
           {std::pair(false, false), std::pair(true, false), std::pair(true, true)}) {
        SCOPED_TRACE(testing::Message()
                     << storm.name << ", capacity " << capacity << ", writerDecides "
                     << writerDecides << ", forcedDeferral " << forcedDeferral);
        expectProgress(storm, {.outputCapacity = capacity,
                               .writerDecides = writerDecides,
                               .forcedDeferral = forcedDeferral});
      }
    }
  }
}

}  // namespace
}  // namespace Simulation
