// How markers and sync modes rid a replica of the members that its source no longer has.
#include <attrlog_in/Fixtures.h>

namespace Testing {
namespace {

using Kel::Kel_BitSet;

struct Collection {
  std::int32_t attribute;
  std::string name;
  /// That of a referenced member. Empty for an owned one.
  std::string_view type{};
};

void PrintTo(Collection const& collection, std::ostream* out) { *out << collection.name; }

/// Starts with the members "a", "b" and "c".
struct Transaction : testing::TestWithParam<Collection>, ScriptedEnd {
  Transaction() {
    // The empty transaction first clears out what the card of ScriptedEnd already has in this
    // collection, so that the three members are all there is. The initialisers of begin and end
    // run before this body.
    receive(begin + end + add("a") + add("b") + add("c"));
    listener->heard();
  }
  void TearDown() override { EXPECT_TRUE(link->idle()) << "an echo"; }

  static Bytes add(std::string const& name) {
    auto const& [attribute, unused, type] = GetParam();
    // Each letter gets an id of its own, and the same letter gets the same id again: "a" is 97, so
    // kFreeId + 194, and "b" is kFreeId + 196. The step of 2 keeps the parity of kFreeId.
    std::uint64_t const id = kFreeId + 2 * name[0];
    // A referenced member is announced first in an orphan record, as the card's record holds
    // nothing but its id. An owned one comes whole in the card's record.
    if (!type.empty()) return orphan(id, type, name) + record(kCardId, attribute, u64(id));
    return record(kCardId, attribute,
                  attribute == kFpgaPin ? fpgaPin(name, 0, "", id) : bus(name, id));
  }
  static std::string change(std::string const& name) { return GetParam().name + " " + name; }

  Bytes const begin = marker(kCardId, GetParam().attribute, Marker::Begin);
  Bytes const end = marker(kCardId, GetParam().attribute, Marker::End);
};

TEST_P(Transaction, TheEndDeletesTheMembersThatWereNotSentAgain) {
  // Begin marks the three members. Sending "b" again takes its mark off and reports nothing, while
  // "d" is new and has no mark.
  receive(begin + add("b") + add("d"));
  EXPECT_THAT(listener->heard(), ElementsAre(change("d")));
  receive(end);
  EXPECT_THAT(listener->heard(), UnorderedElementsAre(change("a"), change("c")));
  receive(end);
  EXPECT_THAT(listener->heard(), IsEmpty());
}

TEST_P(Transaction, AnAbortDeletesNothingAndLeavesTheMarks) {
  receive(begin + add("b") + marker(kCardId, GetParam().attribute, Marker::Abort) +
          marker(kCardId, GetParam().attribute, Marker{7}));
  EXPECT_THAT(listener->heard(), IsEmpty());
  // No second Begin was sent, so the marks that this End acts on are those of the aborted
  // transaction.
  receive(end);
  EXPECT_THAT(listener->heard(), UnorderedElementsAre(change("a"), change("c")));
}

// The stale bus comes first, and its deletion must not keep the other collections from their turn.
TEST_P(Transaction, TheSyncModesBeginAndEndOneOnEveryCollection) {
  receive(record(kCardId, kSmbus, bus("stale", kFreeId)) + syncMode(kCardId, kSynchronising) +
          add("b"));
  listener->heard();
  receive(syncMode(kCardId, kSynchronised));
  // A superset, because the mode sweeps the other collections too, and members that the card had
  // from the start go with them.
  EXPECT_THAT(listener->heard(), testing::AllOf(testing::IsSupersetOf({change("a"), change("c")}),
                                                testing::Contains("smbus stale"),
                                                testing::Not(testing::Contains(change("b")))));
}

INSTANTIATE_TEST_SUITE_P(
    , Transaction,
    testing::Values(Collection{kSmbus, "smbus"}, Collection{kMdioBus, "mdioBus"},
                    Collection{kFpgaPin, "fpgaPin"},
                    Collection{kPowerController, "powerController", "Inventory::PowerController"},
                    Collection{kPointOfLoad, "pointOfLoad", "Inventory::PowerController"},
                    Collection{kPciFpga, "pciFpga", "Inventory::PciFpga"},
                    Collection{kPartialReconfig, "partialReconfig",
                               "Inventory::XilinxPartialReconfig"}),
    testing::PrintToStringParamName());

struct Sweep : testing::Test, ScriptedEnd {
  static Bytes emptyTransaction(std::int32_t attribute) {
    return marker(kCardId, attribute, Marker::Begin) + marker(kCardId, attribute, Marker::End);
  }
};

TEST_F(Sweep, ADomainIsMarkedButNeverDeleted) {
  auto const adapter = adapterOf(card->standbyDomain());
  // Nothing is sent between Begin and End, so a collection would be emptied. The domain only keeps
  // its Stale bit until it is sent again.
  receive(emptyTransaction(kStandbyDomain) + emptyTransaction(kPinPowerGood));
  EXPECT_THAT(listener->heard(), IsEmpty());
  EXPECT_TRUE(adapter->kel_bitSet().bit(Kel_BitSet::Stale));
  receive(record(kCardId, kStandbyDomain, domain("domain", kDomainId)));
  EXPECT_FALSE(adapter->kel_bitSet().bit(Kel_BitSet::Stale));
}

TEST_F(Sweep, AChildThatWasNeverAnnouncedIsStaleWithoutAMark) {
  card->newSmbus("unannounced");
  // There is no Begin, so "bus", which the peer announced, has no mark and stays. The bus made
  // here never came from the peer, and the End deletes it.
  receive(marker(kCardId, kSmbus, Marker::End));
  EXPECT_THAT(namesIn(card->smbus()), ElementsAre("bus"));
}

TEST_F(Sweep, AnAdapterThatIsBuiltActiveSweepsEachLevelOfItsCard) {
  End other;
  auto const flags = Kel_BitSet::of(Kel_BitSet::Active);
  // Nothing was announced over this new link, so the adapter, built active with the mode already
  // synchronised, takes the bus and the pin for stale and deletes them while it is built.
  auto const adapter = card->kelNboAttrLogSaIs(flags, kSynchronised, other.link->out(), nullptr);
  EXPECT_THAT(listener->heard(), ElementsAre("smbus bus", "fpgaPin pin"));
  EXPECT_TRUE(adapter->kel_bitSet().isActive());
  EXPECT_TRUE(other.link->idle());
}

TEST_F(Sweep, AMemberThatAReactorPutsBackIsDeletedOnce) {
  int chances = 10;  // So that a sweep that goes on fails, and does not hang.
  listener->reaction = [&] {
    if (!card->smbus("bus") && chances-- > 0) card->smbusIs("bus");
  };
  receive(emptyTransaction(kSmbus));
  // One report for the deletion and one for the bus that the reactor put back. A sweep that took
  // the new bus for stale would go on to delete it.
  EXPECT_THAT(listener->heard(), ElementsAre("smbus bus", "smbus bus"));
  EXPECT_TRUE(card->smbus("bus"));
}

// What the reactor adds is sent, and stays; the stale members go, however the table is rebuilt.
TEST_F(Sweep, ItGoesOnUntilReactorsHaveStoppedChangingTheCollection) {
  for (char const* name : {"a", "b", "c", "d"}) card->newSmbus(name);
  std::set<std::string> added;
  // The first deletion makes the reactor add 22 buses, "e" to "z", in the middle of the sweep. The
  // peer has announced none of them, yet they must stay.
  listener->reaction = [&, done = false]() mutable {
    if (std::exchange(done, true)) return;
    for (char name = 'e'; name <= 'z'; ++name) {
      card->smbusIs(Kel::Name(std::string(1, name)));
      added.insert(std::string(1, name));
    }
  };
  receive(emptyTransaction(kSmbus));
  EXPECT_EQ(namesIn(card->smbus()), added);
  EXPECT_EQ(std::ranges::count(numbersIn(take(*link)), kSmbus), std::ssize(added));
}

TEST_F(Sweep, TheFlowInLastsFromTheFirstBeginToAnEndOrAnAbort) {
  auto const flowIn = [&] { return link->out()->demuxer()->flowIn(Kel::EntityId(kCardId)); };
  receive(syncMode(kCardId, kSynchronising));
  EXPECT_FALSE(flowIn());

  // The flow belongs to the first Begin, and the second does not replace it.
  receive(marker(kCardId, kSmbus, Marker::Begin) + marker(kCardId, kPciFpga, Marker::Begin));
  ASSERT_TRUE(flowIn());
  EXPECT_EQ(flowIn()->aid(), kSmbus);
  EXPECT_FALSE(adapterOf(card)->handlingFlowInFor(kSmbus));

  bool wasHandling = false;
  // The End deletes "bus", which calls the reactor, and from there the test can see the flow being
  // handled.
  listener->reaction = [&] { wasHandling = adapterOf(card)->handlingFlowInFor(kSmbus); };
  receive(marker(kCardId, kSmbus, Marker::End));
  EXPECT_TRUE(wasHandling);
  EXPECT_FALSE(flowIn());

  receive(marker(kCardId, kSmbus, Marker::Begin) + marker(kCardId, kSmbus, Marker::Abort));
  EXPECT_FALSE(flowIn());
}

class ModeWatcher : public SelvaneSlaveCard::KelNboAttrLogSa {
 public:
  using KelNboAttrLogSa::KelNboAttrLogSa;

  void syncModeIs(SyncMode mode) override {
    EXPECT_TRUE(kel_bitSet().bit(Kel_BitSet::ChangingSyncMode));
    // Throws before the base class takes the mode, so the adapter keeps the old one.
    if (fails) throw std::runtime_error("no mode today");
    KelNboAttrLogSa::syncModeIs(mode);
  }

  bool fails = false;
};

TEST_F(Sweep, ASyncModeGoesToTheAdaptersWithTheSameEntityAndId) {
  End sameEnd, otherIdEnd, otherCardEnd;
  // The first adapter shares both card and id with the receiving one, the second only the card,
  // the third only the id: its card has the same name but is another object.
  auto const same = mount<ModeWatcher>(sameEnd, card, kCardId);
  auto const otherId = mount<ModeWatcher>(otherIdEnd, card, kFreeId);
  auto const otherCard =
      mount<ModeWatcher>(otherCardEnd, makePtr<SelvaneSlaveCard>("card"), kCardId);

  receive(syncMode(kCardId, kSynchronising));
  EXPECT_EQ(same->syncMode(), SyncMode::Synchronising);
  EXPECT_EQ(otherId->syncMode(), SyncMode::Synchronised);
  EXPECT_EQ(otherCard->syncMode(), SyncMode::Synchronised);
  EXPECT_FALSE(same->kel_bitSet().bit(Kel_BitSet::ChangingSyncMode));

  same->fails = true;
  EXPECT_THAT([&] { receive(syncMode(kCardId, kSynchronised)); },
              ThrowsMessage<std::runtime_error>(StrEq("no mode today")));
  // The bit has to be cleared on the way out of an exception as well, or the adapter would seem to
  // be changing its mode for good.
  EXPECT_FALSE(same->kel_bitSet().bit(Kel_BitSet::ChangingSyncMode));
  EXPECT_EQ(adapterOf(card)->syncMode(), SyncMode::Synchronised);
  EXPECT_EQ(stateOf("card"), EntryState::Synchronised)
      << "another connection's exception does not stop the entry";
}

TEST_F(Sweep, AModeThatTheReceivingAdapterCannotTakeNeverMakesTheEntrySynchronised) {
  for (bool const fails : {false, true}) {
    SCOPED_TRACE(fails ? "fails" : "takes it");
    End other;
    auto const replica = makePtr<SelvaneSlaveCard>("card");
    other.dir->entryIs(replica);
    auto const adapter = mount<ModeWatcher>(other, replica, kCardId);
    other.link->receive(syncMode(kCardId, kSynchronising));

    // Set only now, so that the adapter has taken the mode before, and the entry must stay
    // unsynchronised if this one fails.
    adapter->fails = fails;
    bool threw = false;
    try {
      other.link->receive(syncMode(kCardId, kSynchronised));
    } catch (std::runtime_error const& error) {
      threw = true;
      EXPECT_STREQ(error.what(), "no mode today");
    }
    EXPECT_EQ(threw, fails);
    EXPECT_EQ(other.stateOf("card") == EntryState::Synchronised, !fails);
  }
}

TEST_F(Sweep, UnderAnEvenIdASyncModeReachesOnlyTheDirectory) {
  constexpr std::uint64_t kEvenId = 200;
  receive(attachment(kEvenId, "Inventory::SelvaneSupervisor", "even") +
          record(kEvenId, kSmbus, bus("bus", kFreeId)) + syncMode(kEvenId, kSynchronising) +
          syncMode(kEvenId, kSynchronised));
  EXPECT_TRUE(dir->entity<SelvaneSupervisor>("even")->smbus("bus"));
  EXPECT_EQ(stateOf("even"), EntryState::Synchronised);
}

}  // namespace
}  // namespace Testing
