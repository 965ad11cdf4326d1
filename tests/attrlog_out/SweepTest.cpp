// Sweeps that are cut short. The end marker deletes whatever a sweep passed over.
#include "Link.h"

#include <kel/attrlog/Demuxer.h>
#include <support/Difference.h>

namespace Testing {
namespace {

// Both sizes include the four bytes of the length. A bus takes 28 bytes besides its payload, which
// is 4 + 1 for the key and 8 for the id, so 41 holds only for names of one letter.
constexpr std::size_t kMarkerSize = 37;
constexpr std::size_t kBusSize = 41;

class Sweep : public testing::Test {
 protected:
  Sweep() {
    for (char const* name : {"a", "b", "c"}) card->smbusIs(name);
    // The keys are read back from the collection, so that `keys[0]` is the member that a sweep
    // reaches first, whatever the order of insertion.
    keys = keysOf(card->smbus());
    link.sync(card);
    adapter = link.adapter(card);
  }

  // Holds for each test: whatever it leaves unsent must be drained before it ends, even if its own
  // expectations are already met.
  void TearDown() override {
    EXPECT_TRUE(link.idle());
    EXPECT_EQ(difference(*card, *link.replica()), "");
  }

  std::string bus(std::size_t index) const { return "258 " + keys.at(index); }

  // Leaves a sweep open: the begin marker and `keys[0]` are out, the bookmark is at `keys[1]`, and
  // no end marker has been sent.
  void suspendAfterTheFirstBus() {
    link.stall(card);
    card->smbusNotify(keys[0]);
    link.take();
    EXPECT_LINES(link.step(), "begin 258", bus(0));
  }

  /// The card's adapter on a further link, with a flow-out in which nothing is dirty.
  Ptr<Card::KelNboAttrLogSa> withCleanFlowOut(Link& further) {
    further.sync(card);
    further.out()->demuxer()->createFlowOut(further.adapter(card), {}, false,
                                            Kel::NboAttrLog::kFromNoAttribute);
    return further.adapter(card);
  }

  Ptr<Card> const card = makePtr<Card>("card");
  Lines keys;
  Link link{kNarrow};
  Ptr<Card::KelNboAttrLogSa> adapter;
};

TEST_F(Sweep, GoesOnAtItsBookmarkAndEndsWithItsLastMember) {
  suspendAfterTheFirstBus();
  EXPECT_LINES(link.step(), bus(1));
  EXPECT_LINES(link.step(), bus(2), "end 258");
  EXPECT_LINES(link.drain());
}

TEST_F(Sweep, FinishesAndIsRepeatedAfterAChangeBehindItsBookmark) {
  suspendAfterTheFirstBus();
  card->smbusDel(keys[0]);
  // The open sweep had already sent `keys[0]`, so its end marker cannot delete that bus. Only the
  // second sweep, which passes it over, removes it from the replica.
  EXPECT_LINES(link.drain(), bus(1), bus(2), "end 258", "begin 258", bus(1), bus(2), "end 258");
}

TEST_F(Sweep, GoesOnBehindABookmarkedMemberThatIsGone) {
  suspendAfterTheFirstBus();
  card->smbusDel(keys[1]);
  EXPECT_LINES(link.drain(), bus(2), "end 258", "begin 258", bus(0), bus(2), "end 258");
}

TEST_F(Sweep, EndsUnderSteadyChangeAndLetsLaterAttributesThrough) {
  suspendAfterTheFirstBus();
  card->ecbFanOnPinIdIs(1);
  // Each round changes `keys[0]` behind the bookmark again. If that restarted the sweep at once,
  // neither `end 258` nor attribute 514 would ever get its turn.
  for (Lines const& expected : {Lines{bus(1)}, Lines{bus(2), "end 258"}, Lines{"514=01"}}) {
    card->smbusNotify(keys[0]);
    EXPECT_EQ(link.step(), expected);
  }
  // The repeated sweep that the notifications asked for is still due, and `TearDown` wants the
  // link idle.
  link.drain();
}

TEST_F(Sweep, DoesNotTakeTheBookmarkOfAnotherCollection) {
  // Both collections have the same keys, so a bookmark taken for the wrong one would fit and skip
  // `keys[0]`.
  for (auto const& key : keys) card->mdioBusIs(key);
  link.drain();
  suspendAfterTheFirstBus();
  EXPECT_FALSE(adapter->kelHandleMdioBusSerializeColl());
  // Starting on 259 gives up the place in 258, which therefore begins anew instead of going on at
  // `keys[1]`.
  EXPECT_LINES(link.drain(), "begin 259", "begin 258", bus(0), bus(1), bus(2), "end 258",
               "begin 259", "259 " + keys[0], "259 " + keys[1], "259 " + keys[2], "end 259");
}

TEST_F(Sweep, SuspendsAtAMemberThatWasDeferredForLackOfRoom) {
  suspendAfterTheFirstBus();
  auto const copy = link.replica()->smbus(keys[1]);
  // Outside a flush the output has no room for a change, though the sweep is allowed to go on.
  EXPECT_FALSE(adapter->kelHandleSmbusSerializeColl());
  EXPECT_LINES(link.drain(), bus(1), bus(2), "end 258");
  // The replica must still hold the same bus, not one that was deleted and made again.
  EXPECT_EQ(link.replica()->smbus(keys[1]), copy);
}

TEST_F(Sweep, SuspendsAtAMemberThatHasNoIdYet) {
  auto const dir = makePtr<Kel::Dir>("elsewhere");
  link.stall(card);
  for (auto const& key : keys) card->pciFpgaIs(makePtr<PciFpga>(key));
  dir->entryIs(card->pciFpga(keys[1]));
  // The sweep stops in front of `keys[1]` with no end marker, which would delete the members not
  // yet sent.
  EXPECT_LINES(link.drain(), "6=00", "begin 407", "orphan " + keys[0], "407->" + keys[0]);

  dir->entryDel(keys[1]);
  EXPECT_LINES(link.drain(), "orphan " + keys[1], "407->" + keys[1], "orphan " + keys[2],
               "407->" + keys[2], "end 407");
}

TEST_F(Sweep, IsAbortedWhenTheEntityIsSentAnew) {
  suspendAfterTheFirstBus();
  adapter->doThis();
  adapter->doThis();  // The abort is handed on from flow-out to flow-out.
  EXPECT_LINES(link.take());
  Lines lines = link.drain();
  // The first seven lines reach to the end of the new sweep; the card's other attributes follow.
  // Were there fewer, `resize` would add empty lines and the comparison would fail.
  lines.resize(7);
  EXPECT_LINES(lines, "abort 258", "6=00", "begin 258", bus(0), bus(1), bus(2), "end 258");
}

TEST_F(Sweep, ThatIsHeldOffIsPassedOverAndMadeUpForBeforeTheFirstSyncEnds) {
  Link wide;
  wide.attach(card);
  auto& flowIn = wide.out()->demuxer()->flowInIs(wide.adapter(card)->entityId());
  flowIn.aidIs(258);
  flowIn.handlingTransactionIs(true);
  // Attribute 258 is skipped while it is held off, and `sync 1` is not sent until its sweep has
  // been made up for.
  EXPECT_EQ(wide.step().back(), "516=01");
  flowIn.handlingTransactionIs(false);
  EXPECT_LINES(wide.step(), "begin 258", bus(0), bus(1), bus(2), "end 258", "sync 1");
}

TEST_F(Sweep, OutsideAFlushIsEndedOnlyIfItUsesUpTheRoom) {
  for (std::size_t const spare : {0, 1}) {
    // Room for the begin marker and three buses is 37 + 3 * 41 = 160 bytes. With 161, one byte
    // stays free, and the last record is the third bus instead of the end marker.
    Link sized({.outputCapacity = kMarkerSize + 3 * kBusSize + spare});
    EXPECT_TRUE(withCleanFlowOut(sized)->kelHandleSmbusSerializeColl());
    EXPECT_EQ(sized.take().back(), spare == 0 ? "end 258" : bus(2));
  }
}

TEST_F(Sweep, WithoutAFlowOutStopsAtADeferredMemberAndIsLeftToTheFlush) {
  EXPECT_FALSE(adapter->kelHandleSmbusSerializeColl());
  // The first `bus(0)` comes from the call above and stands outside a sweep, so the flush starts
  // from the beginning.
  EXPECT_LINES(link.drain(), bus(0), "begin 258", bus(0), bus(1), bus(2), "end 258");
}

TEST_F(Sweep, ThatAReannouncementLeavesUnfinishedIsLeftToTheFlush) {
  // The sweep stops by itself, so no writer defers a member and marks the collection for it.
  Link sized({.outputCapacity = kMarkerSize + kBusSize});
  // The room of 78 bytes is used up by the begin marker and one bus.
  withCleanFlowOut(sized)->kelInstantiateSerialize();
  EXPECT_THAT(sized.take(), testing::Not(testing::Contains(bus(1))));
  EXPECT_THAT(sized.drain(), testing::IsSupersetOf({bus(1), bus(2), std::string("end 258")}));
}

TEST_F(Sweep, ThatIsLeftOpenOutsideAFlushPutsOffTheEndOfTheFirstSync) {
  using Sa = Card::KelNboAttrLogSa;
  std::pair<char const*, std::function<void(Sa&)>> const entries[] = {
      {"sweep", [](Sa& sa) { EXPECT_FALSE(sa.kelHandleSmbusSerializeColl()); }},
      {"re-announcement", [](Sa& sa) { sa.kelInstantiateSerialize(); }},
      {"flush", [&](Sa& sa) {
         card->smbusNotify(keys[0]);
         EXPECT_EQ(sa.handleAttrFlowOut(258), 258);
       }}};
  for (auto const& [name, enter] : entries) {
    Link second(kNarrow);
    second.attach(card);
    second.take();
    // Steps until 514 is sent, which comes after the sweep of 258 but before `sync 1`. The
    // assertion keeps the loop from running forever if that line never appears.
    for (Lines lines; lines != Lines{"514=00"}; lines = second.step()) ASSERT_FALSE(second.idle());
    auto const copy = second.replica()->smbus(keys[2]);

    enter(*second.adapter(card));
    EXPECT_EQ(second.drain().back(), "sync 1") << name;
    EXPECT_EQ(second.replica()->smbus(keys[2]), copy) << name;
  }
  // The notification in the last entry reached the fixture's own link too.
  link.drain();
}

}  // namespace
}  // namespace Testing
