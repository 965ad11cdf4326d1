// The order in which deferred changes are written, and how a flush stops and goes on.
#include "Link.h"

namespace Testing {
namespace {

class Flush : public testing::Test {
 protected:
  Ptr<Card> const card = makePtr<Card>("card");
};

TEST_F(Flush, AFirstSyncIsInAscendingOrderWhateverTheRoomAndWhoeverDecides) {
  card->mdioBusIs("bus");
  card->daughterDomainIs("domain", nullptr);
  card->pointOfLoadIs(makePtr<PowerController>("load"));
  card->pinPowerCycleIs(makePtr<GpioPin>("pin"));
  // At a capacity of 1 each record fills the output, at 100'000 many fit; neither may change the
  // lines or their order. The attach writes the same three records whatever the room.
  for (std::size_t const capacity : {1, 100, 100'000}) {
    for (bool const writerDecides : {false, true}) {
      Link link({.outputCapacity = capacity, .writerDecides = writerDecides});
      link.attach(card);
      EXPECT_LINES(link.take(), "directory", "orphan card", "sync 2");
      EXPECT_LINES(link.drain(), "6=00", "begin 258", "end 258", "begin 259", "259 bus", "end 259",
                   "-386", "387 domain", "-388", "begin 389", "end 389", "begin 390", "orphan load",
                   "390->load", "end 390", "392->null", "393->null", "394->null", "395->null",
                   "396->null", "397->null", "398->null", "399->null", "400->null", "401->null",
                   "402->null", "403->null", "orphan pin", "404->pin", "405=00", "begin 406",
                   "end 406", "begin 407", "end 407", "begin 408", "end 408", "514=00", "515=00",
                   "516=01", "sync 1");
      EXPECT_TRUE(link.idle());
    }
  }
}

TEST_F(Flush, ReturnsTheNumberAtWhichToGoOn) {
  card->smbusIs("a");
  card->smbusIs("b");
  struct Case {
    Kel::AttributeId start;
    std::size_t records;
    Kel::AttributeId next;
  };
  // The output takes one record, or the begin of a sweep and one more. Start 258 writes "begin
  // 258" and one child, and returns 258 because the other child is left. A number that its level
  // has no attribute for leads to the next level: 300 writes "-386" and returns 387, while 391
  // passes over 392 to 408, writes 514 and returns 515. A result of 0 means the pass is through.
  for (auto const [start, records, next] : {Case{0, 1, 258},
                                            {258, 2, 258},  // A sweep that was suspended.
                                            {259, 2, 386},
                                            {300, 1, 387},  // No attribute of the base level.
                                            {390, 2, 392},
                                            {391, 1, 515},  // None of the slave card's level.
                                            {408, 2, 514},
                                            {516, 1, 0},
                                            {517, 0, 0}}) {
    Link link({.outputCapacity = 1, .writerDecides = true});  // It writes without a `flush`, too.
    link.attach(card);
    link.take();
    auto const adapter = link.adapter(card);
    EXPECT_EQ(adapter->handleAttrFlowOut(start), next) << start;
    EXPECT_EQ(link.take().size(), records) << start;
    EXPECT_FALSE(adapter->kel_bitSet().bit(Bits::HandlingFlowOut));
  }
}

TEST_F(Flush, ALevelIsThroughWhenItsLastSweepLeavesNothingDirty) {
  auto const slave = makePtr<SelvaneSlaveCard>("card");
  Link link(kNarrow);
  link.sync(slave);
  link.stall(slave);
  // The card has no load, so this only marks the collection as changed, and its sweep is an empty
  // one.
  slave->pointOfLoadNotify("load");
  link.take();
  EXPECT_LINES(link.step(), "begin 390", "end 390");
  EXPECT_TRUE(link.idle());
}

TEST_F(Flush, AChangeBehindThePassEarnsAnotherAndDoesNotOvertake) {
  Link link(kNarrow);
  link.sync(card);
  link.stall(card);
  card->maxFanFailuresAllowedIs(2);
  card->zcmPciHotpluggableIs(true);
  link.take();
  // Attributes leave in ascending order, not in the order of the changes: 405 goes before 516,
  // which then waits for room.
  EXPECT_LINES(link.step(), "405=01");

  card->standbyDomainIs("domain", nullptr);  // The output is empty, but an older change waits.
  EXPECT_LINES(link.take());
  // 386 lies behind the pass, which first runs on to 516 and then starts again from the front.
  EXPECT_LINES(link.drain(), "516=02", "386 domain");

  card->standbyDomainDel();
  EXPECT_LINES(link.take(), "-386");
}

TEST_F(Flush, AChangeBehindThePassThatOnlySetsTheRetryFlagEarnsAnotherToo) {
  ForeignPin const first;
  ForeignPin const second;
  Link link;
  link.sync(card);
  card->pinPowerCycleIs(first.pin);
  // The pin at 404 has no id, so nothing is written, but the pass has gone beyond 392.
  EXPECT_LINES(link.step());
  card->pinPowerGoodIs(second.pin);
  card->pinPowerCycleIs(nullptr);
  // Only now can 392 be written; had its change not earned a new pass, the peer would not get the
  // reference.
  link.attach(second.pin);
  EXPECT_THAT(link.drain(), testing::Contains("392->foreign"));
}

TEST_F(Flush, EntitiesTakeTurnsAndOneThatWaitsForAnIdHoldsUpNoOther) {
  ForeignPin const foreign;
  auto const a = makePtr<Card>("a");
  auto const b = makePtr<Card>("b");
  Link link(kNarrow);
  for (auto const& each : {card, a, b}) link.sync(each);
  link.stall(card);
  card->pinPowerGoodIs(foreign.pin);
  for (auto const& each : {card, a, b}) {
    each->zcmPciHotpluggableIs(true);
    each->ecbFanOnPinIdIs(1);
  }
  // Each flush has room for one record, so `a` and `b` alternate. The card's 392 names a pin
  // without an id and holds back the card's own 405 and 514, which keeps their order, but no other
  // entity.
  EXPECT_LINES(link.drain(), "6=00", "a: 405=01", "b: 405=01", "a: 514=01", "b: 514=01");

  a->ecbFanOnPinIdIs(2);
  EXPECT_LINES(link.take(), "a: 514=02");
  card->pinPowerGoodIs(nullptr);
  EXPECT_LINES(link.drain(), "392->null", "405=01", "514=01");
}

TEST_F(Flush, AnErrorLeavesTheFlagsAsTheyWere) {
  Link link;
  link.attach(card);
  link.adapter(card)->kel_bitSet().bitIs(Bits::ReadOnly, true);
  // A copy, because `kel_bitSet()` returns a reference through which later changes would show.
  Bits const before = link.adapter(card)->kel_bitSet();
  EXPECT_THROW(link.flush(), Kel::ReadOnlyException);
  EXPECT_EQ(link.adapter(card)->kel_bitSet().value(), before.value());
}

}  // namespace
}  // namespace Testing
