// The sending side of a connection: announcements, releases and errors.
#include "Link.h"

#include <support/Difference.h>

namespace Testing {
namespace {

class Sending : public testing::Test {
 protected:
  // The name matters: lines about an entity named "card" carry no prefix, and `replica()` looks
  // the peer's copy up by that name.
  Ptr<Card> const card = makePtr<Card>("card");
  Link link;
};

TEST_F(Sending, AttachRefusesWhatCannotBeAttachedAndWritesNothingForIt) {
  auto const bus = card->smbusIs("bus");
  card->pinPowerGoodIs(makePtr<GpioPin>("pin"));
  link.sync(card);
  link.attach(card);
  // The pin was only announced through the card's reference, not attached, so this detach has no
  // effect.
  link.detach(card->pinPowerGood());
  EXPECT_THROW(link.attach(makePtr<Card>("card")), Kel::NameInUseException);
  EXPECT_THROW(link.attach(nullptr), Kel::RangeException);
  EXPECT_THROW(link.attach(bus), Kel::RangeException);
  EXPECT_THROW(link.attach(makePtr<Kel::Dir>("dir")), Kel::RangeException);
  EXPECT_TRUE(link.idle());

  link.peer.attach(link.replica());
  EXPECT_THROW(link.peer.attach(link.replica()->pinPowerGood()), Kel::RangeException);
  EXPECT_TRUE(link.peer.idle());
}

TEST_F(Sending, AnAttachThatFailsHalfWayIsTakenBack) {
  ForeignPin const foreign;
  auto const pin = makePtr<FpgaPin>("pin", foreign.pin, "fpga");
  EXPECT_THROW(link.attach(pin), Kel::EntityIdUnavailableException);
  // Only the test's own reference is left, so the failed attach gave back what it took. Once
  // `foreign.pin` has an id, the same pin can be attached.
  EXPECT_EQ(pin->referenceCount(), 1U);
  link.attach(foreign.pin);
  link.sync(pin);
  EXPECT_TRUE(link.peerDir->entry("pin")->synchronised());
}

TEST_F(Sending, AReadOnlyEndAttachesOnlyWhatItsAdapterConvertsToWritable) {
  struct Converting : Card::KelNboAttrLogSa {
    using KelNboAttrLogSa::KelNboAttrLogSa;
    bool convertedToWritable(bool /*force*/) override { return true; }
  };
  auto const pin = makePtr<GpioPin>("pin");
  card->pinPowerGoodIs(pin);
  card->smbusIs("bus");
  card->ecbFanOnPinIdIs(1);
  Link readOnly({.readOnly = true});
  // The second attempt must fail with the same error as the first; a leftover of the first would
  // show as another error, a notifiee or a second reference.
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_THAT([&] { readOnly.attach(card); },
                throwsWith<Kel::ReadOnlyException>("card cannot be attached at a read-only end"));
    readOnly.detach(card);
  }
  EXPECT_TRUE(readOnly.idle());
  EXPECT_LINES(readOnly.drain());
  EXPECT_TRUE(card->notifiees().empty());
  EXPECT_EQ(card->referenceCount(), 1U);

  // With this adapter in place for the card, the attach that was refused twice goes through,
  // because `convertedToWritable` returns true.
  auto const adapter = makePtr<Converting>(Bits(), card, 1, readOnly.out(), nullptr);
  readOnly.sync(card);
  EXPECT_EQ(difference(*card, *readOnly.replica()), "");
  EXPECT_TRUE(readOnly.peerDir->entry("card")->synchronised());

  // The pin was announced because the card refers to it, and stays so.
  EXPECT_THROW(readOnly.attach(pin), Kel::ReadOnlyException);
  card->pinTempAlertIs(pin);
  EXPECT_LINES(readOnly.drain(), "393->pin");
  EXPECT_TRUE(readOnly.idle());
}

TEST_F(Sending, AnEntityKeepsOneOddIdOnAllConnectionsAndEachHasItsOwnPace) {
  Link slow(kNarrow);
  link.sync(card);
  slow.sync(card);
  EXPECT_TRUE(link.adapter(card)->entityId().isOdd());
  EXPECT_EQ(link.adapter(card)->entityId(), slow.adapter(card)->entityId());
  for (unsigned char value = 1; value <= 3; ++value) card->ecbFanOnPinIdIs(value);
  EXPECT_LINES(link.drain(), "514=01", "514=02", "514=03");
  // The first value fills the narrow output, so 2 and 3 only mark the attribute as changed. The
  // flush reads the value of that moment, 3, and 2 is never sent.
  EXPECT_LINES(slow.drain(), "514=01", "514=03");
}

TEST_F(Sending, AReferencedEntityIsAnnouncedOnceAndHeldOnlyOnceItIsAttached) {
  link.sync(card);
  auto const pin = makePtr<GpioPin>("pin");
  card->pinPowerGoodIs(pin);
  card->pinTempAlertIs(pin);
  EXPECT_LINES(link.drain(), "orphan pin", "392->pin", "393->pin");
  // One reference is the test's and two are the card's; the link holds none for a pin it has
  // merely announced. Attaching adds its own, which makes 4 below.
  EXPECT_EQ(pin->referenceCount(), 3U);
  EXPECT_FALSE(link.peerDir->entity("pin"));

  link.attach(pin);
  EXPECT_LINES(link.drain(), "directory", "orphan pin", "pin: sync 2", "pin: sync 1");
  EXPECT_EQ(pin->referenceCount(), 4U);
  EXPECT_EQ(link.peerDir->entity("pin"), link.replica()->pinPowerGood());
}

TEST_F(Sending, DetachDropsWhatWaitsAndItsReleaseComesBeforeTheNextAttach) {
  Link narrow(kNarrow);
  narrow.sync(card);
  narrow.stall(card);
  card->ecbFanOnPinIdIs(1);
  narrow.detach(card);
  EXPECT_EQ(card->referenceCount(), 1U);
  EXPECT_LINES(narrow.take(), "6=00");
  // The release found no room behind "6=00" and still waits, although the card itself is already
  // let go.
  EXPECT_FALSE(narrow.idle());

  narrow.attach(makePtr<Card>("card"));
  EXPECT_LINES(narrow.take(), "release", "directory", "orphan card", "sync 2");
  EXPECT_THAT(narrow.drain(), testing::Not(testing::Contains("514=01")));
}

TEST_F(Sending, TheOutputLeavesInAnyPiecesButNoMoreThanItHolds) {
  link.attach(card);
  Bytes const all(link.output().begin(), link.output().end());
  link.consume(5);
  // After 5 bytes are gone, `all.size() - 5` remain, so this asks for one too many. It must take
  // nothing, or the next comparison fails.
  EXPECT_THROW(link.consume(all.size() - 4), Kel::RangeException);
  EXPECT_EQ(take(link), Bytes(all.begin() + 5, all.end()));
  EXPECT_THROW(Link({.outputCapacity = 0}), Kel::RangeException);
}

TEST_F(Sending, AWritersErrorIsThrownByTheNextFlushAndTheEntityIsSentAgain) {
  struct Failing : Card::KelNboAttrLogSa {
    using KelNboAttrLogSa::KelNboAttrLogSa;
    void onEcbFanOnPinId() override {
      // Set to 2, the counter throws at 2 and at 1, and the third call finds 0 and writes.
      if (failures-- <= 0) return KelNboAttrLogSa::onEcbFanOnPinId();
      nboAttrLogOut()->nextHeaderIs({entityId(), 514, {}});
      throw std::runtime_error("half a record");
    }
    int failures = 0;
  };
  auto const adapter = makePtr<Failing>(Bits(), card, 1, link.out(), nullptr);
  link.sync(card);
  adapter->failures = 2;
  card->ecbFanOnPinIdIs(1);
  EXPECT_THROW(link.flush(), std::runtime_error);
  // The header written before the throw was taken back, so no torn record reaches the output.
  EXPECT_LINES(link.take());
  EXPECT_THROW(link.flush(), std::runtime_error);  // This time within the flush.
  link.drain();
  EXPECT_TRUE(link.idle());
  EXPECT_EQ(difference(*card, *link.replica()), "");
}

TEST_F(Sending, ARecordBeyondTheFrameLimitClosesTheConnection) {
  constexpr std::size_t kLimit = 1024 * 1024;
  // 4 bytes of record length, 8 of entity id, 4 of attribute, 11 more of header, 4 of name length,
  // 8 of the child's id and 1 at the end make 40.
  constexpr std::size_t kBesidesTheName = 40;
  link.sync(card);
  card->smbusIs(std::string(kLimit - kBesidesTheName, 'x'));
  EXPECT_EQ(link.output().size(), kLimit);
  link.drain();

  card->mdioBusIs(std::string(kLimit - kBesidesTheName + 1, 'x'));
  card->ecbFanOnPinIdIs(1);
  EXPECT_TRUE(link.idle());
  EXPECT_THAT([&] { link.flush(); }, throwsWith<Kel::ConnectionClosedException>("mdioBus"));
  EXPECT_THROW(link.attach(makePtr<Card>("next")), Kel::ConnectionClosedException);
}

TEST_F(Sending, AFlushThatMeetsARecordBeyondTheFrameLimitThrowsAtOnce) {
  card->fpgaCrcCriticalPinIs("pin", nullptr, std::string(2 * 1024 * 1024, 'x'));
  link.attach(card);
  EXPECT_THAT([&] { link.flush(); },
              throwsWith<Kel::ConnectionClosedException>("fpgaCrcCriticalPin"));
  // Records finished before the oversized one stay in the output, and nothing of that one does.
  EXPECT_EQ(link.take().back(), "begin 406");
}

}  // namespace
}  // namespace Testing
