// Which entities a peer has, and what its directory says of them: attaching, detaching, releasing
// and reconnecting.
#include <attrlog_in/Fixtures.h>

namespace Testing {
namespace {

using Slave = SelvaneSlaveCard;

// Tests change or attach on `source` and look at `sink`. gtest builds the fixture anew for each
// test, so no card or connection carries over.
struct Directory : testing::Test {
  // Looks the copy up by name after the pump, so it returns whatever object the sink's directory
  // holds by then. Tests call it a second time and compare pointers to see whether the object was
  // kept.
  Ptr<Slave> replicate() {
    source.link->attach(card);
    pump(source, sink);
    return Kel::validPtr(sink.dir->entity<Slave>("card"));
  }
  // Attaches nothing itself: the card has to be attached again afterwards, by replicate() or by
  // hand.
  void reconnect() {
    source.reconnect();
    sink.reconnect();
  }

  End source, sink;
  Ptr<Slave> card = makePtr<Slave>("card");
};

TEST_F(Directory, AnEntryIsSynchronisedFromTheLastByteUntilTheConnectionEnds) {
  card->smbusIs("bus");
  source.link->attach(card);
  source.link->flush();
  // All but the last byte arrives, so the sync is one byte short of its end; the pump below brings
  // that byte.
  sink.link->receive(take(*source.link, source.link->output().size() - 1));
  EXPECT_EQ(sink.stateOf("card"), EntryState::Synchronising);
  pump(source, sink);
  EXPECT_EQ(sink.stateOf("card"), EntryState::Synchronised);

  // Ending the connection changes the entry's state only. The object stays in the directory with
  // its contents.
  sink.link.reset();
  EXPECT_EQ(sink.stateOf("card"), EntryState::Local);
  EXPECT_EQ(difference(*card, *sink.dir->entity<Slave>("card")), "");
}

TEST_F(Directory, AnEntryElsewhereIsSynchronisedNoLongerThanTheConnectionHasItsEntity) {
  using Ending = std::function<void()>;
  // The order matters: the second ending leaves the sink without a connection, so no round could
  // follow it. The first detaches the card, so that the next round can attach it again.
  for (Ending const& end : {Ending([&] { source.link->detach(card), pump(source, sink); }),
                            Ending([&] { sink.link.reset(); })}) {
    auto const elsewhere = makePtr<Kel::Dir>("elsewhere");
    source.link->attach(card);
    sink.link->receive(take(*source.link));
    // The entry itself changes directory here, after the first delivery and before the pump, so
    // what the pump brings has to find it outside the sink's own directory.
    auto const entry = elsewhere->entryIs(sink.dir->entryDel("card"));
    pump(source, sink);
    EXPECT_TRUE(entry->synchronised());
    end();
    EXPECT_EQ(entry->state(), EntryState::Local);
    EXPECT_EQ(elsewhere->entry("card"), entry);
  }
}

TEST_F(Directory, AnEntryThatOutlivesItsDirectoryTurnsLocalWithIt) {
  auto elsewhere = makePtr<Kel::Dir>("elsewhere");
  source.link->attach(card);
  sink.link->receive(take(*source.link));
  auto const entry = elsewhere->entryIs(sink.dir->entryDel("card"));
  pump(source, sink);
  // Shows that `Local` below is a change and not the state that the entry had all along.
  ASSERT_TRUE(entry->synchronised());
  elsewhere = nullptr;  // No connection can find the entry any more.
  EXPECT_EQ(entry->state(), EntryState::Local);
}

TEST_F(Directory, ThePeersWordOnACardOfOursLastsUntilItIsDetachedAndNeverOverrulesItsSource) {
  // Attaching does not need this entry; it is here so that the source has a state of its own to
  // look up.
  source.dir->entryIs(card);
  auto const replica = replicate();
  // A message made by hand, under the id that the source's link uses for the card, stands in for
  // the sink's word.
  source.link->receive(syncMode(source.idOf(card), kSynchronised));
  EXPECT_EQ(source.stateOf("card"), EntryState::Synchronised);
  source.link->detach(card);
  EXPECT_EQ(source.stateOf("card"), EntryState::Local);

  // The replica is now on two connections: it came in over one and goes out over the other. What
  // the downstream peer says, and the end of that link, must leave the state that the upstream one
  // gave.
  End relay;
  relay.link->attach(replica);
  relay.link->receive(syncMode(relay.idOf(replica), kSynchronised));
  relay.link.reset();
  EXPECT_EQ(sink.stateOf("card"), EntryState::Synchronised);
  // Brings the release that the detach above left waiting; until then the sink's entry was still
  // there and synchronised.
  pump(source, sink);
  EXPECT_FALSE(sink.dir->entry("card"));
}

// A relay cannot tell a second writer of that name from one downstream that has reconnected and
// attaches from its side: the earlier connection keeps the object, and passes on what arrives.
TEST_F(Directory, APeerThatAttachesANamesakeLaterUpdatesTheObjectAndItsEarlierSource) {
  card->smbusIs("first");
  auto const replica = replicate();
  End other;
  // A second connection on the sink's directory, beside `sink.link`, so that both peers' cards
  // meet under one name.
  Connection towardsOther(sink.dir);
  auto const namesake = makePtr<Slave>("card");
  namesake->smbusIs("second");
  other.link->attach(namesake);
  pump(*other.link, towardsOther);
  pump(sink, source);
  EXPECT_EQ(sink.dir->entity<Slave>("card"), replica);
  // These two cards share no connection, so what makes them equal went through `replica`: `card`
  // has lost "first" and gained "second".
  EXPECT_EQ(difference(*namesake, *card), "");

  namesake->smbusIs("more");
  pump(*other.link, towardsOther);
  pump(sink, source);
  EXPECT_EQ(difference(*namesake, *card), "");
}

TEST_F(Directory, AttachingAgainDoesNothingAndWhatCannotBeAttachedIsRefused) {
  card->pinPowerGoodIs(makePtr<GpioPin>("gpio"));
  card->smbusIs("bus");
  auto const replica = replicate();

  // Four calls without effect: the card is attached already, the replica came from the peer, the
  // end that did not attach it cannot detach it, and the GPIO pin is only referred to.
  source.link->attach(card);
  sink.link->attach(replica);
  sink.link->detach(replica);
  source.link->detach(card->pinPowerGood());
  EXPECT_THROW(source.link->attach(makePtr<Slave>("card")), Kel::NameInUseException);
  EXPECT_THROW(source.link->attach(card->smbus("bus")), Kel::RangeException);
  EXPECT_THROW(source.link->attach(makePtr<Kel::Dir>("dir")), Kel::RangeException);
  // Refused at the receiving end only: the source may attach a pin that its card refers to, as a
  // later test does.
  EXPECT_THROW(sink.link->attach(replica->pinPowerGood()), Kel::RangeException);
  // Neither the calls without effect nor the refused ones may have left anything to send.
  EXPECT_TRUE(source.link->idle());
  EXPECT_TRUE(sink.link->idle());
}

TEST_F(Directory, ThePeerLetsGoOfADetachedCardAndItsChildren) {
  card->smbusIs("bus");
  // Weak pointers, since a strong one held by the test would keep the replica alive and the checks
  // at the end would fail.
  Kel::WeakPtr<Slave> const replica(replicate().get());
  Kel::WeakPtr<Smbus::Bus> const child(replica.get()->smbus("bus").get());

  source.link->detach(card);
  // The sink has not received the release yet and still sends this change; the source has already
  // let go of the card and must ignore it.
  replica.get()->zcmPciHotpluggableIs(true);
  pump(sink, source);  // It crosses the release.
  EXPECT_FALSE(card->zcmPciHotpluggable());

  pump(source, sink);
  EXPECT_THAT(namesIn(sink.dir->entries()), IsEmpty());
  EXPECT_FALSE(replica.get());
  EXPECT_FALSE(child.get());
  EXPECT_TRUE(sink.link->idle());
}

TEST_F(Directory, ADetachedCardCanComeBackAtOnceUnderTheIdsThatItHasElsewhere) {
  card->smbusIs("bus");
  End elsewhere;
  elsewhere.link->attach(card);
  elsewhere.link->flush();
  auto const first = replicate();

  // No pump runs between the detach and the next attach, so the sink gets the release and the new
  // attachment in one go.
  source.link->detach(card);
  card->smbusIs("later");
  auto const second = replicate();
  // The card stayed attached to `elsewhere` throughout, so its bus keeps the id that it has there.
  EXPECT_EQ(sink.idOf(second->smbus("bus")), elsewhere.idOf(card->smbus("bus")));
  EXPECT_EQ(difference(*card, *second), "");
  // The first replica did not get "later", so the card came back as a new object.
  EXPECT_THAT(namesIn(first->smbus()), ElementsAre("bus"));
}

TEST_F(Directory, AReferencedEntityStaysOutAndDiesWithItsSource) {
  auto gpio = makePtr<GpioPin>("gpio");
  card->pinPowerGoodIs(gpio);
  Kel::WeakPtr<GpioPin> const copy(replicate()->pinPowerGood().get());
  EXPECT_THAT(namesIn(sink.dir->entries()), ElementsAre("card"));

  card->pinPowerGoodIs(nullptr);
  pump(source, sink);
  // Clearing the reference does not end the copy, because `gpio` still holds the source's pin.
  // Once that last pointer goes, the next pump ends the copy too.
  EXPECT_TRUE(copy.get());
  gpio = nullptr;
  pump(source, sink);
  EXPECT_FALSE(copy.get());
}

TEST_F(Directory, AttachingAReferencedEntityEntersTheSameObjectAndHoldsIt) {
  card->pinPowerGoodIs(makePtr<GpioPin>("gpio"));
  auto const copy = replicate()->pinPowerGood();

  // Must come before the reference is cleared: the card holds the only pointer to the source's
  // pin.
  source.link->attach(card->pinPowerGood());
  card->pinPowerGoodIs(nullptr);
  pump(source, sink);
  EXPECT_EQ(sink.dir->entity<GpioPin>("gpio"), copy);
  EXPECT_EQ(sink.stateOf("gpio"), EntryState::Synchronised);
}

TEST_F(Directory, ReconnectingKeepsObjectsAndReactorsAndTellsOnlyOfWhatIsNew) {
  card->smbusIs("kept");
  card->smbusIs("gone");
  card->standbyDomainIs("domain", nullptr);
  card->pinPowerGoodIs(makePtr<GpioPin>("gpio"));
  card->fpgaCrcCriticalPinIs("bare", nullptr, "f0");
  card->fpgaCrcCriticalPinIs("built", card->pinPowerGood(), "f0");
  card->pciFpgaIs(makePtr<PciFpga>("gone"));
  auto const replica = replicate();
  auto const listener = makePtr<Listener>(replica);
  auto const keptChildren = [&] {
    return std::vector<Ptr<Kel::Entity>>{
        replica->smbus("kept"), replica->standbyDomain(), replica->fpgaCrcCriticalPin("bare"),
        replica->pinPowerGood(), replica->fpgaCrcCriticalPin("built")};
  };
  // Holds the old children alive, so one made anew could not reuse an address and pass for the old
  // one in the comparison below.
  auto const before = keptChildren();

  reconnect();
  // Changed before the card is attached again, so the sink learns of the deletions only from what
  // the new first sync lacks.
  card->smbusDel("gone");
  card->pciFpgaDel("gone");
  card->mdioBusIs("new");
  EXPECT_EQ(replicate(), replica);
  EXPECT_EQ(keptChildren(), before);
  EXPECT_EQ(difference(*card, *replica), "");
  EXPECT_EQ(sink.stateOf("card"), EntryState::Synchronised);
  // The GPIO pin that the card refers to is the same object, and so is the FPGA pin built on it.
  EXPECT_THAT(listener->heard(), ElementsAre("smbus gone", "mdioBus new", "pciFpga gone"));

  // Ends on false, since a nondestructing pin would outlive its card.
  for (bool const value : {true, false}) {
    card->fpgaCrcCriticalPin("bare")->isNondestructingIs(value);
    pump(source, sink);
    EXPECT_EQ(difference(*card, *replica), "");
  }
}

TEST_F(Directory, AConnectionThatBreaksAnywhereInItsFirstSyncIsMadeGoodByTheNext) {
  card->smbusIs("bus");
  card->pciFpgaIs(makePtr<PciFpga>("fpga"));
  card->fpgaCrcCriticalPinIs("pin", makePtr<GpioPin>("gpio"), "f0");
  auto const replica = replicate();

  // What the cut sync brings the source deletes while the two are apart.
  bool wasCutShort = true;
  // Cuts after 0, 23, 46 and so on bytes. The round whose cut leaves the source idle still runs to
  // its end, and is the last.
  for (std::size_t cut = 0; wasCutShort; cut += 23) {
    reconnect();
    card->smbusIs("stale");
    card->pciFpgaIs(makePtr<PciFpga>("stale"));
    source.link->attach(card);
    source.link->flush();
    sink.link->receive(take(*source.link, cut));
    wasCutShort = !source.link->idle();

    reconnect();
    // Takes back what this round added, so that each round starts from the same card.
    card->smbusDel("stale");
    card->pciFpgaDel("stale");
    ASSERT_EQ(replicate(), replica);
    ASSERT_EQ(difference(*card, *replica), "") << "cut after " << cut << " bytes";
  }
}

TEST_F(Directory, ANamesakeOfAnotherTypeOrWithOtherArgumentsIsReplaced) {
  auto const samePin = makePtr<FpgaPin>("same", nullptr, "f0");
  sink.dir->entryIs(samePin);
  sink.dir->entryIs(makePtr<FpgaPin>("other", nullptr, "f0"));
  sink.dir->entryIs(makePtr<SelvanePcieLinecard>("card"));

  // A new object with the name and arguments of the sink's own, which therefore stays. "other"
  // differs in its last argument, f1 against f0, and "card" in its type, so both are replaced.
  source.link->attach(makePtr<FpgaPin>("same", nullptr, "f0"));
  source.link->attach(makePtr<FpgaPin>("other", nullptr, "f1"));
  EXPECT_EQ(replicate()->fwkType(), Slave::_fwkType());
  EXPECT_EQ(sink.dir->entity<FpgaPin>("same"), samePin);
  EXPECT_EQ(sink.dir->entity<FpgaPin>("other")->fpgaName().str(), "f1");
}

TEST_F(Directory, TheEndOfAnOldConnectionDoesNotUndoItsSuccessor) {
  using Ending = std::function<void(std::unique_ptr<Connection>&, std::uint64_t cardId)>;
  for (Ending const &end :
       std::vector<Ending>{[](auto& old, auto) { old.reset(); },
                           [](auto& old, auto cardId) { old->receive(release(cardId)); },
                           [](auto& old, auto) {
                             EXPECT_THROW(old->receive(u32(0)), Kel::ConnectionClosedException);
                           }}) {
    card->smbusIs("bus");
    auto const replica = replicate();
    // Read while `sink.link` is still the connection that gave the id.
    std::uint64_t const oldId = sink.idOf(replica);
    auto old = std::move(sink.link);
    auto const oldSource = std::move(source.link);  // So that the successor has the same ids.
    reconnect();
    EXPECT_EQ(replicate(), replica);

    // The old connection ends only now, when its successor has already synchronised the same
    // object.
    end(old, oldId);
    EXPECT_EQ(sink.stateOf("card"), EntryState::Synchronised);
    // A change has to get through as well: the state alone would not show that the successor still
    // updates the card.
    card->smbusDel("bus");
    pump(source, sink);
    EXPECT_EQ(difference(*card, *replica), "");
    reconnect();
  }
}

}  // namespace
}  // namespace Testing
