// Whether a change is written at all, now, or later.
#include "Link.h"

#include <kel/attrlog/Demuxer.h>
#include <support/Difference.h>

namespace Testing {
namespace {

class Gate : public testing::Test {
 protected:
  Ptr<Card> const card = makePtr<Card>("card");
};

TEST_F(Gate, FlagsSilenceEveryKindOfWriterAndSweep) {
  struct Case {
    Bits::Bit bit;
    bool set;
    bool sweepIsDone;
  };
  // `IsNotifiee` silences when it is cleared, the other three when they are set. A silenced sweep
  // counts as done, except during a change of sync mode: then it stays due and the link is not
  // idle.
  for (auto const [bit, set, sweepIsDone] : {Case{Bits::Stale, true, true},
                                             {Bits::Muted, true, true},
                                             {Bits::IsNotifiee, false, true},
                                             {Bits::ChangingSyncMode, true, false}}) {
    SCOPED_TRACE(bit);
    Link link;
    link.sync(card);
    auto const adapter = link.adapter(card);
    adapter->kel_bitSet().bitIs(bit, set);
    adapter->kel_bitSet().bitIs(Bits::ReadOnly, true);  // Silence comes before the refusal.
    adapter->onEcbFanOnPinId();
    adapter->onPinPowerGood();
    adapter->onStandbyDomain();
    adapter->onSmbus("bus");
    adapter->onPciFpga("fpga");
    EXPECT_TRUE(link.idle());
    EXPECT_EQ(adapter->kelHandleSmbusSerializeColl(), sweepIsDone);
    EXPECT_LINES(link.take());
    EXPECT_EQ(link.idle(), sweepIsDone);
  }
}

TEST_F(Gate, TheActiveBitSwallowsOneChangeButOutlastsAChangeOfSyncMode) {
  Link link;
  link.sync(card);
  Bits& flags = link.adapter(card)->kel_bitSet();
  // Change 1 meets `ChangingSyncMode` and is dropped without using up the active bit; change 2
  // uses that bit up; only change 3 is written.
  flags.isActiveIs(true);
  flags.bitIs(Bits::ChangingSyncMode, true);
  card->ecbFanOnPinIdIs(1);
  flags.bitIs(Bits::ChangingSyncMode, false);
  card->ecbFanOnPinIdIs(2);
  card->ecbFanOnPinIdIs(3);
  EXPECT_LINES(link.drain(), "514=03");
}

// What a reactor changes while the peer's end marker deletes stale members is its own.
TEST_F(Gate, NoChangeIsHeldOffWhileAnEndMarkerIsBeingApplied) {
  Link link;
  link.sync(card);
  auto& flowIn = link.out()->demuxer()->flowInIs(link.adapter(card)->entityId());
  // 258 is the smbus collection, so "during" changes the very collection the incoming flow stands
  // at, and "other" one beside it.
  flowIn.aidIs(258);
  card->smbusIs("before");
  flowIn.handlingTransactionIs(true);
  card->smbusIs("during");
  card->mdioBusIs("other");
  EXPECT_LINES(link.drain(), "258 before", "258 during", "259 other");
}

TEST_F(Gate, AReadOnlyAdapterThatConvertsItselfWritesAfterAll) {
  struct Converting : Card::KelNboAttrLogSa {
    using KelNboAttrLogSa::KelNboAttrLogSa;
    bool convertedToWritable(bool /*force*/) override { return converts; }
    bool converts = true;
  };
  Link link({.readOnly = true});
  auto const adapter = makePtr<Converting>(Bits(), card, 1, link.out(), nullptr);
  link.attach(card);
  link.take();
  // The answer given for the attach is not kept: the adapter now refuses both a single write and a
  // sweep, and writes again once `converts` is true.
  adapter->converts = false;
  EXPECT_THROW(adapter->onEcbFanOnPinId(), Kel::ReadOnlyException);
  EXPECT_THROW(adapter->kelHandleSmbusSerializeColl(), Kel::ReadOnlyException);
  adapter->converts = true;
  card->ecbFanOnPinIdIs(1);
  EXPECT_LINES(link.take(), "514=01");
}

TEST_F(Gate, TheChangeThatMakesTheFirstFlowOutIsMarkedInIt) {
  Link link(kNarrow);
  link.sync(card);
  link.stall(card);
  // The flow of the first sync is gone by now, and the stalling record did not need one. The next
  // change thus has to create the flow and also mark itself in it, or the drain would end after
  // "6=00".
  ASSERT_FALSE(link.adapter(card)->flowOut());
  card->ecbFanOnPinIdIs(1);
  EXPECT_LINES(link.drain(), "6=00", "514=01");
}

TEST_F(Gate, ManyChangesAtAStalledOutputBecomeTheLatestState) {
  for (bool const writerDecides : {false, true}) {
    card->smbusDelAll();
    Link link({.outputCapacity = 1, .writerDecides = writerDecides});
    link.sync(card);
    link.stall(card);
    for (int i = 0; i <= 1000; ++i) {
      card->ecbFanOnPinIdIs(i % 256);
      card->pinClkResetIs(makePtr<GpioPin>("pin" + std::to_string(i)));
      card->smbusDelAll();
      card->smbusIs("bus" + std::to_string(i));
    }
    // Of 1001 rounds only the last state is sent: 1000 % 256 is 232, or e8. None of the buses and
    // pins in between is announced.
    EXPECT_LINES(link.drain(), "6=00", "begin 258", "258 bus1000", "end 258", "orphan pin1000",
                 "394->pin1000", "514=e8");
    card->pinClkResetIs(nullptr);
  }
}

TEST_F(Gate, ForcedDeferralHoldsBackEveryChangeOfAWriterThatDecides) {
  auto const pin = card->fpgaCrcCriticalPinIs("pin", nullptr, "fpga");
  // Forced deferral counts only together with `writerDecides`: this link holds back even the
  // record that `stall` writes, while the next one writes at once.
  Link forced({.writerDecides = true, .forcedDeferral = true});
  Link unforced({.forcedDeferral = true});
  forced.sync(card);
  unforced.sync(card);
  card->ecbFanOnPinIdIs(1);
  forced.stall(pin);
  EXPECT_LINES(unforced.take(), "514=01");
  EXPECT_LINES(forced.take());
  EXPECT_EQ(forced.adapter(card)->flowOut()->attrId(), 514);
  EXPECT_LINES(forced.step(), "514=01", "pin: 6=00");
  EXPECT_TRUE(forced.idle());
}

TEST_F(Gate, AWriteClearsTheBitOnlyOfASingleAttributeAndOnlyIfTheConnectionDecides) {
  for (bool const writerDecides : {false, true}) {
    Link link({.writerDecides = writerDecides});
    link.attach(card);
    auto const adapter = link.adapter(card);
    adapter->onIsNondestructing();
    adapter->onSmbus("bus");
    // The single value's write clears bit 0 where the connection decides, so 0b111 becomes 0b110.
    // The one smbus child leaves its bit set, since the sweep of the whole collection is still
    // due.
    EXPECT_EQ(adapter->flowOut()->kelDirtyBitSet0().value(), writerDecides ? 0b111U : 0b110U);
  }
}

TEST_F(Gate, ARecordThatNamesAnEntityWithoutAnIdWaitsForIt) {
  ForeignPin const foreign;
  Link link;
  link.sync(card);
  card->pinTempAlertIs(foreign.pin);
  card->fpgaCrcCriticalPinIs("pin", foreign.pin, "fpga");
  EXPECT_LINES(link.take());
  auto const flowOut = link.adapter(card)->flowOut();
  EXPECT_EQ(flowOut->kelDataBits(), 0x10);
  EXPECT_EQ(flowOut->attrId(), 393);

  link.drain();
  // Flushing cannot help here; the records wait until the attach gives the pin an id.
  EXPECT_FALSE(link.idle());
  link.attach(foreign.pin);
  EXPECT_THAT(link.drain(), testing::IsSupersetOf({"393->foreign", "406 pin", "pin: 6=00"}));
  EXPECT_TRUE(link.idle());
  EXPECT_EQ(difference(*card, *link.replica()), "");
}

TEST_F(Gate, ARecordThatIsRefusedAgainAndAgainIsGivenUp) {
  struct Refusing : GpioPin {
    using GpioPin::GpioPin;
    using GpioPin::kelNboAttrLogSa;
    Ptr<Entity::KelNboAttrLogSa> kelNboAttrLogSa(Ptr<Kel::NboAttrLog::Out const> const&) override {
      // Ends endless retries with an error of another type, so that the test fails instead of
      // hanging.
      if (++attempts > 100) throw std::runtime_error("there is no end to it");
      throw Kel::AttrLogRecordException("refused");
    }
    int attempts = 0;
  };
  auto const pin = makePtr<Refusing>("pin");
  card->pinPowerGoodIs(pin);
  Link link;
  link.attach(card);
  EXPECT_THROW(link.adapter(card)->onPinPowerGood(), Kel::AttrLogRecordException);
  // The attach does not write 392 yet, so all three attempts come from the direct call, which then
  // passes the error on.
  EXPECT_EQ(pin->attempts, 3);
}

}  // namespace
}  // namespace Testing
