// What a connection refuses: it says what was wrong, and changes nothing.
#include <attrlog_in/Fixtures.h>
#include <selvane/types/Tables.h>

namespace Testing {
namespace {

using Kel::AttrLogException;

// The sizes count the four bytes of the length field. With an empty payload the open token is byte
// 26 and the close token byte 27, which makes 28 bytes in all.
constexpr std::size_t kSmallestRecord = 28, kLargestRecord = 1 << 20, kOpenTokenOffset = 26;
// The peer announces the supervisor under 201. The entity with id 203 is announced by this end, so
// that the peer's attempt to release it can be refused.
constexpr std::uint64_t kSupervisorId = 201, kOurId = 203;

// Follows each bad record. The flag starts out false, so applying this one is a change that the
// listener hears.
Bytes const kGoodRecord = record(kCardId, kHotpluggable, u8(1));

// The slave card's last number, sent to the supervisor. It is taken from the tables, so that it is
// still another class's attribute when either class gets one more.
constexpr Kel::AttributeId kSlaveCardOnly = [] {
  // Each row overwrites the one before, which leaves the number of the last: 408 for
  // `partialReconfig`. The lambda is called on the spot so that the result can be a constant.
  Kel::AttributeId last = 0;
  forEachOwnRow<SelvaneSlaveCard>([&](auto const& row) { last = row.id; });
  return last;
}();
// Were the supervisor ever to reach the same number, the case "another class's attribute" would no
// longer test what its name says. The build stops instead.
static_assert(!anyRow<SelvaneSupervisor>([](auto const& row) { return row.id == kSlaveCardOnly; }),
              "the supervisor has every number of the slave card");

struct BadRecord {
  char const* name;
  Bytes bytes;
  // Matches a callable and not a message, because `ThrowsMessage` has to call it to see what it
  // throws.
  testing::Matcher<std::function<void()>> refusal;
};

// Checks the type of the exception as well as a part of its text. Most refusals are an
// `AttrLogException`; a case that expects another type names it.
template <class Exception = AttrLogException>
testing::Matcher<std::function<void()>> says(std::string const& text) {
  return ThrowsMessage<Exception>(HasSubstr(text));
}

// Works on its own copy, so one record can serve as the model for several broken ones. `at` throws
// if the offset lies outside, which shows up a mistake in the test itself.
Bytes withByte(Bytes bytes, std::size_t offset, std::uint8_t value) {
  bytes.at(offset) = std::byte{value};
  return bytes;
}

std::vector<BadRecord> badRecords() {
  // A negative attribute number makes the record a deletion, as in `toCard(-kSmbus, str("bus"))`.
  auto const toCard = [](std::int32_t attribute, Bytes const& payload = {}) {
    return record(kCardId, attribute, payload);
  };
  // Expected where a field begins inside the payload and does not fit. "short reference" has 7
  // bytes for an id of 8, and "short marker" has one byte too few after the attribute number.
  auto const pastEnd = says("payload runs past the end of its record");
  // Here the id is known and the object exists, but it is of a class that the attribute cannot
  // hold, such as a power controller given as a pin.
  auto const wrongType = says<Kel::AttrLogEntityException>("Entity is the wrong type");
  // Covers more than numbers that nobody uses. The same text is expected for another class's
  // number, for the write-only 391, and for the deletion of something that has none, such as -405.
  auto const unknown = [](std::int32_t attribute, std::string const& entity = "chassis/card") {
    return says("unknown attribute number " + std::to_string(attribute) + " for " + entity);
  };
  // An id stands for one entity per connection. A new bus that claims `kBusId`, which its sibling
  // has, must not take that id over.
  auto const taken = [](std::uint64_t id) {
    return says("entity id " + std::to_string(id) + " is bound to another entity");
  };
  // An offset of 500 points outside the record and gets this text. An offset of 20 points inside,
  // but the id that starts there does not fit, so that case expects `pastEnd`.
  auto const outside = says("a wrapper points past the end of its record");
  // A reference can only name an entity that the connection already knows, and `kFreeId` belongs
  // to none.
  auto const unknownMember = [](std::string const& attribute) {
    return says("attribute " + attribute + " of chassis/card refers to entity id " +
                std::to_string(kFreeId) + ", which is unknown here");
  };
  // The one 32-bit number that cannot be negated: turning this deletion into its attribute number
  // in the same width would overflow.
  constexpr std::int32_t kLowest = std::numeric_limits<std::int32_t>::min();
  Bytes const deletion = toCard(-kSmbus, str("bus"));
  Bytes const wrapped = u32(0) + bus("new", kFreeId);

  // Each row is a name for the trace, the bytes, and the refusal expected. Apart from the fault
  // under test a record should be well formed, or else an earlier check would refuse it for
  // another reason.
  return {
      {"open token", withByte(deletion, kOpenTokenOffset, 3), says("wrong token")},
      {"close token", withByte(deletion, deletion.size() - 1, 1), says("wrong token")},

      {"no value", toCard(kHotpluggable), pastEnd},
      {"short address", toCard(kMinAddr, number(1, 5)), pastEnd},
      {"short reference", toCard(kPinPowerGood, Bytes(7)), pastEnd},
      {"bus without an id", toCard(kSmbus, str("new")), pastEnd},
      {"domain without an id", toCard(kStandbyDomain, str("new") + u64(0)), pastEnd},
      {"other pin without an id", toCard(kFpgaPin, str("pin") + u64(0) + str("f1")), pastEnd},
      {"short marker", toCard(kMarker, i32(kSmbus) + u8(0)), pastEnd},
      {"string one too long", toCard(-kSmbus, u32(4) + Bytes(3)), says("a string runs past")},
      {"string of 4 GiB", toCard(kSmbus, u32(0xffffffff)), says("a string runs past")},

      {"no such attribute", toCard(999), unknown(999)},
      {"lowest number", toCard(kLowest), unknown(kLowest)},
      {"another class's attribute", record(kSupervisorId, kSlaveCardOnly, u64(kControllerId)),
       unknown(kSlaveCardOnly, "chassis/sup")},
      {"write-only attribute", toCard(kInvPowerController, u64(kControllerId)), unknown(391)},
      {"deleted value", toCard(-kHotpluggable), unknown(-405)},
      {"deleted pin", toCard(-kPinPowerGood), unknown(-392)},
      {"deleted sync mode", toCard(-kSyncMode, u32(kSynchronised)), unknown(-135)},
      {"supervisor's domain", record(kSupervisorId, -kStandbyDomain), unknown(-386, "chassis/sup")},
      {"FPGA pin's argument", record(kFpgaPinId, 258, u64(kGpioId)), unknown(258)},
      {"bus's value", record(kBusId, kHotpluggable, u8(1)), unknown(405)},
      {"marker of no attribute", marker(kCardId, 999, Marker::Begin), unknown(999)},

      {"pin of the wrong type", toCard(kPinPowerGood, u64(kControllerId)), wrongType},
      {"member of the wrong type", toCard(kPartialReconfig, u64(kFpgaId)), wrongType},
      {"argument of the wrong type", toCard(kFpgaPin, fpgaPin("pin", kBusId, "", kFreeId)),
       wrongType},
      {"directory of the wrong type",
       toCard(kStandbyDomain, str("new") + u64(kCardId) + u64(kFreeId)), wrongType},
      {"null member", toCard(kPciFpga, u64(0)), says<Kel::RangeException>("null _pciFpga")},
      {"unknown controller", toCard(kPowerController, u64(kFreeId)),
       unknownMember("powerController")},
      {"unknown point of load", toCard(kPointOfLoad, u64(kFreeId)), unknownMember("pointOfLoad")},
      {"unknown FPGA", toCard(kPciFpga, u64(kFreeId)), unknownMember("pciFpga")},
      {"unknown reconfiguration", toCard(kPartialReconfig, u64(kFreeId)),
       unknownMember("partialReconfig")},

      {"child id 0", toCard(kSmbus, bus("new", 0)), says("invalid entity id 0")},
      {"child id 1", toCard(kStandbyDomain, domain("new", 1)), says("invalid entity id 1")},
      {"child id of the card", toCard(kSmbus, bus("bus", kCardId)), taken(kCardId)},
      {"child id of a sibling", toCard(kSmbus, bus("new", kBusId)), taken(kBusId)},
      {"other pin with a taken id", toCard(kFpgaPin, fpgaPin("pin", 0, "", kBusId)), taken(kBusId)},
      {"record for id 0", record(0, kHotpluggable, u8(1)), says("invalid entity id 0")},

      {"sync mode 0", syncMode(kCardId, 0), says("unknown sync mode 0")},
      {"sync mode 3", syncMode(kCardId, 3), says("unknown sync mode 3")},

      {"unknown type", attachment(kFreeId, "Inventory::Toaster", "card"),
       says("unknown type name Inventory::Toaster")},
      {"type that does not travel", attachment(kFreeId, "Kel::Dir", "card"),
       says("cannot be replicated")},
      {"orphan id 1", orphan(1, "Inventory::GpioPin", "new"), says("invalid entity id 1")},
      {"orphan with a taken id", attachment(kGpioId, "Inventory::GpioPin", "card"), taken(kGpioId)},
      {"orphan without its arguments", attachment(kFreeId, "Inventory::FpgaPin", "card"), pastEnd},
      {"orphan's section", record(1, kOrphan, u8(3) + u32(0)), says("wrong section")},
      {"orphan's long section", record(1, kOrphan, u8(1) + u32(0xffffffff)), pastEnd},
      {"second id for a card", attachment(kFreeId, "Inventory::SelvanePcieLinecard", "card"),
       says("chassis/card is already on this connection")},
      {"child for the directory", directoryRecord(kBusId), taken(kBusId)},
      {"release of a child", release(kBusId), says("which it did not announce")},
      {"release of ours", release(kOurId), says("which it did not announce")},

      {"wrapper's head", toCard(kWrapper, u16(500) + u16(0) + i32(kSmbus) + wrapped), outside},
      {"wrapper's id", toCard(kWrapper, wrapperHead({kSmbus}, 500) + wrapped), outside},
      {"wrapper's id in a deletion", toCard(-kWrapper, wrapperHead({-kSmbus}, 500) + str("bus")),
       outside},
      {"wrapper's id across the end", toCard(kWrapper, wrapperHead({kSmbus}, 20) + wrapped),
       pastEnd},
      {"no candidate", toCard(kWrapper, wrapperHead({}) + wrapped), unknown(144)},
      {"no candidate of the class",
       record(kSupervisorId, -kWrapper, wrapperHead({-kStandbyDomain})),
       unknown(-144, "chassis/sup")},
      {"wrapper for an FPGA pin", record(kFpgaPinId, kWrapper), unknown(144)},
  };
}

TEST(BadInput, ARecordIsRefusedAndThoseBehindItAreKept) {
  // Never receives anything, and so shows what a card looks like before any change.
  ScriptedEnd const untouched;
  for (BadRecord const& bad : badRecords()) {
    SCOPED_TRACE(bad.name);
    ScriptedEnd end;
    // Binds 201 to the supervisor, which the cases with `kSupervisorId` address. Each case starts
    // from a fresh end, so nothing carries over from the one before.
    end.receive(attachment(kSupervisorId, "Inventory::SelvaneSupervisor", "sup"));
    // An entity keeps the id that it has elsewhere, which is the way to choose one for it.
    End elsewhere;
    auto const ours = makePtr<SelvaneSlaveCard>("ours");
    mount<SelvaneSlaveCard::KelNboAttrLogSa>(elsewhere, ours, kOurId);
    end.link->attach(ours);
    end.link->flush();
    // Empties the output, so that `idle()` further down shows that the refusal itself queued
    // nothing.
    take(*end.link);

    // Both records arrive in one call. The exception for the first leaves before the second is
    // applied, which is why the listener has heard nothing yet.
    EXPECT_THAT([&] { end.receive(bad.bytes + kGoodRecord); }, bad.refusal);
    EXPECT_THAT(end.listener->heard(), IsEmpty());
    EXPECT_EQ(difference(*end.card, *untouched.card), "");
    EXPECT_EQ(end.dir->entity("card"), end.card);
    EXPECT_EQ(end.idOf(end.card->smbus("bus")), kBusId);
    EXPECT_TRUE(end.link->idle());

    // No new bytes arrive, so what is heard now comes from the good record that the connection had
    // kept.
    end.receive({});
    EXPECT_THAT(end.listener->heard(), ElementsAre("zcmPciHotpluggable"));
  }
}

TEST(BadInput, ABrokenFrameClosesTheConnectionAsSoonAsItsLengthIsKnown) {
  constexpr std::uint32_t kLengthSize = 4;
  // The length does not count its own four bytes. The bounds are therefore 28 - 4 = 24 and 1048576
  // - 4 = 1048572, and the second and third rows miss them by one, with 23 and 1048573.
  for (auto const& [length, text] : std::vector<std::pair<std::uint32_t, char const*>>{
           {0, "too short"},
           {kSmallestRecord - kLengthSize - 1, "too short"},
           {kLargestRecord - kLengthSize + 1, "too long"},
           {0xffffffff, "too long"}}) {
    SCOPED_TRACE(length);
    ScriptedEnd end;
    auto const closed = says<Kel::ConnectionClosedException>(text);
    // Only the length of the broken frame is sent and none of its body, so the refusal cannot
    // depend on waiting for more. The record in front of it is complete and valid.
    Bytes const bytes = syncMode(kCardId, kSynchronised) + u32(length);
    EXPECT_THAT([&] { end.receive(bytes); }, closed);
    // A closed connection stays closed: even a good record, a flush or a new entity gets the same
    // exception.
    EXPECT_THAT([&] { end.receive(kGoodRecord); }, closed);
    EXPECT_THAT([&] { end.link->flush(); }, closed);
    EXPECT_THAT([&] { end.link->attach(makePtr<GpioPin>("gpio")); }, closed);
    EXPECT_THAT(end.listener->heard(), IsEmpty());
    // The sync mode that came in front has no lasting effect either, since closing takes the card
    // back to `Local`.
    EXPECT_EQ(end.stateOf("card"), EntryState::Local);

    // The card outlives its connection and can still change, but the change must not be queued for
    // a peer that is gone.
    end.card->smbusIs("unsent");
    EXPECT_TRUE(end.link->idle());
  }
}

TEST(BadInput, TheLargestRecordIsNoBrokenFrame) {
  ScriptedEnd end;
  // Adds up to the limit exactly: 28 bytes of frame, 1 for the value and 1048547 of padding. The
  // bytes behind the value are ignored.
  end.receive(record(kCardId, kHotpluggable, u8(1) + Bytes(kLargestRecord - kSmallestRecord - 1)));
  EXPECT_TRUE(end.card->zcmPciHotpluggable());
}

TEST(BadInput, AnEntityThatCouldNotBeAnnouncedAgainIsRefusedAndTheOtherLinksGoOn) {
  constexpr std::string_view kType = "Inventory::SelvanePcieFabriccard";
  // The peer names only the card's own type. This end names the bases too.
  std::size_t const bases =
      str("Inventory::SelvaneSlaveCard").size() + str("Inventory::SelvaneCardBase").size();
  // The record with an empty name has everything but the name, so what is left up to the limit is
  // the longest name that can arrive.
  std::size_t const fillingTheFrame = kLargestRecord - orphan(kFreeId, kType, "").size();
  struct Case {
    char const* what;
    std::size_t nameSize;
    bool refused;
  };
  // Passing an entity on costs the names of the bases on top. A name that fills the incoming frame
  // is thus too long, one shorter by `bases - 1` is still one byte over, and one shorter by
  // `bases` fits exactly.
  for (auto const& [what, nameSize, refused] :
       std::vector<Case>{{"fills the frame as it comes", fillingTheFrame, true},
                         {"one byte too long to go on", fillingTheFrame - bases + 1, true},
                         {"fills the frame as it goes on", fillingTheFrame - bases, false}}) {
    SCOPED_TRACE(what);
    End hub, downstream;
    // A second connection on the hub's directory. What comes in over `hub.link` can go on to
    // `downstream` through this one.
    Connection relay(hub.dir);
    auto const own = makePtr<SelvanePcieFabriccard>("own");
    relay.attach(own);
    pump(relay, *downstream.link);

    std::string const name(nameSize, 'x');
    Bytes const announcement = attachment(kFreeId, kType, name) + syncMode(kFreeId, kSynchronised);
    if (refused) {
      EXPECT_THAT([&] { hub.link->receive(announcement); }, says("beyond the frame limit"));
      // The sync mode behind the refused announcement is handled now. Its id was never bound, and
      // yet this call must not throw.
      hub.link->receive({});
    } else {
      hub.link->receive(announcement);
    }
    EXPECT_EQ(hub.dir->entry(name) != nullptr, !refused);

    // The hub passes on whatever it has accepted.
    EXPECT_NO_THROW({
      if (auto const replica = hub.dir->entity(name)) relay.attach(replica);
      own->maxFanFailuresAllowedIs(7);
      pump(relay, *downstream.link);
    });
    // The change to `own` was made after the refusal, so its arrival shows that the other link
    // still works.
    EXPECT_EQ(downstream.dir->entity<SelvanePcieFabriccard>("own")->maxFanFailuresAllowed(), 7);
    auto const relayed = downstream.dir->entry(name);
    EXPECT_EQ(relayed && relayed->synchronised(), !refused);
  }
}

// The card is filled before the listener is made. The listener thus hears none of the setup, and
// anything that it hears comes from the peer.
struct ReadOnlyPeer : testing::Test {
  ReadOnlyPeer() {
    card->smbusIs("bus");
    card->pciFpgaIs(makePtr<PciFpga>("fpga"));
    card->fpgaCrcCriticalPinIs("pin", nullptr, "f0");
    end.dir->entryIs(card);
    listener = makePtr<Listener>(card);
  }

  // Compares the whole message, so the entity named at its end has to be the right one too.
  void expectRefusal(Bytes const& bytes, std::string const& subject) {
    EXPECT_THAT([&] { end.link->receive(bytes); },
                ThrowsMessage<Kel::InternalException>(
                    StrEq("write-update from readonly proxy: " + subject)));
    EXPECT_THAT(listener->heard(), IsEmpty());
  }

  End end{{.peerReadOnly = true}};
  Ptr<SelvaneSlaveCard> card = makePtr<SelvaneSlaveCard>("card");
  Ptr<Listener> listener;
};

TEST_F(ReadOnlyPeer, ChangesNothingByAnyRecordOrMarker) {
  end.link->attach(card);
  end.link->flush();
  std::uint64_t const id = end.idOf(card);
  auto const pin = card->fpgaCrcCriticalPin("pin");

  // The markers include an `End` and an `Abort` that no `Begin` came before. They get the same
  // refusal as the rest, so it does not depend on what state the card is in.
  for (Bytes const& bytes : {
           record(id, kHotpluggable, u8(1)),
           record(id, -kSmbus, str("bus")),
           record(id, -kWrapper, wrapperHead({-kSmbus}) + str("bus")),
           syncMode(id, kSynchronising),
           marker(id, kSmbus, Marker::Begin),
           marker(id, kSmbus, Marker::End),
           marker(id, kPciFpga, Marker::Begin),
           marker(id, kPciFpga, Marker::End),
           marker(id, kPciFpga, Marker::Abort),
           directoryRecord(id),
           release(id),
       }) {
    expectRefusal(bytes, "chassis/card");
  }
  expectRefusal(record(end.idOf(pin), kIsNondestructing, u8(1)), pin->fullName().str());
  expectRefusal(marker(end.idOf(pin), kIsNondestructing, Marker::End), pin->fullName().str());
  expectRefusal(syncMode(end.idOf(card->smbus("bus")), kSynchronised), "chassis/card/smbus/bus");
  // The new entity does not exist yet, so the message names the directory that would have received
  // it.
  expectRefusal(orphan(kFreeId, "Inventory::GpioPin", "gpio"), "chassis");
  EXPECT_FALSE(pin->isNondestructing());

  // Read-only holds for one direction. A local deletion still goes out to the peer, and it is the
  // only thing sent since the output was emptied here.
  take(*end.link);
  card->smbusDel("bus");
  EXPECT_EQ(take(*end.link), record(id, -kSmbus, str("bus")));
}

class LenientAdapter : public SelvaneSlaveCard::KelNboAttrLogSa {
 public:
  using KelNboAttrLogSa::KelNboAttrLogSa;

  // Deletions are asked about under their negative number, so `allowed` has to hold `-kSmbus` for
  // a bus to be deleted.
  bool readOnlyRemoteOk(Kel::AttributeId id) const override { return allowed.contains(id); }
  // Agrees only to a request that is not forced. The last step of the test below relies on this
  // alone, as `kHotpluggable` is never in `allowed`.
  bool convertedToWritable(bool force) override { return converts && !force; }

  std::set<Kel::AttributeId> allowed;
  bool converts = false;
};

TEST_F(ReadOnlyPeer, ChangesWhatTheAdapterAllowsButNothingElseInsideAWrapper) {
  auto const adapter = mount<LenientAdapter>(end, card, kCardId);
  Bytes const wrapped = record(kCardId, -kWrapper, wrapperHead({-kSmbus}) + str("bus"));
  // Allows the wrapper without its content, then the content without the wrapper. Either alone
  // must fail, or a wrapper would be a way past the check on what it carries.
  for (Kel::AttributeId const onlyOne : {-kWrapper, -kSmbus}) {
    adapter->allowed = {onlyOne};
    expectRefusal(wrapped, "chassis/card");
  }
  adapter->allowed = {-kWrapper, -kSmbus};
  end.link->receive(wrapped);
  adapter->converts = true;
  end.link->receive(kGoodRecord);
  // The bus goes first and the flag second, and the two refused attempts before them have left no
  // trace.
  EXPECT_THAT(listener->heard(), ElementsAre("smbus bus", "zcmPciHotpluggable"));
}

}  // namespace
}  // namespace Testing
