// Readers that are handed an input: adapters answer with what the entity holds, and type
// descriptors make an entity.
#include <attrlog_in/Fixtures.h>

namespace Testing {
namespace {

using Kel::NboAttrLog::In;

struct GivenStream : testing::Test, ScriptedEnd {
  // The demuxer is this link's own, so an id in the payload resolves among the entities that the
  // link knows.
  Ptr<In> input(Bytes const& payload) { return makePtr<In>(link->out()->demuxer(), payload); }

  /// The attribute number and the payload of the output, taken as one record.
  std::pair<Bytes, Bytes> answer() {
    // The attribute is bytes 12 to 15, and the payload runs from byte 27 up to the last byte,
    // which is dropped: an output of 29 bytes carries a payload of one.
    constexpr std::size_t kAttributeOffset = 12, kPayloadOffset = 27;
    Bytes const bytes = take(*link);
    if (bytes.empty()) return {};
    auto const attribute = bytes.begin() + kAttributeOffset;
    return {{attribute, attribute + 4}, {bytes.begin() + kPayloadOffset, bytes.end() - 1}};
  }
};

TEST_F(GivenStream, TheRecordIsReadAndAnsweredWithWhatTheEntityHolds) {
  struct Case {
    std::int32_t attribute;
    Bytes payload;
    std::int32_t answerAttribute;
    Bytes answerPayload;
    std::size_t unread = 0;
  };
  constexpr std::size_t kChildId = 8;
  // A second end, built the same way and never handed anything. The card is compared with it at
  // the end to show that no payload changed the card.
  ScriptedEnd const untouched;

  // The sign of the answer follows the card and not the question: "fpga" is named as absent and
  // answered as held, and the controller the other way round.
  for (Case const& c : std::vector<Case>{
           {kIsNondestructing, u8(1), kIsNondestructing, u8(0)},
           {kMinAddr, number(0x010203040506, 6), kMinAddr, Bytes(6)},
           {kPinPowerGood, u64(0), kPinPowerGood, u64(kGpioId)},
           {-kPciFpga, str("fpga"), kPciFpga, u64(kFpgaId)},
           {kPointOfLoad, u64(kControllerId), -kPointOfLoad, str("controller")},
           {-kSmbus, str("bus"), kSmbus, bus("bus", kBusId)},
           {kSmbus, bus("absent", kFreeId), -kSmbus, str("absent"), kChildId},
           {-kStandbyDomain, {}, kStandbyDomain, domain("domain", kDomainId)},
           {kStandbyDomain, domain("other", kFreeId), kStandbyDomain, domain("domain", kDomainId),
            kChildId},
           {kFpgaPin, fpgaPin("pin", 0, "other", kFreeId), kFpgaPin,
            fpgaPin("pin", kGpioId, "f0", kFpgaPinId), kChildId},
           {-kWrapper, wrapperHead({-kSmbus}) + str("bus"), kSmbus, bus("bus", kBusId)},
       }) {
    SCOPED_TRACE(c.attribute);
    auto const in = input(c.payload);
    adapterOf(card)->handleAttrDeserialization(c.attribute, {}, 0, in);
    EXPECT_EQ(answer(), std::pair(i32(c.answerAttribute), c.answerPayload));
    // Where the payload ends with an owned child's id, those eight bytes are left unread.
    EXPECT_EQ(in->remaining(), c.unread);
  }
  EXPECT_EQ(difference(*card, *untouched.card), "");
  EXPECT_THAT(listener->heard(), IsEmpty());
}

TEST_F(GivenStream, ANullMemberAndAnUnknownNumberAreRefused) {
  auto const adapter = adapterOf(card);
  // A collection takes no null member, though the single reference pinPowerGood accepts a zero id
  // in the test above. The second call fails because a plain value has no negative form.
  EXPECT_THROW(adapter->handleAttrDeserialization(kPciFpga, {}, 0, input(u64(0))),
               Kel::RangeException);
  EXPECT_THROW(adapter->handleAttrDeserialization(-kHotpluggable, {}, 0, input(u8(0))),
               Kel::AttrLogException);
  EXPECT_TRUE(link->idle());
}

TEST_F(GivenStream, ItIsTheWriterThatMustBeAllowedAndNotThePeer) {
  auto const adapter = adapterOf(card);
  adapter->kel_bitSet().bitIs(Kel::Kel_BitSet::ReadOnlyProxy, true);
  adapter->handleAttrDeserialization(-kWrapper, {}, 0, input(wrapperHead({-kSmbus}) + str("x")));
  EXPECT_EQ(answer(), std::pair(i32(-kSmbus), str("x")));

  // Both bits are on from here. The proxy bit alone let the answer through, so the refusal comes
  // from this one.
  adapter->kel_bitSet().bitIs(Kel::Kel_BitSet::ReadOnly, true);
  EXPECT_THROW(adapter->handleAttrDeserialization(kHotpluggable, {}, 0, input(u8(1))),
               Kel::ReadOnlyException);
}

TEST_F(GivenStream, ASyncModeIsTakenButBeginsNoTransaction) {
  adapterOf(card)->handleAttrDeserialization(kSyncMode, {}, 0, input(u32(kSynchronising)));
  EXPECT_EQ(adapterOf(card)->syncMode(), SyncMode::Synchronising);
  // Had the handler begun a transaction, this end of the sync would sweep the members that no
  // record named, and the listener would hear of them.
  receive(syncMode(kCardId, kSynchronised));
  EXPECT_THAT(listener->heard(), IsEmpty());
}

TEST_F(GivenStream, AnAdapterWhoseEntityIsGoneSkipsWhatItIsHanded) {
  auto doomed = makePtr<SelvaneSlaveCard>("doomed");
  std::uint64_t const id = doomed->entityId(link->out(), false, true, true);
  auto const adapter = adapterOf(doomed);
  doomed = nullptr;
  take(*link);

  auto const in = input(bus("bus", kFreeId));
  adapter->handleAttrDeserialization(kSmbus, {}, 0, in);
  // The null input shows that the missing entity is noticed before the stream is used.
  adapter->handleAttrDeserialization(kSmbus, {}, 0, nullptr);
  adapter->handleAttrTransaction(kSmbus, Adapter::AttrTransactionType::End, 0);
  receive(record(id, kSmbus, bus("bus", kFreeId)));
  EXPECT_EQ(in->readPosition(), 0U);
  EXPECT_THAT(take(*link), IsEmpty());
}

TEST_F(GivenStream, ACardsDescriptorReadsANameAndMakesANewCard) {
  for (Kel::KelType const* type :
       {SelvaneCardBase::_fwkType(), SelvaneSupervisor::_fwkType(), SelvaneSlaveCard::_fwkType(),
        SelvanePcieLinecard::_fwkType(), SelvanePcieFabriccard::_fwkType()}) {
    // Two names and a spare byte: each call takes exactly one name, the empty one included, and
    // leaves the 9 for whoever reads next.
    auto const in = input(str("card") + str("") + u8(9));
    auto const entity = type->newEntityFromAttrLog(in);
    EXPECT_EQ(entity->fwkType(), type);
    EXPECT_EQ(entity->fullName().str(), "card");
    EXPECT_EQ(entity->referenceCount(), 1U);
    EXPECT_EQ(type->newEntityFromAttrLog(in)->name().str(), "");
    EXPECT_EQ(in->remaining(), 1U);
  }
}

TEST_F(GivenStream, AnFpgaPinsDescriptorResolvesItsGpioPin) {
  auto const pinOn = [&](std::uint64_t gpioId) {
    return Kel::validPtr(Kel::dynamicPtrCast<FpgaPin>(
        FpgaPin::_fwkType()->newEntityFromAttrLog(input(str("pin") + u64(gpioId) + str("f1")))));
  };
  EXPECT_EQ(pinOn(kGpioId)->gpioPin(), card->pinPowerGood());
  EXPECT_EQ(pinOn(kGpioId)->fpgaName().str(), "f1");
  // An unknown id gives an FPGA pin without a GPIO pin, while a known id of another type throws.
  EXPECT_FALSE(pinOn(kFreeId)->gpioPin());
  EXPECT_THAT([&] { pinOn(kControllerId); },
              ThrowsMessage<Kel::AttrLogEntityException>(StrEq("Entity is the wrong type")));
}

}  // namespace
}  // namespace Testing
