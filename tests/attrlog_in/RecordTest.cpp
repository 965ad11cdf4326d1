// What single records do to a replica, among them those that no connection sends.
#include <attrlog_in/Fixtures.h>
#include <selvane/attrlog_in/Readers.h>

namespace Testing {
namespace {

struct Record : testing::Test, ScriptedEnd {
  // Runs after each test of this fixture. What came from the peer must not be sent back to it, so
  // any output still pending fails the test.
  void TearDown() override { EXPECT_TRUE(link->idle()) << "an echo"; }
};

TEST_F(Record, OneThatChangesNothingTellsNobodyAndLeavesNoTrace) {
  // The rows repeat what the card already holds, delete what it does not have, or address an id
  // that nobody has. None of these is an error.
  for (Bytes const& bytes : {
           record(kCardId, kHotpluggable, u8(0)),
           record(kCardId, kPinPowerGood, u64(kGpioId)),
           record(kCardId, kPciFpga, u64(kFpgaId)),
           record(kCardId, -kPciFpga, str("absent")),
           record(kCardId, kSmbus, bus("bus", kBusId)),
           record(kCardId, -kSmbus, str("absent")),
           record(kCardId, kStandbyDomain, domain("domain", kDomainId)),
           record(kCardId, kFpgaPin, fpgaPin("pin", kGpioId, "f0", kFpgaPinId)),
           record(kFreeId, kHotpluggable, u8(1)),
           marker(kFreeId, kSmbus, Marker::End),
           release(kFreeId),
       }) {
    receive(bytes);
    EXPECT_THAT(listener->heard(), IsEmpty());
    EXPECT_TRUE(link->idle());
    // The flag must be cleared even when a record changes nothing, or the next record for this
    // card would be refused as arriving while another is applied.
    EXPECT_FALSE(adapterOf(card)->kel_bitSet().isActive());
  }
}

TEST_F(Record, PayloadThatIsLeftOverIsPassed) {
  // The value takes one byte, and the string behind it is skipped by the record's length rather
  // than by what the reader used. Otherwise the second record would be looked for in the wrong
  // place.
  receive(record(kCardId, kHotpluggable, u8(1) + str("more")) + record(kCardId, -kStandbyDomain));
  EXPECT_THAT(listener->heard(), ElementsAre("zcmPciHotpluggable", "standbyDomain"));
}

TEST_F(Record, AReferenceToNothingIsStoredAsNullAndThenReported) {
  // An id that no record has introduced. Each row puts it in a different place: a plain reference,
  // a constructor argument, the same argument inside a wrapper, and an argument of an entity that
  // stands alone.
  constexpr std::uint64_t kGone = 999;
  Bytes const pin = fpgaPin("pin", kGone, "f0", kFpgaPinId);
  for (auto const& c : std::vector<std::pair<char const*, Bytes>>{
           {"pinPowerGood of chassis/card", record(kCardId, kPinPowerGood, u64(kGone))},
           {"fpgaCrcCriticalPin of chassis/card", record(kCardId, kFpgaPin, pin)},
           {"fpgaCrcCriticalPin of chassis/card",
            record(kCardId, kWrapper, wrapperHead({kFpgaPin}) + u32(0) + pin)},
           {"gpioPin of chassis/alone",
            directoryRecord(kFreeId) +
                orphan(kFreeId, "Inventory::FpgaPin", "alone", u64(kGone) + str("f0"))},
       }) {
    // The message names the attribute and the path of its owner. The exception comes after the
    // null has been stored, and the value record behind it waits for the next receive.
    EXPECT_THAT([&] { receive(c.second + record(kCardId, kHotpluggable, u8(1))); },
                ThrowsMessage<Kel::AttrLogReferenceException>(HasSubstr(c.first)));
    // Goes on with the bytes that were kept when the exception left the call above.
    receive({});
  }
  EXPECT_FALSE(card->pinPowerGood());
  EXPECT_FALSE(card->fpgaCrcCriticalPin("pin")->gpioPin());
  EXPECT_FALSE(dir->entity<FpgaPin>("alone")->gpioPin());
  EXPECT_TRUE(card->zcmPciHotpluggable());
}

TEST_F(Record, AReferencedMemberTakesThePlaceOfItsNamesake) {
  receive(orphan(kFreeId, "Inventory::PciFpga", "fpga") + record(kCardId, kPciFpga, u64(kFreeId)));
  EXPECT_EQ(idOf(card->pciFpga("fpga")), kFreeId);
  // One notification for the key, not a deletion followed by an addition, as the new FPGA takes
  // over the name directly.
  EXPECT_THAT(listener->heard(), ElementsAre("pciFpga fpga"));
}

TEST_F(Record, ABusUnderANewIdIsKeptAndItsOldIdIsFree) {
  auto const kept = card->smbus("bus");
  // The mark is there to be cleared: a record that names the bus again confirms it, even though
  // its id has changed.
  kept->kelMarkedForDeletionIs(true);
  // The second record gives the bus's former id to another child, which works only if the first
  // one has let go of it.
  receive(record(kCardId, kSmbus, bus("bus", kFreeId)) +
          record(kCardId, kMdioBus, bus("heir", kBusId)));
  EXPECT_EQ(card->smbus("bus"), kept);
  EXPECT_EQ(idOf(kept), kFreeId);
  EXPECT_FALSE(kept->kelMarkedForDeletion());
  // The bus is still the same object, so its change of id is not announced.
  EXPECT_THAT(listener->heard(), ElementsAre("mdioBus heir"));
}

TEST_F(Record, ADomainUnderANewIdOrANewNameIsAnotherObject) {
  auto const first = card->standbyDomain();
  receive(record(kCardId, kStandbyDomain, domain("domain", kFreeId)));
  EXPECT_NE(card->standbyDomain(), first);
  EXPECT_EQ(idOf(card->standbyDomain()), kFreeId);
  // A domain is not renumbered as a bus is. It is deleted and made again, and the listener hears
  // both steps.
  EXPECT_THAT(listener->heard(), ElementsAre("standbyDomain", "standbyDomain"));

  receive(record(kCardId, kStandbyDomain, domain("renamed", kFreeId)));
  EXPECT_EQ(card->standbyDomain()->name().str(), "renamed");
  EXPECT_EQ(idOf(card->standbyDomain()), kFreeId);
  // With the id unchanged, the new name is heard of once, where the new id was heard of twice.
  EXPECT_THAT(listener->heard(), ElementsAre("standbyDomain"));
}

TEST_F(Record, AnFpgaPinWithOtherArgumentsIsDeletedAndMadeAnew) {
  receive(record(kCardId, kFpgaPin, fpgaPin("pin", kGpioId, "f1", kFpgaPinId)));
  EXPECT_EQ(card->fpgaCrcCriticalPin("pin")->fpgaName().str(), "f1");
  // The new pin carries the id of the one it replaces, so the deletion has to free that id before
  // the new pin can take it.
  EXPECT_EQ(idOf(card->fpgaCrcCriticalPin("pin")), kFpgaPinId);
  EXPECT_THAT(listener->heard(), ElementsAre("fpgaPin pin", "fpgaPin pin"));

  receive(record(kCardId, kFpgaPin, fpgaPin("pin", 0, "f1", kFreeId)));
  EXPECT_FALSE(card->fpgaCrcCriticalPin("pin")->gpioPin());
  EXPECT_EQ(idOf(card->fpgaCrcCriticalPin("pin")), kFreeId);
}

TEST_F(Record, AWrapperIsItsFirstCandidateThatIsAnOwnedChild) {
  receive(record(kCardId, kWrapper,
                 wrapperHead({999, kPciFpga, kMdioBus, kSmbus}) + u32(7) + bus("new", kFreeId)));
  // 999 is no attribute of the card and an FPGA is referenced rather than owned, so both are
  // passed over. The MDIO bus is the first that fits, and the SMBus behind it is not considered.
  // The 7 is the number that follows the head of a positive candidate.
  EXPECT_EQ(idOf(card->mdioBus("new")), kFreeId);

  // It is the candidate's sign, not the wrapper's, that says whether a number follows the head.
  receive(record(kCardId, -kWrapper, wrapperHead({-kFpgaPin, -kSmbus}) + str("pin")) +
          record(kCardId, kWrapper, wrapperHead({-kSmbus}) + str("bus")) +
          record(kCardId, -kWrapper,
                 wrapperHead({kStandbyDomain}) + u32(7) + domain("new", kOtherFreeId)));
  EXPECT_THAT(listener->heard(),
              ElementsAre("mdioBus new", "fpgaPin pin", "smbus bus", "standbyDomain"));
}

TEST_F(Record, AWrapperCanPutTheChildsIdAheadOrBehind) {
  // A head of 8 bytes, a number of 4, a name of 9, and 6 that are never read.
  receive(record(kCardId, kWrapper,
                 wrapperHead({kSmbus}, 27) + u32(0) + str("ahead") + Bytes(6) + u64(kFreeId)));
  // The offset 27 counts from the start of the payload: 8 + 4 + 9 + 6 bytes lie before the id.
  EXPECT_EQ(idOf(card->smbus("ahead")), kFreeId);

  // The last two candidates are the halves of the id.
  receive(record(kCardId, kWrapper,
                 wrapperHead({kSmbus, 0, kOtherFreeId}, 8) + u32(0) + str("behind")));
  // With one candidate the head is 8 bytes, so the second begins at offset 8. The id is read from
  // there: 0 is its upper half and kOtherFreeId its lower one.
  EXPECT_EQ(idOf(card->smbus("behind")), kOtherFreeId);
}

TEST_F(Record, TheMessageChannelLearnsWhatKindWasApplied) {
  using Kel::MsgChannel::Mode;
  struct Case {
    char const* name;
    Bytes bytes;
    Mode mode;
  };
  auto const channel = makePtr<Kel::MsgChannel::Constrainer::KelEntry>();
  adapterOf(card)->msgChannelIs(channel.get());

  // The mode depends on the kind of record and not on its value, so a null pin counts as an entity
  // record just like a real one. Deletions leave the mode at None.
  for (Case const& c : std::vector<Case>{
           {"value", record(kCardId, kHotpluggable, u8(1)), Mode::None},
           {"null pin", record(kCardId, kPinPowerGood, u64(0)), Mode::EntityRecord},
           {"member", record(kCardId, kPciFpga, u64(kFpgaId)), Mode::EntityRecord},
           {"no member", record(kCardId, -kPciFpga, str("fpga")), Mode::None},
           {"bus", record(kCardId, kSmbus, bus("new", kFreeId)), Mode::EntityRecord},
           {"no bus", record(kCardId, -kSmbus, str("bus")), Mode::None},
           {"domain", record(kCardId, kStandbyDomain, domain("d", kDomainId)), Mode::EntityRecord},
           {"no domain", record(kCardId, -kStandbyDomain), Mode::None},
           {"sync mode", syncMode(kCardId, kSynchronised), Mode::SyncModeRecord},
       }) {
    // Reset for each row, so that a mode left by the row before cannot pass for this one's.
    channel->modeIs(Mode::None);
    receive(c.bytes);
    EXPECT_EQ(channel->mode(), c.mode) << c.name;
  }
  // A child made by a record takes over the channel of its parent's adapter.
  EXPECT_EQ(adapterOf(card->smbus("new"))->msgChannel(), channel.get());

  // The two failures differ in when they happen. An entity of the wrong type is refused before the
  // mode is set, so it stays None, while a null member gets as far as the mutator's refusal with
  // the mode already set.
  channel->modeIs(Mode::None);
  EXPECT_THROW(receive(record(kCardId, kPciFpga, u64(kGpioId))), Kel::AttrLogEntityException);
  EXPECT_EQ(channel->mode(), Mode::None);
  EXPECT_THROW(receive(record(kCardId, kPciFpga, u64(0))), Kel::RangeException);
  EXPECT_EQ(channel->mode(), Mode::EntityRecord);
}

// The peer's attachment of the card began a first sync, which its sync mode 1 ends. What this end
// changes meanwhile is newer than the sync's records of it, which leave it alone; after the sync
// they apply again.
TEST(RecordOfAFirstSync, LeavesAloneWhatThisEndChangedMeanwhile) {
  struct Row {
    char const* name;
    // These are plain function pointers, so the lambdas in the table cannot capture anything and
    // work on the card they are given.
    void (*change)(SelvanePcieLinecard& card);
    Bytes bytes;
    /// Whether the card still has the change.
    bool (*kept)(SelvanePcieLinecard const& card);
  };
  for (Row const& row : std::vector<Row>{
           {"value", [](SelvanePcieLinecard& card) { card.zcmPciHotpluggableIs(true); },
            record(kCardId, kHotpluggable, u8(0)),
            [](SelvanePcieLinecard const& card) { return card.zcmPciHotpluggable(); }},
           {"owned member's creation", [](SelvanePcieLinecard& card) { card.smbusDel("bus"); },
            record(kCardId, kSmbus, bus("bus", kBusId)),
            [](SelvanePcieLinecard const& card) { return card.smbus("bus") == nullptr; }},
           {"referenced member's addition",
            [](SelvanePcieLinecard& card) { card.pciFpgaDel("fpga"); },
            record(kCardId, kPciFpga, u64(kFpgaId)),
            [](SelvanePcieLinecard const& card) { return card.pciFpga("fpga") == nullptr; }},
           {"owned member's deletion", [](SelvanePcieLinecard& card) { card.smbusIs("mine"); },
            record(kCardId, -kSmbus, str("mine")),
            [](SelvanePcieLinecard const& card) { return card.smbus("mine") != nullptr; }},
           {"referenced member's deletion",
            [](SelvanePcieLinecard& card) { card.pciFpgaIs(makePtr<PciFpga>("mine")); },
            record(kCardId, -kPciFpga, str("mine")),
            [](SelvanePcieLinecard const& card) { return card.pciFpga("mine") != nullptr; }},
           {"singleton's deletion",
            [](SelvanePcieLinecard& card) { card.standbyDomainIs("mine", nullptr); },
            record(kCardId, -kStandbyDomain),
            [](SelvanePcieLinecard const& card) { return card.standbyDomain() != nullptr; }},
       }) {
    SCOPED_TRACE(row.name);
    ScriptedEnd end;
    // The change has to come before the sync mode below, while the first sync that the fixture
    // leaves open is still running.
    row.change(*end.card);
    end.receive(row.bytes);
    EXPECT_TRUE(row.kept(*end.card));
    // The same bytes once more, now behind the end of the sync. With the first row, the card
    // turned the value on, the record's 0 was ignored during the sync, and now it turns the value
    // off.
    end.receive(syncMode(kCardId, kSynchronised) + row.bytes);
    EXPECT_FALSE(row.kept(*end.card)) << "after the sync";
  }
}

// A row may hold a value of any width that the writer writes, and the reader must take it whole.
TEST(Value, OfEveryWidthIsReadMostSignificantByteFirst) {
  auto const read = [](auto type, Bytes const& payload) {
    // No demuxer is needed, as plain values contain no ids to look up.
    auto const in = makePtr<Kel::NboAttrLog::In>(nullptr, payload);
    auto const value = readValue<typename decltype(type)::type>(*in);
    // The reader must take exactly the width of its type. A byte too few would shift whatever
    // follows in a longer payload.
    EXPECT_EQ(in->remaining(), 0U);
    return value;
  };
  EXPECT_TRUE(read(std::type_identity<bool>(), u8(2)));
  EXPECT_EQ(read(std::type_identity<std::uint8_t>(), u8(0xab)), 0xab);
  EXPECT_EQ(read(std::type_identity<std::uint16_t>(), u16(0xabcd)), 0xabcd);
  EXPECT_EQ(read(std::type_identity<std::uint32_t>(), u32(0x89abcdef)), 0x89abcdefU);
  EXPECT_EQ(read(std::type_identity<std::uint64_t>(), u64(0x0123456789abcdef)),
            0x0123456789abcdefU);
  // Two bytes cannot fill a value of four, and the reader throws instead of returning a partial
  // number.
  EXPECT_THROW(read(std::type_identity<std::uint32_t>(), u16(1)), Kel::AttrLogException);
  // A constructor argument may be signed, and comes as its unsigned counterpart.
  EXPECT_EQ(makePtr<Kel::NboAttrLog::In>(nullptr, u16(0xfffd))->nextSigned<std::int16_t>(), -3);
}

}  // namespace
}  // namespace Testing
