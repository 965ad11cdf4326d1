// Entities that come and go leave nothing behind, at either end.
#include <support/Allocations.h>
#include <support/Difference.h>
#include <support/Pump.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace Simulation {
namespace {

using namespace Inventory;
using Testing::Connection;

struct Pair {
  Pair(Kel::Ptr<Kel::Dir> const& dir, Kel::Ptr<Kel::Entity> const& card)
      : sender(Kel::makePtr<Kel::Dir>("source"), {.outputCapacity = 256}), receiver(dir) {
    sender.attach(card);
  }
  void pump() { Testing::pump(sender, receiver); }

  Connection sender;
  Connection receiver;
};

// No name comes twice, so that a table of names would grow as one of ids would.
void churn(SelvaneSlaveCard& card, int round, Kel::Name const& name) {
  switch (round % 5) {
    case 0:
      card.smbusDelAll();
      card.smbusIs(name);
      break;
    case 1:
      card.fpgaCrcCriticalPinDelAll();
      card.fpgaCrcCriticalPinIs(name, Kel::makePtr<GpioPin>(name), "north");
      break;
    case 2:
      card.standbyDomainIs(name, nullptr);
      break;
    case 3:
      card.pciFpgaDelAll();
      card.pciFpgaIs(Kel::makePtr<PciFpga>(name));
      break;
    default:
      card.pinPowerGoodIs(Kel::makePtr<GpioPin>(name));
  }
}

TEST(Churn, HoldsNoMoreAfterAHundredThousandRoundsThanAfterAThousand) {
  auto const card = selvanePcieLinecardFactory("card");
  auto const steadyDir = Kel::makePtr<Kel::Dir>("steady");
  auto const flakyDir = Kel::makePtr<Kel::Dir>("flaky");
  Pair steady(steadyDir, card);  // It is never made anew, which would clear what has piled up.
  std::optional<Pair> flaky;
  Kel::Ptr<SelvaneSlaveCard> visitor;

  int round = 0;
  auto const allocationsAfter = [&](int rounds) {
    for (; round < rounds; ++round) {
      Kel::Name const name("entity" + std::to_string(1'000'000 + round));
      churn(*card, round, name);
      if (round % 20 == 0) {
        steady.sender.detach(visitor);
        visitor = selvanePcieFabriccardFactory(name);
        churn(*visitor, round / 20, name);
        steady.sender.attach(visitor);
      }
      if (round % 100 == 0) flaky.emplace(flakyDir, card);
      if (round % 4 == 3) steady.pump();  // Some changes go at once, and some in sweeps.
      if (round % 50 == 49) flaky->pump();
    }
    return Testing::allocations();
  };

  Testing::Allocations const early = allocationsAfter(1'000);
  Testing::Allocations const late = allocationsAfter(100'000);
  EXPECT_LE(late.live, early.live);
  // A vector that grows is still one allocation. The margin is for the allocator's rounding.
  EXPECT_LE(late.liveBytes, early.liveBytes + 4096);
  for (auto const& dir : {steadyDir, flakyDir}) {
    ASSERT_TRUE(dir->entity("card"));
    EXPECT_EQ(Testing::difference(*card, *dir->entity<SelvaneCardBase>("card")), "");
  }
}

}  // namespace
}  // namespace Simulation
